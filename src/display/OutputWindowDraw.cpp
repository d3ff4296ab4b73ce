// Drawing of every output window kind with its design annotations.

#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/OutputWindowArt.h"
#include "drawing/PaintBits.h"
#include "display/PictureFile.h"
#include "display/SliderControl.h"
#include "model/CommandTarget.h"
#include "model/CompanionIODescriptor.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QPainter>

namespace {

// Paints an output window in two passes that can be asked for separately: annotations, title and
// command strip first, then the face that changes with value, press and selection. Draw branches
// on the window's kind, takes its fonts and picture strips from the art passed in, and hands the
// notes around the window to DrawInfoText, which uses DrawCommandLines for the kinds with a single
// command. MovingHull works out the area of the changing pass from the same constants and offsets,
// so geometry altered in Draw has to be altered there too. The model value is copied once under
// the model lock before painting starts.
constexpr COLORREF kSelectionFill = 0xFF9933;
constexpr COLORREF kNonZeroFill = 0x00FF00;
constexpr COLORREF kPadSelection = 0xB58D5A;
constexpr COLORREF kImageButtonSelection = 0xC69D6E;
constexpr COLORREF kLampOn = 0x00FF00;
constexpr COLORREF kLampOff = 0xD2D2D2;
constexpr int kStrip = 20;        // title and command strips
constexpr int kPadTitleStrip = 24;
// Shared by the picture, the caption and MovingHull: the picture gets 4 pixels less than this, and
// the caption starts exactly here. Changing it moves them together.
constexpr int kSwitchTextIndent = 44;

// The switch picture's plate lies at (33, 13) to (95, 115) of its 128-pixel cell:
// drawn at the cell's full size it hung far below the window, where clicks do not
// reach. It is drawn into the window instead, left of the captions, kept in shape.
RECT SwitchPictureRect(const RECT& r)
{
    // The plate is 62 wide by 102 high, and the added 51 and 31 are half the divisors, so the
    // integer divisions round to nearest. A window 40 high gives w = 2531 / 102 = 24, which fits
    // the 40 pixels of room. One 80 high gives w = 49, too wide, so w becomes 40 and h = 4111 / 62
    // = 66.
    const int room = kSwitchTextIndent - 4;
    int h = r.Height();
    int w = (h * 62 + 51) / 102;
    if (w > room) {
        w = room;
        h = (w * 102 + 31) / 62;
    }
    // Centres the plate in its room and in the window's height. For the 80-high window the 66-high
    // plate starts 7 pixels down.
    const int left = r.left + (room - w) / 2;
    const int top = r.top + (r.Height() - h) / 2;
    return RECT{left, top, left + w, top + h};
}

// Returns false without painting when the strip has no such cell, which tells Draw to paint its
// plain block instead.
bool DrawSwitchPicture(QPainter& painter, const QImage& strip, int index, const RECT& r)
{
    const int cell = strip.height();
    // A null image has height 0 and stops at the first test, which also keeps the later arithmetic
    // meaningful. Index 14 with 128-pixel cells needs a strip at least 15 * 128 = 1920 wide; the
    // product is taken in 64 bits so a large cell cannot overflow it.
    if (cell <= 0 || index < 0 || qint64(index + 1) * cell > strip.width())
        return false;
    // The plate's place is given for a 128-pixel cell, so k carries it over to strips of another
    // size. With 64-pixel cells k is 0.5, and the plate of cell 14 starts at x = 896 + 16.5.
    const double k = cell / 128.0;
    const QRectF plate(index * cell + 33.0 * k, 13.0 * k, 62.0 * k, 102.0 * k);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(SwitchPictureRect(r).ToQRect()), strip, plate);
    painter.restore();
    return true;
}
// Draw, DrawInfoText and MovingHull shift the small pad by this same amount; they must agree, or
// the pad, its notes and its hull come apart.
constexpr int kSmallPadShift = 16;
// Without clipping, a text wider than its rectangle runs out evenly on both sides instead of being
// cut.
constexpr qint32 kCentred = vx::DT_CENTER | vx::DT_VCENTER | vx::DT_SINGLELINE | vx::DT_NOCLIP;

