// Drawing of every input-window kind into a QPainter but the attitude ones: the frame,
// labels and label lines every kind shares, the dials and bars, and the value, state
// and text kinds.

#include "display/GaugeCanvas.h"
#include "display/GaugeThresholds.h"
#include "drawing/TGraphics.h"
#include "display/UDPGauge.h"
#include "display/UDPGaugeDrawKit.h"
#include "model/CircularTextBuffer.h"
#include "model/CompanionIODescriptor.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace vx::gaugedraw;

namespace {

// How many of a Latin-1 row's bytes can show in the given width: every glyph that
// shows is at least two pixels wide, the bytes that may show none (controls, the
// soft hyphen) are not counted.
qsizetype ShownPrefix(const char* bytes, qsizetype length, int width)
{
    // Each shown glyph needs at least two pixels, so width / 2 glyphs fill the width and the 2 on
    // top are a margin. A width of 100 gives 52 shown glyphs, however long the row is.
    const int most = width / 2 + 2;
    int shown = 0;
    qsizetype n = 0;
    for (; n < length && shown < most; ++n) {
        const auto c = quint8(bytes[n]);
        if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xAD)
            ++shown;
    }
    // The result is a byte count, not a glyph count: control bytes passed on the way are part of
    // the prefix. Text shorter than the limit comes back whole.
    return n;
}

// A bar's scale numbers, all three in the window's decimals (the value text's).
QString ScaleLabel(double value, int decimals)
{
    // The bound to 0..6 keeps an odd decimals setting from producing an endless or malformed
    // label: -1 formats with 0 decimals, 12 with 6.
    return vx::FormatFixed(value, qBound(0, decimals, 6));
}

void SmoothLine(QPainter& p, double x0, double y0, double x1, double y1, COLORREF c)
{
    const QLineF line(x0, y0, x1, y1);
    SmoothLines(p, &line, 1, c);
}

// The part of a bar of the given length that a value shows, within the bar: a
// range read from a file (kept apart from minimum and maximum) may give any double.
qint32 BarPart(float part, qint32 length)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and gives 0 rather than reaching the conversion below.
    if (!(part > 0.0f))
        return 0;
    // The comparison comes before the cast because converting a float that does not fit a qint32
    // is undefined. With length 100, a part of 37.9 gives 37 and a part of 1e12 gives 100.
    return part < float(length) ? qint32(part) : length;
}

// The text of a template's number in a label line: its external id when set, else its ID text.
QString TemplateNumber(const char* withId, const char* withName, const CUDPSourceSensorItem* item)
{
    // The two formats are not interchangeable: withId must hold one %d and withName one %s, since
    // each is passed a different argument type. The item must not be null here; callers test it
    // first.
    if (item->m_nExternalId != 0)
        return vx::Format(withId, int(item->m_nExternalId));
    return vx::Format(withName, item->m_strExtName.toUtf8().constData());
}

// Falls back to an empty string both for a null item and for an element index that Element answers
// with null, so callers can format the result without a test of their own.
QString ElementName(const CUDPSourceSensorItem* item, int element)
{
    const CUDPSourceSensorItemElement* e = item ? item->Element(element) : nullptr;
    return e ? e->m_strName : QString();
}

} // namespace

CUDPGauge::LiveValues CUDPGauge::CopyLiveValues() const
{
    // a reader never sees half a double or half a text: copied under the value lock
    std::lock_guard lock(ValueLock());
    LiveValues v;
    v.value = m_dValue;
    v.roll = m_dRoll;
    for (int i = 0; i < kBindingCount; ++i)
        v.bindings[i] = m_Bindings[i].m_dValue;
    v.text = m_strText;
    // Rows are pushed in stack order, so the index into v.rows is the row's position in
    // m_StackItems. DrawStackedValues counts its rows the same way and relies on that match.
    qsizetype k = 0;
    for (const CStackItem* row : m_StackItems.Items<CStackItem>())
        v.rows.push_back(StackValue(k++, *row));
    return v;
}

// Gives the rectangle that covers the moving parts, in window coordinates without the dx and dy
// that Draw adds.
RECT CUDPGauge::MovingHull() const
{
    RECT r = m_rcWindow;
    if (m_nKind == INPUTWIN_CIRCULAR) {
        // the needle turns about the centre; the value text sits below the face
        const POINT c = m_ptCentre;
        // The union of the window and the 128 pixel square about the centre, so a window smaller
        // than its face still covers the needle. A centre at (100, 100) makes it reach at least
        // from 36 to 164 on both axes.
        r = RECT{qMin(r.left, c.x - 64), qMin(r.top, c.y - 64), qMax(r.right, c.x + 64), qMax(r.bottom, c.y + 64)};
    }
    return r;
}

// Finds the needle's tip on a circle of radius 50 about c, and as a side effect stores the slope
// in m_fDegreesPerUnit. Angle 0 points left and angles grow clockwise, because both terms are
// subtracted and y runs downwards. With start code 1, a sweep of 270 and a range of 0 to 100, the
// value 50 gives 50 * 2.7 - 45 = 90 degrees: straight up.
POINT CUDPGauge::NeedleEnd(POINT c, double value)
{
    constexpr int kNeedle = 50;
    // The angle at which the minimum lies: code 0 points down, 1 to the lower left, 3 up, and any
    // other code to the left.
    const double zero = m_nStartAngleCode == 0 ? -90.0 : m_nStartAngleCode == 1 ? -45.0 : m_nStartAngleCode == 3 ? 90.0 : 0.0;
    double v = value;
    // The order of the tests matters for NaN: it is not greater than the maximum, and qMax then
    // keeps its first argument, so a clamped NaN lands on the minimum.
    if (m_bClamp)
        v = v > m_dMax ? m_dMax : qMax(m_dMin, v);
    // a zero range (minimum equal to maximum) leaves the needle at the minimum
    double k = 0.0;
    if (m_dRange != 0.0 && std::isfinite(m_dRange)) {
        const float perUnit = m_fSweep / float(m_dRange);
        // Mathematically this is sweep divided by range. The detour through float rounds the
        // slope, so replacing it with a plain double division can move the truncated tip by a
        // pixel.
        k = double(perUnit * float(m_dRange)) / m_dRange;
    }
    m_fDegreesPerUnit = float(k);
    double a = ((v - m_dMin) * k + zero) * kDegToRad;
    // An unclamped infinite or NaN value, or a slope that came out as NaN, would otherwise reach
    // the conversion to int. The needle rests at its start angle instead.
    if (!std::isfinite(a))
        a = zero * kDegToRad;
    return POINT{Trunc(c.x - kNeedle * std::cos(a)), Trunc(c.y - kNeedle * std::sin(a))};
}

