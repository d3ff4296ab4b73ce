// What a load accepts saves to a file that loads: every project and gallery file
// among the fixtures (tests/data, examples) is opened, saved and opened again. The
// fixture "custom-gauge-tiny-radius.vlcg" is a gallery gauge whose stored radius is
// 0.001 with a range arc of an ordinary radius: each value passes the reader, but the
// arc's share of the radius worked out from them did not, so the user's own save of
// it no longer opened.

#include "ComponentTesting.h"
#include "FileTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "document/ComponentFactory.h"
#include "model/CustomGaugeFolder.h"
#include "visuals/ChartCustomGauge.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

namespace {

constexpr const char* kTinyGauge = "custom-gauge-tiny-radius.vlcg";

// The gallery file of the fixture above, made from a gauge placed from the palette.
bool WriteTinyRadiusGauge(const QString& path)
{
    DocFixture f;
    f.doc->OnNewDocument();
    CSystem& system = f.doc->System();
    system.BuildComponentCatalogue();
    CComponentFactory factory(f.frame, system, nullptr);
    auto* chart = dynamic_cast<CChart*>(factory.AddComponent(200, 120, *Entry(system, QStringLiteral("Custom Gauge"))));
    auto* gauge = chart ? chart->HelperAs<CChartCustomGauge>() : nullptr;
    if (!gauge)
        return false;
    gauge->m_fGaugeRadius = 0.001f;
    CArc& arc = gauge->m_arcs[0];
    arc.m_bShown = true;
    arc.m_fRadius = 10000.0f;
    arc.m_fRadiusFraction = 1.0f;
    arc.m_dStopValue = 500.0;
    return system.WriteCustomGaugeFile(chart, COMPONENT_CHART, path, QStringLiteral("tiny radius"));
}

QStringList Fixtures()
{
    QStringList files;
    for (const char* folder : {VISTREL_TEST_DATA_DIR, VISTREL_EXAMPLES_DIR}) {
        QDirIterator it(QString::fromUtf8(folder), {QStringLiteral("*.bvxl"), QStringLiteral("*.vlcg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

class TestSavedFormLoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFixtureSavesToAFileThatLoads_data();
    void everyFixtureSavesToAFileThatLoads();
};

void TestSavedFormLoads::everyFixtureSavesToAFileThatLoads_data()
{
    QTest::addColumn<QString>("path");   // empty: the tiny-radius gauge made here
    const QStringList files = Fixtures();
    QVERIFY(files.contains(QStringLiteral(VISTREL_TEST_DATA_DIR "/") + QString::fromLatin1(kTinyGauge)));
    for (const QString& file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
    QTest::newRow("tiny-radius gauge made here") << QString();
}

void TestSavedFormLoads::everyFixtureSavesToAFileThatLoads()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    vx::SetCustomGaugesFolder(dir.path());
    if (path.isEmpty()) {
        path = dir.filePath(QString::fromLatin1(kTinyGauge));
        QVERIFY(WriteTinyRadiusGauge(path));
    } else {
        // a project beside its data, as the user keeps it
        for (const QString& name : QDir(QFileInfo(path).path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(QFileInfo(path).dir().filePath(name), dir.filePath(name)));
        path = dir.filePath(QFileInfo(path).fileName());
    }
    const bool project = path.endsWith(QStringLiteral(".bvxl"));
    QString from = path;
    // opened, saved; the saved file opened and saved again; that one opened once more
    for (int round = 0; round < 3; ++round) {
        const QString to = dir.filePath(QStringLiteral("saved-%1.%2").arg(round).arg(QFileInfo(path).suffix()));
        DocFixture f;
        if (project) {
            QVERIFY2(f.doc->OnOpenDocument(from), qPrintable(from));
            QCOMPARE(f.ui.Messages().size(), 0);
            if (round < 2)
                QVERIFY(f.doc->OnSaveDocument(to));
        } else {
            f.doc->OnNewDocument();
            CSystem& system = f.doc->System();
            qint32 category = 0;
            QString error;
            CNode* component = system.ReadCustomGaugeFile(from, &category, &error);
            QVERIFY2(component, qPrintable(QStringLiteral("%1: %2").arg(from, error)));
            if (round < 2)
                QVERIFY(system.WriteCustomGaugeFile(component, category, to, QStringLiteral("saved")));
        }
        from = to;
    }
    vx::SetCustomGaugesFolder(QString());
}

QTEST_MAIN(TestSavedFormLoads)
#include "tst_savedformloads.moc"