// Takes its left and right edges from r, so text centred in the strip is centred on the window.
RECT Strip(const RECT& r, qint32 top, int height = kStrip)
{
    return RECT{r.left, top, r.right, top + height};
}

// What a strip shows of a command: a text command its text, the others their name.
QString CommandText(const CUDPTargetCommand& command)
{
    return command.m_nCommandType == COMMAND_TEXT ? command.m_strText : command.m_strName;
}

void StatusIcon(QPainter& painter, const OutputWindowArt& art, bool linked, qint32 x, qint32 y)
{
    if (vx::DrawStripCell(painter, art.statusIcons,
                          linked ? OutputWindowArt::kIconLinked : OutputWindowArt::kIconUnlinked, x, y))
        return;
    painter.fillRect(QRect(x + 4, y + 4, 8, 8), linked ? QColor(0, 160, 0) : QColor(160, 160, 160));
}

// Lines right-aligned against x, the first with its top at y.
void RightAlignedLines(QPainter& painter, qint32 x, qint32 y, const QStringList& lines, int step)
{
    // Widths are measured in the painter's current font, so the caller must set the font first;
    // DrawInfoText does so before its switch.
    const QFontMetrics metrics(painter.font());
    for (const QString& line : lines) {
        vx::DrawTextAt(painter, x - metrics.horizontalAdvance(line), y, line);
        y += step;
    }
}

QString SensorIdLine(const CUDPSourceSensorItem* sensor)
{
    if (!sensor)
        return QStringLiteral("[SENS ID: --]");
    // An external id of 0 counts as not set, and the sensor's name stands in for it.
    if (sensor->m_nExternalId != 0)
        return QStringLiteral("[SENS ID: %1]").arg(sensor->m_nExternalId);
    return QStringLiteral("[SENS ID: %1]").arg(sensor->m_strName);
}

QString PortNumber(const CCommandTarget* target)
{
    // No target and a negative port both come out as "--"; port 0 is printed as a number.
    const int port = target ? target->UdpPort() : -1;
    return port >= 0 ? QString::number(port) : QStringLiteral("--");
}

} // namespace

OutputWindowArt OutputWindowArt::Default()
{
    OutputWindowArt art;
    const auto font = [](int pixels, int weight) {
        QFont f(QStringLiteral("Arial"));
        f.setStyleHint(QFont::SansSerif);
        // Pixel sizes rather than point sizes keep the text in step with the fixed pixel offsets
        // used throughout the drawing.
        f.setPixelSize(pixels);
        f.setWeight(QFont::Weight(weight));
        return f;
    };
    art.annotationFont = font(12, QFont::Normal);
    art.heavyFont = font(14, QFont::Black);
    art.titleFont = font(18, QFont::Bold);
    return art;
}

void COutputWindow::DrawRectFrame(QPainter& painter, const RECT& rect, int width, COLORREF colour)
{
    vx::DrawRectFrame(painter, rect, width, colour);
}