// Entry point for one window. It takes one copy of the live values, then runs DrawPart for the
// pass the canvas asks for, or for both in turn when it asks for everything. A null canvas draws
// nothing.
void CUDPGauge::Draw(QPainter& p, const CGaugeCanvas* canvas, bool flag, int dx, int dy)
{
    Q_UNUSED(flag);
    if (!canvas)
        return;
    // The value font is made on first use, since the value, ranged and text kinds set m_fontValue
    // without checking it.
    if (!m_bValueFontMade)
        CreateValueFont();
    // Copied once, ahead of the passes, so that the lock is not held while painting and both
    // passes work from the same values.
    const LiveValues v = CopyLiveValues();
    if (canvas->DrawPass() != CGaugeCanvas::kPassAll) {
        DrawPart(p, *canvas, v, dx, dy);
        return;
    }
    // one pass paints what a live frame paints: the picture, then what moves over it
    canvas->SetDrawPass(CGaugeCanvas::kPassStatic);
    DrawPart(p, *canvas, v, dx, dy);
    canvas->SetDrawPass(CGaugeCanvas::kPassDynamic);
    DrawPart(p, *canvas, v, dx, dy);
    // The pass is state kept on the canvas, not an argument. Left at kPassDynamic, it would make
    // the next window drawn on this canvas skip its still parts.
    canvas->SetDrawPass(CGaugeCanvas::kPassAll);
}

// Paints one pass of the window: selection frame, then the kind's own drawing, then the title and
// names. The kinds get R, already moved by dx and dy, and most of them pick their own still or
// moving parts by asking the canvas.
void CUDPGauge::DrawPart(QPainter& p, const CGaugeCanvas& canvasRef, const LiveValues& v, int dx, int dy)
{
    const CGaugeCanvas* canvas = &canvasRef;
    const bool S = canvas->DrawsStatic();
    RECT R = m_rcWindow;
    R.Offset(dx, dy);
    // The value kind leaves early because it draws its own selection, title, sensor name and link
    // icons inside the window; the shared code below would add them a second time outside it.
    if (m_nKind == INPUTWIN_VALUE) {
        p.save();
        DrawValueOnly(p, *canvas, v, R);
        p.restore();
        return;
    }
    p.save();
    // the caller's font and pen, for the companion's name among the still parts
    std::optional<QFont> callerFont;
    std::optional<QPen> callerPen;
    if (S) {
        // Taken before the kind's drawing runs, because that changes the painter's font and pen
        // and the companion name further down needs the original ones.
        callerFont = p.font();
        callerPen = p.pen();
    }
    const POINT C{m_ptCentre.x + dx, m_ptCentre.y + dy};
    // Circular windows are left out because DrawCircular marks its own selection with a 3D frame;
    // the attitude kind is left out of this pass's frame too.
    if (S && m_nKind != INPUTWIN_CIRCULAR && m_nKind != INPUTWIN_PITCHROLL && m_bSelected)
        Frame(p, R.Inflated(2), Q(kSelectionOrange));

    switch (m_nKind) {
    case INPUTWIN_CIRCULAR: DrawCircular(p, *canvas, v, R, C); break;
    case INPUTWIN_VERTICAL_BAR: DrawVerticalBar(p, *canvas, v, R); break;
    case INPUTWIN_HORIZONTAL_BAR: DrawHorizontalBar(p, *canvas, v, R); break;
    case INPUTWIN_ONOFF: DrawOnOff(p, *canvas, v, R); break;
    case INPUTWIN_SCROLL: DrawScroll(p, *canvas, R); break;
    case INPUTWIN_STACK: DrawStackedValues(p, *canvas, v, dx, dy); break;
    case INPUTWIN_PITCHROLL:
        // the attitude views move as a whole; only their labels are kept, and the
        // ball's sky: its whole disc lies under the ground half that moves over it
        if (S) {
            if (m_nSubKind != 1) {
                p.save();
                p.setPen(Qt::NoPen);
                p.setBrush(Q(kSky));
                // drawPie counts in sixteenths of a degree, so 360 * 16 is the full disc.
                p.drawPie(ToQ(R), 0, 360 * 16);
                p.restore();
            }
            DrawBindingLabels(p, *canvas, R, -10);
        } else {
            // what moves stays on the window: a live frame repaints no more than that
            // (the painter is restored right after)
            p.setClipRect(ToQ(R.Inflated(m_bSelected ? 4 : 0)), Qt::IntersectClip);
            if (m_nSubKind == 1)
                DrawPitchRollExtended(p, *canvas, v, R);
            else
                DrawPitchRoll(p, *canvas, v, R);
        }
        break;
    case INPUTWIN_ORIENTATION3D:
        if (S)
            DrawBindingLabels(p, *canvas, R, -10);
        // Called in both passes, unlike the labels above it, and given the canvas so it can tell
        // them apart.
        DrawOrientation3D(p, *canvas, v, R);
        break;
    case INPUTWIN_RANGED_VALUE:
        // DrawRangedValue takes no canvas, so the choice of pass is made here: labels are still,
        // while the band's colours and text depend on the value and move.
        if (S)
            DrawBindingLabels(p, *canvas, R, -10);
        else
            DrawRangedValue(p, v, R);
        break;
    case INPUTWIN_DATALOG: DrawDataLog(p, *canvas, R); break;
    case INPUTWIN_TEXT: DrawTextValue(p, *canvas, v, R); break;
    default: break;
    }

    // Titles and names do not follow the value, so the dynamic pass ends here. It still has to
    // undo the save made above.
    if (!S) {
        p.restore();
        return;
    }
    // The vertical bar is left out because DrawVerticalBar places its own title higher up, leaving
    // room for the value text between title and bar.
    if (m_bShowTitle && m_nKind != INPUTWIN_VERTICAL_BAR) {
        p.setFont(canvas->Font(4));
        p.setPen(Qt::black);
        // a stack's sensor strip takes the 20 pixels above its rows: the title goes above it
        const int lift = m_nKind == INPUTWIN_STACK && m_bShowSensorName ? 20 : 0;
        // For a stack with its sensor strip and a top of 200, the title box runs from 154 to 180
        // and the strip from 180 to 200; without the strip the box runs from 174 to 200.
        Text(p, RECT{R.left, R.top - 26 - lift, R.right, R.top - lift}, kCentreTop, m_strTitle);
    }
    // The stack and attitude kinds show no companion name here: a stack has a companion input per
    // row, and the attitude kind has separate ones for pitch and roll.
    if (m_bShowCompanionName && m_nKind != INPUTWIN_STACK && m_nKind != INPUTWIN_PITCHROLL && m_pCompanionInput) {
        p.setFont(*callerFont);
        p.setPen(*callerPen);
        Text(p, RECT{R.left, R.top - 40, R.right, R.top - 20}, kCentreTop, m_pCompanionInput->m_strName);
    }
    if (m_bShowSensorName) {
        p.setFont(canvas->Font(3));
        if (m_nKind == INPUTWIN_STACK) {
            const RECT strip{R.left, R.top - 20, R.right, R.top};
            Fill(p, strip, 0x3F342E);
            const RECT inner{strip.left + 2, strip.top, strip.right - 2, strip.bottom};
            p.setPen(Qt::white);
            if (m_pSensorItem) {
                Text(p, inner, kCentreBoth, m_pSensorItem->m_strName);
                Text(p, inner, kLeftMiddle, m_pSensorItem->m_strExtName);
            } else {
                Text(p, inner, kCentreBoth, QStringLiteral("no sensor"));
            }
        } else {
            const bool white = m_nKind == INPUTWIN_CIRCULAR && m_nFaceStyle == kFaceSemicircle && m_bBlackPlate;
            p.setPen(white ? Qt::white : Qt::black);
            // Without a linked template the stored m_strSensorName is shown, so the window keeps a
            // name while unlinked.
            Text(p, RECT{R.left, R.bottom + 4, R.right, R.bottom + 36}, kCentreTop,
                 m_pSensorItem ? m_pSensorItem->m_strName : m_strSensorName);
        }
    }
    p.restore();
}

