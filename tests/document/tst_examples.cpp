// The example projects as a new user opens them: every window's scale agrees with
// its limits (the windows fill and turn against the range), and every UDP source
// listens on a port of its own.

#include "ProjectTesting.h"
#include "display/UDPGauge.h"
#include "links/UDPSource.h"
#include "model/System.h"

#include <QTest>

class TestExamples : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scalesAgreeWithTheirLimits_data();
    void scalesAgreeWithTheirLimits();
    void udpSourcesHaveTheirPorts();
};

void TestExamples::scalesAgreeWithTheirLimits_data()
{
    QTest::addColumn<QString>("project");
    QTest::newRow("example") << QStringLiteral(VISTREL_EXAMPLES_DIR "/example.bvxl");
    QTest::newRow("panels") << QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl");
}

// The example's bars filled against 0-1000 (Oil Temp 83.7 of 120 showed about 8 %):
// the writer set the limits and left the range at its default.
void TestExamples::scalesAgreeWithTheirLimits()
{
    QFETCH(QString, project);
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(project));
    int scaled = 0;
    for (CUDPGauge* w : f.doc->System().m_listInputWindows.Items<CUDPGauge>()) {
        if (w->m_nKind != INPUTWIN_CIRCULAR && w->m_nKind != INPUTWIN_VERTICAL_BAR
            && w->m_nKind != INPUTWIN_HORIZONTAL_BAR)
            continue;
        QVERIFY2(qFuzzyCompare(w->m_dRange, w->m_dMax - w->m_dMin),
                 qPrintable(QStringLiteral("%1: range %2, limits %3..%4")
                                .arg(w->m_strTitle)
                                .arg(w->m_dRange)
                                .arg(w->m_dMin)
                                .arg(w->m_dMax)));
        ++scaled;
    }
    QVERIFY(scaled > 0 || project.endsWith(QLatin1String("panels.bvxl")));
}

// The second example's UDP sources listened on port 0: nothing could reach them.
void TestExamples::udpSourcesHaveTheirPorts()
{
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl")));
    QList<int> ports;
    for (CUDPSource* source : f.frame.m_udpManager.m_sources.Items<CUDPSource>()) {
        QVERIFY2(source->m_nPort > 0, qPrintable(source->m_strName));
        QVERIFY2(!ports.contains(source->m_nPort), qPrintable(source->m_strName));
        ports << source->m_nPort;
    }
    QVERIFY(!ports.isEmpty());
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