// Writes the command's notes to the right of tr, the command at the bottom edge and the others
// below it. It uses the font and pen already set on the painter, so DrawInfoText sets them before
// calling.
void COutputWindow::DrawCommandLines(QPainter& painter, const OutputWindowArt& art, const RECT& tr, int margin) const
{
    const qint32 x = tr.right + margin + 10;
    // The link icon does not depend on the show flags: with every note switched off it still tells
    // whether a command is attached.
    StatusIcon(painter, art, m_pCommand != nullptr, tr.right + 6, tr.bottom - 7);
    QStringList lines;
    // The first line printed takes this height whichever it is. With bottom = 100 the command goes
    // at 90 and the rest at 102, 114 and so on; with the command hidden the rest start at 90, so
    // no gap is left.
    qint32 y = tr.bottom - 10;
    if (m_bShowCommand) {
        vx::DrawTextAt(painter, x, y,
                       m_pCommand ? QStringLiteral("CMD: %1").arg(m_pCommand->m_strName) : QStringLiteral("CMD: --"));
        y = tr.bottom + 2;
    }
    if (m_bShowIntCommandId)
        lines << (m_pCommand ? QStringLiteral("CMDID (int): %1").arg(m_nCommandId) : QStringLiteral("CMDID (int): --"));
    if (m_bShowExtCommandId)
        lines << (m_pCommand ? QStringLiteral("CMDID (ext): %1").arg(m_pCommand->m_strExternalId)
                             : QStringLiteral("CMDID (ext): --"));
    // A negative index means that no value is picked, and the line is left out rather than shown
    // as "--".
    if (m_bShowValueIndex && m_nValueIndex >= 0)
        lines << (m_pCommand ? QStringLiteral("Value index: %1").arg(m_nValueIndex) : QStringLiteral("item: --"));
    if (m_bShowPort)
        lines << (m_pCommand ? QStringLiteral("UDPPort: %1").arg(PortNumber(m_pTarget))
                             : QStringLiteral("Port: %1").arg(PortNumber(m_pTarget)));
    for (const QString& line : lines) {
        vx::DrawTextAt(painter, x, y, line);
        y += 12;
    }
}

// tr is taken by reference and is moved for the small pad, so a caller passes a copy it no longer
// needs, as both calls in Draw do. The painter's font and pen are put back at the end.
void COutputWindow::DrawInfoText(QPainter& painter, const OutputWindowArt& art, RECT& tr, int margin) const
{
    painter.save();
    painter.setFont(art.annotationFont);
    painter.setPen(Qt::black);
    switch (m_nKind) {
    case OUTPUTWIN_COMMAND:
        if (m_bShowCompanionId)
            vx::DrawTextAt(painter, tr.right + margin + 12, tr.top - 2,
                           QStringLiteral("[BVX Output ID: %1]").arg(m_nCompanionOutputId));
        StatusIcon(painter, art, m_pCompanionOutput != nullptr, tr.right + 6, tr.top - 5);
        if (m_bShowCompanionName)
            vx::DrawTextAt(painter, tr.right + margin + 12, tr.top + 10,
                           QStringLiteral("[BVX Output Name: %1]")
                               .arg(m_pCompanionOutput ? m_pCompanionOutput->m_strName : QStringLiteral("--")));
        DrawCommandLines(painter, art, tr, margin);
        break;
    case OUTPUTWIN_BRIDGE: {
        // A 6-pixel lamp just left of the window, lit when a sensor is attached. It is drawn even
        // when the sensor's text is switched off.
        vx::FillRect(painter, RECT{tr.left - 10, tr.bottom - 7, tr.left - 4, tr.bottom - 1},
                     m_pSensor ? kLampOn : kLampOff);
        if (m_bShowSensorInfo) {
            QStringList lines{SensorIdLine(m_pSensor)};
            // Source id 0 means no source, and its line is dropped.
            if (m_nSourceId != 0)
                lines << QStringLiteral("[UDPSRC ID: %1]").arg(m_nSourceId);
            RightAlignedLines(painter, tr.left - 14, tr.bottom - 10, lines, 14);
        }
        DrawCommandLines(painter, art, tr, margin);
        break;
    }
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_IMAGEBUTTON:
        DrawCommandLines(painter, art, tr, margin);
        break;
    case OUTPUTWIN_FOURWAY: {
        const bool big = (m_nFlags & OWF_BIGPAD) != 0;
        // Draw has already taken the shift off the right and bottom edges, so moving tr brings its
        // right edge back to the window's own. A window from x = 100 to 228 arrives as 100 to 212,
        // becomes 116 to 228, and the icons start at x = 226.
        if (!big)
            tr.Offset(kSmallPadShift, 0);
        const qint32 x = big ? tr.right - 12 : tr.right - 2;
        const qint32 y = big ? tr.bottom - 40 : tr.bottom - 20;
        if (m_bShowPort)
            vx::DrawTextAt(painter, x + 20, y, QStringLiteral("UDPPort: %1").arg(PortNumber(m_pTarget)));
        static const char* const names[] = {"left", "up", "right", "down"};
        // Relies on the directions running from 1 to 4 in the order left, up, right, down: the
        // direction indexes the slots directly but the names less one. The rows also count from
        // the direction, so the first lies 18 pixels below y, which leaves y itself for the port.
        for (int direction = PAD_LEFT; direction <= PAD_DOWN; ++direction) {
            const OutputCommandSlot& slot = m_Slots[direction];
            const qint32 lineY = y + 18 * direction;
            StatusIcon(painter, art, slot.nCommandId != 0, x, lineY);
            const QString name = QString::fromLatin1(names[direction - 1]);
            // Both values go into one arg call, which fills the places in a single pass; a "%1"
            // inside the custom text is then printed as it stands. Chained calls would replace it.
            vx::DrawTextAt(painter, x + 18, lineY,
                           slot.nCommandId != 0 ? QStringLiteral("CMD (%1): %2").arg(name, slot.strCustomText)
                                                : QStringLiteral("CMD (%1): -- ").arg(name));
        }
        break;
    }
    case OUTPUTWIN_SWITCH: {
        StatusIcon(painter, art, m_pCompanionOutput != nullptr, tr.left - 20, tr.bottom - 10);
        StatusIcon(painter, art, m_pSensor != nullptr, tr.left - 20, tr.bottom - 10);
        if (m_bShowSensorInfo) {
            QStringList lines;
            // The source line comes first here, and without it the sensor line moves up into its
            // place. The item line needs both a sensor and an index of 0 or more.
            if (m_nSourceId != 0)
                lines << QStringLiteral("[UDPSRC ID: %1]").arg(m_nSourceId);
            lines << SensorIdLine(m_pSensor);
            if (m_pSensor && m_nElementIndex >= 0)
                lines << QStringLiteral("[Item: %1]").arg(m_strElementName);
            RightAlignedLines(painter, tr.left - 22, tr.bottom - 26, lines, 14);
        }
        for (int slot = 0; slot < 2; ++slot) {
            const OutputCommandSlot& s = m_Slots[slot];
            // The rows are 16 pixels apart, the height of an icon cell, so the icons of the two
            // slots meet without overlapping.
            StatusIcon(painter, art, s.nCommandId != 0, tr.right + 8, tr.bottom - 10 + 16 * slot);
            if (m_bShowCommand)
                vx::DrawTextAt(painter, tr.right + 24, tr.bottom - 12 + 16 * slot,
                               s.nCommandId != 0 ? QStringLiteral("CMD: %1").arg(s.strCustomText)
                                                 : QStringLiteral("CMD: --"));
        }
        break;
    }
    default:
        break;
    }
    painter.restore();
}