// Draws the link icons and id lines to the left of the window: companion ids run down from the top
// edge, sensor ids are placed from the bottom edge. The shift moves the whole column sideways. It
// belongs to the static pass, and callers ask for that before calling.
void CUDPGauge::DrawBindingLabels(QPainter& p, const CGaugeCanvas& canvas, const RECT& rc, int shift)
{
    // A stack draws the icon and companion id of each row itself, in DrawStackedValues.
    if (m_nKind == INPUTWIN_STACK)
        return;
    p.save();
    p.setFont(canvas.Font(1));
    p.setPen(Qt::black);
    const int L = rc.left;
    const int T = rc.top;
    const int B = rc.bottom;
    // Left edge of the icon column. With a left edge of 100 and a shift of -10 it is 86, and the
    // text boxes end at 82.
    const int X = L + shift - 4;
    const int Y = T - 5;
    const auto icon = [&](bool linked, int x, int y) {
        canvas.DrawListImage(p, CGaugeCanvas::kList16, linked ? kIconLinked : kIconUnlinked, x, y);
    };
    // a label box right-aligned with its right edge 4 pixels left of the icon column
    const auto line = [&](RECT box, const QString& text) { Text(p, box, kRightTop, text); };
    RECT box{L + shift - 30, T - 4, L + shift - 8, T + 10};
    const auto down = [](RECT& r, int d) { r.Offset(0, d); };

    // one sensor channel: number line, item line, or "--" without a template
    const auto sensorChannel = [&](RECT& r, const char* name, const CUDPSourceSensorItem* item, int element,
                                   bool spaced) {
        icon(item != nullptr, X, r.top);
        if (item) {
            // Formatted in two steps: arg puts the channel's name in place of %1 and leaves %d or
            // %s for TemplateNumber to fill. The temporary byte arrays last until the whole call
            // ends, so the pointers stay valid inside it.
            line(r, TemplateNumber(QStringLiteral("[SENS ID (%1): %d]").arg(QLatin1String(name)).toUtf8().constData(),
                                   QStringLiteral("[SENS ID (%1): %s]").arg(QLatin1String(name)).toUtf8().constData(),
                                   item));
            // A linked channel takes 14 + 20 pixels and an unlinked one 20, so where later
            // channels stand depends on the ones before them. The box is passed by reference to
            // carry that position on.
            down(r, 14);
            if (element >= 0)
                line(r, vx::Format("[Item: %s]", ElementName(item, element).toUtf8().constData()));
        } else {
            line(r, QStringLiteral("[SENS ID (%1): --]").arg(QLatin1String(name)));
        }
        if (spaced)
            down(r, 20);
    };
    const auto sourceLine = [&](RECT& r) {
        if (m_nSourceId != 0)
            line(r, vx::Format("[SRC ID: %d]", int(m_nSourceId)));
        // The step down happens even when no source id is set, so the channels below stay in the
        // same place either way.
        down(r, 30);
    };

    if (m_nKind == INPUTWIN_PITCHROLL && m_nSubKind == 1) {
        if (m_bShowCompanionId) {
            RECT b{X - 32, Y, X - 2, Y + 14};
            // Entries 0 and 1 are the window's own pitch and roll inputs, 2 to 4 are bindings 0 to
            // 2. The linked array must keep the same order, and the label text uses i - 2 to find
            // the binding.
            const qint32 ids[5] = {m_nCompanionInputId, m_nRollCompanionInputId, m_Bindings[0].m_nCompanionInputId,
                                   m_Bindings[1].m_nCompanionInputId, m_Bindings[2].m_nCompanionInputId};
            // Link state comes from the pointers, not the ids: an input that is not resolved still
            // shows its id, next to the unlinked icon.
            const bool linked[5] = {m_pCompanionInput != nullptr, m_pRollCompanionInput != nullptr,
                                    m_Bindings[0].m_pCompanionInput != nullptr,
                                    m_Bindings[1].m_pCompanionInput != nullptr,
                                    m_Bindings[2].m_pCompanionInput != nullptr};
            for (int i = 0; i < 5; ++i) {
                icon(linked[i], X, Y + 20 * i);
                QString text = i == 0   ? vx::Format("[BVX ID (Pitch): %d]", int(ids[0]))
                               : i == 1 ? vx::Format("[BVX ID (Roll): %d]", int(ids[1]))
                                        : vx::Format("[BVX ID (%s): %d]",
                                                     m_Bindings[i - 2].m_strLabel.toUtf8().constData(), int(ids[i]));
                line(b, text);
                down(b, 20);
            }
        }
        if (m_bShowSensorId) {
            RECT r{L + shift - 30, B - 110, L + shift - 8, B - 96};
            sourceLine(r);
            sensorChannel(r, "Pitch", m_pSensorItem, m_nElement, true);
            sensorChannel(r, "Roll", m_pRollSensorItem, m_nRollElement, true);
            sensorChannel(r, "Hdg", m_Bindings[0].m_pSensorItem, m_Bindings[0].m_nElement, true);
            sensorChannel(r, "Spd", m_Bindings[1].m_pSensorItem, m_Bindings[1].m_nElement, true);
            sensorChannel(r, "Alt", m_Bindings[2].m_pSensorItem, m_Bindings[2].m_nElement, true);
        }
    } else if (m_nKind == INPUTWIN_PITCHROLL) {
        if (m_bShowCompanionId) {
            icon(m_pCompanionInput != nullptr, X, Y);
            icon(m_pRollCompanionInput != nullptr, X, Y + 20);
            line(box, vx::Format("[BVX ID: %d]", int(m_nCompanionInputId)));
            down(box, 20);
            line(box, vx::Format("[BVX ID: %d]", int(m_nRollCompanionInputId)));
        }
        if (m_bShowSensorId) {
            RECT r{L + shift - 30, B - 50, L + shift - 8, B - 36};
            sourceLine(r);
            sensorChannel(r, "Pitch", m_pSensorItem, m_nElement, true);
            sensorChannel(r, "Roll", m_pRollSensorItem, m_nRollElement, true);
        }
    } else if (m_nKind == INPUTWIN_ORIENTATION3D) {
        if (m_bShowCompanionId) {
            // The order fixes what the three bindings mean for this kind: 0 is pitch, 1 is roll
            // and 2 is yaw. The sensor lines below use the same order.
            const char* names[3] = {"[BVX(P) ID: %d]", "[BVX(R) ID: %d]", "[BVX(Y) ID: %d]"};
            for (int i = 0; i < 3; ++i) {
                icon(m_Bindings[i].m_pCompanionInput != nullptr, X, Y + 20 * i);
                line(box, vx::Format(names[i], int(m_Bindings[i].m_nCompanionInputId)));
                down(box, 20);
            }
        }
        if (m_bShowSensorId) {
            RECT r{L + shift - 30, B - 64, L + shift - 8, B - 50};
            sourceLine(r);
            const char* shortNames[3] = {"P", "R", "Y"};
            const char* longNames[3] = {"Pitch", "Roll", "Yaw"};
            for (int i = 0; i < 3; ++i) {
                const CGaugeChannelBinding& b = m_Bindings[i];
                icon(b.m_pSensorItem != nullptr, X, r.top);
                if (!b.m_pSensorItem)
                    line(r, QStringLiteral("[SENS ID (%1): --]").arg(QLatin1String(longNames[i])));
                else if (b.m_pSensorItem->m_nExternalId != 0)
                    line(r, QStringLiteral("[SENS ID (%1): %2]").arg(QLatin1String(shortNames[i])).arg(b.m_nSensorItemId));
                else
                    line(r, QStringLiteral("[SENS ID (%1): %2]").arg(QLatin1String(shortNames[i]), b.m_pSensorItem->m_strExtName));
                // Each channel has one line and takes 20 pixels whether linked or not, so these
                // rows stand at fixed places, unlike those of sensorChannel.
                down(r, 20);
            }
        }
    } else {
        if (m_bShowCompanionId) {
            icon(m_pCompanionInput != nullptr, X, Y);
            line(box, vx::Format("[BVX ID: %d]", int(m_nCompanionInputId)));
        }
        if (m_bShowSensorId) {
            icon(m_pSensorItem != nullptr, X, B - 8);
            RECT r{L + shift - 30, B - 10, L + shift - 8, B + 4};
            if (m_nSourceId != 0)
                line(r, vx::Format("[SRC ID: %d]", int(m_nSourceId)));
            // Steps past the source line even when it was left out, so the sensor line keeps its
            // place.
            down(r, 14);
            if (m_pSensorItem) {
                line(r, TemplateNumber("[SENS ID: %d]", "[SENS ID: %s]", m_pSensorItem));
                down(r, 14);
                // A negative element means that no single element of the template is chosen, so
                // there is no item line to show.
                if (m_nElement >= 0)
                    line(r, vx::Format("[Item: %s]", ElementName(m_pSensorItem, m_nElement).toUtf8().constData()));
            } else {
                line(r, QStringLiteral("[SENS ID: --]"));
            }
        }
    }
    p.restore();
}

