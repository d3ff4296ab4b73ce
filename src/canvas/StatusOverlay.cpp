/*
 * Paints a strip of three status panels into an off-screen image and keeps it current at low cost.
 * Layout sizes the image, places the panels and renders them whole; after that RenderLive is the
 * call for a tick. It runs the same panel code in a pass that lists texts and lamps without
 * painting, compares the lists with those of the last render and repaints just the rectangle that
 * differs. Running the panel code also steps the run-button frames, which overlays share, so
 * RenderLive saves and restores them around its passes. HitTest maps a point to the areas Layout
 * placed.
 */
#include "canvas/StatusOverlay.h"

#include "drawing/FontSet.h"
#include "drawing/ImageLists.h"
#include "links/DataSender.h"
#include "links/FrameLinks.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "platform/Numbers.h"

#include <QPainter>

namespace {

// Run-button frames, shared by all overlays: right 0..5, left 7..12.
int s_nRightFrame = 0;
int s_nLeftFrame = 7;

// Format bits common to the panels' texts. FittedText takes DT_NOCLIP out again before it measures
// and draws, so a line stays within its rectangle.
constexpr unsigned kLine = DT_SINGLELINE | DT_NOCLIP;
// The left panel's first column: three lamps, 30 px apart, with their letters.
constexpr int kLampStrip = 100;
// A column of lamps alone.
constexpr int kLampColumn = 22;

// Indices into the 16-pixel image list, as Lamp hands them to DrawListImage.
enum Lamp : int { LAMP_UNAVAILABLE = 47, LAMP_PAUSED = 48, LAMP_OFF = 49, LAMP_ON = 50 };

// Nothing guards against a rectangle smaller than the inset: the result then has a negative width
// or height, which FittedText treats as no room.
RECT Deflated(const RECT& r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

// A third of the rectangle's width: column 0, 1 or 2.
RECT Column(const RECT& r, int i)
{
    // Whole pixels, so up to two at the right belong to no column: a width of 100 gives columns of
    // 33, the last ending at left + 99.
    const int w = r.Width() / 3;
    return RECT{r.left + i * w, r.top, r.left + (i + 1) * w, r.bottom};
}

} // namespace

// The title band takes 14 pixels starting 2 below the top, the body the rest down to the bottom.
// With a top of 0 the title is 2 to 16 and the body starts at 16.
void StatusPanel::Set(const RECT& rect, const QString& title)
{
    m_rect = rect;
    m_strTitle = title;
    m_rcTitle = RECT{rect.left, rect.top + 2, rect.right, rect.top + 16};
    m_rcBody = RECT{rect.left, m_rcTitle.bottom, rect.right, rect.bottom};
}

CStatusOverlay::CStatusOverlay() = default;

int CStatusOverlay::RightFrame()
{
    return s_nRightFrame;
}

int CStatusOverlay::LeftFrame()
{
    return s_nLeftFrame;
}

// The pointers are kept, and must be set before Layout, which renders at once and reads through
// them. Returns 0 even when Layout refuses an empty rectangle; the overlay then has no image until
// a later Layout succeeds.
int CStatusOverlay::Initialize(CFrameLinks* frame, CFontSet* fonts, const RECT& rect)
{
    m_pFrame = frame;
    m_pFonts = fonts;
    m_bInitialized = true;
    Layout(rect);
    return 0;
}

// Places everything for the rectangle's size and renders it whole. An empty rectangle returns 0
// and leaves the former layout and image in place; otherwise returns 1.
int CStatusOverlay::Layout(const RECT& rect)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return 0;
    // A new QImage holds undefined pixels, so the render at the end has to cover it whole.
    m_buffer = QImage(w, h, QImage::Format_RGB32);
    m_rcOverlay = rect;
    m_rcBuffer = RECT{0, 0, w, h};
    // The side panels share what 120 pixels for the middle leave, up to 450 each. A width of 1200
    // gives 450 and a rest of 300: the middle spans 458 to 742 and the right panel starts at 750.
    const int pw = qMin((w - 120) / 2, 450);
    // At least 148, so the middle panel never gets narrower than 132 once its two 8-pixel gaps are
    // off. At a width of 1000 the sides are 440 and the rest is raised from 120 to 148, which
    // moves the right panel's start from 560 to 588.
    const int rest = qMax(w - 2 * pw, 148);
    StatusPanel& left = m_panels[PANEL_PRODUCT];
    StatusPanel& middle = m_panels[PANEL_PROJECT];
    StatusPanel& right = m_panels[PANEL_COMPANION];
    left.Set(RECT{0, 0, pw, h}, QStringLiteral("Vistrel Status"));
    middle.Set(RECT{pw + 8, 0, pw + rest - 8, h}, QStringLiteral("Current Project"));
    // no title shows above the middle panel
    middle.m_rcTitle = RECT{middle.m_rect.left, -18, middle.m_rect.right, 0};
    right.Set(RECT{qMax(w - pw, middle.m_rect.right + 8), 0, w, h}, QStringLiteral("Brenvix Status"));
    for (StatusPanel* panel : {&left, &middle, &right})
        panel->m_nTitleFormat = 1;

