// A custom gauge at the limits its record may carry: 1,000 x 1,000 divisions, pen
// widths of 1,000,000, 1,000 text items of 300 characters at 1,000 pixels, and all
// of these together, beside the same gauge at ordinary values. For each it prints
// the first frame on the canvas (the still picture made and the moving part drawn
// over it), a following live frame, and, with the designer open on it, the time it
// took to open and the longest its window then went without answering over two
// seconds. An argument gives one side to draw at instead of 300 and 1,000.

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "dialogs/visuals/dlgCustomGauge.h"
#include "display/GaugeTextItem.h"
#include "drawing/LogFontRecord.h"
#include "model/System.h"
#include "visuals/ChartCustomGauge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kCapDivisions = 1000;
constexpr qint32 kCapPen = 1'000'000;
constexpr int kCapTextItems = 1000;
constexpr int kCapTextLength = 300;
constexpr int kCapTextPixels = 1000;

struct Scenario
{
    const char* name;
    std::function<void(CChartCustomGauge&)> apply;
};

void Divisions(CChartCustomGauge& g)
{
    g.SetMajorDivisions(kCapDivisions);
    g.SetMinorDivisions(kCapDivisions);
}

void Pens(CChartCustomGauge& g)
{
    g.m_nMajorTickWidth = kCapPen;
    g.m_nMinorTickWidth = kCapPen;
    g.m_nNeedleOutlineWidth = kCapPen;
    g.m_nAxisWidth = kCapPen;
    g.SetBorderWidth(kCapPen);
    g.SetCapBorderWidth(kCapPen);
    for (int i = 0; i < CChartCustomGauge::kRangeArcs; ++i)
        g.SetRangeArc(i, QString(), 100.0 * i, 100.0 * i + 250.0, 80, kCapPen, 0x0000FF);
}

void Texts(CChartCustomGauge& g)
{
    const QString text(kCapTextLength, QLatin1Char('W'));
    for (int i = 0; i < kCapTextItems; ++i) {
        CGaugeTextItem* item = g.AddTextItem(text, (i * 7) % 300, (i * 13) % 300, 0x202020, kCapTextPixels);
        (void)item;
    }
    g.SetTickLabelSize(kCapTextPixels);
    g.m_nValueFontHeight = kCapTextPixels;
    g.RecreateValueFont();
}

void MakeGauge(CChart& chart, CSystem& system, int side, bool track)
{
    static char view;
    chart.id = 77;
    chart.SetKind(CHART_CUSTOMGAUGE);
    chart.m_strTitle = QStringLiteral("Caps");
    auto* g = static_cast<CChartCustomGauge*>(chart.CreateCustomGauge());
    chart.Create(reinterpret_cast<CbvxlinkView*>(&view), &system, RECT{0, 0, side, side});
    g->SetFullCircle();
    g->SetRange(0.0, 1000.0);
    chart.SetRange(0.0, 360.0, 10.0, 5.0);
    g->SetMajorDivisions(10);
    g->SetMinorDivisions(5);
    g->m_bNeedleMode = !track;
    g->m_bHighlight = true;
    g->SetValue(400.0);
}

double Ms(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The first frame (still picture made anew) and a live frame after a new value.
void CanvasFrames(CChart& chart, double& first, double& live)
{
    auto* g = chart.HelperAs<CChartCustomGauge>();
    QImage canvas(chart.m_rcChart.Width() + 80, chart.m_rcChart.Height() + 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    chart.Resize();
    chart.InvalidateStatic();
    QElapsedTimer t;
    t.start();
    {
        QPainter p(&canvas);
        chart.DrawStaticOn(p, 40, 40);
        chart.DrawDynamicOn(p, 40, 40);
    }
    first = Ms(t);
    g->SetValue(700.0);
    t.restart();
    {
        QPainter p(&canvas);
        chart.DrawDynamicOn(p, 40, 40);
    }
    live = Ms(t);
}

// The longest the designer's window went without answering while it stayed open,
// and the time it took to open.
void Designer(CChart& chart, CSystem& system, double& open, double& longestGap)
{
    QElapsedTimer t;
    t.start();
    CdlgCustomGauge dialog(chart, &system, nullptr);
    dialog.show();
    QApplication::processEvents();
    open = Ms(t);
    longestGap = 0.0;
    QElapsedTimer whole;
    whole.start();
    while (whole.elapsed() < 2000) {
        t.restart();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        longestGap = std::max(longestGap, Ms(t));
    }
    dialog.reject();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    const std::vector<Scenario> scenarios = {
        {"ordinary", [](CChartCustomGauge&) {}},
        {"divisions", Divisions},
        {"pens", Pens},
        {"texts", Texts},
        {"all", [](CChartCustomGauge& g) { Divisions(g); Pens(g); Texts(g); }},
    };
    std::printf("custom gauge at the record's caps (ms; target: first frame and designer gap under 100)\n");
    std::printf("%-10s %-6s %5s %12s %10s %13s %14s\n", "scenario", "mode", "side", "first frame", "live frame",
                "designer open", "designer gap");
    // `bench_custom_gauge_caps 300` draws at that side only
    std::vector<int> sides = {300, 1000};
    if (argc > 1 && std::atoi(argv[1]) > 0)
        sides = {std::atoi(argv[1])};
    for (const int side : sides) {
        for (const bool track : {false, true}) {
            for (const Scenario& s : scenarios) {
                CSystem system;
                CChart chart;
                MakeGauge(chart, system, side, track);
                s.apply(*chart.HelperAs<CChartCustomGauge>());
                double first = 0.0, live = 0.0, open = 0.0, gap = 0.0;
                CanvasFrames(chart, first, live);
                Designer(chart, system, open, gap);
                std::printf("%-10s %-6s %5d %12.1f %10.1f %13.1f %14.1f\n", s.name, track ? "track" : "needle", side,
                            first, live, open, gap);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
