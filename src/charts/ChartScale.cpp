/*
 * Turns a value on a round dial into a tick line, a label box and a font, and paints them. Setup
 * stores the inputs and works out the angle; CreateLabelFont and SetRadius derive the rest, and
 * both end in PlaceLabel, so the box follows a change of font, radius or centre. Draw relies on
 * these stored results, so Setup has to come first. The scale record shares nothing with the
 * ticks.
 */
#include "charts/ChartScale.h"

#include "platform/Archive.h"
#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.0174532925;
constexpr double kRadiansToDegrees = 57.29577957855229;

// Screen points are cut toward zero, as the dial's integer geometry takes them.
qint32 Cut(double v)
{
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    return qint32(std::clamp(v, -1e9, 1e9));
}

} // namespace

// ---------------------------------------------------------------------------
// Major tick

void CChartMajorTick::Setup(double value, double minimum, double range, double startAngle, double sweep,
                            double radius, qint32 centreX, qint32 centreY, qint32 length, float labelOffset,
                            bool rotated, const QString& face, qint32 fontSize, bool bold, qint32 labelMode)
{
    m_dValue = value;
    m_nLength = length;
    m_nLabelOffset = Cut(labelOffset);
    m_bRotated = rotated;
    m_strFontFace = face;
    m_nFontSize = fontSize;
    m_bBold = bold;
    m_nLabelMode = labelMode;
    // a dial without a range has nowhere to spread its ticks: they sit at the start
    m_fAngle = range != 0.0 ? float((value - minimum) / range * sweep) : 0.0f;
    // Halfway along the range with a sweep of 270, the angle is 135 degrees from the start angle.
    // A NaN input or a tiny range can spoil the quotient, and the tick then sits at the start too.
    if (!std::isfinite(m_fAngle))
        m_fAngle = 0.0f;
    m_fStartAngle = float(startAngle);
    m_strLabel = vx::FormatFixed(m_dValue, m_nDecimals);
    m_dRadius = radius;
    // Needs the angle and radius stored above. It places the label around the old centre;
    // SetRadius then repeats that with the new one.
    CreateLabelFont();
    SetRadius(radius, centreX, centreY);
}

void CChartMajorTick::SetRadius(double radius, qint32 centreX, qint32 centreY)
{
    m_dRadius = radius;
    m_ptCentre = POINT{centreX, centreY};
    const double a = double(m_fStartAngle + m_fAngle) * kDegreesToRadians;
    // Rounding to float absorbs the error of the short conversion factor: at 30 degrees and radius
    // 100 the sine comes out just under 0.5, and Cut would otherwise give 49 instead of 50.
    const auto c = double(float(std::cos(a)));
    const auto s = double(float(std::sin(a)));
    m_ptOuter = POINT{centreX + Cut(c * radius), centreY + Cut(s * radius)};
    const double inner = radius - double(m_nLength);
    m_ptInner = POINT{centreX + Cut(inner * c), centreY + Cut(inner * s)};
    PlaceLabel(float(m_nLabelOffset));
}

// The offset runs inward from the rim: radius 100 and offset 20 give a distance of 80. Mode 0 puts
// the label there, a negative mode at 50, a positive one at 70 after the turn.
void CChartMajorTick::PlaceLabel(float labelOffset)
{
    m_nLabelOffset = Cut(labelOffset);
    m_fLabelDistance = float(m_dRadius - double(m_nLabelOffset));
    const double d = m_fLabelDistance;
    const double a = double(m_fAngle + m_fStartAngle) * kDegreesToRadians;
    POINT at;
    if (m_nLabelMode < 0) {
        at = POINT{Cut((d - 30.0) * std::cos(a)), Cut((d - 30.0) * std::sin(a))};
    } else if (m_nLabelMode == 0) {
        at = POINT{Cut(d * std::cos(a)), Cut(d * std::sin(a))};
    } else {
        // turned along the arc by the angle the label's height takes at that distance;
        // at a distance of 40 the turn is a quarter, the limit of the arc tangent
        const double below = d - 40.0;
        // At a distance of 80 and a font size of 24 the turn is atan(24 / 40), about 31 degrees
        // clockwise on the screen.
        const double turn = below != 0.0 ? std::atan(double(m_nFontSize) / below) * kRadiansToDegrees
                                         : (m_nFontSize == 0 ? 0.0 : std::copysign(90.0, double(m_nFontSize)));
        const double turned = (turn + double(m_fAngle) + double(m_fStartAngle)) * kDegreesToRadians;
        at = POINT{Cut((d - 10.0) * std::cos(turned)), Cut((d - 10.0) * std::sin(turned))};
    }
    m_rcLabel = RECT{at.x - 12 + m_ptCentre.x, at.y - 12 + m_ptCentre.y, at.x + 12 + m_ptCentre.x,
                     at.y + 12 + m_ptCentre.y};
}