    // The run buttons sit at the two ends of this rectangle, held to 240 pixels about its centre
    // so that they don't drift apart on a wide strip. At a width of 1200 it shrinks from 466..734
    // to 480..720, with the buttons at 480..504 and 696..720.
    RECT b = Deflated(middle.m_rcBody, 8, 10);
    if (b.Width() > 240) {
        const int centre = (b.left + b.right) / 2;
        b.left = centre - 120;
        b.right = centre + 120;
    }
    m_rcRightRun = RECT{b.right - 24, b.top - 2, b.right, b.bottom - 2};
    m_rcLeftRun = RECT{b.left, b.top - 2, b.left + 24, b.bottom - 2};
    // The demo area spans nearly the whole middle body and so overlaps the run buttons; HitTest
    // relies on testing the buttons first.
    RECT demo = middle.m_rcBody;
    demo.Offset(0, -6);
    m_rcDemo = Deflated(demo, 12, 0);
    Render();
    return 1;
}

// Decides whether the run buttons step or rest. Without a frame or a system they rest.
bool CStatusOverlay::Live() const
{
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;
    return system && system->SimulationSenderRuns();
}

// Measures a text once and keeps the width, since the same labels come back on each tick.
int CStatusOverlay::TextWidth(const QPainter& painter, const QString& text)
{
    // every text is drawn in the panels' one font: a change of it starts anew
    constexpr qsizetype kMostKept = 256;
    // Both caches are dropped together, on a change of font or once either has grown past 256
    // entries; changing numbers would otherwise add entries without end.
    if (!(painter.font() == m_widthFont) || m_widths.size() > kMostKept || m_elided.size() > kMostKept) {
        m_widths.clear();
        m_elided.clear();
        m_widthFont = painter.font();
    }
    const auto found = m_widths.constFind(text);
    if (found != m_widths.cend())
        return *found;
    // the sender's line changes several times a second: measured from its characters
    // where the painter's resolution is the one the font is measured at without one
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.fontDpi() == QFontMetricsF(painter.font()).fontDpi()
                          ? CTGraphics::TextAdvance(painter.font(), text)
                          : metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

QString CStatusOverlay::Elided(const QPainter& painter, const QString& text, int width)
{
    TextWidth(painter, text);   // (the kept texts are of the painter's font)
    // The null character keeps text and width apart: without it "A1" at 20 and "A" at 120 would
    // share the key "A120".
    const QString key = text + QChar(0) + QString::number(width);
    const auto found = m_elided.constFind(key);
    if (found != m_elided.cend())
        return *found;
    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideRight, width);
    m_elided.insert(key, elided);
    return elided;
}

// The area a line may touch. DifferingArea collects the part to repaint with it and FittedText
// picks the lines to draw again with it, so the two must use the same margin; a smaller one in
// FittedText could leave a line erased but not redrawn.
QRect CStatusOverlay::Reach(const QRect& box, const QRect& ink)
{
    // a line's glyphs may reach a little past its box and the place measured for it
    return (box | ink).adjusted(-4, -4, 4, 4);
}

// Works out where a line will land from its width and alignment, records it for DifferingArea and
// returns the place, from which callers start the neighbouring text. A line wholly above or below
// the buffer is not recorded, so m_boxes can hold fewer entries than m_texts.
QRect CStatusOverlay::NoteInk(const QPainter& painter, const QString& shown, const RECT& rect, unsigned format)
{
    if (rect.bottom <= m_rcBuffer.top || rect.top >= m_rcBuffer.bottom)
        return QRect();   // nothing of it reaches the buffer (the middle panel's title)
    const int advance = TextWidth(painter, shown);
    // Without DT_NOCLIP the ink can't be wider than its rectangle, nor negative for an inverted
    // one.
    const int width = (format & DT_NOCLIP) ? advance : qMin(advance, qMax(0, rect.Width()));
    const int height = painter.fontMetrics().height();
    int x = rect.left;
    if (format & DT_CENTER)
        x = (rect.left + rect.right - width) / 2;
    else if (format & DT_RIGHT)
        x = rect.right - width;
    int y = rect.top;
    if (format & DT_BOTTOM)
        y = rect.bottom - height;
    else if (format & DT_VCENTER)
        y = (rect.top + rect.bottom - height) / 2;
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    m_boxes << TextAt{shown, box, QRect(x, y, width, height)};
    return m_boxes.last().ink;
}

