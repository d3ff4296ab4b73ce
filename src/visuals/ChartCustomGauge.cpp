/*
 * Turns a value into the needle angle of a round gauge and keeps the ticks, labels, range arcs,
 * text items and face picture in step with its size. Layout derives the centre and the radii from
 * the width it is given, and the range and sweep setters rebuild the ticks from them. Values
 * arrive through OnValue or DemoStep and go to SetValue, which stores value and angle together
 * under the chart's trace lock. Loading and copying set the sweep, then the range, then the
 * divisions, and place the arcs last, because the later steps use the earlier results.
 */
#include "visuals/ChartCustomGauge.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "charts/ChartScale.h"
#include "display/GaugeTextItem.h"
#include "drawing/PngImage.h"
#include "model/CustomGaugeFolder.h"
#include "platform/Archive.h"
#include "visuals/ChartCustomGaugeLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

using vx::customgauge::kMaxDivisions;
using vx::customgauge::StoredFloat;
using vx::customgauge::StoredInt;

// Products are cut toward zero before the centre is added, as the dial's integer
// geometry takes them; NaN and huge values stay on the picture's far side.
qint32 Cut(double v)
{
    // std::clamp hands a NaN back unchanged, and converting that to an integer is undefined, so it
    // is caught first. The offset 0 puts the point on the centre in that axis.
    if (std::isnan(v))
        return 0;
    // The bound fits a qint32 with ample room, so adding a centre coordinate afterwards cannot
    // overflow. 3.7 becomes 3 and -3.7 becomes -3.
    return qint32(std::clamp(v, -1e7, 1e7));
}

