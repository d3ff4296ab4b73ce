/*
 * Keeps the settings, layout and current value of a chart that shows one number as a bar, and
 * registers that chart kind through a table of functions. The bar reaches the plot area, the range
 * and repainting through m_pChart. Fonts are derived from plain fields, so the font setters,
 * copying and loading call CreateFonts once the fields are set. AdjustLayout writes the chart's
 * plot area, which Layout then reads. DemoStep and OnValue each overwrite m_dValue, so just the
 * latest value is held.
 */
#include "charts/ChartStretchColBar.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "charts/ChartRecordFields.h"
#include "drawing/FontSet.h"
#include "drawing/TGraphics.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/Random.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// Font heights a file or the font dialog may set; beyond them nothing fits a chart.
constexpr qint32 kMaxFontHeight = 400;

using vx::SerializeColour;
using vx::SerializeField;

// Serves both directions: the archive decides whether a field is written or filled. The order of
// these calls is the file's layout and can't change without breaking saved projects.
void Line(CArchive& ar, ChartLineStyle& l)
{
    SerializeField(ar, l.shown);
    SerializeColour(ar, l.colour);
    SerializeField(ar, l.style);
    SerializeField(ar, l.width);
}

void Fill(CArchive& ar, ChartFillStyle& f)
{
    SerializeField(ar, f.filled);
    SerializeField(ar, f.gradient);
    SerializeColour(ar, f.colour);
}

// A font's height in pixels, whether it was given in pixels or in points.
int PixelHeight(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // At 96 pixels and 72 points to the inch, 12 points make 16 pixels. QFont reports a pixel size
    // of -1 when it was set in points.
    return qRound(font.pointSizeF() * 96.0 / 72.0);
}

} // namespace

// The period is the number of demo steps in one sine cycle; a remainder of 0 to 88 gives 32 to
// 120. Loading replaces it with the stored one.
CChartStretchColBar::CChartStretchColBar()
    : m_nDemoPeriod(vx::Rand() % 89 + 32)
{
    CreateFonts();
}