// Chooses the form of a label that fits, notes it and draws it if the pass draws. For a width of
// 70, a text of 90 gives way to a shorter one of 60; if that were 80 it would be left out with
// DROP, else cut with an ellipsis. Returns the ink, or a null rectangle when nothing is shown or
// the pass does not measure.
QRect CStatusOverlay::FittedText(QPainter& painter, const QString& text, const QString& shorter, const RECT& rect,
                                 unsigned format, Overflow overflow)
{
    // the label is what the panel shows; narrow room draws the shorter one, then cuts
    // it or leaves it out
    m_texts << text;
    // The full label is already listed by now, which is all the listing pass needs to notice a
    // change.
    if (!Measures())
        return QRect();
    QString shown = text;
    if (TextWidth(painter, text) > rect.Width() && !shorter.isEmpty())
        shown = shorter;
    // A width of zero or less shows nothing even where cutting is allowed, as there is no room for
    // an ellipsis.
    if (TextWidth(painter, shown) > rect.Width()) {
        if (overflow == DROP || rect.Width() <= 0)
            return QRect();
        shown = Elided(painter, shown, rect.Width());
    }
    const unsigned clipped = format & ~unsigned(DT_NOCLIP);
    const QRect ink = NoteInk(painter, shown, rect, clipped);
    // a render of a part draws only the lines that reach it (the others would be clipped)
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    // An empty m_within stands for a render of the whole buffer, where no line is skipped.
    if (Draws() && (m_within.isEmpty() || m_within.intersects(Reach(box, ink))))
        CTGraphics::DrawText(painter, shown, rect, clipped);
    return ink;
}

// Listed in each pass, painted in the drawing pass alone, so the lists of two passes can be
// compared entry by entry.
void CStatusOverlay::Lamp(QPainter& painter, int lamp, int x, int y)
{
    m_lamps << LampAt{lamp, x, y};
    if (Draws())
        vx::DrawListImage(painter, vx::IMAGES_16, lamp, x, y);
}

void CStatusOverlay::Render()
{
    RenderWithin(m_buffer.rect());
}

// Runs the panel code once for the given purpose, starting from empty lists. It steps the shared
// button frames whatever the pass. The pass goes back to DRAW at the end because RenderLive calls
// DrawRunButton directly afterwards, and that paints nothing in another pass.
void CStatusOverlay::RunPass(QPainter& painter, Pass pass)
{
    m_texts.clear();
    m_lamps.clear();
    m_boxes.clear();
    m_pass = pass;
    DrawPanels(painter);
    m_pass = DRAW;
}

// Redraws the given part, or the whole when the part covers the buffer. The panel code runs in
// full either way, so the lists it leaves describe the whole strip, not just the part.
void CStatusOverlay::RenderWithin(const QRect& within)
{
    if (m_buffer.isNull())
        return;
    const bool whole = within.contains(m_buffer.rect());
    // the part is drawn as the whole would be, only clipped to it
    m_within = whole ? QRect() : within;
    if (whole)
        m_buffer.fill(vx::ToQColor(m_crBackground));
    QPainter painter(&m_buffer);
    if (!whole) {
        painter.setClipRect(within);
        painter.fillRect(within, vx::ToQColor(m_crBackground));
    }
    RunPass(painter, DRAW);
    CTGraphics::DrawSunkenEdge(painter, m_rcBuffer);
    m_within = QRect();
    // What is on show now becomes the measure for the next RenderLive.
    m_shownTexts = m_texts;
    m_shownLamps = m_lamps;
    m_shownBoxes = m_boxes;
    // A part render leaves the buttons' pixels alone, so the frames on show stay as noted and
    // RenderLive still sees that they are due.
    if (whole) {
        m_nShownRight = s_nRightFrame;
        m_nShownLeft = s_nLeftFrame;
    }
    // Added to, not replaced: one tick may repaint a part and then the buttons. RenderLive empties
    // it at its start.
    m_changed |= within & m_buffer.rect();
}