// Limits each channel before packing, so a sum outside 0 to 255 cannot spill into the neighbouring
// channel.
COLORREF Channels(int r, int g, int b)
{
    return vx::Rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// A COLORREF keeps red in the lowest byte: 0x336699 has red 0x99, green 0x66 and blue 0x33.
int RedOf(COLORREF c) { return int(c & 0xFF); }
int GreenOf(COLORREF c) { return int((c >> 8) & 0xFF); }
int BlueOf(COLORREF c) { return int((c >> 16) & 0xFF); }

// One list shared by all gauges. Being local to the function, it is built on first use and so does
// not depend on the start-up order of other files' statics.
QStringList& PictureFolders()
{
    static QStringList folders;
    return folders;
}

// The case of the extension does not matter. Only the PNG kind changes how LoadFaceImage reads the
// file; the others, "jpeg" among them as GAUGE_IMAGE_OTHER, go through QImageReader.
qint32 ImageKindOf(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == QLatin1String("bmp"))
        return GAUGE_IMAGE_BMP;
    if (e == QLatin1String("jpg"))
        return GAUGE_IMAGE_JPG;
    if (e == QLatin1String("gif"))
        return GAUGE_IMAGE_GIF;
    if (e == QLatin1String("png"))
        return GAUGE_IMAGE_PNG;
    return GAUGE_IMAGE_OTHER;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

CChartCustomGauge::CChartCustomGauge()
{
    // The setters run on the members' own defaults, so the colours and fonts derived from them
    // match before anyone changes a setting.
    SetFaceColour(m_crFace);
    SetNeedleColour(m_crNeedle);
    RecreateValueFont();
    UpdateTickLabelFont();
    for (CArc& arc : m_arcs)
        arc.SetWidth(arc.m_nPenWidth);
}

CChartCustomGauge::~CChartCustomGauge()
{
    ReleaseResources();
}

// The PNG pointer is cleared once freed, because LoadFaceImage frees whatever it points to before
// loading and would otherwise free it twice.
void CChartCustomGauge::ReleaseResources()
{
    m_faceImage = QImage();
    FreePngImage(m_pPngImage);
    m_pPngImage = nullptr;
    m_listExtraArcs.DeleteAllPlain();
    m_listTextItems.DeleteAll();
    m_listMajorTicks.DeleteAll();
}

// For changes to the static parts: the gauge's own layers become stale and the chart is told as
// well. A gauge without a chart just keeps the flag.
void CChartCustomGauge::Invalidate()
{
    m_bLayersStale = true;
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

// Leaves m_bLayersStale alone, so a new value, needle colour or value font does not cost a rebuild
// of the layers.
void CChartCustomGauge::MarkChanged()
{
    if (m_pChart)
        m_pChart->MarkChanged();
}

// ---------------------------------------------------------------------------
// Value intake

void CChartCustomGauge::SetValue(double value)
{
    {
        // the drawing reads the pair under the same lock, so it never sees half of it
        std::unique_lock<std::mutex> lock;
        // A gauge not yet attached to a chart has no lock to take and is written without one.
        if (m_pChart)
            lock = std::unique_lock(m_pChart->TraceLock());
        m_dValue = value;
        // The angle is fixed here with the range and sweep of this moment; SetRange and
        // SetScaleArc do not work it out again. Set those first and the value after them, as
        // PlaceCustomGauge does.
        m_dNeedleAngle = RelativeAngle(value);
    }
    // The inner block has ended by now, so the trace lock is no longer held while the chart is
    // told.
    MarkChanged();
}

// Hands out both members under one lock, so the angle belongs to the value returned with it.
void CChartCustomGauge::GetValue(double& value, double& needleAngle) const
{
    std::unique_lock<std::mutex> lock;
    if (m_pChart)
        lock = std::unique_lock(m_pChart->TraceLock());
    value = m_dValue;
    needleAngle = m_dNeedleAngle;
}

// ---------------------------------------------------------------------------
// Geometry

double CChartCustomGauge::RelativeAngle(double value) const
{
    // an empty range has no angle to give; the needle rests at the scale start
    if (m_dRange == 0.0 || !std::isfinite(m_dRange))
        return 0.0;
    // With a range of 0 to 1000 and a sweep of 360, the value 250 gives 90 degrees. Nothing is
    // limited here: 1100 gives 396, past the end of the scale.
    return (value - m_dMinimum) / m_dRange * m_dSweep;
}

// Turns an angle along the scale into one for PointAt. In a full circle with direction 1 and scale
// start 0, relative 0 gives 270 (straight up) and relative 90 gives 360 (to the right).
double CChartCustomGauge::ScreenAngle(double relative) const
{
    return (relative - m_dScaleStart) * double(m_fDirection) + double(m_fStartAngle);
}

// Y grows downward, so rising angles run clockwise on the screen. With the centre at (100, 100)
// and radius 80, 270 degrees gives (100, 20).
POINT CChartCustomGauge::PointAt(double screenAngle, double r) const
{
    const double a = screenAngle * kRadians;
    return POINT{m_ptCentre.x + Cut(std::cos(a) * r), m_ptCentre.y + Cut(std::sin(a) * r)};
}

POINT CChartCustomGauge::NeedleTip(double needleAngle) const
{
    return PointAt(ScreenAngle(needleAngle), double(float(m_rcDial.Width()) * 0.5f));
}

std::array<POINT, 6> CChartCustomGauge::NeedlePolygon(double a) const
{
    const int w = m_nNeedleWidth / 2;
    const double t = double(m_fNeedleTailWidth) * 0.5;
    const double body = double(m_fGaugeRadius) * 0.25;
    const double tail = double(m_fNeedleTailLength);
    const auto at = [this](double relative, double r) { return PointAt(ScreenAngle(double(float(relative))), r); };
    const POINT tip = NeedleTip(a);
    return {tip, at(a - 0.5 - w, body), at(a + 180.0 + 0.5 + t, tail), at(a + 180.0 - 0.5 - t, tail),
            at(a + 0.5 + w, body), tip};
}

// ---------------------------------------------------------------------------
// Range and scale

double CChartCustomGauge::SetRange(double minimum, double maximum)
{
    m_dMinimum = minimum;
    m_dMaximum = maximum;
    m_bRangeSet = true;
    // Needed before SetMajorDivisions, which takes the value step between ticks from m_dRange. The
    // ends of the range arcs also depend on it but are not moved here; UpdateRangeArcs does that.
    m_dRange = maximum - minimum;
    UpdateScaleGeometry();
    SetMajorDivisions(m_nMajorDivisions);
    UpdateTickLabelFont();
    return m_dRange;
}

double CChartCustomGauge::SetScaleArc(double start, double end)
{
    m_dScaleStart = start;
    m_dScaleEnd = end;
    // The sweep is derived from the two ends, so they should be changed through this method. The
    // tick angles and RelativeAngle use the sweep, not the end.
    m_dSweep = end - start;
    UpdateScaleGeometry();
    SetMajorDivisions(m_nMajorDivisions);
    UpdateTickLabelFont();
    return m_dSweep;
}

// The scale starts at the top and comes back to it, so the first and last major tick share one
// place. Unlike SetScaleArc, this also moves the shown range arcs.
void CChartCustomGauge::SetFullCircle()
{
    m_dScaleStart = 0.0;
    m_bSemiCircle = false;
    m_fStartAngle = 270.0f;
    m_dScaleEnd = m_dSweep = 360.0;
    UpdateScaleGeometry();
    SetMajorDivisions(m_nMajorDivisions);
    UpdateTickLabelFont();
    UpdateRangeArcs();
}

// With direction 1 the scale runs from the left (180) over the top (270) to the right (360).
void CChartCustomGauge::SetSemiCircle()
{
    m_dScaleStart = 0.0;
    m_bSemiCircle = true;
    m_fStartAngle = 180.0f;
    m_dScaleEnd = m_dSweep = 180.0;
    UpdateScaleGeometry();
    SetMajorDivisions(m_nMajorDivisions);
    UpdateTickLabelFont();
    UpdateRangeArcs();
}

void CChartCustomGauge::SetMajorDivisions(qint32 n)
{
    // no division would divide the sweep by zero; thousands would be one grey smear
    n = std::clamp(n, 1, kMaxDivisions);
    m_nMajorDivisions = n;
    // A sweep of 360 in 10 divisions gives 36 degrees a step, and 5 minor divisions then give 7.2
    // degrees each.
    m_fMajorStepAngle = StoredFloat(m_dSweep / n);
    m_fMinorStepAngle = m_nMinorDivisions != 0 ? m_fMajorStepAngle / float(m_nMinorDivisions) : 0.0f;
    const double step = m_dRange / n;
    // The ticks are made anew, so a tick pointer kept from before this call is no longer valid.
    m_listMajorTicks.DeleteAll();
    // Both ends of the scale get a tick, so 10 divisions make 11 ticks, with ids 1 to 11.
    for (int i = 0; i <= n; ++i) {
        auto* tick = new CChartMajorTick;
        tick->id = i + 1;
        // Each value is worked out from its index rather than added up, so rounding errors do not
        // grow along the scale. The tick radius and centre must already be current, which is why
        // the callers run UpdateScaleGeometry first.
        tick->Setup(m_dMinimum + i * step, m_dMinimum, m_dRange, m_fStartAngle, m_dSweep, m_fTickRadius, m_ptCentre.x,
                    m_ptCentre.y, m_nMajorTickLength, m_fLabelOffset, m_bRotateTickLabels, m_strTickLabelFace,
                    m_nTickLabelSize, m_bTickLabelBold, m_nTickLabelPlacement);
        tick->SetDecimals(m_nTickPrecision);
        m_listMajorTicks.AddTail(tick);
    }
    Invalidate();
}

// Minor ticks have no objects of their own in the tick list; only their step angle changes, as a
// fraction of the major step.
void CChartCustomGauge::SetMinorDivisions(qint32 n)
{
    n = std::clamp(n, 1, kMaxDivisions);
    m_nMinorDivisions = n;
    m_fMinorStepAngle = m_fMajorStepAngle / float(n);
    Invalidate();
}

void CChartCustomGauge::SetMajorTickLength(qint32 length)
{
    m_nMajorTickLength = length;
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->SetLength(length, false);
    // The radii form a chain from the rim inwards. With a gauge radius of 100, no tick offset and
    // a length of 10, the axis lies at 96 and the inner tick end at 86; the label radius is that
    // less the label offset.
    m_fAxisRadius = StoredFloat(double(m_fGaugeRadius) - 4.0 - m_nTickOffset);
    m_fMajorTickInnerRadius = StoredFloat(double(m_fAxisRadius) - length);
    m_fLabelRadius = StoredFloat(double(m_fMajorTickInnerRadius) - double(m_fLabelOffset));
    UpdateScaleGeometry();
}

// A positive offset moves the whole chain inwards: with a gauge radius of 100, an offset of 6 puts
// the axis at 90.
void CChartCustomGauge::SetTickOffset(qint32 pixels)
{
    m_nTickOffset = pixels;
    m_fAxisRadius = StoredFloat(double(m_fGaugeRadius) - 4.0 - pixels);
    m_fMajorTickInnerRadius = StoredFloat(double(m_fAxisRadius) - m_nMajorTickLength);
    m_fLabelRadius = StoredFloat(double(m_fMajorTickInnerRadius) - double(m_fLabelOffset));
    UpdateScaleGeometry();
}

// Minor ticks hang from the rim by their own offset, so neither the axis radius nor the major
// ticks need updating.
void CChartCustomGauge::SetMinorTickLength(qint32 length)
{
    m_nMinorTickLength = length;
    m_fMinorTickOuterRadius = StoredFloat(double(m_fGaugeRadius) - 4.0 - m_nMinorTickOffset);
    m_fMinorTickInnerRadius = StoredFloat(double(m_fMinorTickOuterRadius) - length);
    Invalidate();
}

void CChartCustomGauge::SetLabelOffset(float offset)
{
    m_fLabelOffset = offset;
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->PlaceLabel(offset);
    Invalidate();
}

void CChartCustomGauge::SetTickPrecision(qint32 n)
{
    m_nTickPrecision = n;
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->SetDecimals(n);
    Invalidate();
}

void CChartCustomGauge::SetTickLabelSize(qint32 pixels)
{
    m_nTickLabelSize = pixels;
    UpdateTickLabelFont();
}

void CChartCustomGauge::SetTickLabelFont(const LogFontRecord& font)
{
    m_strTickLabelFace = font.FaceName();
    // Only bold or not is kept of the weight. A weight of 600 counts as bold and becomes 700 when
    // UpdateTickLabelFont next builds the font.
    m_bTickLabelBold = font.lfWeight > 400;
    // A negative lfHeight asks for a character height, so -12 is kept as the size 12;
    // UpdateTickLabelFont turns the sign back.
    m_nTickLabelSize = -font.lfHeight;
    m_bTickLabelItalic = font.lfItalic != 0;
    m_tickLabelFont = font.ToQFont();
    Invalidate();
}

// Builds the font from the separate face, size, bold and italic members, and so replaces one taken
// whole by SetTickLabelFont.
void CChartCustomGauge::UpdateTickLabelFont()
{
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->SetLabelFont(m_strTickLabelFace, m_nTickLabelSize, m_bTickLabelBold, m_bRotateTickLabels,
                           m_nTickLabelPlacement);
    LogFontRecord font = LogFontRecord::Default();
    font.lfHeight = -m_nTickLabelSize;
    font.lfWeight = m_bTickLabelBold ? 700 : 400;
    font.lfItalic = m_bTickLabelItalic ? 1 : 0;
    font.lfCharSet = 0;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 4;
    font.lfPitchAndFamily = 0x22;
    font.SetFaceName(m_strTickLabelFace);
    m_tickLabelFont = font.ToQFont();
    Invalidate();
}

void CChartCustomGauge::UpdateScaleGeometry()
{
    // The ticks stand on the axis radius. SetMajorDivisions hands m_fTickRadius to new ticks, so
    // this must run after a change of the axis radius and before ticks are made.
    m_fTickRadius = m_fAxisRadius;
    m_ptScaleStart = PointAt(double(m_fDirection) * double(m_fStartAngle), double(m_fAxisRadius));
    // The same angle that ScreenAngle gives for m_dScaleEnd, since the sweep is the end less the
    // start.
    m_ptScaleEnd = PointAt(m_dSweep * double(m_fDirection) + double(m_fStartAngle), double(m_fAxisRadius));
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->SetRadius(m_fTickRadius, m_ptCentre.x, m_ptCentre.y);
    for (CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>())
        tick->PlaceLabel(m_fLabelOffset);
    Invalidate();
}

void CChartCustomGauge::Layout(const RECT& rc)
{
    // The width alone sets the diameter; the height only limits the layer size. The clamp keeps an
    // inverted rectangle from giving a negative radius and a huge one from asking for huge layers.
    const int d = std::clamp(rc.Width(), 0, vx::kMaxPixelSide);
    m_nDiameter = d;
    m_layerSize = QSize(d, std::clamp(rc.Height(), 0, vx::kMaxPixelSide));
    m_fGaugeRadius = float(d) * 0.5f;
    // From here on coordinates are the gauge's own, starting at 0, 0; only the chart's title
    // rectangle is in the chart's coordinates.
    m_rcFace = RECT{0, 0, d, d};
    if (m_pChart) {
        const RECT& chart = m_pChart->m_rcChart;
        m_pChart->m_rcTitle = RECT{chart.left, chart.top - 32, chart.right, chart.top};
    }
    m_rcDial = m_rcFace.Inflated(-m_nDialMargin);
    m_rcTrackInner = m_rcDial.Inflated(-m_nTrackWidth);
    // Taken from the dial after its margin is off. A diameter of 200 with a margin of 10 gives a
    // dial from 10 to 190 and a centre of 100.
    m_ptCentre = POINT{(m_rcDial.left + m_rcDial.right) / 2, (m_rcDial.top + m_rcDial.bottom) / 2};
    m_ptCapCentre = m_ptCentre;
    m_rcValueBox = m_rcDial;
    m_rcCap = RECT{m_ptCapCentre.x - m_nCapRadius, m_ptCapCentre.y - m_nCapRadius, m_ptCapCentre.x + m_nCapRadius,
                   m_ptCapCentre.y + m_nCapRadius};
    m_fMinorTickOuterRadius = StoredFloat(double(m_fGaugeRadius) - 4.0 - m_nMinorTickOffset);
    m_fMinorTickInnerRadius = StoredFloat(double(m_fMinorTickOuterRadius) - m_nMinorTickLength);
    // Passing the unchanged length rebuilds the axis, inner and label radii from the new gauge
    // radius. The minor radii are outside that chain, hence the two lines above.
    SetMajorTickLength(m_nMajorTickLength);
    UpdateScaleGeometry();
    // Text items and range arcs are kept as proportions of the gauge, so they are placed last,
    // once the radius and centre are final.
    UpdateTextItemPositions();
    UpdateRangeArcs();
}

// ---------------------------------------------------------------------------
// Colours and fonts

void CChartCustomGauge::SetFaceColour(COLORREF c)
{
    m_crFace = c;
    // Each channel moves by 0.4 of its distance to 255, up for the light end and down for the dark
    // one: 155 gives 195 and 115, while 55 gives a dark end of 0. A channel at 255 stays put in
    // both, so a white face has no gradient.
    const auto light = [](int x) { return std::min(255, int(x + 0.4 * (255 - x))); };
    const auto dark = [](int x) { return std::max(0, int(x - 0.4 * (255 - x))); };
    m_crGradientLight = Channels(light(RedOf(c)), light(GreenOf(c)), light(BlueOf(c)));
    m_crGradientDark = Channels(dark(RedOf(c)), dark(GreenOf(c)), dark(BlueOf(c)));
    Invalidate();
}

void CChartCustomGauge::SetNeedleColour(COLORREF c)
{
    m_crNeedle = c;
    // the lift is taken from the red channel and added to all three, as the lit half has always looked
    const double d = 0.4 * (255 - RedOf(c));
    // For the colour (155, 50, 230) the lift is 40, giving (195, 90, 255) with blue capped. A
    // needle with red at 255 gets no highlight.
    const auto lit = [d](int x) { return std::min(255, int(x + d)); };
    m_crNeedleHighlight = Channels(lit(RedOf(c)), lit(GreenOf(c)), lit(BlueOf(c)));
    MarkChanged();
}

void CChartCustomGauge::SetTrackWidth(qint32 width)
{
    m_nTrackWidth = width;
    m_nTrackWidthCopy = width;
    m_rcTrackInner = m_rcDial.Inflated(-width);
    Invalidate();
}

// Call after changing any of the value font's members. The height is passed with its sign as
// stored, unlike the tick label size, which is negated.
void CChartCustomGauge::RecreateValueFont()
{
    LogFontRecord font = LogFontRecord::Default();
    font.lfHeight = m_nValueFontHeight;
    font.lfWeight = m_nValueFontWeight;
    font.lfItalic = m_bValueFontItalic ? 1 : 0;
    font.SetFaceName(m_strValueFontFace);
    m_valueFont = font.ToQFont();
    MarkChanged();
}

// ---------------------------------------------------------------------------
// Range arcs

void CChartCustomGauge::UpdateArcGeometry(CArc& arc)
{
    // Here the radius in pixels leads and the fraction follows: 80 on a gauge radius of 100 gives
    // 0.8. Later layouts scale the arc by that fraction.
    arc.m_fRadiusFraction = m_fGaugeRadius != 0.0f ? StoredFloat(double(arc.m_fRadius) / m_fGaugeRadius) : 0.0f;
    const auto ends = [this, &arc](double value) {
        const float relative = float(RelativeAngle(value));
        const float radians = float(ScreenAngle(double(relative)) * kRadians);
        const double r = double(arc.m_fRadius);
        return POINT{m_ptCentre.x + Cut(std::cos(double(radians)) * r), m_ptCentre.y + Cut(std::sin(double(radians)) * r)};
    };
    // The ends come from the current range and sweep, so both must be set before the arc is
    // placed. Values outside the range are not limited.
    arc.m_ptStart = ends(arc.m_dStartValue);
    arc.m_ptEnd = ends(arc.m_dStopValue);
    arc.SetCentre(m_ptCentre.x, m_ptCentre.y);
}

// Keeps the arc's pixel radius and renews its fraction, the reverse of UpdateRangeArcs, and does
// so for hidden arcs too. An index out of bounds changes no arc.
void CChartCustomGauge::UpdateRangeArc(int index)
{
    if (index >= 0 && index < kRangeArcs)
        UpdateArcGeometry(m_arcs[index]);
    Invalidate();
}

void CChartCustomGauge::UpdateRangeArcs()
{
    for (CArc& arc : m_arcs) {
        if (!arc.m_bShown)
            continue;
        // Now the fraction leads: 0.8 on a gauge radius that grew from 100 to 150 gives 120.
        // UpdateArcGeometry then derives the fraction again from that radius.
        arc.m_fRadius = StoredFloat(double(arc.m_fRadiusFraction) * m_fGaugeRadius);
        // Kept aside because UpdateArcGeometry writes 0 into the fraction when the gauge radius is
        // 0.
        const float fraction = arc.m_fRadiusFraction;
        UpdateArcGeometry(arc);
        // an empty gauge must not lose the proportion the arc keeps
        if (m_fGaugeRadius == 0.0f)
            arc.m_fRadiusFraction = fraction;
    }
    Invalidate();
}

void CChartCustomGauge::SetRangeArc(int index, const QString& name, double start, double stop, qint32 radius,
                                    qint32 width, COLORREF colour)
{
    if (index < 0 || index >= kRangeArcs)
        return;
    CArc& arc = m_arcs[index];
    arc.m_bShown = true;
    arc.m_strLabel = name;
    // Must be set before UpdateArcGeometry, which turns it into a fraction of the gauge radius.
    // Lay the gauge out first: at radius 0 the fraction becomes 0, and the next Layout would give
    // the arc no radius.
    arc.m_fRadius = float(radius);
    arc.m_crColour = colour;
    arc.m_dStartValue = start;
    arc.m_dStopValue = stop;
    UpdateArcGeometry(arc);
    arc.SetWidth(width);
    Invalidate();
}

// ---------------------------------------------------------------------------
// Text items

CGaugeTextItem* CChartCustomGauge::AddTextItem(const QString& text, qint32 x, qint32 y, COLORREF colour, qint32 size)
{
    auto* item = new CGaugeTextItem;
    item->id = m_listTextItems.GetUniqueRandomId(32000);
    LogFontRecord font = LogFontRecord::Default();
    font.lfHeight = -size;
    item->SetFont(font);
    item->SetText(text);
    item->m_crText = colour;
    // The radius is cut to whole pixels, as in UpdateTextItemPositions. Before the first layout it
    // is 0, and 1 is passed instead.
    const double r = std::trunc(double(m_fGaugeRadius));
    item->SetPosition(x, y, r != 0.0 ? r : 1.0);
    m_listTextItems.AddTail(item);
    Invalidate();
    return item;
}

int CChartCustomGauge::SelectTextItem(CGaugeTextItem* item, bool selected, bool clearOthers)
{
    // Clearing comes before setting, as the item itself is in the list. A null item with
    // clearOthers simply empties the selection.
    if (clearOthers)
        for (CGaugeTextItem* other : m_listTextItems.Items<CGaugeTextItem>())
            other->m_bSelected = false;
    if (item)
        item->m_bSelected = selected;
    Invalidate();
    return 0;
}

void CChartCustomGauge::UpdateTextItemPositions()
{
    // The relative positions are fractions of the diameter: 0.25 on a diameter of 200 gives 50.
    const double p = 2.0 * std::trunc(double(m_fGaugeRadius));
    for (CGaugeTextItem* item : m_listTextItems.Items<CGaugeTextItem>()) {
        const qint32 x = StoredInt(double(item->m_fRelX) * p);
        const qint32 y = StoredInt(double(item->m_fRelY) * p);
        RECT& r = item->m_rcText;
        // Right and bottom move first, while left and top still hold the old place. With left 40,
        // right 90 and x 50, right becomes 100 and the width stays 50; in the other order the
        // shift would be lost.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
        item->m_nX = x;
        item->m_nY = y;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// Face picture

void CChartCustomGauge::SetPictureFolders(const QStringList& folders)
{
    // Replaces the list for all gauges, but a picture already loaded stays until LoadFaceImage
    // runs again.
    PictureFolders() = folders;
}

void CChartCustomGauge::SetFaceImage(const QString& path, const QString& title, const QString& extension)
{
    m_nImageKind = GAUGE_IMAGE_OTHER;
    m_faceImage = QImage();
    if (!QFileInfo(path).isFile())
        return;
    // The stored path, title, fill and offset change only when the file exists.
    m_strImagePath = path;
    m_strImageTitle = title;
    m_strImageExtension = extension;
    m_nImageKind = ImageKindOf(extension);
    // Set before LoadFaceImage, which does nothing for any other fill.
    m_nFaceFill = GAUGE_FACE_PICTURE;
    m_ptImageOffset = POINT{0, 0};
    LoadFaceImage();
}

void CChartCustomGauge::LoadFaceImage()
{
    if (m_nFaceFill != GAUGE_FACE_PICTURE)
        return;
    // A picture lives in either m_faceImage or m_pPngImage, depending on its kind, so both are
    // emptied before one is filled.
    m_faceImage = QImage();
    FreePngImage(m_pPngImage);
    m_pPngImage = nullptr;
    Invalidate();

    QString file;
    if (QFileInfo(m_strImagePath).isFile()) {
        file = m_strImagePath;
    } else if (!m_strImageTitle.isEmpty()) {
        // a moved project or gallery file finds its picture beside it, and nowhere else:
        // only the bare file name is taken, so a stored name cannot reach other folders
        const QString name = QFileInfo(QStringLiteral("%1.%2").arg(m_strImageTitle, m_strImageExtension)).fileName();
        // A copy, so that adding the gauge folders does not lengthen the shared list. The set
        // folders are searched first and the first match wins.
        QStringList folders = PictureFolders();
        folders += vx::CustomGaugeFolders();
        for (const QString& folder : folders) {
            const QString candidate = QDir(folder).filePath(name);
            // An empty entry would stand for the current working directory, so it is passed over.
            if (!folder.isEmpty() && QFileInfo(candidate).isFile()) {
                file = candidate;
                break;
            }
        }
    }
    // Says only that a file was found; one that cannot be decoded still counts as valid and shows
    // up as a size of 0.
    m_bImageValid = !file.isEmpty();
    if (!m_bImageValid)
        return;
    if (m_nImageKind == GAUGE_IMAGE_PNG) {
        m_pPngImage = LoadPngFile(file);
        // the record keeps the size only up to the largest picture side it takes back
        m_nImageWidth = m_pPngImage ? qint32(std::min<qint64>(m_pPngImage->width, vx::kMaxPixelSide)) : 0;
        m_nImageHeight = m_pPngImage ? qint32(std::min<qint64>(m_pPngImage->height, vx::kMaxPixelSide)) : 0;
    } else {
        QImageReader reader(file);
        // Asked for before reading, so the limit is checked before the pixels are decoded. A
        // reader that cannot tell the size loads nothing.
        const QSize size = reader.size();
        // a picture too large to hold loads as nothing rather than as a huge allocation
        if (size.isValid() && size.width() <= vx::kMaxPixelSide && size.height() <= vx::kMaxPixelSide)
            m_faceImage = reader.read();
        m_nImageWidth = m_faceImage.width();
        m_nImageHeight = m_faceImage.height();
    }
    // a picture that could not be read has no width to divide by
    m_fImageAspect = m_nImageWidth != 0 ? float(m_nImageHeight) / float(m_nImageWidth) : 1.0f;
}

// ---------------------------------------------------------------------------
// The gauge as a chart

std::vector<ChartBinding> CChartCustomGauge::Bindings() const
{
    return {ChartBinding::Of(m_nSourceId, m_nSensorId, m_nElementIndex)};
}

// Source id 0 stands for no source; the sensor and element ids stay as they were.
void CChartCustomGauge::ForgetSourceId(qint32 sourceId)
{
    if (m_nSourceId == sourceId)
        m_nSourceId = 0;
}

void CChartCustomGauge::OnBound(const ChartBinding&, CDataSourceVL*, CUDPSourceSensorItem* item)
{
    // the binding labels name the template the gauge shows
    SetBoundSensor(item);
}

bool CChartCustomGauge::OnValue(int, double value, ChartValueRow&)
{
    // The value passes through single precision, so digits beyond about seven are dropped before
    // the angle is worked out.
    SetValue(float(value));
    return true;
}

// On a range of 0 to 1000, a swing of -1 gives 0 and a swing of 1 gives 998, so the needle stays
// just short of the end.
bool CChartCustomGauge::DemoStep(quint32 tick)
{
    // a swing over nearly the whole range, one period every m_nDemoPeriod ticks
    SetValue(m_dMinimum + 0.499 * m_dRange + 0.499 * m_dRange * CChart::DemoSwing(qint32(tick), m_nDemoPeriod));
    return true;
}

bool CChartCustomGauge::ResetDemo()
{
    m_nDemoPeriod = CChart::FreshDemoPeriod();
    return true;
}

// Returns whether anything changed; linking the same descriptor again is not a change.
bool CChartCustomGauge::LinkCompanionInput(CompanionIODescriptor* descriptor)
{
    if (m_pCompanionInput == descriptor)
        return false;
    SetCompanionInput(descriptor);
    return true;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CChart::CreateCustomGauge()
{
    auto* gauge = new CChartCustomGauge;
    ReplaceHelper(gauge);
    return gauge;
}

namespace {

constexpr int kCustomGaugeSide = 200;

void PlaceCustomGauge(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(kCustomGaugeSide, kCustomGaugeSide);
    chart.m_strTitle = QStringLiteral("Custom Gauge (ID: %1)").arg(chart.id);
    // The gauge is made before chart.Create, and the settings that follow go to this same object.
    auto* gauge = static_cast<CChartCustomGauge*>(chart.CreateCustomGauge());
    chart.Create(at.view, at.system, rc);
    // a full circle over the values 0 to 1000
    gauge->SetFullCircle();
    gauge->SetRange(0.0, 1000.0);
    chart.SetRange(0, 360, 10, 5);
    // Over 0 to 1000 this makes a major tick every 100 and a minor one every 20, at 36 and 7.2
    // degrees.
    gauge->SetMajorDivisions(10);
    gauge->SetMinorDivisions(5);
    // every range arc placed on the laid-out dial, shown or not, as a copy or a load
    // places them: a copy's record is the original's
    for (int i = 0; i < CChartCustomGauge::kRangeArcs; ++i)
        gauge->UpdateRangeArc(i);
    // Comes after the range and sweep, because SetValue fixes the needle angle from them.
    gauge->SetValue(0.0);
    chart.MoveTo(rc.left, rc.top);
}

// Only links the gauge back to the chart; unlike CChart::CreateCustomGauge it does not call
// ReplaceHelper, so the caller takes charge of the returned object.
CChartHelper* CreateCustomGauge(CChart& chart)
{
    auto* gauge = new CChartCustomGauge;
    gauge->m_pChart = &chart;
    return gauge;
}

// The chart's part of loading: the sweep is not stored, and what depends on it is made again.
void SerializeCustomGauge(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    auto& gauge = static_cast<CChartCustomGauge&>(helper);
    gauge.Serialize(ar);
    if (ar.IsStoring())
        return;
    // The counts are read as loaded and passed through their setters at the end, which limit them
    // to 1 to kMaxDivisions; a stored 0 becomes 1.
    const qint32 major = gauge.m_nMajorDivisions;
    const qint32 minor = gauge.m_nMinorDivisions;
    // Restores the sweep from the stored ends before the ticks are rebuilt, since their step angle
    // is the sweep divided by the divisions.
    gauge.SetScaleArc(gauge.m_dScaleStart, gauge.m_dScaleEnd);
    gauge.SetRange(gauge.m_dMinimum, gauge.m_dMaximum);
    gauge.SetMajorDivisions(major);
    gauge.SetMinorDivisions(minor);
    gauge.UpdateRangeArcs();
}

bool CopyCustomGauge(CChart& d, const CChart& s)
{
    const auto* from = s.HelperAs<CChartCustomGauge>();
    // A source that holds no custom gauge leaves the target chart untouched.
    if (!from)
        return false;
    auto* to = d.HelperAs<CChartCustomGauge>();
    if (!to)
        to = static_cast<CChartCustomGauge*>(d.CreateCustomGauge());
    // Set before the copied settings are applied, so the setters below tell the target chart and
    // not another.
    to->m_pChart = &d;
    to->CopyFrom(*from);
    // Uses the source's size with the origin at 0, 0, so that radii and centre exist before ticks
    // and arcs are placed on them.
    to->Layout(RECT{0, 0, s.m_rcChart.Width(), s.m_rcChart.Height()});
    to->SetScaleArc(from->m_dScaleStart, from->m_dScaleEnd);
    to->SetRange(from->m_dMinimum, from->m_dMaximum);
    to->SetMajorDivisions(from->m_nMajorDivisions);
    to->SetMinorDivisions(from->m_nMinorDivisions);
    to->UpdateRangeArcs();
    return true;
}

} // namespace

// A const at namespace scope is private to its file unless declared extern, which lets other files
// refer to this entry.
extern const ChartKindEntry kCustomGaugeKind{.kind = CHART_CUSTOMGAUGE,
                                             .create = &CreateCustomGauge,
                                             .serialize = &SerializeCustomGauge,
                                             .copy = &CopyCustomGauge,
                                             .place = &PlaceCustomGauge,
                                             .demoTraces = false};