// Paints the window moved by dx and dy without changing its stored rectangle. Parts other than
// kDrawStatic and kDrawDynamic paint both passes, in the same order as drawing the two one after
// the other.
void COutputWindow::Draw(QPainter& painter, const OutputWindowArt& art, qint32 dx, qint32 dy, DrawPart part) const
{
    // what does not move (annotations, title, command strip) comes first, so that a
    // cached picture of it with the face drawn over gives the same pixels
    const bool still = part != kDrawDynamic;
    const bool moving = part != kDrawStatic;
    // the value a receiver or the companion writes, read under the lock they write it under
    double shown = 0.0;
    if (moving) {
        // The lock covers just this copy, not the painting, so writers are not held up by slow
        // drawing. Later tests and the printed text all use the copy; reading the member again
        // could give a fill and a number from different values.
        vx::ModelLocker lock(vx::ModelLock());
        shown = m_dValue;
    }
    RECT r = m_rect;
    r.Offset(dx, dy);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // These helpers hold r by reference and see it as it is when they are called. That matters for
    // the four-way pad, which moves r halfway through.
    const auto drawTitle = [&](const RECT& strip) {
        if (!m_bShowTitle)
            return;
        painter.setFont(art.titleFont);
        painter.setPen(Qt::black);
        vx::DrawText(painter, strip, m_strName, kCentred);
    };
    const auto drawCommandStrip = [&](const RECT& strip) {
        if (m_bShowCommand && m_pCommand) {
            painter.setFont(art.titleFont);
            painter.setPen(Qt::black);
            vx::DrawText(painter, strip, CommandText(*m_pCommand), kCentred);
        }
    };
    // Hands over a copy, because DrawInfoText may move the rectangle it is given.
    const auto drawInfo = [&](int margin) {
        RECT tr = r;
        DrawInfoText(painter, art, tr, margin);
    };

    switch (m_nKind) {
    case OUTPUTWIN_COMMAND:
    case OUTPUTWIN_BRIDGE: {
        if (still) {
            drawInfo(8);
            if (m_nKind == OUTPUTWIN_COMMAND) {
                drawTitle(Strip(r, r.top - kStrip));
                drawCommandStrip(Strip(r, r.bottom + 4));
            } else {
                drawTitle(Strip(r, r.bottom));
                drawCommandStrip(Strip(r, r.bottom));
            }
        }
        if (!moving)
            break;
        // Laid down first and 2 pixels larger, so the background leaves a coloured rim. On a
        // transparent window no background follows and the colour fills the whole inside.
        if (m_bSelected)
            vx::FillRect(painter, r.Inflated(2), kSelectionFill);
        if (!m_bTransparent) {
            painter.setPen(Qt::black);
            painter.setBrush(m_brush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height, so
            // both are reduced by one to keep it inside r: a window 100 wide is passed as 99.
            painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        }
        // Comes after the background so that it covers it, and before the value so that the number
        // stays readable. Negative values count as non-zero too.
        if ((m_nFlags & OWF_FILLNONZERO) && shown != 0.0)
            vx::FillRect(painter, r, kNonZeroFill);
        QString value;
        FormatValue(shown, value);
        painter.setFont(m_font);
        painter.setPen(vx::ToQColor(m_crText));
        vx::DrawText(painter, r, value, kCentred);
        break;
    }
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_DATAMARKER: {
        if (still) {
            if (m_nKind == OUTPUTWIN_BUTTON)
                drawInfo(8);
            drawCommandStrip(Strip(r, r.top - kStrip));
        }
        if (!moving)
            break;
        const QString text = m_nKind == OUTPUTWIN_BUTTON ? m_strName : m_strMarkerText;
        RECT face = r;
        // Pressed goes before selected, so a selected button loses its rim while held down. The
        // face moves by one pixel, and the text below is placed on that same face so it moves
        // along.
        if (m_bPressed) {
            face.Offset(1, 1);
            vx::FillRect(painter, face, vx::ScaleColor(m_crBack, 1.3));
        } else if (m_bSelected) {
            vx::FillRect(painter, r.Inflated(2), vx::ScaleColor(m_crBack, 0.6));
            vx::FillRect(painter, r, vx::ScaleColor(m_crBack, 1.3));
        } else {
            vx::FillRect(painter, r, m_crBack);
            vx::Draw3dFrame(painter, r, vx::ScaleColor(m_crBack, 1.4), vx::ScaleColor(m_crBack, 0.6));
        }
        painter.setFont(art.heavyFont);
        painter.setPen(vx::ToQColor(m_crText));
        vx::DrawText(painter, face, text, kCentred);
        break;
    }
    case OUTPUTWIN_FOURWAY: {
        const bool big = (m_nFlags & OWF_BIGPAD) != 0;
        if (still) {
            // Must be built before r is shifted: DrawInfoText makes the small pad's shift itself,
            // and a shifted rectangle would be moved twice.
            RECT tr{r.left, r.top, r.right - kSmallPadShift, r.bottom - kSmallPadShift};
            DrawInfoText(painter, art, tr, 0);
        }
        if (!big)
            r.Offset(kSmallPadShift, 0);
        if (still)
            drawTitle(Strip(r, r.bottom, kPadTitleStrip));
        if (!moving)
            break;
        if (m_bSelected) {
            painter.setPen(QPen(vx::ToQColor(kPadSelection), 2));
            painter.setBrush(Qt::NoBrush);
            vx::DrawEllipse(painter, r.Inflated(2));
        }
        // The pressed direction picks the cell directly. The plain pad drawn when the strip is
        // missing has the same size but looks alike for every direction.
        const QImage& strip = big ? art.bigPad : art.smallPad;
        if (!vx::DrawStripCell(painter, strip, m_nPressedDirection, r.left, r.top)) {
            // without the pad pictures: a plain pad
            const int size = big ? 256 : 128;
            vx::FillRect(painter, RECT{r.left, r.top, r.left + size, r.top + size}, 0xD0D0D0);
        }
        break;
    }
    case OUTPUTWIN_SWITCH: {
        if (still)
            drawInfo(8);
        if (!moving)
            break;
        // A press shows the non-zero face at once, even while the value is still 0. Picture and
        // caption are both chosen by this flag, so they cannot disagree.
        const bool zeroState = !m_bPressed && shown == 0.0;
        if (zeroState && m_bSelected)
            vx::FillRect(painter, r.Inflated(2), kSelectionFill);
        const int image = zeroState ? OutputWindowArt::kSwitchZero : OutputWindowArt::kSwitchNonZero;
        if (!DrawSwitchPicture(painter, art.switchImages, image, r))
            vx::FillRect(painter, RECT{r.left, r.top, r.left + 40, r.bottom}, zeroState ? 0x808080 : kNonZeroFill);
        painter.setFont(art.heavyFont);
        painter.setPen(vx::ToQColor(m_crText));
        RECT text = r;
        text.left += kSwitchTextIndent;
        vx::DrawText(painter, text, m_Slots[zeroState ? 0 : 1].strCaption,
                     vx::DT_LEFT | vx::DT_VCENTER | vx::DT_SINGLELINE | vx::DT_NOCLIP);
        break;
    }
    case OUTPUTWIN_IMAGEBUTTON: {
        if (still)
            drawInfo(8);
        if (!moving)
            break;
        painter.setFont(art.titleFont);
        painter.setPen(vx::ToQColor(m_crText));
        if (m_bSelected)
            vx::DrawRectFrame(painter, r.Inflated(2), 2, kImageButtonSelection);
        if (m_pImageButton) {
            const ButtonFace& face = m_bPressed ? m_pImageButton->m_pressed : m_pImageButton->m_normal;
            if (face.bMissing || face.image.isNull()) {
                // a plain push button with the title in place of the picture
                vx::FillRect(painter, r, 0xF0F0F0);
                // Swapping the light and dark edges makes the button look pushed in, and the title
                // moves one pixel with it.
                if (m_bPressed)
                    vx::Draw3dFrame(painter, r, 0x696969, 0xFFFFFF);
                else
                    vx::Draw3dFrame(painter, r, 0xFFFFFF, 0x696969);
                RECT text = r;
                if (m_bPressed)
                    text.Offset(1, 1);
                vx::DrawText(painter, text, m_strName, kCentred);
            } else if (face.nImageType == vx::PICTURE_PNG) {
                // A PNG keeps its own size from the top left corner and may reach past the window,
                // which MovingHull allows for; the other kinds are stretched into the window.
                painter.drawImage(QPoint(r.left, r.top), face.image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(r.ToQRect(), face.image);
            }
        }
        break;
    }
    // Nothing of a slider is painted in the static pass. It keeps rectangles of its own in
    // unshifted coordinates, so dx and dy are passed on instead of r.
    case OUTPUTWIN_SLIDER:
        // the slider's caption, track and thumb are drawn together
        if (moving && m_pSlider) {
            painter.setFont(art.heavyFont);
            painter.setPen(vx::ToQColor(m_crText));
            m_pSlider->Draw(painter, m_strName, m_bSelected, dx, dy);
        }
        break;
    default:
        break;
    }
    // The cases leave by break and not by return, so this is reached and matches the save above;
    // it also undoes fonts, pens and the smoothing hint.
    painter.restore();
}

// Does not look at the value or at the pressed and selected flags: it makes room for the selection
// rim, both button faces and both switch captions, so the hull holds across a change of state. A
// slider's thumb is covered for its whole travel.
RECT COutputWindow::MovingHull(const OutputWindowArt& art, qint32 dx, qint32 dy) const
{
    RECT r = m_rect;
    r.Offset(dx, dy);
    RECT hull = r.Inflated(2);
    const auto grow = [&hull](const RECT& o) {
        // An empty rectangle is skipped because its corner would still count: one left at (0, 0)
        // would stretch the hull to the origin.
        if (o.IsEmpty())
            return;
        hull = RECT{qMin(hull.left, o.left), qMin(hull.top, o.top), qMax(hull.right, o.right),
                    qMax(hull.bottom, o.bottom)};
    };
    switch (m_nKind) {
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_DATAMARKER:
        grow(RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1});
        break;
    case OUTPUTWIN_FOURWAY: {
        const bool big = (m_nFlags & OWF_BIGPAD) != 0;
        const qint32 left = big ? r.left : r.left + kSmallPadShift;
        // Takes the larger of the nominal size and the strip's height. A missing strip has height
        // 0 and leaves 256 or 128, the size of the plain pad; a big strip 300 high gives 300.
        const int size = qMax(big ? 256 : 128, (big ? art.bigPad : art.smallPad).height());
        // The margin of 3 is the 2 pixels by which the selection ellipse is inflated plus half of
        // its 2-pixel pen.
        grow(RECT{left - 3, r.top - 3, left + size + 3, r.top + size + 3});
        break;
    }
    case OUTPUTWIN_SWITCH: {
        grow(SwitchPictureRect(r));
        // either caption, left-aligned after the picture and centred on the window
        const QFontMetrics metrics(art.heavyFont);
        const int width = qMax(metrics.horizontalAdvance(m_Slots[0].strCaption),
                               metrics.horizontalAdvance(m_Slots[1].strCaption));
        const int mid = (r.top + r.bottom) / 2;
        const int half = metrics.height() / 2 + 2;
        grow(RECT{r.left + kSwitchTextIndent - 2, mid - half, r.left + kSwitchTextIndent + width + 2, mid + half});
        break;
    }
    case OUTPUTWIN_IMAGEBUTTON:
        grow(RECT{r.left, r.top, r.right + 1, r.bottom + 1});
        // Other kinds of picture are stretched into r and need no extra room. Both faces are
        // counted, since a press may swap a small PNG for a larger one.
        if (m_pImageButton)
            for (const ButtonFace* face : {&m_pImageButton->m_normal, &m_pImageButton->m_pressed})
                if (face->nImageType == vx::PICTURE_PNG && !face->image.isNull())
                    grow(RECT{r.left, r.top, r.left + face->image.width(), r.top + face->image.height()});
        break;
    case OUTPUTWIN_SLIDER:
        if (m_pSlider) {
            // the thumb and its number travel the length of the track
            const CSliderControl& s = *m_pSlider;
            // At either end the thumb or its number may stand out past the track, by no more than
            // its height is assumed here. With a track from 100 to 300, a thumb 20 high and a
            // number 14 high, the travel runs from 80 to 320, and from 78 to 322 once inflated.
            const int reach = qMax(s.m_rcThumb.Height(), s.m_rcThumbText.Height());
            RECT travel{qMin(s.m_rcThumb.left, s.m_rcThumbText.left), s.m_rcTrack.top - reach,
                        qMax(s.m_rcThumb.right, s.m_rcThumbText.right), s.m_rcTrack.bottom + reach};
            travel.Offset(dx, dy);
            grow(travel.Inflated(2));
            // The slider's own window is added as well, because its caption and track are
            // repainted together with the thumb.
            RECT window = s.m_rcWindow;
            window.Offset(dx, dy);
            grow(window.Inflated(2));
        }
        break;
    default:
        break;
    }
    return hull;
}