// Builds the dial from stacked images in the static pass, then puts the value text, needle and hub
// over it in the dynamic one. R is the window, while the face is placed by its centre C alone.
void CUDPGauge::DrawCircular(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R, POINT C)
{
    constexpr int kHalf = 64;
    const bool semicircle = m_nFaceStyle == kFaceSemicircle;
    const int cellW = 128;
    // The face starts 64 pixels above the centre, so a semicircle's cell of 68 ends 4 pixels below
    // it.
    const int cellH = semicircle ? 68 : 128;
    const int shift = semicircle ? -10 : 1;
    const bool dark = (m_nFlags & kFlagDarkFace) != 0;
    int faceList = CGaugeCanvas::kListSimpleFaces;
    int tickList = dark ? CGaugeCanvas::kListSimpleTicksDark : CGaugeCanvas::kListSimpleTicksLight;
    // Face style 0 takes both its face and its tick images from the full lists and is the one
    // style that gets a bezel; the other styles share the simple lists.
    if (m_nFaceStyle == 0) {
        faceList = CGaugeCanvas::kListFaces;
        tickList = dark ? CGaugeCanvas::kListTicksDark : CGaugeCanvas::kListTicksLight;
    }
    const POINT E = NeedleEnd(C, v.value);
    // Covers just the upper half of the face: F.bottom is the centre line, and the text offsets
    // below are measured from there.
    const RECT F{C.x - kHalf, C.y - kHalf, C.x + kHalf, C.y};
    // The order is the layering: plate, backdrop, labels, selection frame, face, tick numbers and
    // bezel, each over the ones before it where they overlap.
    if (canvas.DrawsStatic()) {
        if (m_bBlackPlate)
            canvas.DrawListImage(p, CGaugeCanvas::kListSimpleTicksLight, 19, F.left, F.top);
        if (m_nScaleImage != 0)
            canvas.DrawListImage(p, CGaugeCanvas::kListBackdrops, m_nScaleImage, F.left - 64, F.top - 64);
        DrawBindingLabels(p, canvas, R, shift);
        if (m_bSelected)
            Frame3D(p, R, kSelection3D, kSelection3D);
        canvas.DrawListImage(p, faceList, m_nFaceImage, F.left, F.top, cellW, cellH);
        if (m_nFlags & kFlagTickNumbers)
            canvas.DrawListImage(p, tickList, m_nTickNumberImage, F.left, F.top, cellW, cellH);
        if (m_nFaceStyle == 0)
            canvas.DrawListImage(p, CGaugeCanvas::kListBezels, m_nBorderImage, F.left, F.top, cellW, cellH);
    }
    if (!canvas.DrawsDynamic())
        return;
    if (m_bShowValue) {
        QString text;
        FormatValue(v.value, text);
        p.setFont(canvas.Font(9));
        p.setPen(Q(m_crText));
        if (semicircle) {
            RECT box = F.Inflated(0);
            // The box is narrowed by 10 on each side and moved down 16. With the centre at y =
            // 100, F runs from 36 to 100 and the box from 64 to 104, so the text sits around 84,
            // within the half face.
            box = RECT{box.left + 10, box.top + 12 + 16, box.right - 10, box.bottom - 12 + 16};
            Text(p, box, kCentreBoth, text);
        } else if (m_nFaceStyle == 1) {
            // The text box is 16 pixels high and ends at b: a 270 degree sweep puts it 26 to 42
            // pixels below the centre, another sweep 6 to 22 pixels below.
            const int b = F.bottom + (m_fSweep == 270.0f ? 42 : 22);
            Text(p, RECT{F.left, b - 16, F.right, b}, kCentreTop, text);
        } else {
            Text(p, RECT{F.left, F.bottom + 6, F.right, F.bottom + 22}, kCentreTop, text);
        }
    }
    // Drawn after the text so the needle stays visible over it; the hub image then covers the
    // needle's inner end.
    SmoothLine(p, C.x, C.y, E.x, E.y, m_crText);
    canvas.DrawListImage(p, CGaugeCanvas::kList16, dark ? 47 : 53, C.x - 4, C.y - 4);
}