int CChartMajorTick::SetDecimals(int decimals)
{
    m_nDecimals = decimals;
    m_strLabel = vx::FormatFixed(m_dValue, std::clamp(decimals, 0, 30));
    return 0;
}

void CChartMajorTick::SetLength(qint32 length, bool replace)
{
    m_nLength = length;
    if (replace)
        SetRadius(m_dRadius, m_ptCentre.x, m_ptCentre.y);
}

void CChartMajorTick::SetLabelFont(const QString& face, qint32 fontSize, bool bold, bool rotated, qint32 labelMode)
{
    m_strFontFace = face;
    m_nFontSize = fontSize;
    m_bBold = bold;
    m_bRotated = rotated;
    m_nLabelMode = labelMode;
    CreateLabelFont();
}

void CChartMajorTick::CreateLabelFont()
{
    // Counter-clockwise is positive: mode 1 at an angle of 45 gives -1350, which Draw turns into a
    // clockwise rotation of 135 degrees.
    m_nEscapement = m_bRotated ? Cut((double(m_nLabelMode) * 90.0 + double(m_fAngle)) * -10.0) : 0;
    m_labelFont = QFont(m_strFontFace);
    // Widened to 64 bits because the lowest qint32 has no positive counterpart. A size of 0
    // becomes 1, as QFont refuses it.
    m_labelFont.setPixelSize(int(std::clamp<qint64>(std::abs(qint64(m_nFontSize)), 1, 400)));
    m_labelFont.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
    m_labelFont.setStyleHint(QFont::SansSerif);
    // A positive label mode turns by the font size, so the box moves with the font.
    PlaceLabel(float(m_nLabelOffset));
}

void CChartMajorTick::Draw(QPainter& p, bool drawLabel, int lineMode, COLORREF colour) const
{
    if (lineMode == 1) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(vx::ToQColor(colour), 1));
        p.drawLine(QPointF(m_ptOuter.x, m_ptOuter.y), QPointF(m_ptInner.x, m_ptInner.y));
        // Restoring drops the pen made here, so the label is drawn in the caller's pen, not in
        // this colour.
        p.restore();
    } else {
        p.drawLine(m_ptOuter.x, m_ptOuter.y, m_ptInner.x, m_ptInner.y);
    }
    if (!drawLabel)
        return;
    p.save();
    p.setFont(m_labelFont);
    const RECT& r = m_rcLabel;
    if (m_bRotated) {
        const QFontMetrics metrics(m_labelFont);
        const double cx = metrics.horizontalAdvance(m_strLabel);
        const double cy = metrics.height();
        const double d = -double(m_fAngle) * kDegreesToRadians;
        const double s = std::sin(d);
        const double c = std::cos(d);
        // With label mode 0 this brings the middle of the turned text onto the middle of the box;
        // at angle 0 it is half the width left and half the height up.
        const double x = (r.left + r.right) / 2 - (cy / 2) * s - (cx / 2) * c;
        const double y = (r.top + r.bottom) / 2 - (cy / 2) * c + (cx / 2) * s;
        // the escapement turns the text counter-clockwise about its top-left corner
        p.translate(x, y);
        p.rotate(-double(m_nEscapement) / 10.0);
        p.drawText(QRectF(0, 0, cx, cy), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   m_strLabel);
    } else {
        p.drawText(r.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_strLabel);
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// Scale record

CChartScale::CChartScale()
{
    m_pens[0] = QPen(Qt::black, 1, Qt::SolidLine);
    m_pens[1] = QPen(Qt::black, 3, Qt::SolidLine);
    m_pens[2] = QPen(Qt::black, 0, Qt::SolidLine);
    const qint32 heights[2] = {-16, -24};
    for (int i = 0; i < 2; ++i) {
        LogFontRecord& f = m_fontRecords[i];
        f = LogFontRecord::Default();
        f.lfHeight = heights[i];
        m_fonts[i] = f.ToQFont();
    }
}

// The QFont objects aren't archived but rebuilt from the records on loading. Pens, axis label and
// counts aren't archived either.
void CChartScale::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_fontRecords[0].Write(ar);
        m_fontRecords[1].Write(ar);
        ar << id;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        m_fontRecords[i] = LogFontRecord::Read(ar);
        m_fonts[i] = m_fontRecords[i].ToQFont();
    }
    ar >> id;
}