void CChartStretchColBar::CreateFonts()
{
    CFontSet::InstallFaceSubstitution();
    m_scaleFont = QFont(m_strScaleFace);
    m_scaleFont.setStyleHint(QFont::SansSerif);
    m_scaleFont.setPixelSize(std::clamp(m_nScaleFontHeight, 1, kMaxFontHeight));
    m_scaleFont.setWeight(m_bScaleBold ? QFont::Bold : QFont::Normal);
    m_scaleFont.setItalic(m_bScaleItalic);
    m_valueFont = CFontSet::MakeFont(std::clamp(m_nValueFontHeight, 1, kMaxFontHeight),
                                     std::clamp(m_nValueFontWeight, 1, 1000));
    m_valueFont.setFamily(m_strValueFace);
    m_valueFont.setItalic(m_bValueItalic);
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

void CChartStretchColBar::SetScaleFont(const QFont& font)
{
    m_strScaleFace = font.family();
    // Just a flag is kept, so a font of weight 600 comes back as bold; the value font keeps its
    // exact weight.
    m_bScaleBold = font.weight() > QFont::Normal;
    m_nScaleFontHeight = std::clamp(PixelHeight(font), 1, kMaxFontHeight);
    m_bScaleItalic = font.italic();
    CreateFonts();
}

void CChartStretchColBar::SetValueFont(const QFont& font)
{
    m_strValueFace = font.family();
    m_nValueFontHeight = std::clamp(PixelHeight(font), 1, kMaxFontHeight);
    m_nValueFontWeight = font.weight();
    m_bValueItalic = font.italic();
    CreateFonts();
}

// The demo period, source entry, label width and rectangles stay this bar's own, and the fonts are
// rebuilt from the copied fields instead of being copied.
void CChartStretchColBar::CopyFrom(const CChartStretchColBar& o)
{
    m_nOrientation = o.m_nOrientation;
    m_column = o.m_column;
    m_track = o.m_track;
    m_chartOutline = o.m_chartOutline;
    m_grid = o.m_grid;
    m_chartFill = o.m_chartFill;
    m_columnFill = o.m_columnFill;
    m_trackFill = o.m_trackFill;
    m_strAxisLabel = o.m_strAxisLabel;
    m_strValueFace = o.m_strValueFace;
    m_bShowAxisLabel = o.m_bShowAxisLabel;
    m_bShowScaleLabels = o.m_bShowScaleLabels;
    m_bValueItalic = o.m_bValueItalic;
    m_bShowValue = o.m_bShowValue;
    m_fDivisionHeight = o.m_fDivisionHeight;
    m_nDivisions = o.m_nDivisions;
    m_nTitleOffsetX = o.m_nTitleOffsetX;
    m_nTitleOffsetY = o.m_nTitleOffsetY;
    m_nSourceId = o.m_nSourceId;
    m_nSensorId = o.m_nSensorId;
    m_nElement = o.m_nElement;
    m_nValueFontHeight = o.m_nValueFontHeight;
    m_nValueFontWeight = o.m_nValueFontWeight;
    m_nValueDecimals = o.m_nValueDecimals;
    m_crValue = o.m_crValue;
    m_crScaleLabel = o.m_crScaleLabel;
    m_nReservedColour = o.m_nReservedColour;
    m_dValue.store(o.m_dValue.load());
    m_nTitleVPos = o.m_nTitleVPos;
    m_nTitleHPos = o.m_nTitleHPos;
    m_nTitleFormat = o.m_nTitleFormat;
    m_nScaleFontHeight = o.m_nScaleFontHeight;
    m_bScaleBold = o.m_bScaleBold;
    m_bScaleItalic = o.m_bScaleItalic;
    m_strScaleFace = o.m_strScaleFace;
    m_nReservedInt = o.m_nReservedInt;
    CreateFonts();
    if (m_pChart)
        m_pChart->Render();
}

// One routine saves and loads, so the order of the fields, including those inside the pointer
// lists, is the file format.
void CChartStretchColBar::Serialize(CArchive& ar)
{
    SerializeField(ar, m_nDemoPeriod);
    for (bool* b : {&m_bShowAxisLabel, &m_bShowScaleLabels, &m_bValueItalic, &m_bShowValue, &m_bScaleBold,
                    &m_bScaleItalic})
        SerializeField(ar, *b);
    for (qint32* v : {&m_nOrientation, &m_nDivisions, &m_nTitleOffsetX, &m_nTitleOffsetY, &m_nValueFontHeight,
                      &m_nValueFontWeight, &m_nValueDecimals, &m_nTitleVPos, &m_nTitleHPos, &m_nScaleFontHeight,
                      &m_nSourceId, &m_nSensorId, &m_nElement, &m_nReservedInt, &m_nTitleFormat})
        SerializeField(ar, *v);
    SerializeField(ar, m_fDivisionHeight);
    double value = m_dValue.load();
    SerializeField(ar, value);
    SerializeColour(ar, m_crScaleLabel);
    qint32 reserved = m_nReservedColour;
    SerializeField(ar, reserved);
    m_nReservedColour = reserved;
    SerializeColour(ar, m_crValue);
    SerializeField(ar, m_strAxisLabel);
    SerializeField(ar, m_strValueFace);
    SerializeField(ar, m_strScaleFace);
    for (ChartLineStyle* l : {&m_column, &m_track, &m_chartOutline, &m_grid})
        Line(ar, *l);
    for (ChartFillStyle* f : {&m_chartFill, &m_columnFill, &m_trackFill})
        Fill(ar, *f);
    // reserved: five ints, five doubles, one int, five bools
    for (int i = 0; i < 5; ++i)
        ar.IsStoring() ? void(ar << qint32(0)) : void(ar.ReadInt());
    // Saving writes zeros and loading throws the numbers away; the slots must still be passed so
    // that whatever follows in the archive is read from the right place.
    for (int i = 0; i < 5; ++i) {
        double d = 0.0;
        SerializeField(ar, d);
    }
    ar.IsStoring() ? void(ar << qint32(0)) : void(ar.ReadInt());
    for (int i = 0; i < 5; ++i) {
        bool b = false;
        SerializeField(ar, b);
    }
    if (ar.IsStoring())
        return;
    m_dValue.store(value);
    CreateFonts();
    if (m_pChart)
        m_pChart->Render();
}

void CChartStretchColBar::Layout()
{
    if (!m_pChart)
        return;
    m_rcValue = m_pChart->m_rcPlot;
    // A plot 300 pixels high with 10 divisions gives 30 each; without divisions the height is 0,
    // which avoids dividing by zero.
    m_fDivisionHeight = m_nDivisions > 0 ? float(m_rcValue.Height()) / float(m_nDivisions) : 0.0f;
    m_pChart->InvalidateStatic();
}

void CChartStretchColBar::PlaceTitle()
{
    if (!m_pChart)
        return;
    m_rcTitle = RECT{0, 0, m_pChart->m_rcChart.Width(), m_pChart->m_rcChart.Height()};
    // A position outside 0 to 2 leaves the title on the unshifted chart area with its earlier
    // format, and would overrun the tables below.
    if (m_nTitleVPos < 0 || m_nTitleVPos > 2 || m_nTitleHPos < 0 || m_nTitleHPos > 2)
        return;
    static constexpr int kDx[3] = {-64, 0, 4};
    static constexpr unsigned kHorizontal[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    static constexpr unsigned kVertical[3] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    // Position 0 lifts the title by 24 pixels; position 2 lowers it by 4, or by 14 when it is
    // centred. The stored offsets are added on top.
    const int dy = m_nTitleVPos == 0 ? -24 : m_nTitleVPos == 1 ? 0 : (m_nTitleHPos == 1 ? 14 : 4);
    m_rcTitle.Offset(kDx[m_nTitleHPos] + m_nTitleOffsetX, dy + m_nTitleOffsetY);
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, and DT_NOCLIP lets
    // the text run past the rectangle.
    m_nTitleFormat = qint32(kVertical[m_nTitleVPos] | kHorizontal[m_nTitleHPos] | DT_SINGLELINE | DT_NOCLIP);
}

bool CChartStretchColBar::DemoStep(quint32 n)
{
    if (!m_pChart)
        return true;
    const double m = m_pChart->m_dYMin;
    const double s = m_pChart->m_dYSpan;
    const double phase = m_nDemoPeriod != 0 ? std::sin(double(n) * 2.0 * kPi / double(m_nDemoPeriod)) : 0.0;
    // Swings about the middle and stays just inside the range: with minimum 0 and span 100 it runs
    // from 0 to 99.8, reaching the top at step 10 of a period of 40.
    m_dValue.store(m + 0.499 * s + phase * 0.499 * s);
    m_pChart->MarkChanged();
    return true;
}

void CChartStretchColBar::AdjustLayout(int)
{
    CChart& chart = *m_pChart;
    const int w = chart.m_rcBitmap.Width();
    const int h = chart.m_rcBitmap.Height();
    if (m_nOrientation != 0) {
        chart.m_rcPlot = RECT{10, 10, w - 10, h - 20};
        return;
    }
    // upright: the scale labels to the left, as wide as the formatted maximum
    const QFontMetrics axis(chart.m_axisFont);
    const int labelWidth =
        axis.horizontalAdvance(vx::FormatFixed(chart.m_dYMax, std::clamp(chart.m_nDecimals, 0, 30))) + 4;
    chart.m_rcPlot = RECT{labelWidth, 10, w, h - 10};
    // Hiding the labels zeroes this width but leaves the plot's left edge where it was.
    m_nLabelWidth = m_bShowScaleLabels ? labelWidth : 0;
}

std::vector<ChartBinding> CChartStretchColBar::Bindings() const
{
    // the bar watches the element it was bound to, not the template's first
    return {ChartBinding::Of(m_nSourceId, m_nSensorId, m_nElement)};
}

void CChartStretchColBar::OnBound(const ChartBinding&, CDataSourceVL* entry, CUDPSourceSensorItem*)
{
    if (m_nSourceId != 0)
        m_pSourceEntry = entry;
}

void CChartStretchColBar::Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem*)
{
    // The pointer is dropped when that same entry is named; a null entry matches nothing.
    if (entry && m_pSourceEntry == entry)
        m_pSourceEntry = nullptr;
}

bool CChartStretchColBar::OnValue(int, double value, ChartValueRow&)
{
    m_dValue = float(value);
    return true;
}

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

CChartHelper* MakeStretchColBar(CChart&)
{
    return new CChartStretchColBar;
}

void SerializeStretchColBar(CChart&, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartStretchColBar&>(helper).Serialize(ar);
}

bool CopyStretchColBar(CChart& d, const CChart& s)
{
    if (d.m_pHelper)
        return false;
    auto* bar = new CChartStretchColBar;
    // Attached first, because CopyFrom and Layout leave the chart alone while the bar has none.
    d.ReplaceHelper(bar);
    // the plot area's colour is part of this kind's look (the chart's own copy leaves it)
    d.m_crPlotBackground = s.m_crPlotBackground;
    // Without such a bar in the source, the new one keeps its default settings and the range isn't
    // taken over, yet the copy still counts as done.
    if (auto* from = s.HelperAs<CChartStretchColBar>()) {
        bar->CopyFrom(*from);
        bar->Layout();
        d.SetRange(s.m_dYMin, s.m_dYMax, s.m_dMajorStep, s.m_dMinorStep);
    }
    d.Rescale();
    return true;
}

void PlaceStretchColBar(CChart& chart, const ChartPlacement& at)
{
    // the palette's second picture is the lying bar
    const bool horizontal = at.image == 34;
    const RECT rc = horizontal ? at.Centred(300, 80) : at.Centred(80, 300);
    chart.m_strTitle = QStringLiteral("Stretch ColBar (ID: %1)").arg(chart.id);
    chart.m_crPlotBackground = 0xD2D2D2;
    // Attaches the helper that LayoutIn is called on at the end. Its minor step of 10 / 10 matches
    // the 1 given to SetRange.
    chart.CreateStretchColBar(horizontal, rc, 0, 100, 10);
    chart.Create(at.view, at.system, rc);
    chart.m_nDecimals = 0;
    chart.SetRange(0, 100, 10, 1);
    chart.MoveTo(rc.left, rc.top);
    chart.m_pHelper->LayoutIn(rc);
}

} // namespace

CChartHelper* CChart::CreateStretchColBar(bool horizontal, const RECT&, double minimum, double maximum,
                                          double majorStep)
{
    auto* bar = new CChartStretchColBar;
    ReplaceHelper(bar);
    bar->m_nOrientation = horizontal ? 1 : 0;
    m_dYMin = minimum;
    m_dYMax = maximum;
    m_dMajorStep = majorStep;
    m_dMinorStep = majorStep / 10.0;
    m_dYSpan = maximum - minimum;
    // Orientation and range must be in place by now, since AdjustLayout branches on the one and
    // measures the maximum of the other.
    ComputeScales();
    CalcLayout();
    return bar;
}

// A const at namespace scope is local to its source by default; extern makes the entry visible to
// other sources.
extern const ChartKindEntry kStretchColBarKind{.kind = CHART_STRETCHCOLBAR,
                                               .create = &MakeStretchColBar,
                                               .serialize = &SerializeStretchColBar,
                                               .copy = &CopyStretchColBar,
                                               .place = &PlaceStretchColBar,
                                               .demoTraces = false};