// The smallest rectangle holding each text and lamp that differs from the last render. It needs a
// measuring pass just before, since the listing pass leaves m_boxes empty. Entries are paired by
// position in the lists; if the counts differ no pairing holds and the whole buffer is returned.
QRect CStatusOverlay::DifferingArea() const
{
    if (m_boxes.size() != m_shownBoxes.size() || m_lamps.size() != m_shownLamps.size())
        return m_buffer.rect();
    QRect area;
    const auto text = [&area](const TextAt& t) { area |= Reach(t.box, t.ink); };
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const TextAt& now = m_boxes[i];
        const TextAt& shown = m_shownBoxes[i];
        // Both places count: the new one to paint the text, the old one to clear what it leaves
        // behind.
        if (now.text != shown.text || now.box != shown.box || now.ink != shown.ink) {
            text(now);
            text(shown);
        }
    }
    const int side = vx::ImageListCellWidth(vx::IMAGES_16);
    for (qsizetype i = 0; i < m_lamps.size(); ++i) {
        const LampAt& now = m_lamps[i];
        const LampAt& shown = m_shownLamps[i];
        if (now.lamp != shown.lamp || now.x != shown.x || now.y != shown.y)
            area |= QRect(now.x, now.y, side, side) | QRect(shown.x, shown.y, side, side);
    }
    return area & m_buffer.rect();
}

// Brings the image up to date for one tick and returns whether pixels were repainted, with the
// area in m_changed. The listing pass finds out whether anything changed, a measuring pass follows
// only if so, and the painting is kept to the area found.
bool CStatusOverlay::RenderLive()
{
    m_changed = QRect();
    if (m_buffer.isNull())
        return false;
    // list what a render would show now, with the buttons' frames it would take
    const int right = s_nRightFrame;
    // Each pass below steps the shared frames, so the start values are kept and put back between
    // passes.
    const int left = s_nLeftFrame;
    // The painter stays open on a one-pixel image from tick to tick, which saves its set-up each
    // time.
    if (!m_probe.isActive()) {
        m_probeImage = QImage(1, 1, QImage::Format_RGB32);
        m_probe.begin(&m_probeImage);
        m_probe.setClipRect(QRect(0, 0, 0, 0));   // lists and measures only: nothing reaches a pixel
    }
    QPainter& probe = m_probe;
    RunPass(probe, LIST);
    const int nextRight = s_nRightFrame;
    const int nextLeft = s_nLeftFrame;
    // The stepped values are held in nextRight and nextLeft until the end; further passes must
    // start from the same frames as this one.
    s_nRightFrame = right;
    s_nLeftFrame = left;
    const auto sameLamp = [](const LampAt& a, const LampAt& b) { return a.lamp == b.lamp && a.x == b.x && a.y == b.y; };
    const bool sameText = m_texts == m_shownTexts && m_lamps.size() == m_shownLamps.size()
                          && std::equal(m_lamps.begin(), m_lamps.end(), m_shownLamps.begin(), sameLamp);
    const QSize cell(vx::ImageListCellWidth(vx::IMAGES_RUN), vx::ImageListCellHeight(vx::IMAGES_RUN));
    const QRect rightCell(QPoint(m_rcRightRun.left, m_rcRightRun.top), cell);
    const QRect leftCell(QPoint(m_rcLeftRun.left, m_rcLeftRun.top), cell);
    if (!sameText) {
        // where the changed texts and lamps go now: only that part is drawn again (the
        // sender's line changes several times a second), unless it meets a run button,
        // whose frame keeps what lies under it
        RunPass(probe, MEASURE);
        // Back to the start again, so that the full render below takes the frames forward by one
        // step and not two.
        s_nRightFrame = right;
        s_nLeftFrame = left;
        const QRect area = DifferingArea();
        if (area.intersects(rightCell) || area.intersects(leftCell)) {
            Render();
            return true;
        }
        // A listed text can change without a visible difference, as when it is left out for lack
        // of room or cut before the change. The lists are still taken over, or each later tick
        // would measure again.
        if (area.isEmpty()) {
            m_shownTexts = m_texts;
            m_shownLamps = m_lamps;
            m_shownBoxes = m_boxes;
        } else {
            RenderWithin(area);
        }
        s_nRightFrame = right;
        s_nLeftFrame = left;
    }
    // However many passes ran, one tick moves the frames by one step.
    s_nRightFrame = nextRight;
    s_nLeftFrame = nextLeft;
    if (nextRight == m_nShownRight && nextLeft == m_nShownLeft)
        return !m_changed.isEmpty();
    QPainter painter(&m_buffer);
    if (nextRight != m_nShownRight) {
        // Passing false puts the kept background back before the new frame; DrawProject passes
        // true to take that background afresh.
        DrawRunButton(painter, nextRight, m_rcRightRun, m_underRight, false);
        m_changed |= rightCell;
    }
    if (nextLeft != m_nShownLeft) {
        DrawRunButton(painter, nextLeft, m_rcLeftRun, m_underLeft, false);
        m_changed |= leftCell;
    }
    m_nShownRight = nextRight;
    m_nShownLeft = nextLeft;
    return true;
}

