// Where a window or chart dropped onto the canvas lands among those already there:
// clear of what each paints beside itself (titles, axis and binding labels), at the
// nearest free place in view, going right and then a row down.

#include "ChartTesting.h"
#include "ProjectTesting.h"
#include "canvas/Display.h"
#include "charts/Chart.h"
#include "document/ComponentFactory.h"
#include "links/CSVSource.h"
#include "links/DataSourceMgr.h"
#include "model/DisplayTabMgr.h"
#include "model/HitRecord.h"
#include "model/OutputTemplate.h"
#include "model/System.h"

#include <QtTest>

namespace {

// A canvas as a small window shows it: 914 x 425 pixels below the overlay.
constexpr int kCanvasWidth = 914;
constexpr int kCanvasHeight = 425;

struct DropRig
{
    DocFixture f;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    std::unique_ptr<CComponentFactory> factory;

    DropRig()
    {
        f.doc->OnNewDocument();
        System().BuildComponentCatalogue();
        if (f.frame.m_displayTabMgr.m_tabs.IsEmpty())
            f.frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        const RECT canvas{0, 62, kCanvasWidth, 62 + kCanvasHeight};
        display.Initialize(&f.frame, &fonts, &hit, canvas);
        display.Resize(canvas);
        factory = std::make_unique<CComponentFactory>(f.frame, System(), charttest::StandInView());
    }
    CSystem& System() { return f.doc->System(); }
    // The palette's entry, made centred on the point as a drop makes it.
    CNode* Drop(const QString& name, QPoint centre)
    {
        for (COutputTemplate* entry : System().m_listOutputTemplates.Items<COutputTemplate>())
            if (entry->m_strName == name)
                return factory->AddComponent(centre.x(), centre.y(), *entry);
        return nullptr;
    }
    QImage Canvas()
    {
        display.RenderOnePass();
        return display.ObjectLayer().copy();
    }
};

} // namespace

class TestDropPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void movesToNearestFreeRow_data();
    void movesToNearestFreeRow();
    void keepsClearOfPanels();
};

void TestDropPlacement::movesToNearestFreeRow_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QPoint>("at");   // its centre as dropped
    // under the histogram, its title on the histogram's axis label; right of it the
    // column stands, and right of that there is no room in view: the row under the
    // histogram is free (a row under the column, the last in the way, lay out of sight)
    QTest::newRow("stretch bar under the histogram") << QStringLiteral("Stretch Bar") << QPoint(300, 348);
    QTest::newRow("ranged value under the histogram") << QStringLiteral("Ranged Value") << QPoint(300, 320);
}

void TestDropPlacement::movesToNearestFreeRow()
{
    QFETCH(QString, dropped);
    QFETCH(QPoint, at);
    DropRig rig;
    CNode* histogram = rig.Drop(QStringLiteral("Histogram"), QPoint(300, 188));
    CNode* column = rig.Drop(QStringLiteral("Stretch Column"), QPoint(550, 261));
    QVERIFY(histogram && column);
    const QRect histogramArea = rig.display.PaintedArea(*histogram);
    const QRect columnArea = rig.display.PaintedArea(*column);
    QVERIFY(!histogramArea.intersects(columnArea));
    const QImage before = rig.Canvas();

    CNode* made = rig.Drop(dropped, at);
    QVERIFY(made);
    const QRect put = rig.display.PaintedArea(*made);
    QVERIFY(put.intersects(histogramArea));
    QVERIFY(rig.display.MakeRoomFor(*made));
    const QRect placed = rig.display.PaintedArea(*made);
    // straight down, to the gap under the histogram, in view
    QCOMPARE(placed.left(), put.left());
    QCOMPARE(placed.top(), histogramArea.bottom() + 1 + 8);
    QVERIFY(placed.top() < kCanvasHeight - 32);
    QVERIFY(!placed.intersects(histogramArea));
    QVERIFY(!placed.intersects(columnArea));

    // on the canvas nothing of it shows over the histogram or the column: their areas
    // are as they were before the drop, pixel for pixel
    const QImage after = rig.Canvas();
    for (const QRect& area : {histogramArea, columnArea}) {
        const QRect within = area & after.rect();
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                QVERIFY2(after.pixel(x, y) == before.pixel(x, y),
                         qPrintable(QStringLiteral("(%1, %2) drawn over").arg(x).arg(y)));
    }
}

// A source's panel under the histogram takes that row as a window would: the bar
// goes on down to the first row clear of it, still in view.
void TestDropPlacement::keepsClearOfPanels()
{
    DropRig rig;
    CNode* histogram = rig.Drop(QStringLiteral("Histogram"), QPoint(300, 188));
    CNode* column = rig.Drop(QStringLiteral("Stretch Column"), QPoint(550, 261));
    QVERIFY(histogram && column);
    CCSVSource source;
    source.id = 4;
    source.m_strName = QStringLiteral("Bench");
    source.m_rcPanel = RECT{150, 316, 330, 340};
    CDataSourceVL* entry = rig.f.frame.m_dataSourceMgr.AddSource(source.id, SOURCE_CSV, &source);
    const auto gone = qScopeGuard([&] { rig.f.frame.m_dataSourceMgr.RemoveEntry(entry); });
    const QRect panel = source.m_rcPanel.ToQRect();

    CNode* made = rig.Drop(QStringLiteral("Stretch Bar"), QPoint(300, 348));
    QVERIFY(made);
    QVERIFY(rig.display.MakeRoomFor(*made));
    const QRect placed = rig.display.PaintedArea(*made);
    QVERIFY(!placed.intersects(panel.adjusted(-4, -4, 4, 4)));
    QVERIFY(!placed.intersects(rig.display.PaintedArea(*histogram)));
    QVERIFY(!placed.intersects(rig.display.PaintedArea(*column)));
    QVERIFY(placed.top() < kCanvasHeight - 32);
}

QTEST_MAIN(TestDropPlacement)
#include "tst_dropplacement.moc"