void CUDPGauge::DrawVerticalBar(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    RECT title{R.left, R.top - 42, R.right, R.top};
    if (canvas.DrawsStatic()) {
        Fill(p, R, m_crBackground);
        DrawBindingLabels(p, canvas, R, -8);
        Fill(p, R, 0xFFFFFF);
        Frame(p, R, Qt::black);
        p.setFont(canvas.Font(1));
        p.setPen(Qt::black);
        TextAt(p, R.right + 2, R.top - 8, ScaleLabel(m_dMax, m_nDecimals));
        // Taken as half the range above the minimum, which also holds for ranges across zero: -20
        // to 80 gives 30.
        TextAt(p, R.right + 2, (R.top + R.bottom) / 2 - 5, ScaleLabel((m_dMax - m_dMin) * 0.5 + m_dMin, m_nDecimals));
        TextAt(p, R.right + 2, R.bottom - 2, ScaleLabel(m_dMin, m_nDecimals));
        if (m_bShowTitle) {
            p.setFont(canvas.Font(4));
            p.setPen(Qt::black);
            Text(p, title, kCentreTop, m_strTitle);
        }
    }
    if (!canvas.DrawsDynamic())
        return;
    const int h = m_rcWindow.Height();
    // Cleared only in the branch strictly between the limits, so a value exactly at the minimum or
    // maximum is drawn in the out-of-range colour as well.
    bool outOfRange = true;
    int y = 0;
    // The zero range is tested before the division by m_dRange further down.
    if (v.value <= m_dMin || !(m_dRange != 0.0)) {
        y = R.bottom - 1;   // a zero range draws at the minimum
    } else if (v.value >= m_dMax) {
        y = R.top + 1;
    } else {
        // Measured up from the bottom because y grows downwards. With a minimum of 0, a range of
        // 200 and a height of 100, the value 50 gives 25, so the bar starts 25 pixels above the
        // bottom. A NaN value ends here too, and BarPart turns it into 0.
        y = R.bottom - BarPart(float((v.value - m_dMin) / m_dRange * h), h);
        outOfRange = false;
    }
    const COLORREF bar = outOfRange ? kOutOfRange : m_crIndicator;
    if (m_bFill)
        Fill(p, RECT{R.left, y, R.right, R.bottom}, bar);
    else
        p.fillRect(QRect(R.left, y, R.right - R.left + 2, 1), Q(bar));
    if (m_bShowValue) {
        // The title box starts 42 pixels above the bar; moved down by 20, it puts the value text
        // on its own line between the title and the bar.
        title.Offset(0, 20);
        QString text;
        FormatValue(v.value, text);
        p.setFont(canvas.Font(6));
        p.setPen(Q(m_crText));
        Text(p, title, kCentreTop, text);
    }
}

