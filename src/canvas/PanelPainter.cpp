/*
 * Paints the panels of data sources and data targets with a QPainter. DrawSourcePanel and
 * DrawTargetPanel pick a painter by Kind(), and each painter builds its panel from shared helpers
 * in one order: selection bar and body, title and status texts, images, then the rows area if it
 * is open, and outlines last so that no fill covers them. The rows area shows stored rows, or hint
 * lines while there are none. Painting is not read-only: the painters store rows rectangles, move
 * the log button and clear the serial port's notification flags on the objects they draw. The
 * helpers set the painter's pen or brush as they need and do not restore it.
 */
#include "canvas/PanelPainter.h"

#include "drawing/ImageLists.h"
#include "drawing/TGraphics.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

namespace vx {
namespace {

constexpr unsigned kLeftLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
constexpr unsigned kCentreLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
constexpr unsigned kRightLine = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
// Caps the walk in RawRows at the number of rows the ring has.
constexpr int kMaxRowsShown = CCircularTextBuffer::kRowCount;
constexpr int kRowPitch = 14;
// Rows the ring marks (values distributed) stand on this colour.
constexpr COLORREF kMarkedRowColour = vx::Rgb(86, 116, 150);
// Text colour for unmarked rows in the serial and CSV panels; marked rows there are pure white.
constexpr COLORREF kRowTextColour = vx::Rgb(234, 234, 234);

// Leaves the painter's pen set to the given colour, so code that draws with the painter directly
// afterwards has to set its own pen.
void Text(QPainter& painter, const QString& text, const RECT& rect, unsigned format, COLORREF colour = 0xFFFFFF)
{
    painter.setPen(vx::ToQColor(colour));
    CTGraphics::DrawText(painter, text, rect, format);
}

// Measures with the painter's current font, the same one that draws the texts, so a font change
// has to come before this call. Left and right are drawn in full; only the centre text may come
// back shortened, which is why it is drawn from at.centreText and not from the argument.
void InfoLine(QPainter& painter, const RECT& rect, const QString& left, const QString& centre, const QString& right)
{
    const QRect line(rect.left, rect.top, rect.Width(), rect.Height());
    const InfoLineRects at = LayOutInfoLine(painter.fontMetrics(), line, left, centre, right);
    painter.setPen(Qt::white);
    // The rectangles are exactly as wide as the measured text, so clipping is off to keep glyph
    // edges that reach past the advance width.
    painter.drawText(at.left, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, left);
    painter.drawText(at.centre, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, at.centreText);
    painter.drawText(at.right, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, right);
}

void Image16(QPainter& painter, int index, int x, int y)
{
    DrawListImage(painter, IMAGES_16, index, x, y);
}

// The selection bar, the body and the title band's gradient.
void PanelBody(QPainter& painter, const RECT& panel, const RECT* marker, COLORREF markerColour, COLORREF body,
               COLORREF titleLeft)
{
    // A null or an empty marker both mean that no bar is drawn, so callers can pass either for an
    // unselected panel.
    if (marker && !marker->IsEmpty())
        CTGraphics::FillSolidRect(painter, *marker, markerColour);
    // The body fills the whole panel first; the gradient then covers its top 20 pixels and ends in
    // the body colour, so the band blends into it.
    CTGraphics::FillSolidRect(painter, panel, body);
    CTGraphics::GradientFillRect(painter, RECT{panel.left, panel.top, panel.right, panel.top + 20}, titleLeft, body,
                                 false);
}

// An empty rectangle draws nothing, which lets callers pass the rows rectangle of a closed panel
// without a check.
void Outline(QPainter& painter, const RECT& rect)
{
    if (rect.IsEmpty())
        return;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // QPainter's drawRect with a one-pixel pen covers one pixel more than the given width and
    // height. Taking one off keeps the frame inside the rectangle: for left 10 and right 110 the
    // last column painted is 109.
    painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

// Only the left, top and right of the area count. Each line is 14 pixels high and starts 24 below
// the one before, and nothing stops at the area's bottom.
void HintLines(QPainter& painter, const RECT& area, const QStringList& lines)
{
    RECT line = area;
    for (const QString& text : lines) {
        Text(painter, text, RECT{line.left, line.top, line.right, line.top + kRowPitch}, kCentreLine);
        line.Offset(0, 24);
    }
}

// The ring's newest rows, one line each, newest first from the first line's rectangle.
template <typename Colour>
void RawRows(QPainter& painter, const CCircularTextBuffer& ring, RECT line, Colour colourOf)
{
    // rows below the buffer's bottom would not show: the walk stops there
    const int bottom = painter.device() ? painter.device()->height() : INT_MAX;
    // The added one keeps a partly visible last row. With a device 600 high and a first row at
    // 132, 468 / 14 + 1 gives 34 rows, and the last starts at 594. A first row far below the
    // device gives a negative count, which is raised to 0.
    const int rows = qBound(0, (bottom - line.top) / kRowPitch + 1, kMaxRowsShown);
    ring.ForEachNewest(rows, [&](const CCircularTextBuffer::Slot& slot, int) {
        // The stored length is held within the slot's byte array, and strnlen then ends the text
        // at the first zero byte, so a slot needs no terminator.
        const int length = qBound(0, int(slot.m_nLength), CCircularTextBuffer::kRowBytes);
        const QString text = vx::FromLatin1(slot.m_bytes, qsizetype(strnlen(slot.m_bytes, size_t(length))));
        // Zero stands for no fill and leaves the rows area's own colour showing, so colourOf
        // cannot ask for a black background.
        COLORREF background = 0;
        const COLORREF colour = colourOf(slot, background);
        if (background)
            CTGraphics::FillSolidRect(painter, line, background);
        // Clipping is switched on here so that a long row is cut at its rectangle and does not run
        // out of the panel.
        Text(painter, text, line, kLeftLine & ~DT_NOCLIP, colour);
        line.Offset(0, kRowPitch);
    });
}

} // namespace

InfoLineRects LayOutInfoLine(const QFontMetrics& metrics, const QRect& line, const QString& left,
                             const QString& centre, const QString& right)
{
    constexpr int kGap = 6;
    InfoLineRects at;
    const int leftWidth = left.isEmpty() ? 0 : metrics.horizontalAdvance(left);
    const int rightWidth = right.isEmpty() ? 0 : metrics.horizontalAdvance(right);
    at.left = QRect(line.left(), line.top(), leftWidth, line.height());
    // QRect::right() is the last column inside the rectangle, hence the added one to get the edge
    // past it.
    at.right = QRect(line.right() + 1 - rightWidth, line.top(), rightWidth, line.height());
    // The gap is kept only beside a side text that exists; without one the centre text may use the
    // line up to its end.
    const int from = leftWidth ? at.left.right() + 1 + kGap : line.left();
    const int to = rightWidth ? at.right.left() - kGap : line.right() + 1;   // one past the last free column
    at.centreText = centre;
    int width = centre.isEmpty() ? 0 : metrics.horizontalAdvance(centre);
    int x = line.left() + (line.width() - width) / 2;
    if (x < from || x + width > to) {
        if (width > to - from) {
            // Side texts that meet or overlap make the free width negative, so it is raised to 0
            // before eliding. The width is measured again because the shortened text is what gets
            // centred.
            at.centreText = metrics.elidedText(centre, Qt::ElideRight, qMax(0, to - from));
            width = at.centreText.isEmpty() ? 0 : metrics.horizontalAdvance(at.centreText);
        }
        x = from + (to - from - width) / 2;
    }
    at.centre = QRect(x, line.top(), width, line.height());
    return at;
}

// Takes one layout from the source at the start and uses it for all positions, so the parts of one
// painting agree with each other.
void DrawUdpSourcePanel(QPainter& painter, CUDPSource& source)
{
    const CUDPSource::PanelLayout p = source.GetPanelLayout();
    PanelBody(painter, p.panel, p.selected ? &p.selectionBar : nullptr, CUDPSource::kSelectionColor,
              CUDPSource::kPanelColor, CUDPSource::kTitleGradientLeft);
    Text(painter, source.GetTitleText(), p.titleStrip, kCentreLine);
    InfoLine(painter, p.infoStrip, source.GetIdText(), source.GetSensorCountText(), source.GetStatusText());
    // The button follows the panel, so its position and blink state are set anew before each
    // drawing.
    source.m_logButton.MoveTo(p.panel.left, p.panel.top);
    source.m_logButton.SetBlinking(source.m_bLogRows.load());
    source.m_logButton.Draw(ImageList(IMAGES_16), painter);
    Image16(painter, source.GetActivityImage(), p.activityImage.x(), p.activityImage.y());
    Image16(painter, source.GetListImage(), p.listImage.x(), p.listImage.y());
    // Stored even when empty, so a closed list does not leave an old rectangle on the source.
    source.m_rcRows = p.rows;
    if (!p.rows.IsEmpty()) {
        CTGraphics::FillSolidRect(painter, p.rows, CUDPSource::kRowsColor);
        if (source.m_rawRows.GetCount() > 0) {
            const RECT first{p.panel.left + 10, p.rows.top + 2, p.panel.right - 6, p.rows.top + 2 + kRowPitch};
            RawRows(painter, source.m_rawRows, first, [](const CCircularTextBuffer::Slot& slot, COLORREF& back) {
                // A nonzero mark word gives the row its own background; the text stays white
                // either way.
                back = slot.m_nMarkWord ? kMarkedRowColour : 0;
                return COLORREF(0xFFFFFF);
            });
        } else {
            HintLines(painter, p.hintArea, {CUDPSource::EmptyListHint(0), CUDPSource::EmptyListHint(1)});
        }
    }
    Outline(painter, p.panel);
    Outline(painter, p.rows);
}

// Reads the port's state, stores its rows rectangle and ends by clearing the notification flags,
// so a lamp lit in one painting stays dark in the next unless its flag is set again.
void DrawSerialPortPanel(QPainter& painter, CSerialPort& port)
{
    // A reference, not a copy: if LayoutPanel() below changes the panel rectangle, the lines after
    // it use the new values.
    const RECT& r = port.m_rcPanel;
    const RECT bar{r.right + 2, r.top, r.right + 8, r.bottom};
    PanelBody(painter, r, port.m_bSelected ? &bar : nullptr, vx::Rgb(110, 157, 198), vx::Rgb(46, 52, 63),
              vx::Rgb(147, 150, 159));
    Text(painter, port.m_strName, RECT{r.left, r.top, r.right, r.top + 20}, kCentreLine);
    const RECT status{r.left + 4, r.top + 20, r.right - 4, r.top + 40};
    const bool running = port.IsRunning();
    // Not running splits in two: a configured port counts as paused, one without configuration as
    // off.
    const char* state = running ? "[ON]" : port.IsConfigured() ? "[PAUSED]" : "[OFF]";
    SerialDcb dcb;
    port.GetDcb(dcb);
    InfoLine(painter, status, QStringLiteral("ID: %1").arg(port.id),
             QStringLiteral("[%1 sensors]").arg(port.GetSensorItemCount()),
             vx::Format("%s %d baudrate", state, int(dcb.BaudRate)));
    Image16(painter, running ? 50 : 48, r.right - 18, r.top + 4);
    // event character, character received, transmit empty, CTS, 2, line error, 9
    static constexpr int kLampFlags[7] = {7, 6, 8, 1, 2, 3, 9};
    // The lamps stand 13 pixels apart in the order of kLampFlags, from left + 20 to left + 98.
    for (int i = 0; i < 7; ++i)
        Image16(painter, port.GetNotificationFlag(kLampFlags[i]) ? 50 : 48, r.left + 20 + 13 * i, r.top + 4);
    port.LayoutPanel();
    if (port.GetShowActivity()) {
        Image16(painter, 62, r.left + 4, r.top + 4);
        port.m_rcRows = RECT{r.left, r.bottom, r.right, r.bottom + 1404};
        CTGraphics::FillSolidRect(painter, port.m_rcRows, vx::Rgb(176, 180, 190));
        if (port.m_rawRows.GetCount() > 0) {
            RawRows(painter, port.m_rawRows, RECT{r.left + 10, r.bottom + 2, r.right - 6, r.bottom + 16},
                    [](const CCircularTextBuffer::Slot& slot, COLORREF& back) {
                        back = 0;
                        return slot.m_bMark ? COLORREF(0xFFFFFF) : kRowTextColour;
                    });
        } else {
            // HintLines uses only the top, 94 pixels below the start of the rows, so the bottom
            // lying past the rows area has no effect.
            const RECT hint{r.left, port.m_rcRows.top + 30 + 64, r.right, port.m_rcRows.bottom - 30 + 64};
            HintLines(painter, hint,
                      {QStringLiteral("Data from the COM port will scroll here..."),
                       QStringLiteral("Double click top bar to open or close...")});
        }
        // The box comes after the rows so that it lies on top of them where they overlap.
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        const RECT& box = port.m_rcAutoParse;
        painter.drawRect(QRect(box.left, box.top, box.Width() - 1, box.Height() - 1));
        Text(painter, QStringLiteral("Auto-Parse >>"), box, kCentreLine);
    } else {
        Image16(painter, 61, r.left + 4, r.top + 4);
        // An empty rectangle marks the list as closed and makes the Outline call below draw
        // nothing.
        port.m_rcRows = RECT{};
    }
    Outline(painter, r);
    Outline(painter, port.m_rcRows);
    port.ClearNotificationFlags();
}

void DrawCsvSourcePanel(QPainter& painter, CCSVSource& source)
{
    const RECT bar = source.SelectionBarRect();
    PanelBody(painter, source.m_rcPanel, source.m_bSelected ? &bar : nullptr, vx::Rgb(110, 157, 198),
              vx::Rgb(46, 52, 63), vx::Rgb(147, 150, 159));
    Text(painter, source.PanelTitleText(), source.PanelHeaderRect(), kCentreLine);
    const RECT info = source.PanelInfoRect();
    InfoLine(painter, info, source.PanelIdText(), source.PanelSensorsText(), source.PanelStateText());
    Image16(painter, source.StateIcon(), source.StateIconPos().x, source.StateIconPos().y);
    Image16(painter, source.OpenIcon(), source.OpenIconPos().x, source.OpenIconPos().y);
    // The source works out its rows rectangle itself; this copy then decides whether the list is
    // open and serves the fill, the hints and the outline.
    const RECT rows = source.UpdateRowsRect();
    if (!rows.IsEmpty()) {
        CTGraphics::FillSolidRect(painter, rows, vx::Rgb(176, 180, 190));
        if (source.m_rawRows.GetCount() == 0) {
            HintLines(painter, RECT{rows.left, rows.top + 94, rows.right, rows.top + 94 + kRowPitch},
                      source.EmptyRowsTexts());
        } else {
            RawRows(painter, source.m_rawRows, source.RowLineRect(0),
                    [](const CCircularTextBuffer::Slot& slot, COLORREF& back) {
                        back = 0;
                        return slot.m_bMark ? COLORREF(0xFFFFFF) : kRowTextColour;
                    });
            Text(painter, source.SampleRateText(), source.SampleRateRect(), kRightLine);
        }
    }
    Outline(painter, source.m_rcPanel);
    Outline(painter, rows);
}

void DrawUdpTargetPanel(QPainter& painter, CUDPTarget& target)
{
    // drawn like a source panel
    const RECT& r = target.m_rcPanel;
    const RECT bar{r.right + 2, r.top, r.right + 8, r.bottom};
    PanelBody(painter, r, target.m_bSelected ? &bar : nullptr, CUDPSource::kSelectionColor, CUDPSource::kPanelColor,
              CUDPSource::kTitleGradientLeft);
    Text(painter, target.PanelTitle(), RECT{r.left, r.top, r.right, r.top + 20}, kCentreLine);
    Text(painter, target.PanelStatus(), RECT{r.left + 4, r.top + 20, r.right - 4, r.top + 40}, kLeftLine);
    Image16(painter, target.PanelActivityImage(), r.right - 18, r.top + 4);
    Image16(painter, target.PanelRowsImage(), r.left + 4, r.top + 4);
    // Set before anything reads it, since the fill, the hints and the last outline all use the
    // stored rectangle. It is empty while activity is not shown.
    target.m_rcRows = target.GetShowActivity() ? RECT{r.left, r.bottom, r.right, r.bottom + 1404} : RECT{};
    if (!target.m_rcRows.IsEmpty()) {
        CTGraphics::FillSolidRect(painter, target.m_rcRows, CUDPSource::kRowsColor);
        if (target.m_rawRows.GetCount() > 0) {
            RawRows(painter, target.m_rawRows, RECT{r.left + 6, r.bottom + 6, r.right - 6, r.bottom + 20},
                    [](const CCircularTextBuffer::Slot&, COLORREF& back) {
                        // Rows of a target are not told apart by marks: no background and white
                        // text for each.
                        back = 0;
                        return COLORREF(0xFFFFFF);
                    });
        } else {
            const RECT& rows = target.m_rcRows;
            HintLines(painter, RECT{rows.left, rows.top + 30 + 64, rows.right, rows.bottom - 30 + 64},
                      CDataTargetBase::PanelHintLines());
        }
    }
    Outline(painter, r);
    Outline(painter, target.m_rcRows);
}

void DrawComTargetPanel(QPainter& painter, CCOMTarget& target)
{
    const CCOMTarget::PanelLayout p = target.LayoutPanel();
    // The marker is passed whether or not there is one to show; PanelBody skips it if the layout
    // left it empty.
    PanelBody(painter, p.panel, &p.marker, CCOMTarget::kMarkerColor, CCOMTarget::kPanelColor,
              CCOMTarget::kTitleLeftColor);
    Text(painter, p.title, p.titleBand, kCentreLine);
    Text(painter, p.status, p.statusLine, kLeftLine);
    Image16(painter, p.senderImage, p.senderImageAt.x(), p.senderImageAt.y());
    Image16(painter, p.rowsImage, p.rowsImageAt.x(), p.rowsImageAt.y());
    if (!p.rows.IsEmpty()) {
        CTGraphics::FillSolidRect(painter, p.rows, CCOMTarget::kRowsColor);
        if (p.showHints) {
            HintLines(painter, p.hintRect, CCOMTarget::PanelHintLines());
        } else {
            painter.setPen(Qt::white);
            // The target hands over finished lines with text and rectangle, so RawRows and its row
            // limit play no part here.
            for (const CCOMTarget::RowLine& line : target.RawRowLines()) {
                if (!line.perChar) {
                    Text(painter, line.text, line.rect, kLeftLine & ~DT_NOCLIP);
                    continue;
                }
                // Each character gets its own cell of kCharPitch pixels, so columns line up
                // whatever the glyph widths. Clipping stays off here, so a glyph wider than its
                // cell is not cut, while the whole-line case above is clipped to the line.
                for (int i = 0; i < line.text.size(); ++i)
                    Text(painter, line.text.mid(i, 1),
                         RECT{line.rect.left + i * CCOMTarget::kCharPitch, line.rect.top,
                              line.rect.left + (i + 1) * CCOMTarget::kCharPitch, line.rect.bottom},
                         kLeftLine);
            }
        }
    }
    Outline(painter, p.panel);
    Outline(painter, p.rows);
}

// The casts are unchecked, so Kind() must match the object's real class. A kind without a case
// draws nothing, so a new source type needs its own case here.
void DrawSourcePanel(QPainter& painter, CDataSourceBase& source)
{
    switch (source.Kind()) {
    case SOURCE_UDP: DrawUdpSourcePanel(painter, static_cast<CUDPSource&>(source)); break;
    case SOURCE_SERIAL: DrawSerialPortPanel(painter, static_cast<CSerialPort&>(source)); break;
    case SOURCE_CSV: DrawCsvSourcePanel(painter, static_cast<CCSVSource&>(source)); break;
    default: break;
    }
}

// Follows the same rule as DrawSourcePanel: Kind() must name the real class, and other kinds are
// skipped silently.
void DrawTargetPanel(QPainter& painter, CDataTargetBase& target)
{
    switch (target.Kind()) {
    case TARGET_UDP: DrawUdpTargetPanel(painter, static_cast<CUDPTarget&>(target)); break;
    case TARGET_COM: DrawComTargetPanel(painter, static_cast<CCOMTarget&>(target)); break;
    default: break;
    }
}

} // namespace vx