// With keepUnder the pixels below the button are saved before it is drawn; without it they are
// restored first, so frames do not pile up on each other. The copy holds what was painted before
// the button and goes stale if that changes, which is why RenderLive renders whole when a changed
// area meets a button.
void CStatusOverlay::DrawRunButton(QPainter& painter, int frame, const RECT& button, QImage& under, bool keepUnder)
{
    if (!Draws())
        return;
    // what lies under the button is kept on a full render and put back before a new frame
    // (a render of a part away from the buttons leaves them as they are)
    const QRect cell(button.left, button.top, vx::ImageListCellWidth(vx::IMAGES_RUN),
                     vx::ImageListCellHeight(vx::IMAGES_RUN));
    if (keepUnder && !m_within.isEmpty())
        return;
    if (keepUnder)
        under = m_buffer.copy(cell);
    else if (!under.isNull())
        painter.drawImage(cell.topLeft(), under);
    vx::DrawListImage(painter, vx::IMAGES_RUN, frame, button.left, button.top);
}

// The one description of the strip's contents, used for listing, measuring and drawing alike. A
// condition on the pass may skip painting or measuring, but must not change which texts and lamps
// are named or their order, or RenderLive would see changes that are not there.
void CStatusOverlay::DrawPanels(QPainter& painter)
{
    // the listing pass of a live tick only names what would be shown: no fills, and
    // no measuring where a width only places a text
    if (Draws())
        CTGraphics::GradientFillRect(painter, m_rcBuffer, kTop, kBottom, true);
    // Without a font set the painter keeps its own font.
    if (m_pFonts)
        painter.setFont(m_pFonts->Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::white);
    for (int i : {PANEL_PRODUCT, PANEL_COMPANION, PANEL_PROJECT}) {
        const StatusPanel& panel = m_panels[i];
        if (Draws())
            CTGraphics::FillSolidRect(painter, panel.m_rcTitle, kTop);
        FittedText(painter, panel.m_strTitle, QString(), panel.m_rcTitle,
                   (panel.m_nTitleFormat == 1 ? DT_CENTER : DT_LEFT) | DT_VCENTER | kLine);
        if (Draws())
            CTGraphics::Draw3dRect(painter, panel.m_rcBody, 0x5C5C5C, 0xEAEAEA);
    }
    DrawProject(painter);
    DrawCompanion(painter);
    DrawProduct(painter);
}

// Draws the middle panel and steps both run buttons, so each run of it is one animation step.
void CStatusOverlay::DrawProject(QPainter& painter)
{
    const StatusPanel& panel = m_panels[PANEL_PROJECT];
    const RECT& body = panel.m_rcBody;
    // three lines between the run buttons, one under the other: address, file, demo mode
    const int between = m_rcLeftRun.right + 2;
    const int betweenEnd = m_rcRightRun.left - 2;
    // With the body starting at 16 the rows are 17 to 31, 31 to 45 and 45 to 59.
    const RECT row1{between, body.top + 1, betweenEnd, body.top + 15};
    const RECT row2{between, row1.bottom, betweenEnd, row1.bottom + 14};
    const RECT row3{between, row2.bottom, betweenEnd, row2.bottom + 14};
    const QString address = m_strAddress.isEmpty() ? QStringLiteral("No connection") : m_strAddress;
    const QString ip = QStringLiteral("IP Address: %1").arg(address);
    // left of the run buttons when it fits there, else between them
    RECT ipRect{body.left + 2, row1.top, m_rcLeftRun.left - 2, row1.bottom};
    unsigned ipFormat = DT_LEFT;
    // At a strip width of 1600 there are 218 pixels left of the buttons, at 1200 just 18, which
    // sends the address between them. The listing pass skips the test: the listed text is the same
    // in either place.
    if (Measures() && TextWidth(painter, ip) > ipRect.Width()) {
        ipRect = row1;
        ipFormat = DT_CENTER;
    }
    FittedText(painter, ip, address, ipRect, ipFormat | DT_VCENTER | kLine);

    const bool live = Live();
    // Counts 0 to 5 and round again while the sender runs, and goes back to 0 when it stops.
    if (live)
        s_nRightFrame = s_nRightFrame >= 5 ? 0 : s_nRightFrame + 1;
    else
        s_nRightFrame = 0;
    DrawRunButton(painter, s_nRightFrame, m_rcRightRun, m_underRight, true);

    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;
    const bool demo = system && system->m_bDemoMode;
    // The coloured pen is for this one line; the white one has to be back for the texts that
    // follow.
    painter.save();
    painter.setPen(vx::ToQColor(demo ? 0x00CC99 : 0x002F00));
    FittedText(painter, demo ? QStringLiteral("Demo Mode: ON") : QStringLiteral("Demo Mode: OFF"),
               demo ? QStringLiteral("Demo: ON") : QStringLiteral("Demo: OFF"), row3,
               DT_CENTER | DT_VCENTER | kLine);
    painter.restore();

    // The same round from 7 to 12; a value below 7 is also brought back to 7.
    if (live)
        s_nLeftFrame = s_nLeftFrame >= 12 || s_nLeftFrame < 7 ? 7 : s_nLeftFrame + 1;
    else
        s_nLeftFrame = 7;
    DrawRunButton(painter, s_nLeftFrame, m_rcLeftRun, m_underLeft, true);

    // Cuts the path after its last backslash, then after its last slash. With no separator
    // lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    QString name = m_strProjectTitle.mid(m_strProjectTitle.lastIndexOf(QLatin1Char('\\')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // Reached by an empty title and also by a path ending in a separator.
    if (name.isEmpty())
        name = QStringLiteral("Untitled.bvxl");
    FittedText(painter, name, QString(), row2, DT_CENTER | DT_VCENTER | kLine);
}