void CUDPGauge::DrawHorizontalBar(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    if (canvas.DrawsStatic()) {
        Fill(p, R, m_crBackground);
        Frame(p, R, Qt::black);
        RECT labels = R;
        // The labels' rectangle is moved rather than the bar, so the id lines stand 12 pixels
        // further left and 4 lower than the window's edges would put them. R itself stays as it is
        // for the drawing below.
        labels.Offset(-12, 4);
        DrawBindingLabels(p, canvas, labels, 4);
        p.setFont(canvas.Font(1));
        p.setPen(Qt::black);
        // under the bar and no wider than it: the ends line up with its edges
        const RECT under{R.left, R.bottom + 4, R.right, R.bottom + 4 + p.fontMetrics().height()};
        Text(p, under, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ScaleLabel(m_dMin, m_nDecimals));
        Text(p, under, kCentreTop, ScaleLabel((m_dMax - m_dMin) * 0.5 + m_dMin, m_nDecimals));
        Text(p, under, kRightTop, ScaleLabel(m_dMax, m_nDecimals));
    }
    if (!canvas.DrawsDynamic())
        return;
    const int w = m_rcWindow.Width();
    bool outOfRange = true;
    int x = 0;
    if (v.value <= m_dMin || !(m_dRange != 0.0)) {
        x = R.left + 1;
    } else if (v.value >= m_dMax) {
        x = R.right - 1;
    } else {
        // With a minimum of -50, a range of 100 and a width of 200, the value 0 gives 100: the
        // middle of the bar. BarPart holds the result within the width even when range and limits
        // disagree.
        x = R.left + BarPart(float((v.value - m_dMin) / m_dRange * w), w);
        outOfRange = false;
    }
    const COLORREF bar = outOfRange ? kOutOfRange : m_crIndicator;
    if (m_bFill)
        Fill(p, RECT{R.left, R.top, x, R.bottom}, bar);
    else
        p.fillRect(QRect(x - 2, R.top, 2, R.bottom - R.top), Q(bar));
    QString text;
    FormatValue(v.value, text);
    p.setFont(canvas.Font(6));
    p.setPen(Q(m_crText));
    // Drawn after the bar so the number stays on top of the filled part. This kind shows it
    // without asking m_bShowValue.
    Text(p, R, kCentreBoth, text);
}

void CUDPGauge::DrawValueOnly(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    // The text comes first in the code but still lands on the background, because Draw runs the
    // static pass as an earlier call. A single call doing both passes would paint the background
    // over it.
    if (canvas.DrawsDynamic()) {
        QString text;
        FormatValue(v.value, text);
        p.setFont(m_fontValue);
        p.setPen(Q(m_crText));
        Text(p, R, kCentreBoth, text);
    }
    if (!canvas.DrawsStatic())
        return;
    // Filled 2 pixels larger than the window; the background then covers the middle and leaves a
    // rim. A transparent window has no background fill, so the whole area stays orange.
    if (m_bSelected)
        Fill(p, R.Inflated(2), kSelectionOrange);
    if (!m_bTransparent) {
        Fill(p, R, m_crBackground);
        Frame(p, R, p.pen().color());
    }
    p.setFont(canvas.Font(3));
    // This local hides the helper function Q for the rest of the method, so colours can no longer
    // be converted with Q(...) below this line.
    const RECT Q{R.left + 6, R.top, R.right - 6, R.top + 18};
    if (m_bShowSensorName && m_pSensorItem) {
        if (m_bShowTitle)
            Text(p, Q, kRightMiddle, m_pSensorItem->m_strName);
        // With element -1 the whole sensor item is meant and its name is shown; otherwise the
        // chosen element's name stands in brackets, such as "(Speed)".
        const QString bottom = m_nElement == -1 ? m_pSensorItem->m_strName
                                                : QStringLiteral("(%1)").arg(ElementName(m_pSensorItem, m_nElement));
        Text(p, RECT{R.left + 6, R.bottom - 18, R.right - 6, R.bottom}, kRightMiddle, bottom);
    } else if (m_bShowTitle) {
        Text(p, Q, kRightMiddle, m_strTitle);
    }
    canvas.DrawListImage(p, CGaugeCanvas::kList16, m_pCompanionInput ? kIconLinked : kIconUnlinked, R.left + 4,
                         R.top + 4);
    canvas.DrawListImage(p, CGaugeCanvas::kList16, m_pSensorItem ? kIconLinked : kIconUnlinked, R.left + 4,
                         R.bottom - 14);
}

