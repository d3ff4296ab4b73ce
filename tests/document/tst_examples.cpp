// The example projects as a new user opens them: every window's scale agrees with
// its limits (the windows fill and turn against the range), and every UDP source
// listens on a port of its own.

#include "ProjectTesting.h"
#include "canvas/Display.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/UDPSource.h"
#include "model/UDPSourceSensorItem.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"

#include <QTest>

class TestExamples : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scalesAgreeWithTheirLimits_data();
    void scalesAgreeWithTheirLimits();
    void udpSourcesHaveTheirPorts();
    void stackRowsNameTheElementsTheyShow();
    void windowsAndTheirLabelsKeepApart();
    void nothingDrawnRunsOverANeighbour_data();
    void nothingDrawnRunsOverANeighbour();
    void panelsShowInASmallWindow_data();
    void panelsShowInASmallWindow();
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

// A stacked window's row j shows element j: the example's rows for Airspeed,
// Groundspeed, ... showed the values of the elements before them.
void TestExamples::stackRowsNameTheElementsTheyShow()
{
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(QStringLiteral(VISTREL_EXAMPLES_DIR "/example.bvxl")));
    int stacks = 0;
    for (CUDPGauge* w : f.doc->System().m_listInputWindows.Items<CUDPGauge>()) {
        if (w->m_nKind != INPUTWIN_STACK)
            continue;
        ++stacks;
        QVERIFY(w->m_pSensorItem);
        int j = 0;
        for (CStackItem* row : w->m_StackItems.Items<CStackItem>()) {
            QCOMPARE(row->m_nElement, j);
            const CUDPSourceSensorItemElement* e = w->m_pSensorItem->Element(j);
            QVERIFY(e);
            QCOMPARE(row->m_strLabel, e->m_strName);
            ++j;
        }
        QVERIFY(j > 0);
    }
    QCOMPARE(stacks, 1);
}

// No window of a tab, with its title above and its scale numbers below, touches
// another: the horizontal bar's numbers sat on the stacked window's title.
void TestExamples::windowsAndTheirLabelsKeepApart()
{
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(QStringLiteral(VISTREL_EXAMPLES_DIR "/example.bvxl")));
    constexpr int kTitle = 22;    // a title's line above the window
    constexpr int kNumbers = 18;  // a bar's scale numbers below it
    QList<std::pair<CUDPGauge*, QRect>> placed;
    for (CUDPGauge* w : f.doc->System().m_listInputWindows.Items<CUDPGauge>()) {
        const RECT& r = w->m_rcWindow;
        placed.append({w, QRect(r.left, r.top - kTitle, r.Width(), r.Height() + kTitle + kNumbers)});
    }
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j) {
            if (placed[i].first->m_nTabId != placed[j].first->m_nTabId)
                continue;
            QVERIFY2(!placed[i].second.intersects(placed[j].second),
                     qPrintable(placed[i].first->m_strTitle + " / " + placed[j].first->m_strTitle));
        }
}

void TestExamples::panelsShowInASmallWindow_data()
{
    scalesAgreeWithTheirLimits_data();
}

// The second example's target panels sat right of x 1,100, out of sight in a
// 1,400 x 900 window whose canvas is about 900 pixels wide.
void TestExamples::panelsShowInASmallWindow()
{
    QFETCH(QString, project);
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(project));
    for (CDataSourceVL* entry : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        QVERIFY2(entry->Source()->m_rcPanel.right <= 900, qPrintable(entry->Source()->m_strName));
    for (CDataTargetVL* entry : f.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        QVERIFY2(entry->Target()->m_rcPanel.right <= 900, qPrintable(entry->Target()->m_strName));
}

void TestExamples::nothingDrawnRunsOverANeighbour_data()
{
    QTest::addColumn<QString>("project");
    QTest::newRow("example") << QStringLiteral(VISTREL_EXAMPLES_DIR "/example.bvxl");
    QTest::newRow("panels") << QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl");
}

// What a new user meets first: on every tab, what each window and chart paints, its
// titles, labels, annotations and link marks included, keeps clear of every other's
// (the gear buttons' link marks stood on the neighbouring button).
void TestExamples::nothingDrawnRunsOverANeighbour()
{
    QFETCH(QString, project);
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(project));
    CSystem& system = f.doc->System();
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    const RECT canvas{0, 62, 1400, 962};
    display.Initialize(&f.frame, &fonts, &hit, canvas);
    display.Resize(canvas);
    for (CDisplayTab* tab : f.frame.m_displayTabMgr.m_tabs.Items<CDisplayTab>()) {
        f.frame.m_displayTabMgr.m_nCurrentTabId = tab->id;
        display.RenderBackground();
        QList<std::pair<QString, QRect>> placed;
        const auto place = [&](CNode& element, qint32 tabId, const QString& name) {
            if (display.IsOnCurrentTab(tabId))
                placed.append({name, display.PaintedArea(element)});
        };
        for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
            place(*w, w->m_nTabId, w->m_strTitle);
        for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
            place(*w, w->m_nTabId, w->m_strName);
        for (CChart* c : system.m_listCharts.Items<CChart>())
            place(*c, c->TabId(), c->m_strTitle);
        const auto named = [](const std::pair<QString, QRect>& p) {
            const QRect& r = p.second;
            return QStringLiteral("%1 (%2, %3, %4 x %5)").arg(p.first).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        for (int i = 0; i < placed.size(); ++i)
            for (int j = i + 1; j < placed.size(); ++j)
                QVERIFY2(!placed[i].second.intersects(placed[j].second),
                         qPrintable(QStringLiteral("%1: %2 and %3").arg(tab->m_strName, named(placed[i]), named(placed[j]))));
        // the source and target panels, drawn on every tab, and their open raw feeds
        // cover none of it (they stood over the Airspeed dial's title and the ball)
        QList<std::pair<QString, QRect>> panels;
        const auto panel = [&](const QString& name, const RECT& r, bool feedOpen) {
            panels.append({name, QRect(r.left, r.top, r.Width(), r.Height() + (feedOpen ? 1404 : 0))});
        };
        for (CDataSourceVL* entry : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
            panel(entry->Source()->m_strName, entry->Source()->m_rcPanel, entry->Source()->GetShowActivity());
        for (CDataTargetVL* entry : f.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            panel(entry->Target()->m_strName, entry->Target()->m_rcPanel, entry->Target()->GetShowActivity());
        for (const auto& p : panels)
            for (const auto& e : placed)
                QVERIFY2(!p.second.intersects(e.second),
                         qPrintable(QStringLiteral("%1: panel %2 over %3").arg(tab->m_strName, named(p), named(e))));
    }
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
