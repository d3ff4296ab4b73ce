// The real program driven from outside on a project of three views, "New View 2"
// shown: a right click on "New View 3" and its menu's "Delete View", answered Yes,
// deletes that view and its rectangle, not the view shown; the saved project keeps
// "New View 2" with its rectangle. Then, with the system running, a gauge dragged
// from the palette onto the canvas is placed and drawn where the drop puts it.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "display/Graphic.h"
#include "document/ComponentFactory.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"

#include <QIcon>
#include <QTest>

using namespace xkit;

namespace {

constexpr int kTabMenuViews = 3;
constexpr int kBorderedGaugeImage = 0;   // the catalogue's "Bordered Gauge" picture
constexpr int kGaugeSide = 128;

// Main View, "New View 2" (id 2) and "New View 3" (id 3), each added view with a
// rectangle of its own, and a UDP source so that Run has something to start.
bool SaveThreeViews(const QString& path)
{
    DocFixture f;
    if (!f.doc->OnNewDocument())
        return false;
    CDisplayTabMgr& tabs = f.frame.m_displayTabMgr;
    CSystem& system = f.doc->System();
    for (qint32 id : {2, 3}) {
        if (!tabs.AddTab(id, QStringLiteral("New View %1").arg(id), 0xFFFFFF))
            return false;
        auto* g = new CGraphic;
        g->id = 100 + id;
        g->m_nTabId = id;
        g->m_strName = QStringLiteral("Box %1").arg(id);
        g->SetStyle(RECT{200, 200, 300, 260}, 0x00FF00, 0, 1, false);
        system.m_graphicMgr.m_graphics.AddTail(g);
    }
    UdpSourceSettings source;
    source.port = FreeUdpPort();
    return f.frame.AddUDPSource(source) && f.doc->OnSaveDocument(path);
}

// The saved project's view names and, per view id, the names of its graphics.
bool SavedViews(const QString& path, QStringList& views, QStringList& graphics)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    views.clear();
    graphics.clear();
    for (const CDisplayTab* tab : f.frame.m_displayTabMgr.m_tabs.Items<CDisplayTab>())
        views << tab->m_strName;
    for (const CGraphic* g : f.doc->System().m_graphicMgr.m_graphics.Items<CGraphic>())
        graphics << QStringLiteral("%1 on %2").arg(g->m_strName).arg(g->m_nTabId);
    return true;
}

// The centre of tab `index` of a strip of `count` tabs, canvas coordinates, as the
// strip lays itself out for the view's width.
QPoint TabCentre(int index, int count, int viewWidth)
{
    CDisplayTabMgr strip;
    for (int i = 0; i < count; ++i)
        strip.AddTab(0, QString(), 0);
    strip.LayoutTabStrip(RECT{0, 0, viewWidth, CDisplayTabMgr::kTabHeight * 4});
    const RECT r = static_cast<const CDisplayTab*>(strip.m_tabs.GetAt(index))->m_rcTab;
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The share of the area's pixels that differ between two screen shots.
double ChangedShare(const QImage& before, const QImage& after, const QRect& area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return double(changed) / double(area.width() * area.height());
}

} // namespace

class TestTabMenuAndLiveDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void deleteViewActsOnTheRightClickedTab();
    void paletteDropWhileLivePlaces();

private:
    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
    QString m_project;
};

void TestTabMenuAndLiveDrop::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
    m_program = std::make_unique<ProgramWindow>(m_display);
    m_project = m_program->WorkDir() + QStringLiteral("/views.bvxl");
    QVERIFY(SaveThreeViews(m_project));
    error = m_program->Open(m_project);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestTabMenuAndLiveDrop::cleanupTestCase()
{
    if (!m_program || !m_program->App().IsRunning())
        return;
    const unsigned long main = m_display.FindWindow(m_program->App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY(m_display.RequestClose(main));
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

// With "New View 2" shown, "Delete View" on "New View 3" deleted View 2 and its elements.
void TestTabMenuAndLiveDrop::deleteViewActsOnTheRightClickedTab()
{
    QCOMPARE(m_program->ClickTabStrip(1, kTabMenuViews), QString());
    const QPoint third = m_program->Canvas() + TabCentre(2, kTabMenuViews, m_program->View().width());
    const QRect menuArea(third, QSize(120, 80));
    const QImage before = m_display.Grab(menuArea);
    QVERIFY(m_display.Click(third, 3));
    QVERIFY2(WaitFor([&] { return m_display.Grab(menuArea) != before; }, kStepDeadlineMs), "no menu on the tab");
    // "View Properties...", "Select All Objects", "Delete View"
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_display.Key(QStringLiteral("Down")));
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(m_program->App().WaitForMessageBox(), "no question before deleting the view");
    QVERIFY(m_display.Key(QStringLiteral("y")));

    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_save"), QString());
    QVERIFY2(m_program->App().WaitForMessageBox(), "no question before saving");
    QVERIFY(m_display.Key(QStringLiteral("y")));
    QStringList views;
    QStringList graphics;
    QVERIFY2(WaitFor([&] { return SavedViews(m_project, views, graphics) && views.size() == 2; }, kStepDeadlineMs),
             qPrintable(views.join(QStringLiteral(", "))));
    QCOMPARE(views, QStringList({"Main View", "New View 2"}));
    QCOMPARE(graphics, QStringList({"Box 2 on 2"}));
}

// While the system ran, a drop from the palette placed nothing and said nothing.
void TestTabMenuAndLiveDrop::paletteDropWhileLivePlaces()
{
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");

    const QImage icon = palette::IconFor(kBorderedGaugeImage, COMPONENT_INPUT_WINDOW)
                            .pixmap(CListModels::kIconSize)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QPoint iconAt = m_program->FindPaletteIcon(icon, true);
    QVERIFY2(!iconAt.isNull(), "the palette shows no bordered gauge icon");

    // right of the source panels and below the tab strip, wholly in view
    const QPoint canvas = m_program->Canvas();
    const QPoint drop = canvas + QPoint(m_program->View().width() - 2 * kGaugeSide, CDisplayTabMgr::kTabHeight + 2 * kGaugeSide);
    const POINT centre = CComponentFactory::DropPoint(drop.x() - canvas.x(), drop.y() - canvas.y(),
                                                      RECT{0, 0, 10000, 10000}, POINT{0, 0});
    const QRect placed = QRect(QPoint(centre.x - kGaugeSide / 2, centre.y - kGaugeSide / 2), QSize(kGaugeSide, kGaugeSide))
                             .translated(canvas);
    QVERIFY(m_program->View().contains(placed));
    const QImage empty = m_display.Grab();
    QVERIFY(m_display.Drag(iconAt + QPoint(CListModels::kIconSize / 2, CListModels::kIconSize / 2), drop));
    double share = 0.0;
    const bool drawn = WaitFor(
        [&] {
            share = ChangedShare(empty, m_display.Grab(), placed);
            return share > 0.3;
        },
        kStepDeadlineMs);
    QVERIFY2(drawn, qPrintable(QStringLiteral("%1 of the gauge's place changed").arg(share)));
    QVERIFY(m_program->Live());

    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(false));
}

QTEST_MAIN(TestTabMenuAndLiveDrop)
#include "tst_tabmenuandlivedrop.moc"
