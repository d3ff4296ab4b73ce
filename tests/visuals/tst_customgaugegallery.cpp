// A custom gauge saved to the custom gallery: the file and its icon written, the
// entry listed in "My Gauges and Charts", a gauge placed from that entry equal to
// the one saved, its face picture found in the gallery folder when it moved there;
// cut short or hostile gallery files refused with a reason.

#include "ComponentTesting.h"
#include "ModelTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "document/ComponentFactory.h"
#include "document/CustomGallery.h"
#include "model/CustomGaugeFolder.h"
#include "model/OutputTemplate.h"
#include "visuals/ChartCustomGauge.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

class TestCustomGaugeGallery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void savedGaugeIsPlacedEqual();
    void pictureMovedIntoTheGalleryIsFound();
    void namesOutsideTheGalleryAreRefused_data();
    void namesOutsideTheGalleryAreRefused();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();

private:
    CChart* DropGauge();
    // A gauge with something of everything a designer sets.
    CChart* DesignedGauge();
    CNode* PlaceFromGallery(const QString& name);
    QString Gallery() const { return m_dir->filePath(QStringLiteral("gallery")); }
    CSystem& System() { return m_f->doc->System(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DocFixture> m_f;
};

void TestCustomGaugeGallery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    vx::SetCustomGaugesFolder(Gallery());
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

void TestCustomGaugeGallery::cleanup()
{
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

CChart* TestCustomGaugeGallery::DropGauge()
{
    // a chart is laid out and drawn only once it has a view; the factory only keeps it
    CComponentFactory factory(m_f->frame, System(), Fake<CbvxlinkView>(0));
    return static_cast<CChart*>(factory.AddComponent(400, 300, *Entry(System(), QStringLiteral("Custom Gauge"))));
}

CChart* TestCustomGaugeGallery::DesignedGauge()
{
    CChart* chart = DropGauge();
    auto* g = chart->HelperAs<CChartCustomGauge>();
    g->m_bNeedleMode = false;
    g->m_nFaceFill = GAUGE_FACE_METALLIC;
    g->SetRange(-20.0, 120.0);
    g->SetMajorDivisions(7);
    g->SetRangeArc(3, QStringLiteral("Hot"), 100.0, 120.0, 110, 12, 0x0000FF);
    g->AddTextItem(QStringLiteral("Coolant"), 110, 200, 0x202020, 20);
    g->m_nCompanionInputId = 9;
    g->m_nSourceId = 3;
    g->m_nSensorId = 4;
    g->m_nElementIndex = 1;
    g->SetValue(55.0);
    // loading gives the hidden arcs their fraction of the radius too
    for (int i = 0; i < CChartCustomGauge::kRangeArcs; ++i)
        g->UpdateRangeArc(i);
    return chart;
}

CNode* TestCustomGaugeGallery::PlaceFromGallery(const QString& name)
{
    System().BuildComponentCatalogue();
    const COutputTemplate* entry = nullptr;
    for (const COutputTemplate* e : System().m_listOutputTemplates.Items<COutputTemplate>())
        if (!e->m_strSourceFile.isEmpty() && e->m_strName == name)
            entry = e;
    if (!entry)
        return nullptr;
    // a chart is laid out and drawn only once it has a view; the factory only keeps it
    CComponentFactory factory(m_f->frame, System(), Fake<CbvxlinkView>(0));
    return factory.AddComponent(200, 200, *entry);
}

void TestCustomGaugeGallery::savedGaugeIsPlacedEqual()
{
    CChart* original = DesignedGauge();
    QVERIFY(gallery::SaveComponent(System(), original, COMPONENT_CHART, QStringLiteral("Coolant Temp"),
                                   QStringLiteral("engine coolant")));
    QVERIFY(QFile::exists(QDir(Gallery()).filePath(QStringLiteral("Coolant Temp.vlcg"))));
    const QImage icon(QDir(Gallery()).filePath(QStringLiteral("Coolant Temp.bmp")));
    QCOMPARE(icon.size(), QSize(32, 32));
    // the square gauge fills the icon: its round face leaves the corners white (the
    // top-right one, clear of the selection's handle)
    QCOMPARE(icon.pixel(29, 3), qRgb(255, 255, 255));
    QVERIFY(icon.pixel(16, 16) != qRgb(255, 255, 255));

    auto* placed = static_cast<CChart*>(PlaceFromGallery(QStringLiteral("Coolant Temp")));
    QVERIFY(placed);
    QCOMPARE(placed->m_nKind, qint32(CHART_CUSTOMGAUGE));
    QVERIFY(placed != original);
    // centred on the place it was dropped, at the saved size
    QCOMPARE(placed->m_rcChart, (RECT{100, 100, 300, 300}));   // the palette's 200 x 200
    auto* g = placed->HelperAs<CChartCustomGauge>();
    QVERIFY(g);
    QCOMPARE(g->m_dSweep, 360.0);
    QCOMPARE(g->m_listMajorTicks.GetCount(), 8);
    QCOMPARE(g->m_arcs[3].m_ptStart, original->HelperAs<CChartCustomGauge>()->m_arcs[3].m_ptStart);
    // a text item's box is measured when it is first drawn, as the icon drew the original's
    QImage drawn(300, 300, QImage::Format_RGB32);
    QPainter painter(&drawn);
    g->Draw(painter, false);
    painter.end();
    // its title names its own id; the rest of the record is the saved one's
    QCOMPARE(placed->m_strTitle,
             QString(original->m_strTitle).replace(QString::number(original->id), QString::number(placed->id)));
    placed->m_strTitle = original->m_strTitle;
    // this project has no source 3: the placed gauge forgets it rather than show a stale id
    QCOMPARE(g->m_nSourceId, 0);
    g->m_nSourceId = 3;
    const QByteArray difference = Difference(RecordAsOriginal(placed, COMPONENT_CHART, original, -200, -100),
                                             Record(original, COMPONENT_CHART));
    QVERIFY2(difference.isEmpty(), difference.constData());
}

void TestCustomGaugeGallery::pictureMovedIntoTheGalleryIsFound()
{
    QTemporaryDir pictures;
    const QString path = pictures.filePath(QStringLiteral("plate.png"));
    QImage plate(300, 300, QImage::Format_ARGB32);
    plate.fill(QColor(20, 40, 200));
    QVERIFY(plate.save(path, "PNG"));
    CChart* chart = DropGauge();
    auto* g = chart->HelperAs<CChartCustomGauge>();
    g->SetFaceImage(path, QStringLiteral("plate"), QStringLiteral("png"));
    QVERIFY(gallery::SaveComponent(System(), chart, COMPONENT_CHART, QStringLiteral("Plate"), QString()));
    // the picture travels with the gallery file, not at its old place
    QVERIFY(QFile::rename(path, QDir(Gallery()).filePath(QStringLiteral("plate.png"))));
    auto* placed = static_cast<CChart*>(PlaceFromGallery(QStringLiteral("Plate")));
    QVERIFY(placed);
    auto* p = placed->HelperAs<CChartCustomGauge>();
    QVERIFY(p->m_bImageValid);
    QVERIFY(p->FacePng());
    QCOMPARE(p->m_nImageWidth, 300);
}

void TestCustomGaugeGallery::namesOutsideTheGalleryAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << QStringLiteral("sub/gauge");
    QTest::newRow("up and out") << QStringLiteral("../gauge");
    QTest::newRow("only dots") << QStringLiteral("..");
    QTest::newRow("absolute") << QStringLiteral("/tmp/gauge");
}

void TestCustomGaugeGallery::namesOutsideTheGalleryAreRefused()
{
    QFETCH(QString, name);
    CChart* chart = DropGauge();
    QVERIFY(!gallery::SaveComponent(System(), chart, COMPONENT_CHART, name, QString()));
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(m_f->ui.Messages().first().text.contains(QStringLiteral("cannot be used")));
    QVERIFY(QDir(m_dir->path()).entryList(QStringList{QStringLiteral("*.vlcg")}, QDir::Files).isEmpty());
}

void TestCustomGaugeGallery::damagedFilesAreRefused_data()
{
    QTest::addColumn<int>("cutFromEnd");     // bytes taken off the end; 0 none
    QTest::addColumn<int>("countFromEnd");   // where a hostile text item count is put; 0 none
    QTest::addColumn<QString>("reason");
    // the record ends with the text item count, the extra arc count and four range
    // arcs of 45 bytes each (every name empty)
    const int arcs = 4 * 45;
    QTest::newRow("cut in the range arcs") << 20 << 0 << QString();
    QTest::newRow("cut in the counts") << arcs + 6 << 0 << QString();
    QTest::newRow("cut in the colours") << arcs + 8 + 30 << 0 << QString();
    QTest::newRow("a billion text items") << 0 << arcs + 8 << QStringLiteral("text items");
}

void TestCustomGaugeGallery::damagedFilesAreRefused()
{
    QFETCH(int, cutFromEnd);
    QFETCH(int, countFromEnd);
    QFETCH(QString, reason);
    CChart* chart = DropGauge();
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("bad.vlcg"));
    QVERIFY(System().WriteCustomGaugeFile(chart, COMPONENT_CHART, path, QString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // a gauge from the palette has no text item and no extra arc
    if (cutFromEnd > 0)
        bytes.chop(cutFromEnd);
    if (countFromEnd > 0) {
        const qint32 billion = 1000000000;
        bytes.replace(bytes.size() - countFromEnd, 4, reinterpret_cast<const char*>(&billion), 4);
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const int charts = System().m_listCharts.GetCount();
    QString error;
    QCOMPARE(System().ReadCustomGaugeFile(path, nullptr, &error), nullptr);
    QVERIFY(!error.isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(System().m_listCharts.GetCount(), charts);
}

QTEST_MAIN(TestCustomGaugeGallery)
#include "tst_customgaugegallery.moc"
