/*
 * Shows a framed box with a caption as a chart and saves a fixed record of zeros for it. The
 * helper keeps no values of its own here, so loading discards what it reads and copying just makes
 * a new helper. The kind entry at the end connects these steps to the chart, whose background,
 * font and size DrawStatic uses.
 */
#include "charts/ChartDataAnalyzer.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "drawing/TGraphics.h"
#include "platform/Archive.h"
#include "platform/Color.h"
#include "platform/UiServices.h"

#include <QFontMetrics>
#include <QPainter>

void CChartDataAnalyzer::Reset()
{
    // a line in the log rather than a box per analyzer on every reset of all charts
    vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Data Analyzer Reset Function needs to be filled in..."));
}

void CChartDataAnalyzer::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // The values read are dropped, but the same five integers, five doubles, one integer and five
    // flags must be consumed, or whatever follows in the archive would be misread.
    for (int i = 0; i < 5; ++i)
        storing ? void(ar << qint32(0)) : void(ar.ReadInt());
    for (int i = 0; i < 5; ++i) {
        double d = 0.0;
        storing ? void(ar << d) : void(ar >> d);
    }
    storing ? void(ar << qint32(0)) : void(ar.ReadInt());
    for (int i = 0; i < 5; ++i) {
        bool b = false;
        storing ? void(ar << b) : void(ar >> b);
    }
    if (!storing && m_pChart)
        m_pChart->Render();
}

void CChartDataAnalyzer::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    const int w = m_pChart->m_rcBitmap.Width();
    const int h = m_pChart->m_rcBitmap.Height();
    if (w <= 0 || h <= 0)
        return;
    p.save();
    // the whole rectangle answers clicks, so the whole rectangle shows: filled with the
    // chart's background and framed, it hides what lies under it instead of letting
    // the caption run over a neighbour's text
    const QRect all(0, 0, w, h);
    p.fillRect(all, vx::ToQColor(m_pChart->m_crBackground));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are cut
    // by one: at 600 by 400 the frame ends on column 599 and row 399.
    p.drawRect(all.adjusted(0, 0, -1, -1));
    // Set after the frame is drawn, so the caption cannot paint over it; restore() lifts the clip
    // again.
    p.setClipRect(all.adjusted(1, 1, -1, -1));
    p.setPen(Qt::black);
    p.setFont(m_pChart->m_axisFont);
    const QString caption = QFontMetrics(m_pChart->m_axisFont)
                                .elidedText(QStringLiteral("Data Analyzer Component"), Qt::ElideRight, qMax(0, w - 4));
    CTGraphics::DrawText(p, caption, RECT{0, 0, w, h}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    p.restore();
}

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

CChartHelper* MakeDataAnalyzer(CChart&)
{
    return new CChartDataAnalyzer;
}

void SerializeDataAnalyzer(CChart&, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartDataAnalyzer&>(helper).Serialize(ar);
}

bool CopyDataAnalyzer(CChart& d, const CChart&)
{
    // A destination that already has a helper, of whatever kind, is left alone and the copy
    // refused.
    if (d.m_pHelper)
        return false;
    d.ReplaceHelper(new CChartDataAnalyzer);
    d.Rescale();
    return true;
}

void PlaceDataAnalyzer(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(600, 400);
    chart.m_strTitle = QStringLiteral("Data Analyzer (ID: %1)").arg(chart.id);
    chart.CreateDataAnalyzer(rc);
    chart.Create(at.view, at.system, rc);
}

} // namespace

CChartHelper* CChart::CreateDataAnalyzer(const RECT& rc)
{
    // The light grey that DrawStatic fills the box with.
    m_crBackground = 0xF0F0F0;
    return AdoptOver(new CChartDataAnalyzer, rc);
}

// Without extern this const would be visible in its own source file only.
extern const ChartKindEntry kDataAnalyzerKind{.kind = CHART_ANALYZER,
                                              .paletteLabel = "Data Analyzer",
                                              .create = &MakeDataAnalyzer,
                                              .serialize = &SerializeDataAnalyzer,
                                              .copy = &CopyDataAnalyzer,
                                              .paletteImage = 12,
                                              .place = &PlaceDataAnalyzer};
