// Printing the canvas: the page goes through the renderer's print drawing into a
// real PDF file; printing with no printer at hand says so.

#include "FrameTesting.h"
#include "model/System.h"
#include "workspace/CommandRegistry.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPrinting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void canvasPrintsToAPdfPage();
    void quickPrintWithoutPrinterSaysSo();
};

void TestPrinting::canvasPrintsToAPdfPage()
{
    FrameWithProject f;
    f.frame.resize(1200, 800);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    f.frame.View()->RedrawAll();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("canvas.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    f.frame.View()->PrintCanvas(printer);
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 1000);   // a page with the canvas picture, not an empty document
    // the page the printer offered is what the print layout took
    const CSystemPrintInfo& info = f.doc.System().m_printInfo;
    QCOMPARE(info.m_nResolutionX, printer.pageRect(QPrinter::DevicePixel).toRect().width());
    QVERIFY(info.m_dPixelsPerMmX > 0.0);
}

// "Quick Print" with no printer did nothing visible.
void TestPrinting::quickPrintWithoutPrinterSaysSo()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer: a quick print would print");
    FrameWithProject f;
    QVERIFY(f.frame.Commands().HasHandler(57608));
    QVERIFY(f.frame.Commands().Update(57609).m_bEnabled);
    f.frame.Commands().Execute(57608);
    QCOMPARE(f.ui.Messages().size(), 1);
    QCOMPARE(f.ui.Messages().first().text, QStringLiteral("The canvas was not printed: there is no printer."));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
