// Live frames against one-pass renders: after a value change, a look change, a
// resize of the canvas or an element, a new background and a tab switch, the
// object layer a live frame leaves (cached pictures with what moves drawn over
// them, only the changed areas repainted) equals a one-pass render of the same
// state: exactly where the one-pass picture is flat, within a small tolerance on
// edges, where antialiasing lives. A frame in which nothing changed draws nothing.
// A custom gauge's kept layers follow each change of what they show.

#include "AllocationTesting.h"
#include "LiveCanvasTesting.h"
#include "PixelTesting.h"
#include "ChartTesting.h"
#include "canvas/Display.h"
#include "canvas/TabStrip.h"
#include "charts/Chart.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/CircularTextBuffer.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "visuals/ChartCustomGauge.h"

#include <QtTest>

#include <cmath>

using namespace livecanvastest;

namespace {

// A dial whose needle reaches under a later output window (over its upper right) and
// a later chart (over its lower part), built alike on each rig it is given.
struct NeedleUnderLaterElements
{
    CUDPGauge* dial = nullptr;
    COutputWindow* window = nullptr;
    CChart* chart = nullptr;

    // `corner`: the dial at the canvas's top-left corner, its needle crossing the edges
    NeedleUnderLaterElements(LiveCanvasRig& rig, qint32 outputKind, bool gaugeOver, bool corner)
    {
        const qint32 tab = rig.display.CurrentTabId();
        const int dx = corner ? -300 : 0;
        const int dy = corner ? -200 : 0;
        const auto at = [dx, dy](int l, int t, int r, int b) { return RECT{l + dx, t + dy, r + dx, b + dy}; };
        rig.system.m_dElapsed = 8000.0;
        dial = AddInputWindow(rig.system, tab, 810, INPUTWIN_CIRCULAR, 1, 1, at(300, 200, 374, 290),
                              QStringLiteral("Dial"));
        dial->m_crText = 0xF0F0F0;   // a light needle on the dark face: its edges are far from both
        window = new COutputWindow;
        window->id = 811;
        window->m_nKind = outputKind;
        window->m_nTabId = tab;
        window->m_strName = QStringLiteral("Over");
        window->m_rect = at(357, 186, 457, 226);
        if (outputKind == OUTPUTWIN_FOURWAY)
            window->m_rect = at(357, 150, 477, 236);
        if (outputKind == OUTPUTWIN_SLIDER) {
            window->m_rect = at(357, 166, 397, 246);
            window->m_pSlider = new CSliderControl;
            window->m_pSlider->Bind(window, QStringLiteral("Level"), window->m_rect, 0.0, 100.0, 10.0);
        }
        rig.system.m_listOutputWindows.AddTail(window);
        // (the chart itself stays on the canvas)
        const RECT chartAt = corner ? RECT{3, 71, 303, 211} : RECT{283, 271, 583, 411};
        chart = gaugeOver ? AddCustomGauge(rig.system, at(283, 271, 403, 391), tab)
                          : AddChart(rig.system, CHART_LINE, chartAt, tab);
    }

    // The clock runs on, the chart gets new values, the needle turns.
    void Step(CSystem& system, int round)
    {
        system.m_dElapsed += 170.0;
        if (auto* gauge = chart->HelperAs<CChartCustomGauge>()) {
            gauge->SetValue(std::fmod(1.0 + 3.7 * round, 10.0));
        } else {
            PushSamples(*chart, round * 0.7, system.m_dElapsed);
        }
        chart->MarkChanged();
        std::lock_guard lock(CUDPGauge::ValueLock());
        dial->m_dValue = std::fmod(7.0 + 13.0 * round, 100.0);
        dial->MarkChanged();
        window->m_dValue = round % 2;
        window->MarkChanged();
    }
};

} // namespace

class TestLiveCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLiveFrameEqualsOnePass()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        rig.display.Render();
        const QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void valueChangeOfEachFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("input windows") << QStringLiteral("input");
        QTest::newRow("output windows") << QStringLiteral("output");
        QTest::newRow("output windows pressed, pad, slider moved") << QStringLiteral("pressed");
        QTest::newRow("line chart") << QStringLiteral("line");
        QTest::newRow("column and bar charts") << QStringLiteral("columns");
        QTest::newRow("charts' clock moved") << QStringLiteral("clock");
    }

    void valueChangeOfEachFamily()
    {
        QFETCH(QString, family);
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        rig.display.RenderLive();
        QVERIFY(!rig.display.RenderLive());   // nothing changed: nothing drawn
        if (family == QLatin1String("input")) {
            NewValues(rig.system, 73.5);
        } else if (family == QLatin1String("output")) {
            for (COutputWindow* w : rig.system.m_listOutputWindows.Items<COutputWindow>()) {
                w->m_dValue = 1.0;
                w->MarkChanged();
            }
        } else if (family == QLatin1String("pressed")) {
            for (COutputWindow* w : rig.system.m_listOutputWindows.Items<COutputWindow>()) {
                w->m_bPressed = true;
                w->m_nPressedDirection = PAD_DOWN;
                if (w->m_pSlider)
                    w->m_pSlider->SetValue(90.0);
                w->MarkChanged();
            }
        } else if (family == QLatin1String("clock")) {
            rig.system.m_dElapsed += 700.0;
        } else {
            for (CChart* chart : rig.system.m_listCharts.Items<CChart>()) {
                const bool line = chart->m_nKind == CHART_LINE;
                if (line != (family == QLatin1String("line")))
                    continue;
                for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
                    trace->Push(1.2, rig.system.m_dElapsed);
                chart->MarkChanged();
            }
        }
        const QImage before = rig.display.ObjectLayer().copy();
        QVERIFY(rig.display.RenderLive());
        QVERIFY(rig.display.ObjectLayer() != before);
        const QString presented = PresentedAsDrawn(rig);
        QVERIFY2(presented.isEmpty(), qPrintable(presented));
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void quietFrameDrawsAndPresentsNothing()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        int presented = 0;
        rig.display.SetPresentHandler([&presented] { ++presented; });
        QVERIFY(rig.display.RenderLive());
        QCOMPARE(presented, 1);
        QVERIFY(!rig.display.RenderLive());
        QVERIFY(!rig.display.RenderLive());
        QCOMPARE(presented, 1);
        // one window changed: only where its drawing changed is presented (every
        // changed pixel, nothing far from the window)
        CUDPGauge* w = rig.system.m_listInputWindows.FirstAs<CUDPGauge>();
        w->m_dValue = 42.0;
        w->MarkChanged();
        const QImage before = rig.display.ObjectLayer().copy();
        QVERIFY(rig.display.RenderLive());
        QCOMPARE(presented, 2);
        const QString outside = ChangedOutside(before, rig.display.ObjectLayer(), rig.display.PresentedRegion());
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        const QRect area = rig.display.PresentedRegion().boundingRect();
        QVERIFY(area.intersects(QRect(w->m_rcWindow.left, w->m_rcWindow.top, w->m_rcWindow.Width(),
                                      w->m_rcWindow.Height())));
        QVERIFY(area.width() < kWidth / 2);
    }

    // Marked again with the same values: what moves is drawn anew, found equal to what
    // the canvas shows, and nothing is repainted or presented.
    void sameValuesMarkedAgainPresentNothing()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        NewValues(rig.system, 33.0);
        rig.display.RenderLive();
        int presented = 0;
        rig.display.SetPresentHandler([&presented] { ++presented; });
        for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>())
            w->MarkChanged();
        for (COutputWindow* w : rig.system.m_listOutputWindows.Items<COutputWindow>())
            w->MarkChanged();
        QVERIFY(!rig.display.RenderLive());
        QCOMPARE(presented, 0);
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // What the pictures hold changed: each kind of change must reach the next live frame.
    void staleCachesAreMadeAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("window look setter") << QStringLiteral("face");
        QTest::newRow("window resized") << QStringLiteral("size");
        QTest::newRow("chart look") << QStringLiteral("chart");
        QTest::newRow("tab background") << QStringLiteral("tab");
        QTest::newRow("canvas resized") << QStringLiteral("canvas");
        QTest::newRow("scrolled") << QStringLiteral("scroll");
        QTest::newRow("redraw while live") << QStringLiteral("redraw");
    }

    void staleCachesAreMadeAnew()
    {
        QFETCH(QString, change);
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        rig.display.RenderLive();
        CUDPGauge* dial = rig.system.m_listInputWindows.FirstAs<CUDPGauge>();
        CChart* chart = rig.system.m_listCharts.FirstAs<CChart>();
        if (change == QLatin1String("face")) {
            dial->SetBackgroundImage(3);
        } else if (change == QLatin1String("size")) {
            for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>()) {
                w->m_rcWindow.right += 12;
                w->m_rcWindow.bottom += 8;
                w->InvalidateStatic();
            }
        } else if (change == QLatin1String("chart")) {
            chart->m_crPlotBackground = 0xE0FFE0;
            chart->m_strTitle = QStringLiteral("Renamed");
            chart->InvalidateStatic();
        } else if (change == QLatin1String("tab")) {
            rig.display.m_crBackground = 0xD0D0FF;
            rig.frame.m_displayTabMgr.ResolveTab(0)->m_crBackground = 0xD0D0FF;
            rig.display.RenderBackground();
        } else if (change == QLatin1String("canvas")) {
            rig.display.Resize(RECT{0, 62, kWidth - 100, 62 + kHeight - 50});
        } else if (change == QLatin1String("scroll")) {
            // within the canvas: the raster engine outlines a rectangle cut by the
            // buffer's edge a pixel differently from one drawn whole into a picture
            rig.display.m_ptScroll = POINT{-10, -10};
        } else {
            // a command changed a title and asked for a redraw while live
            dial->m_strTitle = QStringLiteral("Other title");
            rig.display.InvalidateLive(true);
        }
        NewValues(rig.system, 12.25);
        const QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // An element moved or resized with no mark at all (an edit that forgot to mark it):
    // its picture and its moving layer are made anew where it stands now, and where it
    // stood is repainted.
    void unmarkedMoveOrResizeShows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("input window moved") << QStringLiteral("input moved");
        QTest::newRow("input window resized") << QStringLiteral("input resized");
        QTest::newRow("output window moved") << QStringLiteral("output moved");
        QTest::newRow("custom gauge moved") << QStringLiteral("gauge moved");
        QTest::newRow("line chart moved") << QStringLiteral("line moved");
    }

    void unmarkedMoveOrResizeShows()
    {
        QFETCH(QString, change);
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        AddScene(rig.system, tab);
        CChart* gauge = AddCustomGauge(rig.system, RECT{700, 370, 800, 470}, tab);
        NewValues(rig.system, 64.0);
        rig.display.RenderLive();
        QVERIFY(!rig.display.RenderLive());
        CUDPGauge* dial = rig.system.m_listInputWindows.FirstAs<CUDPGauge>();
        COutputWindow* out = rig.system.m_listOutputWindows.FirstAs<COutputWindow>();
        CChart* line = rig.system.m_listCharts.FirstAs<CChart>();
        if (change == QLatin1String("input moved")) {
            dial->MoveTo(dial->m_rcWindow.left + 37, dial->m_rcWindow.top + 23);
        } else if (change == QLatin1String("input resized")) {
            dial->m_rcWindow.right += 30;
            dial->m_rcWindow.bottom += 20;
            dial->MoveTo(dial->m_rcWindow.left, dial->m_rcWindow.top);
        } else if (change == QLatin1String("output moved")) {
            out->MoveTo(out->m_rect.left + 41, out->m_rect.top + 17);
        } else if (change == QLatin1String("gauge moved")) {
            gauge->MoveTo(gauge->m_rcChart.left - 60, gauge->m_rcChart.top + 30);
        } else {
            line->MoveTo(line->m_rcChart.left + 25, line->m_rcChart.top - 40);
        }
        QVERIFY(rig.display.RenderLive());
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A design-time frame after an edit that marked nothing (a command sets a field and
    // asks for a frame) draws from the kept pictures: those the edit made stale are made
    // anew, and the canvas shows what a one-pass render of the new state shows.
    void designFrameAfterUnmarkedEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("every element selected") << QStringLiteral("select");
        QTest::newRow("input window settings") << QStringLiteral("settings");
        QTest::newRow("output window title") << QStringLiteral("output");
        QTest::newRow("chart title hidden") << QStringLiteral("chart title");
        QTest::newRow("an overlapped window brought to the front") << QStringLiteral("front");
        QTest::newRow("a window deleted") << QStringLiteral("delete");
        QTest::newRow("nothing") << QStringLiteral("nothing");
    }

    void designFrameAfterUnmarkedEdit()
    {
        QFETCH(QString, edit);
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        // a window over the next one's corner, so that the order shows
        CUDPGauge* under = rig.system.m_listInputWindows.FirstAs<CUDPGauge>();
        CUDPGauge* over = AddInputWindow(rig.system, rig.display.CurrentTabId(), 190, INPUTWIN_VALUE, 0, 0,
                                         RECT{250, 90, 350, 150}, QStringLiteral("Over"));
        rig.system.m_listInputWindows.MoveToTail(over);
        rig.display.Render();
        for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>())
            w->TakeChanged();
        CChart* chart = rig.system.m_listCharts.FirstAs<CChart>();
        COutputWindow* output = rig.system.m_listOutputWindows.FirstAs<COutputWindow>();
        if (edit == QLatin1String("select")) {
            for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>())
                w->m_bSelected = true;
            for (COutputWindow* w : rig.system.m_listOutputWindows.Items<COutputWindow>())
                w->m_bSelected = true;
            for (CChart* c : rig.system.m_listCharts.Items<CChart>())
                c->m_bSelected = true;
        } else if (edit == QLatin1String("settings")) {
            for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>()) {
                w->m_bShowTitle = !w->m_bShowTitle;
                w->m_bShowOutline = true;
                w->m_strUnits = QStringLiteral("kPa");
            }
        } else if (edit == QLatin1String("output")) {
            output->m_strName = QStringLiteral("A much longer name");
            output->m_bShowTitle = !output->m_bShowTitle;
        } else if (edit == QLatin1String("chart title")) {
            chart->m_strTitle = QStringLiteral("Pressure");
            chart->m_bShowTitle = false;
        } else if (edit == QLatin1String("front")) {
            rig.system.m_listInputWindows.MoveToTail(under);
        } else if (edit == QLatin1String("delete")) {
            rig.system.m_listInputWindows.RemoveAndDelete(under);
        }
        rig.display.Render();
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void tabSwitchShowsTheOtherTabsElements()
    {
        LiveCanvasRig rig;
        CDisplayTabMgr& tabs = rig.frame.m_displayTabMgr;
        CDisplayTab* second = tabs.AddTab(0, QStringLiteral("Engine"), 0xF4F0E8);
        QVERIFY(second);
        const qint32 first = rig.display.CurrentTabId();
        AddScene(rig.system, first);
        AddChart(rig.system, CHART_LINE, RECT{100, 100, 500, 400}, second->id);
        rig.display.RenderLive();
        // to the second tab, values moving on the first meanwhile
        tabs.m_nCurrentTabId = second->id;
        rig.display.RenderBackground();
        NewValues(rig.system, 90.0);
        QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // and back
        tabs.m_nCurrentTabId = first;
        rig.display.RenderBackground();
        NewValues(rig.system, 10.0);
        diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A press or a value repaints an output window's face, not its annotations and title.
    void outputValueRepaintsTheFaceOnly_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("command window") << 0;
        QTest::newRow("switch") << 2;
        QTest::newRow("bridge window") << 5;
    }

    void outputValueRepaintsTheFaceOnly()
    {
        QFETCH(int, index);
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        rig.display.RenderLive();
        auto* w = rig.system.m_listOutputWindows.AtAs<COutputWindow>(index);
        QVERIFY(w);
        w->m_dValue = 1.0;
        w->MarkChanged();
        const QImage before = rig.display.ObjectLayer().copy();
        QVERIFY(rig.display.RenderLive());
        // every pixel the new value changed is presented, within the face
        const QString outside = ChangedOutside(before, rig.display.ObjectLayer(), rig.display.PresentedRegion());
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        const QRect repainted = rig.display.PresentedRegion().boundingRect();
        const QRect face(w->m_rect.left, w->m_rect.top, w->m_rect.Width(), w->m_rect.Height());
        QVERIFY(face.intersects(repainted));
        if (w->m_nKind == OUTPUTWIN_SWITCH) {
            // the sensor lines, right-aligned 22 pixels left of the switch, stay
            QVERIFY2(repainted.left() > face.left() - 22, qPrintable(QStringLiteral("from x %1").arg(repainted.left())));
        } else {
            // the annotations right of the window and the title strip above or below it stay
            QVERIFY2(repainted.height() < face.height() + 16,
                     qPrintable(QStringLiteral("%1 rows").arg(repainted.height())));
            QVERIFY(repainted.right() < face.right() + 40);
        }
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A sample at the same clock changes only the traces' ends: the chart's kept frame
    // is made anew and only where it differs is repainted and presented, although the
    // chart's paint rectangle reaches beyond its frame.
    void lineChartSampleRepaintsOnlyWhereItDiffers()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        CChart* chart = AddChart(rig.system, CHART_LINE, RECT{560, 320, 960, 560}, rig.display.CurrentTabId());
        rig.display.RenderLive();
        QVERIFY(!rig.display.RenderLive());
        for (int round = 0; round < 2; ++round) {
            {
                std::lock_guard traces(chart->TraceLock());
                for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
                    trace->Push(round ? -1.4 : 1.4, rig.system.m_dElapsed);
            }
            chart->MarkChanged();
            const QImage before = rig.display.ObjectLayer().copy();
            QVERIFY(rig.display.RenderLive());
            const QString outside = ChangedOutside(before, rig.display.ObjectLayer(), rig.display.PresentedRegion());
            QVERIFY2(outside.isEmpty(), qPrintable(outside));
            const QRect presented = rig.display.PresentedRegion().boundingRect();
            QVERIFY2(presented.width() < chart->m_rcChart.Width() / 2,
                     qPrintable(QStringLiteral("%1 columns presented").arg(presented.width())));
            const QString drawn = PresentedAsDrawn(rig);
            QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
            const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            rig.display.RenderLive();   // (after the one-pass render, everything once)
        }
    }

    // A line chart whose clock runs frame after frame, with samples now and then, its
    // kept frames made anew over the ones made two frames before: each live frame
    // equals a one-pass render of the same state on a second canvas (which never
    // draws live), whatever the traces draw and wherever they reach.
    void lineChartWhileTheClockRuns_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<bool>("minMax");
        QTest::newRow("plain") << 0.9 << int(TRACE_POLYLINE) << 1 << false;
        QTest::newRow("beyond the range, over title and labels") << 1.7 << int(TRACE_POLYLINE) << 1 << false;
        QTest::newRow("wide pen, lowest and highest lines") << -1.3 << int(TRACE_POLYLINE) << 4 << true;
        QTest::newRow("markers") << 1.1 << int(TRACE_MARKERS) << 1 << false;
        // lines that leave the chart: cut at its edge alike, whatever image is drawn into
        QTest::newRow("far beyond the chart") << 6.0 << int(TRACE_POLYLINE) << 1 << false;
        QTest::newRow("markers far beyond the chart") << -8.0 << int(TRACE_MARKERS) << 1 << false;
    }
    void lineChartWhileTheClockRuns()
    {
        QFETCH(double, value);
        QFETCH(int, style);
        QFETCH(int, penWidth);
        QFETCH(bool, minMax);
        LiveCanvasRig live;
        LiveCanvasRig once;
        std::vector<CChart*> charts;
        for (LiveCanvasRig* rig : {&live, &once}) {
            rig->system.m_dElapsed = 8000.0;
            CChart* chart = AddChart(rig->system, CHART_LINE, RECT{150, 120, 570, 400}, rig->display.CurrentTabId());
            chart->m_bShowTitle = true;
            chart->m_strTitle = QStringLiteral("Pressure");
            for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>()) {
                trace->m_nDrawStyle = style;
                trace->m_pen.setWidth(penWidth);
                trace->m_bMinMaxLines = minMax;
            }
            chart->InvalidateStatic();
            charts.push_back(chart);
        }
        live.display.RenderLive();
        for (int tick = 0; tick < 14; ++tick) {
            for (size_t i = 0; i < charts.size(); ++i) {
                CSystem& system = i == 0 ? live.system : once.system;
                system.m_dElapsed += 23.0 + 41.0 * (tick % 3);
                if (tick % 4 == 1) {
                    std::lock_guard traces(charts[i]->TraceLock());
                    int t = 0;
                    for (ChartTrace* trace : charts[i]->m_dataTraces.Items<ChartTrace>())
                        trace->Push(t++ ? -value : value, system.m_dElapsed);
                    charts[i]->MarkChanged();
                }
            }
            live.display.RenderLive();
            once.display.RenderOnePass();
            const QString diff = CanvasDifferences(live.display.ObjectLayer(), once.display.ObjectLayer());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(diff)));
        }
    }

    // An element whose moving part lies under a later element's picture: the live
    // frame must not draw it over that picture (a line chart over input windows).
    void movingPartUnderALaterPicture()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        CChart* over = AddChart(rig.system, CHART_LINE, RECT{230, 80, 330, 300}, rig.display.CurrentTabId());
        QVERIFY(over);
        rig.display.RenderLive();
        for (int round = 0; round < 3; ++round) {
            NewValues(rig.system, 20.0 + 30.0 * round);
            const QString diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            rig.display.RenderLive();
        }
    }

    // A custom gauge over a line chart whose clock runs and which gets samples: the
    // chart's kept frame under the gauge, the gauge's face over it, cell by cell.
    void gaugeOverAScrollingChart()
    {
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        rig.system.m_dElapsed = 8000.0;
        CChart* chart = AddChart(rig.system, CHART_LINE, RECT{100, 100, 500, 400}, tab);
        CChart* gauge = AddCustomGauge(rig.system, RECT{220, 160, 420, 360}, tab);
        AddInputWindow(rig.system, tab, 800, INPUTWIN_CIRCULAR, 0, 1, RECT{460, 300, 534, 390}, QStringLiteral("Under"));
        rig.display.RenderLive();
        for (int round = 0; round < 4; ++round) {
            rig.system.m_dElapsed += 300.0;
            {
                std::lock_guard traces(chart->TraceLock());
                for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
                    trace->Push(round % 2 ? 1.2 : -1.2, rig.system.m_dElapsed);
            }
            chart->MarkChanged();
            if (round % 2 == 0)
                gauge->HelperAs<CChartCustomGauge>()->SetValue(2.0 + 2.5 * round);
            NewValues(rig.system, 10.0 + 25.0 * round);
            const QString diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(diff)));
            rig.display.RenderLive();
        }
    }

    // Windows a line chart's kept frame hides whole get new values unseen; once the chart
    // moves off them, is selected (its frame no longer kept) or is removed, they show
    // their values as they stand, and the chart's traces the pixels a whole render gives.
    void windowsUnderAChartShowTheirValuesOnceUncovered_data()
    {
        QTest::addColumn<QString>("uncover");
        QTest::newRow("chart moved away") << QStringLiteral("move");
        QTest::newRow("chart selected") << QStringLiteral("select");
        QTest::newRow("chart removed") << QStringLiteral("remove");
    }
    void windowsUnderAChartShowTheirValuesOnceUncovered()
    {
        QFETCH(QString, uncover);
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        rig.system.m_dElapsed = 8000.0;
        AddInputWindow(rig.system, tab, 801, INPUTWIN_CIRCULAR, 0, 1, RECT{160, 140, 234, 230}, QStringLiteral("Hidden"));
        AddInputWindow(rig.system, tab, 802, INPUTWIN_VALUE, 0, 1, RECT{250, 140, 324, 230}, QStringLiteral("Also"));
        AddInputWindow(rig.system, tab, 803, INPUTWIN_CIRCULAR, 0, 1, RECT{380, 140, 454, 230}, QStringLiteral("Edge"));
        CChart* chart = AddChart(rig.system, CHART_LINE, RECT{120, 100, 420, 320}, tab);
        QVERIFY(chart);
        rig.display.RenderLive();
        for (int round = 0; round < 3; ++round) {
            rig.system.m_dElapsed += 140.0;
            NewValues(rig.system, 15.0 + 30.0 * round);
            const QString diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(diff)));
        }
        if (uncover != QLatin1String("remove")) {
            // found by the live frame itself
            if (uncover == QLatin1String("move")) {
                chart->MoveTo(520, 300);
            } else {
                chart->m_bSelected = true;
                chart->InvalidateStatic();
            }
            const QString diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            return;
        }
        // a command, and the frame that follows it
        rig.system.m_listCharts.RemoveAndDelete(chart);
        rig.display.Render();
        const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Windows closer than their faces and labels are wide, each lying over its left
    // neighbour's needle: a change of one repaints the neighbours in their order.
    void crowdedWindowsOverEachOther()
    {
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        static const qint32 kinds[] = {INPUTWIN_CIRCULAR, INPUTWIN_VERTICAL_BAR, INPUTWIN_CIRCULAR, INPUTWIN_VALUE};
        for (int i = 0; i < 16; ++i) {
            const int x = 120 + (i % 8) * 50;
            const int y = 100 + (i / 8) * 60;
            AddInputWindow(rig.system, tab, 700 + i, kinds[i % 4], 0, i % 2, RECT{x, y, x + 74, y + 90},
                           QStringLiteral("C%1").arg(i));
        }
        rig.display.RenderLive();
        for (int round = 0; round < 2; ++round) {
            {
                // every other window, the other half in the next round
                std::lock_guard lock(CUDPGauge::ValueLock());
                int i = 0;
                for (CUDPGauge* w : rig.system.m_listInputWindows.Items<CUDPGauge>()) {
                    if (i++ % 2 != round)
                        continue;
                    w->m_dValue = 15.0 + 60.0 * round + i;
                    w->MarkChanged();
                }
            }
            const QString diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            rig.display.RenderLive();
        }
    }

    // A chart's title and binding labels lie outside it: they must reach the live
    // canvas as they reach a one-pass render, before and after a value change,
    // alone and among crowded neighbours.
    void textsBesideAChartReachTheLiveCanvas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("crowded");
        QTest::newRow("custom gauge") << QStringLiteral("gauge") << false;
        QTest::newRow("custom gauge among neighbours") << QStringLiteral("gauge") << true;
        QTest::newRow("stretch column") << QStringLiteral("column") << false;
        QTest::newRow("stretch bar among neighbours") << QStringLiteral("bar") << true;
    }

    void textsBesideAChartReachTheLiveCanvas()
    {
        QFETCH(QString, kind);
        QFETCH(bool, crowded);
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        if (crowded)
            AddScene(rig.system, tab);
        CChart* chart = nullptr;
        const RECT at = kind == QLatin1String("bar") ? RECT{640, 380, 840, 430} : RECT{700, 370, 800, 470};
        if (kind == QLatin1String("gauge"))
            chart = AddCustomGauge(rig.system, at, tab);
        else
            chart = AddStretchBar(rig.system, at, kind == QLatin1String("bar"), tab);
        QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        if (!crowded) {
            // ink above the chart (its title) and, for the gauge, left of it (the labels)
            const QImage& image = rig.display.ObjectLayer();
            QVERIFY(DarkPixels(image, QRect(at.left - 64, at.top - 32, at.Width() + 64, 30)) > 0);
            if (kind == QLatin1String("gauge"))
                QVERIFY(DarkPixels(image, QRect(at.left - 120, at.top - 6, 118, at.Height() + 40)) > 0);
        }
        rig.display.RenderLive();
        for (double v : {7.5, 0.5}) {
            if (auto* gauge = chart->HelperAs<CChartCustomGauge>())
                gauge->SetValue(v);
            if (auto* bar = chart->HelperAs<CChartStretchColBar>())
                bar->m_dValue = v;
            chart->MarkChanged();
            if (crowded)
                NewValues(rig.system, v * 10.0);
            diff = LiveAgainstOnePass(rig);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            rig.display.RenderLive();
        }
    }

    // What a custom gauge keeps of its moving part (the track's base, what lies over
    // the fill, the text items, the cap), changed while live: the next live frame,
    // with a new value, shows what a one-pass render of a gauge made with the change
    // shows (a render of the changed gauge itself would share what it keeps).
    void gaugeLayersFollowEachChange_data()
    {
        QTest::addColumn<bool>("track");
        QTest::addColumn<QString>("change");
        const char* changes[] = {"range", "divisions", "colours", "size", "glare on", "glare off", "text item", "look"};
        for (bool track : {false, true})
            for (const char* change : changes)
                QTest::addRow("%s, %s", track ? "track" : "needle", change) << track << QString::fromLatin1(change);
    }

    void gaugeLayersFollowEachChange()
    {
        QFETCH(bool, track);
        QFETCH(QString, change);
        const auto add = [&](LiveCanvasRig& rig) {
            CChart* chart = AddCustomGauge(rig.system, RECT{300, 200, 500, 400}, rig.display.CurrentTabId());
            auto* gauge = chart->HelperAs<CChartCustomGauge>();
            gauge->m_bNeedleMode = !track;
            gauge->m_bHighlight = change == QLatin1String("glare off");
            gauge->SetRangeArc(0, QStringLiteral("High"), 6.0, 10.0, 80, 6, vx::Rgb(255, 0, 0));
            chart->InvalidateStatic();
            return chart;
        };
        const auto apply = [&](CChart& chart) {
            auto* gauge = chart.HelperAs<CChartCustomGauge>();
            if (change == QLatin1String("range")) {
                gauge->SetRange(0.0, 4.0);
            } else if (change == QLatin1String("divisions")) {
                gauge->SetMajorDivisions(3);
                gauge->SetMinorDivisions(2);
            } else if (change == QLatin1String("colours")) {
                gauge->SetMajorTickColour(vx::Rgb(255, 0, 0));
                gauge->SetMinorTickColour(vx::Rgb(0, 0, 255));
                gauge->SetTrackColour(vx::Rgb(0, 160, 0));
                gauge->SetTrackBaseColour(vx::Rgb(255, 255, 0));
                gauge->SetCapFillColour(vx::Rgb(0, 255, 255));
                gauge->SetCapBorderWidth(3);
            } else if (change == QLatin1String("size")) {
                // as the gauge's settings apply a new size
                chart.m_rcChart = RECT{300, 200, 460, 360};
                chart.UpdateFrameRects();
                chart.Resize();
                chart.InvalidateStatic();
            } else if (change.startsWith(QLatin1String("glare"))) {
                gauge->m_bHighlight = !gauge->m_bHighlight;
                chart.InvalidateStatic();
            } else if (change == QLatin1String("text item")) {
                gauge->AddTextItem(QStringLiteral("kPa"), 70, 120, vx::Rgb(0, 0, 255), 28);
            } else {
                gauge->m_nFaceFill = GAUGE_FACE_METALLIC;
                gauge->SetSemiCircle();
                chart.InvalidateStatic();
            }
            gauge->SetValue(3.0);
        };
        LiveCanvasRig live;
        CChart* chart = add(live);
        live.display.RenderLive();
        QVERIFY(!live.display.RenderLive());
        apply(*chart);
        QVERIFY(live.display.RenderLive());
        LiveCanvasRig fresh;
        apply(*add(fresh));
        fresh.display.RenderOnePass();
        const QString diff = CanvasDifferences(live.display.ObjectLayer(), fresh.display.ObjectLayer());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A dial's antialiased needle partly under a later output window and chart while
    // the clock runs: frame after frame the live canvas (the needle's cells repainted
    // in order under the later pictures) shows what a one-pass render of the same
    // state shows. The one-pass render is made on a second canvas, as a render on the
    // live one would start its next frame over from fresh pictures.
    void needleUnderLaterElementsWhileTheClockRuns_data()
    {
        QTest::addColumn<qint32>("outputKind");
        QTest::addColumn<bool>("gaugeOver");
        QTest::addColumn<bool>("corner");
        QTest::newRow("command window, line chart") << qint32(OUTPUTWIN_COMMAND) << false << false;
        QTest::newRow("four-way pad, line chart") << qint32(OUTPUTWIN_FOURWAY) << false << false;
        QTest::newRow("slider, custom gauge") << qint32(OUTPUTWIN_SLIDER) << true << false;
        QTest::newRow("switch, custom gauge") << qint32(OUTPUTWIN_SWITCH) << true << false;
        // the needle leaves the canvas: the live frame cuts it where the canvas does
        QTest::newRow("at the corner, command window, line chart") << qint32(OUTPUTWIN_COMMAND) << false << true;
        QTest::newRow("at the corner, switch, custom gauge") << qint32(OUTPUTWIN_SWITCH) << true << true;
    }

    void needleUnderLaterElementsWhileTheClockRuns()
    {
        QFETCH(qint32, outputKind);
        QFETCH(bool, gaugeOver);
        QFETCH(bool, corner);
        LiveCanvasRig live;
        LiveCanvasRig once;
        NeedleUnderLaterElements liveScene(live, outputKind, gaugeOver, corner);
        NeedleUnderLaterElements onceScene(once, outputKind, gaugeOver, corner);
        live.display.RenderLive();
        for (int round = 0; round < 12; ++round) {
            liveScene.Step(live.system, round);
            onceScene.Step(once.system, round);
            QVERIFY(live.display.RenderLive());
            const QString presented = PresentedAsDrawn(live);
            QVERIFY2(presented.isEmpty(), qPrintable(presented));
            once.display.RenderOnePass();
            const QString diff = CanvasDifferences(live.display.ObjectLayer(), once.display.ObjectLayer());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(diff)));
        }
    }

    // Printing while live draws the whole canvas from the kept pictures: what a one-pass
    // render of the same state shows, also right after a one-pass render of the canvas.
    void wholeCanvasForPrintWhileLive()
    {
        LiveCanvasRig live;
        LiveCanvasRig once;
        AddScene(live.system, live.display.CurrentTabId());
        AddScene(once.system, once.display.CurrentTabId());
        NeedleUnderLaterElements liveScene(live, OUTPUTWIN_FOURWAY, true, false);
        NeedleUnderLaterElements onceScene(once, OUTPUTWIN_FOURWAY, true, false);
        live.display.RenderLive();
        for (int round = 0; round < 3; ++round) {
            liveScene.Step(live.system, round);
            onceScene.Step(once.system, round);
            NewValues(live.system, 20.0 + 30.0 * round);
            NewValues(once.system, 20.0 + 30.0 * round);
            live.display.RenderLive();
        }
        live.display.Render();
        once.display.RenderOnePass();
        QString diff = CanvasDifferences(live.display.ObjectLayer(), once.display.ObjectLayer());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        const QString presented = PresentedAsDrawn(live);
        QVERIFY2(presented.isEmpty(), qPrintable(presented));
        live.display.RenderOnePass();
        live.display.Render();
        diff = CanvasDifferences(live.display.ObjectLayer(), once.display.ObjectLayer());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Windows under the tab strip change: the strip stays drawn once over what the live
    // frames repainted, as over the whole canvas (not over itself where nothing changed).
    void tabStripOverChangingWindows()
    {
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        AddInputWindow(rig.system, tab, 1, INPUTWIN_CIRCULAR, 0, 0, RECT{0, 0, 140, 120}, QStringLiteral("under"));
        AddInputWindow(rig.system, tab, 2, INPUTWIN_HORIZONTAL_BAR, 0, 0, RECT{150, -30, 400, 40},
                       QStringLiteral("strip"));
        rig.display.RenderLive();
        const QRect strip = vx::TabStripArea(rig.frame.m_displayTabMgr, RECT{0, 0, kWidth, kHeight}).ToQRect();
        for (int round = 0; round < 4; ++round) {
            const QImage before = rig.display.ObjectLayer().copy(strip);
            NewValues(rig.system, 10.0 + 23.0 * round);
            QVERIFY(rig.display.RenderLive());
            // (what lies under the strip changed)
            QVERIFY(rig.display.ObjectLayer().copy(strip) != before);
            QImage whole = rig.display.ObjectLayer().copy();
            {
                QPainter painter(&whole);
                vx::DrawTabStrip(painter, rig.frame.m_displayTabMgr, RECT{0, 0, kWidth, kHeight}, rig.fonts);
            }
            // as the view's paint shows it (the object layer beside the strip), then the present buffer
            const QString shown = ChangedOutside(Shown(rig.display), whole, QRegion());
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("round %1, shown: %2").arg(round).arg(shown)));
            const QString diff = ChangedOutside(rig.display.PresentBuffer(), whole, QRegion());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(diff)));
        }
    }

    // Live frames show what they changed from the object layer; a frame that draws over
    // the canvas (the lock notice) first catches the present buffer up, so nothing the
    // earlier frames changed shows old pixels.
    void lockedAfterLiveFrames()
    {
        LiveCanvasRig rig;
        const qint32 tab = rig.display.CurrentTabId();
        AddInputWindow(rig.system, tab, 1, INPUTWIN_CIRCULAR, 0, 0, RECT{40, 120, 180, 240}, QStringLiteral("a"));
        CUDPGauge* bar = AddInputWindow(rig.system, tab, 2, INPUTWIN_HORIZONTAL_BAR, 0, 0,
                                        RECT{300, 14, 560, 74}, QStringLiteral("b"));
        rig.display.RenderLive();
        NewValues(rig.system, 30.0);
        QVERIFY(rig.display.RenderLive());
        const QImage beforeLock = rig.display.ObjectLayer().copy();
        rig.system.m_bLockControls = true;
        {
            // only the bar changes now
            std::lock_guard lock(CUDPGauge::ValueLock());
            bar->m_dValue = 70.0;
            bar->MarkChanged();
        }
        QVERIFY(rig.display.RenderLive());
        // (the dial changed in the frame before, outside this frame's region)
        QVERIFY(!rig.display.PresentedRegion().contains(QPoint(110, 180)));
        QVERIFY(rig.display.ObjectLayer().copy(QRect(40, 120, 140, 120)) == beforeLock.copy(QRect(40, 120, 140, 120)));
        const QImage shown = Shown(rig.display);
        const QImage& objects = rig.display.ObjectLayer();
        QCOMPARE(shown.copy(QRect(40, 120, 140, 120)), objects.copy(QRect(40, 120, 140, 120)));
        // the notice drawn over the bar's part of the canvas (the frame's region) shows
        int ink = 0;
        for (int y = 34; y < 54; ++y)
            for (int x = 300; x < 560; ++x)
                ink += shown.pixel(x, y) != objects.pixel(x, y);
        QVERIFY(ink > 0);
        // under the tab strip (the bar reaches into it), the frame's new pixels with the strip over them
        const QRect strip = vx::TabStripArea(rig.frame.m_displayTabMgr, RECT{0, 0, kWidth, kHeight}).ToQRect();
        QVERIFY(rig.display.PresentedRegion().intersects(strip));
        QImage whole = objects.copy();
        {
            QPainter painter(&whole);
            vx::DrawTabStrip(painter, rig.frame.m_displayTabMgr, RECT{0, 0, kWidth, kHeight}, rig.fonts);
        }
        QCOMPARE(shown.copy(strip), whole.copy(strip));
        QCOMPARE(shown, rig.display.PresentBuffer());
    }

    // A dial's centre read from a file far from its window made its moving layer as
    // large as the distance: 24 GB asked for by a gallery file of 718 bytes. The layer
    // covers only what the canvas shows of it.
    void dialCentreFarFromItsWindow()
    {
        LiveCanvasRig rig;
        CUDPGauge* dial = AddInputWindow(rig.system, rig.display.CurrentTabId(), 820, INPUTWIN_CIRCULAR, 1, 1,
                                         RECT{300, 200, 374, 290}, QStringLiteral("Dial"));
        dial->m_ptCentre = POINT{-900000, 900000};
        QString diff;
        const size_t largest = allocationtest::LargestAllocation([&] { diff = LiveAgainstOnePass(rig); });
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QVERIFY2(largest < 64u * 1024 * 1024, qPrintable(QString::number(largest)));
        NewValues(rig.system, 60.0);
        diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A window cut by the canvas's edge, then scrolled so that another part of it
    // shows: a design-time frame keeps its pictures, but its moving layer held only
    // the part the canvas showed before, and must be drawn again for the part it
    // shows now.
    void scrolledWindowAcrossTheEdge_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("design-time frame") << false;
        QTest::newRow("live frame") << true;
    }
    void scrolledWindowAcrossTheEdge()
    {
        QFETCH(bool, live);
        LiveCanvasRig rig;
        AddInputWindow(rig.system, rig.display.CurrentTabId(), 830, INPUTWIN_CIRCULAR, 1, 1, RECT{-40, 200, 34, 290},
                       QStringLiteral("Dial"));
        NewValues(rig.system, 30.0);
        // (cut by the left edge, then as much by the right: layers of the same size)
        for (const POINT scroll : {POINT{0, 0}, POINT{kWidth, 0}, POINT{60, 0}, POINT{60, -240}, POINT{60, kHeight - 250},
                                   POINT{0, 0}}) {
            rig.display.m_ptScroll = scroll;
            if (live) {
                rig.display.InvalidateLive(false);
                rig.display.RenderLive();
            } else {
                rig.display.Render();
            }
            const QString diff = OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("scrolled to (%1, %2): %3").arg(scroll.x).arg(scroll.y).arg(diff)));
        }
    }

    void movedDrawnObjectIsDrawnAgain()
    {
        LiveCanvasRig rig;
        AddScene(rig.system, rig.display.CurrentTabId());
        rig.display.AddDrawnObject(7, 600, 500, 80, 40);
        rig.display.RenderLive();
        // a receiver thread moves it: no mark but the list's own count
        rig.frame.m_drawnObjects.MoveDrawnObject(7, 30, 20);
        const QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(TestLiveCanvas)
#include "tst_livecanvas.moc"