// The fill and the word both depend on the state, so the frame is drawn in the dynamic pass with
// them: a still frame would be painted over by the fill.
void CUDPGauge::DrawOnOff(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    if (canvas.DrawsStatic())
        DrawBindingLabels(p, canvas, R, -8);
    if (!canvas.DrawsDynamic())
        return;
    p.setFont(canvas.Font(9));
    p.setPen(Q(m_crText));
    // off only at exactly 0 (-0.0 too); anything else, NaN included, is on
    const bool on = !(v.value == 0.0);
    if (m_bFill)
        Fill(p, R, on ? kOn : kOff);
    const QString word = on ? QStringLiteral("On") : QStringLiteral("Off");
    // Both arguments go into one arg call, which replaces them in a single pass, so a %1 inside
    // the units text is shown as it is. Units "pump" give "On (pump)".
    const QString text = m_bShowUnits ? QStringLiteral("%1 (%2)").arg(word, m_strUnits) : word;
    Frame(p, R, Qt::black);
    p.setPen(Q(m_crText));
    Text(p, R, kCentreBoth, text);
}

void CUDPGauge::DrawScroll(QPainter& p, const CGaugeCanvas& canvas, const RECT& R)
{
    if (canvas.DrawsStatic()) {
        DrawBindingLabels(p, canvas, R, -8);
        if (m_bFill)
            Fill(p, R, m_crBackground);
        Frame(p, R, Qt::black);
    }
    if (!canvas.DrawsDynamic())
        return;
    p.setFont(canvas.Font(2));
    p.setPen(Q(m_crText));
    if (!m_pScrollBuffer)
        return;
    // only as many rows as fit are converted, at most 100, and of each row only what
    // can show: rows end at the window's inner edges (past them, a row lay over the
    // neighbour, outside what a live frame repaints)
    const int fit = qMin(qMax(0, (R.bottom - 12 - (R.top + 4) + 13) / 14), CCircularTextBuffer::kRowCount);
    const int width = qMax(0, R.Width() - 8);
    QString rows[CCircularTextBuffer::kRowCount];
    int count = 0;
    // Rows arrive newest first and are converted inside the callback, so the drawing below works
    // on its own strings. The request is capped at kRowCount, the size of rows, which keeps the
    // index in bounds.
    m_pScrollBuffer->ForEachNewest(fit, [&](const CCircularTextBuffer::Slot& slot, int) {
        rows[count++] = vx::FromLatin1(slot.m_bytes, ShownPrefix(slot.m_bytes, slot.m_nLength, width));
    });
    // one clip for the column of rows; a row is drawn again as it scrolls down
    p.save();
    p.setClipRect(QRect(R.left + 4, R.top, qMax(0, R.Width() - 8), R.Height()), Qt::IntersectClip);
    // The loop uses the same bounds as the row count above. In a window 100 high, (100 - 16 + 13)
    // / 14 gives 6 rows, at 4, 18, 32, 46, 60 and 74 pixels from the top; the next, at 88, is no
    // longer above the limit of 88.
    int y = R.top + 4;
    for (int i = 0; i < count && y < R.bottom - 12; ++i, y += 14)
        CTGraphics::DrawTextLine(p, QRect(R.left + 4, y, qMax(0, R.Width() - 8), 14), kLeftMiddle | Qt::TextDontClip,
                                 rows[i], true);
    p.restore();
}

void CUDPGauge::DrawStackedValues(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, int dx, int dy)
{
    p.setFont(canvas.Font(3));
    RECT R = m_rcWindow;
    R.Offset(dx, dy);
    const bool still = canvas.DrawsStatic();
    const bool moving = canvas.DrawsDynamic();
    // An empty stack has no moving parts, so its hint belongs to the static pass alone.
    if (m_StackItems.IsEmpty()) {
        if (!still)
            return;
        Fill(p, R, m_crBackground);
        Frame(p, R, Qt::black);
        p.setPen(Q(m_crText));
        Text(p, R, kCentreBoth, QStringLiteral("(dbl clk to select sensor)"), true);
        return;
    }
    size_t k = 0;
    for (CStackItem* item : m_StackItems.Items<CStackItem>()) {
        // rows follow one another from the window's top, also those a file placed apart
        RECT S = StackRow(qint32(k));
        S.Offset(dx, dy);
        const RECT inner{S.left + 4, S.top, S.right - 4, S.bottom};
        if (moving) {
            // A temporary item carries the copied value through the row's own formatting. Reading
            // the value from item directly would bypass the lock that CopyLiveValues takes.
            CStackItem shown;
            // Guards the index in case the stack holds more rows than the copy; such a row shows
            // 0.
            shown.m_dValue = k < v.rows.size() ? v.rows[k] : 0.0;
            shown.m_bShowUnits = item->m_bShowUnits;
            shown.m_strUnits = item->m_strUnits;
            QString text;
            shown.FormatValue(m_nDecimals, text);
            // the font and pen the rows share: set again only after a still part changed them
            if (still)
                p.setFont(canvas.Font(3));
            if (still || k == 0)
                p.setPen(Q(m_crText));
            Text(p, inner, kRightMiddle, text);
        }
        ++k;
        if (!still)
            continue;
        Fill(p, S, m_crBackground);
        Frame(p, S, Qt::black);
        p.setFont(canvas.Font(3));
        p.setPen(Q(m_crText));
        // a row made before its template was known has no label of its own
        Text(p, inner, kLeftMiddle,
             item->m_strLabel.isEmpty() ? ElementName(m_pSensorItem, item->m_nElement) : item->m_strLabel);
        canvas.DrawListImage(p, CGaugeCanvas::kList16, item->m_pCompanionInput ? kIconLinked : kIconUnlinked,
                             S.left - 12, S.top + 5);
        if (m_bShowCompanionId) {
            p.setFont(canvas.Font(1));
            p.setPen(Qt::black);
            RECT label = S;
            // Moves the row's rectangle left by its full width plus 18, so the right-aligned id
            // ends 18 pixels left of the row, clear of the icon at 12 pixels.
            label.Offset(-(S.Width() + 18), 4);
            Text(p, label, kRightTop, vx::Format("[BVX ID: %d]", int(item->m_nCompanionInputId)));
        }
    }
}