// Lamps with their states to the left, then the counts, then the port lines at the right edge. The
// counts go first because their measured ends decide how much room the port lines get.
void CStatusOverlay::DrawCompanion(QPainter& painter)
{
    const bool wide = IsWide();
    const RECT area = Deflated(m_panels[PANEL_COMPANION].m_rcBody, 4, 6);
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;

    // narrow, the first column holds its lamps alone; wide, its longest state too
    RECT c1{area.left, area.top, area.left + kLampColumn, area.bottom};
    // A third of the area, or more if the longest state needs it: 22 pixels for the lamp, the text
    // and 8 to spare, but never past the area. Unmeasured passes keep the narrow column, as
    // positions of texts don't matter there.
    if (wide && Measures())
        c1.right = qMin(area.right, qMax(Column(area, 0).right,
                                         c1.left + 22 + TextWidth(painter, QStringLiteral("Not Simulating")) + 8));
    const RECT line1{c1.left + 22, c1.top, c1.right, c1.top + 16};
    const RECT line2{c1.left + 22, c1.top + 20, c1.right, c1.top + 36};
    if (system && system->m_bCompanionPresent) {
        Lamp(painter, LAMP_ON, c1.left + 2, c1.top);
        if (wide)
            FittedText(painter, QStringLiteral("Present"), QString(), line1, DT_LEFT | kLine);
        const bool simulating = system->m_bSimulating;
        Lamp(painter, simulating ? LAMP_ON : LAMP_OFF, c1.left + 2, c1.top + 20);
        if (wide)
            FittedText(painter, simulating ? QStringLiteral("Simulating") : QStringLiteral("Not Simulating"),
                       QString(), line2, DT_LEFT | DT_BOTTOM | kLine);
    } else {
        Lamp(painter, LAMP_UNAVAILABLE, c1.left + 2, c1.top);
        if (wide)
            FittedText(painter, QStringLiteral("Not Detected"), QString(), line1, DT_LEFT | kLine);
        Lamp(painter, LAMP_UNAVAILABLE, c1.left + 2, c1.top + 20);
        if (wide)
            FittedText(painter, QStringLiteral("Not Simulating"), QString(), line2, DT_LEFT | DT_BOTTOM | kLine);
    }

    // the counts, then the port lines right-aligned before their lamps; what finds no
    // room is left out rather than drawn over its neighbour
    const int lamps = area.right - 20;
    const int inputs = system ? system->m_nCompanionInputCount : 0;
    const int outputs = system ? system->m_nCompanionOutputCount : 0;
    const QString inputsShort = QStringLiteral("Inputs: %1").arg(inputs);
    const QString outputsShort = QStringLiteral("Outputs: %1").arg(outputs);
    const QRect inputsInk =
        FittedText(painter, wide ? QStringLiteral("Inputs Avail: %1").arg(inputs) : inputsShort, inputsShort,
                   RECT{c1.right, area.top, lamps, area.top + 16}, DT_LEFT | kLine, DROP);
    const QRect outputsInk =
        FittedText(painter, wide ? QStringLiteral("Outputs Avail: %1").arg(outputs) : outputsShort, outputsShort,
                   RECT{c1.right, area.bottom - 16, lamps, area.bottom}, DT_LEFT | DT_BOTTOM | kLine, DROP);

    const CUDPManager* link = m_pFrame ? &m_pFrame->m_udpManager : nullptr;
    const int sendPort = link ? link->m_nSendPort : 0;
    const int receivePort = link ? link->m_nReceivePort : 0;
    const CMyThread* sender = system ? system->GetSimulationSender() : nullptr;
    // ReadSender takes a null sender, so the lamp is simply off without a system.
    const bool entered = ReadSender(sender).loopEntered;
    // the right-aligned port lines end where the counts of the middle column end
    const int sendFrom = (inputsInk.isNull() ? c1.right : inputsInk.right() + 1) + 8;
    // A count that was left out has a null ink, and the line may then start at the column's edge.
    // With c1.right at 150 and a count 80 wide, right() is 229 and the line starts at 238; without
    // the count it starts at 158.
    const int listenFrom = (outputsInk.isNull() ? c1.right : outputsInk.right() + 1) + 8;
    const QString sendShort = QStringLiteral("Send on: %1").arg(sendPort);
    const QString listenShort = QStringLiteral("Listen on: %1").arg(receivePort);
    FittedText(painter, wide ? QStringLiteral("Send to BVX on port: %1").arg(sendPort) : sendShort, sendShort,
               RECT{sendFrom, area.top, lamps, area.top + 16}, DT_RIGHT | kLine, DROP);
    Lamp(painter, entered ? LAMP_ON : LAMP_OFF, area.right - 17, area.top);
    FittedText(painter, wide ? QStringLiteral("Listen to BVX on port: %1").arg(receivePort) : listenShort,
               listenShort, RECT{listenFrom, area.bottom - 16, lamps, area.bottom}, DT_RIGHT | DT_BOTTOM | kLine,
               DROP);
    Lamp(painter, link && link->m_bNotifying ? LAMP_ON : LAMP_OFF, area.right - 17, area.top + 20);
}

// Reads the sender's flags once into a plain value, so that the long and short forms of its line
// are built from the same pass count. A null sender gives the default state.
SenderState CStatusOverlay::ReadSender(const CMyThread* sender)
{
    SenderState s;
    if (!sender)
        return s;
    s.exists = true;
    s.running = sender->IsRunning();
    s.paused = sender->IsPaused();
    s.stopRequested = sender->IsStopRequested();
    // Other kinds of thread have no loop flag to ask: launched and not yet ended stands in for it,
    // and waiting and passes keep their defaults.
    if (const auto* data = dynamic_cast<const CDataSender*>(sender)) {
        s.loopEntered = data->IsLoopActive();
        s.waiting = data->IsWaiting();
        s.passes = data->GetPassCount();
    } else {
        s.loopEntered = sender->IsLaunched() && !sender->HasEnded();
    }
    return s;
}

// Turns the state into a lamp and a line; the first test that holds wins, so their order matters.
// A missing sender and one whose loop has not been entered share the same lamp and differ in the
// text.
SenderLamp CStatusOverlay::SenderLine(const SenderState& s, double rate, bool wide)
{
    if (!s.exists)
        return {LAMP_UNAVAILABLE, QStringLiteral("No Sender Yet")};
    if (!s.loopEntered)
        return {LAMP_UNAVAILABLE, QStringLiteral("Not-INIT n: %1").arg(s.passes)};
    // A waiting sender that is paused with no stop requested is passed on to the tests below, and
    // shows as paused if it isn't running. Once a stop is requested it shows as ready instead.
    if (s.waiting && !(s.paused && !s.stopRequested))
        return {LAMP_OFF, QStringLiteral("Ready n: %1").arg(s.passes)};
    // The narrow form drops the leading word; DrawProduct also offers it as the shorter text when
    // the wide one does not fit.
    if (s.running)
        return {LAMP_ON, wide ? vx::Format("Running: %d, %0.1f dg/sec", s.passes, rate)
                              : vx::Format("%d, %0.1f dg/sec", s.passes, rate)};
    return {LAMP_PAUSED, QStringLiteral("Paused n: %1").arg(s.passes)};
}