void CUDPGauge::DrawRangedValue(QPainter& p, const LiveValues& v, const RECT& R)
{
    // Without a threshold, or with a value that no range matches, nothing is drawn, not even the
    // background.
    const CRange* band = m_pThreshold ? m_pThreshold->FindRangeForValue(v.value) : nullptr;
    if (!band)
        return;
    // Selects which side the band colours: either the text takes the band's colour over the
    // window's own background, or the band's colour fills the window and its separate text colour
    // is used.
    const bool colourText = m_pThreshold->m_bColorText;
    if (!m_bTransparent)
        Fill(p, R, colourText ? m_crBackground : band->m_crColor);
    QString text;
    if (m_pThreshold->m_bShowActualValue) {
        FormatValue(v.value, text);
    } else {
        text = band->m_strName;
    }
    p.setFont(m_fontValue);
    p.setPen(Q(colourText ? band->m_crColor : COLORREF(band->m_crText)));
    Text(p, R, kCentreBoth, text, m_bShowOutline);
    if (m_bShowOutline)
        Frame(p, R, Q(m_crOutline), qBound(0, m_pThreshold->m_nOutlineWidth, 64));
}

void CUDPGauge::DrawDataLog(QPainter& p, const CGaugeCanvas& canvas, const RECT& R)
{
    // one animation frame shared by every data-log window of the process
    static int s_frame = 0;
    if (!canvas.DrawsDynamic())
        return;   // its lines and lamps follow the logger: all of it moves
    // Starts from the canvas and is then narrowed: the marks run only if the canvas is live, the
    // file is open and writing is enabled.
    bool live = canvas.IsLive();
    if (!m_bTransparent)
        Fill(p, R, m_crBackground);
    p.setFont(canvas.Font(3));
    RECT box{R.left + 2 + 4, R.top + 2, R.right - 2 + 4, R.top + 2 + 18};
    const CSensorDataLogger* log = m_pLogger;
    QString lines[3];
    // a reopened project's file is opened when logging starts: until then the stored
    // file shows, and "No valid file" only once an open has failed (or none is set)
    const bool notTriedYet = log && !log->m_strFilePath.isEmpty() && log->m_file.fileName().isEmpty();
    if (log && (log->m_bFileOpen || notTriedYet)) {
        lines[0] = QStringLiteral("File: (%1.%2)").arg(log->m_strFileTitle, log->m_strFileExt);
        // A file that was not tried yet shows its name like an open one, but must not make the
        // marks run.
        live = live && log->m_bFileOpen;
    } else {
        lines[0] = QStringLiteral("No valid file");
        live = false;
    }
    if (log && log->m_bWritingEnabled) {
        lines[1] = QStringLiteral("Writing: (%1 items)").arg(log->m_items.GetCount());
    } else {
        lines[1] = QStringLiteral("Not Writing");
        live = false;
    }
    const qint64 position = log ? log->GetFilePosition() : 0;
    lines[2] = QStringLiteral("Rows: %1, Pos: %2").arg(log ? log->m_nRowsWritten.load() : 0).arg(qint32(position));
    // the activity marks stand side by side in the top right corner, inside the
    // window (half across the edge they ran over the border and the neighbour), in
    // the first line's row: the file name beside them ends short of them (elided),
    // while the figures below keep the whole width (cut short, they said nothing)
    constexpr int kMark = 18;
    const int top = R.top + 2;
    // The right mark stands 3 pixels inside the edge and the left one 2 pixels beside it. With a
    // right edge of 300 they start at 279 and 259, and the file line ends at 257.
    const int x = R.right - kMark - 3;
    const int bottom = top;
    const int left = x - kMark - 2;
    for (int i = 0; i < 3; ++i) {
        RECT shown = box;
        shown.right = i == 0 ? left - 2 : R.right - 2;
        // In a narrow window the first line's box can end before it starts; it is then skipped,
        // while the box still moves on so the other lines keep their places.
        if (shown.Width() > 0)
            CTGraphics::DrawText(p, lines[i], shown, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        box.Offset(0, 20);
    }
    if (m_bShowOutline) {
        Frame3D(p, R, 0xF0F0F0, 0x303030);
        Frame(p, R, Q(m_crOutline), log ? qBound(0, log->m_nFrameWidth, 64) : 1);
    }
    if (live) {
        canvas.DrawListImage(p, CGaugeCanvas::kList32, s_frame, x, bottom, kMark, kMark);
        canvas.DrawListImage(p, CGaugeCanvas::kList32, 9, left, top, kMark, kMark);
        // Steps through images 0 to 7 and back to 0, one step per live draw. As the counter is
        // shared, two live windows advance it twice in each round of drawing.
        s_frame = s_frame >= 7 ? 0 : s_frame + 1;
    } else {
        canvas.DrawListImage(p, CGaugeCanvas::kList32, 8, x, bottom, kMark, kMark);
        canvas.DrawListImage(p, CGaugeCanvas::kList32, 10, left, top, kMark, kMark);
    }
}

void CUDPGauge::DrawTextValue(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    // A transparent window goes without both the background and the frame, so only the text is
    // seen.
    if (canvas.DrawsStatic() && !m_bTransparent) {
        Fill(p, R, m_crBackground);
        Frame(p, R, Qt::black);
    }
    if (!canvas.DrawsDynamic())
        return;
    p.setFont(m_fontValue);
    p.setPen(Q(m_crText));
    Text(p, R, kCentreBoth, v.text);
}