// Draws the left panel on the same plan as DrawCompanion: lamps, then counts, then right-aligned
// figures in the room the counts leave.
void CStatusOverlay::DrawProduct(QPainter& painter)
{
    const bool wide = IsWide();
    const RECT area = Deflated(m_panels[PANEL_PRODUCT].m_rcBody, 4, 6);
    const CUDPManager* link = m_pFrame ? &m_pFrame->m_udpManager : nullptr;
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;

    // the first column keeps room for its three lamps and their letters
    const RECT c1{area.left, area.top, area.left + qMax(area.Width() / 3, kLampStrip), area.bottom};
    const bool steps[3] = {link && link->m_bReuseSet, link && link->m_bBound, link && link->m_bNotifying};
    const char* letters[3] = {"W", "B", "A"};
    // Lamps at 2, 32 and 62 from the column's left, each letter in a box of 14 pixels starting 16
    // after its lamp. The last box ends at 92, inside the 100 that kLampStrip secures.
    for (int i = 0; i < 3; ++i) {
        Lamp(painter, steps[i] ? LAMP_ON : LAMP_OFF, c1.left + 2 + 30 * i, c1.top);
        FittedText(painter, QString::fromLatin1(letters[i]),
                   QString(), RECT{c1.left + 18 + 30 * i, c1.top, c1.left + 30 * (i + 1) + 2, c1.top + 16},
                   DT_LEFT | kLine, DROP);
    }
    const SenderState state = ReadSender(system ? system->GetSimulationSender() : nullptr);
    const double rate = link ? link->m_dLinkRate : 0.0;
    const SenderLamp line = SenderLine(state, rate, wide);
    Lamp(painter, line.lamp, c1.left + 2, c1.top + 20);
    // the line ends before the next column's text on the same row
    // (the shorter line matters only where the line is measured)
    FittedText(painter, line.text, wide && Measures() ? SenderLine(state, rate, false).text : QString(),
               RECT{c1.left + 22, c1.top + 20, c1.right - 6, c1.top + 36}, DT_LEFT | kLine);

    // the counts, then the active ones right-aligned after them; what finds no room
    // is left out rather than drawn over its neighbour
    const int sources = m_pFrame ? m_pFrame->m_dataSourceMgr.GetCount() : 0;
    const int targets = link ? link->m_targets.GetCount() : 0;
    const QString sourcesShort = QStringLiteral("Sources: %1").arg(sources);
    const QString targetsShort = QStringLiteral("Targets: %1").arg(targets);
    const QRect sourcesInk =
        FittedText(painter, wide ? QStringLiteral("Data Sources: %1").arg(sources) : sourcesShort, sourcesShort,
                   RECT{c1.right, area.top, area.right, area.top + 16}, DT_LEFT | kLine, DROP);
    const QRect targetsInk =
        FittedText(painter, wide ? QStringLiteral("Data Targets: %1").arg(targets) : targetsShort, targetsShort,
                   RECT{c1.right, area.bottom - 16, area.right, area.bottom}, DT_LEFT | DT_BOTTOM | kLine, DROP);

    const int elements = system ? system->m_nActiveDataElements : 0;
    const int commands = system ? system->m_nActiveCommands : 0;
    // The same rule as for the port lines: 8 pixels after the count's ink, or after the column's
    // edge when the count was left out.
    const int elementsFrom = (sourcesInk.isNull() ? c1.right : sourcesInk.right() + 1) + 8;
    const int commandsFrom = (targetsInk.isNull() ? c1.right : targetsInk.right() + 1) + 8;
    FittedText(painter, QStringLiteral("Active Data Elements: %1").arg(elements),
               QStringLiteral("Elements: %1").arg(elements), RECT{elementsFrom, area.top, area.right, area.top + 16},
               DT_RIGHT | kLine, DROP);
    FittedText(painter, QStringLiteral("Active Commands: %1").arg(commands),
               QStringLiteral("Commands: %1").arg(commands),
               RECT{commandsFrom, area.bottom - 20, area.right, area.bottom - 4}, DT_RIGHT | DT_BOTTOM | kLine, DROP);
}

// Takes a point in the coordinates of the rectangle given to Layout. Returns 1 for the right run
// button, -1 for the left, -2 for the demo area and 0 for none; the record is written on a hit and
// left as it was otherwise.
int CStatusOverlay::HitTest(int x, int y, HitRecord& record)
{
    if (!m_rcOverlay.PtInRect(x, y))
        return 0;
    // the buttons are laid out in overlay coordinates
    const int px = x - m_rcOverlay.left;
    const int py = y - m_rcOverlay.top;
    int result = 0;
    // The buttons come before the demo area, which overlaps them; tested first, it would take
    // their clicks.
    if (m_rcRightRun.PtInRect(px, py)) {
        record.m_nType = HIT_RUN_RIGHT;
        result = 1;
    } else if (m_rcLeftRun.PtInRect(px, py)) {
        record.m_nType = HIT_RUN_LEFT;
        result = -1;
    } else if (m_rcDemo.PtInRect(px, py)) {
        record.m_nType = HIT_DEMO;
        result = -2;
    }
    if (result)
        record.m_pObject = this;
    return result;
}
