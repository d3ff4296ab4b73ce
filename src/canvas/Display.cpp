/*
 * Paints the canvas through four images, each built on the one before: m_background holds the
 * colour with the grid or tab picture, m_base adds graphics and drawn objects, m_objects adds the
 * elements, and m_present adds the tab strip, drag marks and lock notice. Render repaints the
 * whole element layer, RenderLive just the areas the compositor reports as due; both first rebuild
 * a base that is out of date. Flags carry work between calls: a stale base, a full repaint, a
 * whole present still owed, and a present buffer that lags behind m_objects. Initialize has to
 * come before drawing.
 */
#include "canvas/Display.h"

#include "canvas/ElementPicture.h"
#include "canvas/LiveCompositor.h"
#include "canvas/PanelPainter.h"
#include "canvas/PixelBlend.h"
#include "canvas/TabStrip.h"
#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "display/GaugeCanvas.h"
#include "display/Graphic.h"
#include "drawing/ImageLists.h"
#include "display/OutputWindow.h"
#include "display/OutputWindowArt.h"
#include "display/ProcessingComponentDraw.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/BVComponent.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/HitRecord.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <map>

#include <cmath>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

constexpr unsigned kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;

// The lines p = c + k * step (any integer k) with 0 <= p < extent; p = 0 only when
// the origin lies at or before the edge. Bounded whatever the scroll offset.
template <typename Line> void EveryLine(int c, int step, int extent, Line line)
{
    // % keeps the sign of c, so a negative remainder is lifted by one step: c = -7 with step 5
    // gives -2, then 3. step must be at least 1.
    int first = c % step;
    if (first < 0)
        first += step;
    for (int p = first; p < extent; p += step)
        if (p > 0 || c <= 0)
            line(p);
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}
} // namespace

// (the compositor keeps references to the layers, which live as long as the display)
CDisplay::CDisplay() : m_pCompositor(std::make_unique<CLiveCompositor>(*this, m_base, m_objects)) {}

CDisplay::~CDisplay() = default;

// Without fonts the display's own set is used. An empty canvas still binds the frame and the hit
// record but makes no images; the render calls and Present return early while their layer is null.
int CDisplay::Initialize(CFrameLinks* frame, CFontSet* fonts, HitRecord* hitRecord, const RECT& canvas)
{
    vx::SeedRandOnce();
    m_pFrame = frame;
    if (m_pFrame)
        m_pFrame->m_drawnObjects.DeleteDrawnObjects();
    m_pFonts = fonts ? fonts : &m_ownFonts;
    m_pFonts->CreateFonts();
    m_rcCanvas = canvas;
    m_rcBuffer = RECT{0, 0, canvas.Width(), canvas.Height()};
    m_ptScroll = POINT{};
    m_pHitRecord = hitRecord;
    if (canvas.IsEmpty())
        return 0;
    m_background = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_background.fill(vx::ToQColor(m_crBackground));
    // QImage shares its pixels until one side is written, so the painter below detaches m_objects
    // and leaves the background without the edge.
    m_objects = m_background;
    {
        QPainter painter(&m_objects);
        DrawSunkenEdge(painter, m_rcBuffer);
    }
    Present();
    return 0;
}

int CDisplay::Resize(const RECT& canvas)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0 || !IsBound())
        return 0;
    m_rcCanvas = canvas;
    m_rcBuffer = RECT{0, 0, canvas.Width(), canvas.Height()};
    m_background = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_objects = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_present = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    // The new images have nothing to catch up on; with the flag left set, Render would first copy
    // the unfilled object layer into the present buffer.
    m_bPresentBehind = false;
    m_base = QImage();
    RenderBackground();
    Render();
    return 0;
}

// Notes what the next frame has to redo and draws nothing itself. With pictures false the kept
// element pictures are composed again; with true they and the base are renewed too.
void CDisplay::InvalidateLive(bool pictures)
{
    m_bRepaintAll = true;
    if (pictures) {
        m_bBaseStale = true;
        m_pCompositor->InvalidatePictures();
    }
}

CSystem* CDisplay::System() const
{
    return m_pFrame ? m_pFrame->m_pSystem : nullptr;
}

CDisplayTab* CDisplay::CurrentTab() const
{
    return m_pFrame ? m_pFrame->m_displayTabMgr.ResolveTab(m_pFrame->m_displayTabMgr.m_nCurrentTabId) : nullptr;
}

void CDisplay::ResolveTab()
{
    // The tab's own id when there is a tab (id 0 stands for the first tab, whatever
    // its id); with no tab, the raw id.
    const CDisplayTab* tab = CurrentTab();
    m_nTabId = tab ? tab->id : (m_pFrame ? m_pFrame->m_displayTabMgr.m_nCurrentTabId : 0);
}

int CDisplay::SetGridWidth(int width)
{
    m_nGridWidth = qMax(1, width);
    RenderBackground();
    return 0;
}

// Takes the pointer's position, not a distance: from (100, 100) a call with (110, 95) scrolls by
// (10, -5). m_ptLastMouse must hold the drag's starting point before the first call. BaseOutdated
// notices the new offset, but the grid belongs to the background and moves when RenderBackground
// runs.
int CDisplay::ScrollBy(int x, int y)
{
    m_ptScroll.x += x - m_ptLastMouse.x;
    m_ptScroll.y += y - m_ptLastMouse.y;
    m_ptLastMouse = POINT{x, y};
    return 0;
}

void CDisplay::RenderBackground()
{
    if (m_background.isNull())
        return;
    ResolveTab();
    const CDisplayTab* tab = CurrentTab();
    const CGraphic* picture = nullptr;
    if (tab) {
        m_crBackground = tab->m_crBackground;
        picture = tab->m_pBackgroundGraphic;
    }
    m_background.fill(vx::ToQColor(m_crBackground));
    // a new tab, look or grid: the layers above are drawn again (the elements' pictures
    // lie over the background and are kept; a tab shown again reuses its own)
    m_bBaseStale = true;
    InvalidateLive(false);
    QPainter painter(&m_background);
    painter.setFont(Fonts().Font(CFontSet::FONT_12));
    if (picture) {
        // the tab's picture replaces the grid; the graphic's drawing paints it
        DrawTabPicture(painter, *picture);
        return;
    }
    if (m_bShowGrid)
        DrawGrid(painter);
}

void CDisplay::DrawGrid(QPainter& painter)
{
    const int w = m_rcBuffer.Width();
    const int h = m_rcBuffer.Height();
    // a damaged width from a file or the registry must not stall the loop
    const int g = qMax(1, m_nGridWidth);
    // The grid is laid out from the canvas centre, shifted by the scroll. An unscrolled canvas 800
    // wide has cx = 400, so with g = 20 the wide lines fall on 100, 200, 300 and so on.
    const int cx = w / 2 + m_ptScroll.x;
    const int cy = h / 2 + m_ptScroll.y;
    const QColor colour = vx::ToQColor(m_crGrid);
    EveryLine(cy, g, h, [&](int y) { painter.fillRect(QRect(0, y, w, 1), colour); });
    EveryLine(cx, g, w, [&](int x) { painter.fillRect(QRect(x, 0, 1, h), colour); });
    // the centre lines and every fifth line are two pixels wide
    const qint64 heavy = qMin<qint64>(qint64(g) * 5, 1 << 30);
    // Drawn after the thin lines, to lie over them. A line at p covers p - 1 and p, so the extent
    // is one larger: at p = h its first row, h - 1, still shows. The cap on heavy leaves room for
    // p + step in an int.
    EveryLine(cy, int(heavy), h + 1, [&](int y) { painter.fillRect(QRect(0, y - 1, w, 2), colour); });
    EveryLine(cx, int(heavy), w + 1, [&](int x) { painter.fillRect(QRect(x - 1, 0, 2, h), colour); });
}

// Compares what the base was drawn with against the current state. Changed graphics are not seen
// here: Render finds them through GraphicsKey, while RenderLive relies on m_bBaseStale, which
// InvalidateLive(true) sets.
bool CDisplay::BaseOutdated() const
{
    const bool drawnMoved = m_pFrame && m_pFrame->m_drawnObjects.Generation() != m_nDrawnGeneration;
    return m_bBaseStale || drawnMoved || m_nBaseTabId != m_nTabId || m_ptBaseScroll.x != m_ptScroll.x
           || m_ptBaseScroll.y != m_ptScroll.y || m_base.size() != m_background.size();
}

// A fingerprint of the current tab's graphics, so that Render notices edits that set no flag. It
// is 0 without a system and for a tab without graphics.
size_t CDisplay::GraphicsKey() const
{
    CSystem* system = System();
    if (!system)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    size_t key = 0;
    for (CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>()) {
        if (!IsOnCurrentTab(graphic->m_nTabId))
            continue;
        CArchive stored;
        graphic->Serialize(stored);
        // The running key seeds the next hash, so the drawing order counts as well. The image's
        // cache key stands in for its pixels, which are not hashed.
        key = qHashMulti(key, stored.Data(), graphic->m_bSelected, graphic->m_bReady, graphic->m_bFileMissing,
                         graphic->m_image.cacheKey());
    }
    return key;
}

void CDisplay::RenderBase()
{
    ResolveTab();
    // (a design-time frame keys the graphics it drew with)
    m_baseGraphicsKey.reset();
    // Read before the drawing: a change that arrives meanwhile leaves the numbers unequal, and the
    // base is drawn again next time.
    m_nDrawnGeneration = m_pFrame ? m_pFrame->m_drawnObjects.Generation() : 0;
    vx::CopyInto(m_base, m_background);
    QPainter painter(&m_base);
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    DrawGraphics(painter);
    DrawDrawnObjects(painter);
    m_ptBaseScroll = m_ptScroll;
    m_nBaseTabId = m_nTabId;
    m_bBaseStale = false;
}

void CDisplay::Render()
{
    if (m_background.isNull())
        return;
    // what live frames left for the object layer to show stays in the present buffer
    CatchUpPresent();
    // graphics and the lists' order may have changed too: the base anew when what it
    // shows did, the composed layer anew
    ResolveTab();
    // Computed before RenderBase, which resets m_baseGraphicsKey; the assignment below sets it
    // again. After a base drawn by RenderLive the stored key is empty, so it differs from this one
    // and the base is redrawn.
    const size_t graphics = GraphicsKey();
    if (BaseOutdated() || m_baseGraphicsKey != graphics)
        RenderBase();
    m_baseGraphicsKey = graphics;
    m_pCompositor->InvalidateComposed();
    m_pCompositor->CheckSettings();
    if (m_objects.size() != m_base.size())
        m_objects = m_base.copy();
    // The argument true below already asks for a full repaint. Nothing is shown yet: m_bPresentAll
    // leaves that to Present or to the next RenderLive.
    m_bRepaintAll = false;
    m_pCompositor->Paint(m_pCompositor->CollectDue(true));
    m_bPresentAll = true;
}

// Draws the elements straight onto the object layer, without the compositor. The order of the
// calls is the stacking order: charts cover output windows, data panels cover charts, and the
// sunken edge comes last.
void CDisplay::RenderOnePass()
{
    if (m_background.isNull())
        return;
    CatchUpPresent();
    RenderBase();
    vx::CopyInto(m_objects, m_base);
    QPainter painter(&m_objects);
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    DrawInputWindows(painter);
    DrawProcessingComponents(painter);
    DrawOutputWindows(painter);
    DrawCharts(painter);
    DrawDataPanels(painter);
    DrawSunkenEdge(painter, m_rcBuffer);
    // the object layer is no longer what the pictures compose
    m_bRepaintAll = true;
    m_bPresentAll = true;
}

void CDisplay::DrawTabPicture(QPainter& painter, const CGraphic& picture)
{
    // the background picture is not scrolled
    picture.Draw(painter, 0, 0, ListStrip(vx::IMAGES_16));
}

void CDisplay::DrawGraphics(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const QImage& icons = ListStrip(vx::IMAGES_16);
    for (const CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>())
        if (IsOnCurrentTab(graphic->m_nTabId))
            graphic->Draw(painter, m_ptScroll.x, m_ptScroll.y, icons);
}

void CDisplay::DrawDrawnObjects(QPainter& painter)
{
    if (!m_pFrame)
        return;
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    m_pFrame->m_drawnObjects.ForEachDrawnObject([&](const CDeviceDrawnObject& object) {
        if (!IsOnCurrentTab(object.m_nTabId) || object.m_nKind != DRAWN_RECTANGLE)
            return;
        RECT r = object.m_rect;
        r.Offset(m_ptScroll.x, m_ptScroll.y);
        if (r.IsEmpty())
            return;
        // A one-pixel pen draws an outline one pixel larger than the QRect, hence the - 1: a
        // rectangle from 10 to 60 covers columns 10 to 59.
        painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        DrawText(painter, QStringLiteral("Rect: %1").arg(object.id), r, kCentredLine);
    });
    painter.restore();
}

void CDisplay::DrawInputWindows(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const RendererGaugeCanvas canvas(*this);
    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        if (IsOnCurrentTab(window->m_nTabId))
            window->Draw(painter, &canvas, false, m_ptScroll.x, m_ptScroll.y);
}

void CDisplay::DrawProcessingComponents(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>())
        if (IsOnCurrentTab(component->m_nTabId))
            DrawProcessingComponent(painter, *component, m_ptScroll.x, m_ptScroll.y, Fonts().Font(CFontSet::FONT_12));
}

void CDisplay::DrawOutputWindows(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const OutputWindowArt art = MakeOutputWindowArt(Fonts());
    for (const COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        if (IsOnCurrentTab(window->m_nTabId))
            window->Draw(painter, art, m_ptScroll.x, m_ptScroll.y);
}

void CDisplay::DrawCharts(QPainter& painter)
{
    // each chart of the current tab in one pass, straight onto the canvas
    CSystem* system = System();
    if (!system)
        return;
    for (CChart* chart : system->m_listCharts.Items<CChart>()) {
        if (!IsOnCurrentTab(chart->TabId()))
            continue;
        chart->DrawWhole(painter, m_ptScroll.x, m_ptScroll.y);
    }
}

// Targets are drawn after the sources and so over them, with no tab test and no scroll offset
// here. An entry without a source or target is skipped.
void CDisplay::DrawDataPanels(QPainter& painter)
{
    if (!m_pFrame)
        return;
    painter.save();
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    for (const CDataSourceVL* entry : m_pFrame->m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (CDataSourceBase* source = entry->Source())
            vx::DrawSourcePanel(painter, *source);
    for (const CDataTargetVL* entry : m_pFrame->m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (CDataTargetBase* target = entry->Target())
            vx::DrawTargetPanel(painter, *target);
    painter.restore();
}

void CDisplay::DrawDragOverlay(QPainter& painter)
{
    if (!m_pHitRecord)
        return;
    HitRecord& hit = *m_pHitRecord;
    // A drag line takes precedence over the rubber band. A component drag is drawn straight with a
    // label by the pointer, kind 4 draws nothing, and other kinds use the chosen connector style.
    if (hit.m_bDragLine) {
        if (hit.m_nDragKind == CGraphic::kComponentType) {
            painter.save();
            painter.setPen(QPen(vx::ToQColor(hit.m_crColour), 2));
            hit.DrawDragLine(painter, HitRecord::StyleStraight, vx::ImageList(vx::IMAGES_16));
            painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
            painter.setPen(Qt::black);
            const int x = hit.m_ptDragEnd.x - 12;
            const int y = hit.m_ptDragEnd.y - 14;
            DrawText(painter, QStringLiteral("Consolidate"), RECT{x, y, x + 200, y + 16},
                     DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
            painter.restore();
        } else if (hit.m_nDragKind != 4) {
            painter.save();
            painter.setPen(QPen(vx::ToQColor(hit.m_crColour), 2));
            hit.DrawDragLine(painter, m_nConnectorStyle, vx::ImageList(vx::IMAGES_16));
            painter.restore();
        }
    } else if (hit.m_bRubberBand) {
        RECT band;
        hit.GetDragRect(band);
        DrawFocusRect(painter, band);
    }
}

void CDisplay::Present()
{
    if (m_objects.isNull())
        return;
    PresentRegion(QRegion(m_objects.rect()));
}

// Brings region from m_objects to m_present by one of three routes: a whole copy, a live frame
// that postpones the copy and notes it in m_bPresentBehind, or a catch-up followed by a copy of
// the region. Postponing needs a frame without lock notice and drag marks, both now and at the
// previous present, because those are painted into m_present alone.
void CDisplay::PresentRegion(const QRegion& region, bool live)
{
    // a live frame's areas mostly lie clear of the tab strip: no painter then
    const CSystem* system = System();
    const bool locked = system && system->m_bLockControls;
    const bool dragging = m_pHitRecord && (m_pHitRecord->m_bDragLine || m_pHitRecord->m_bRubberBand);
    const QRect stripArea = m_pFrame ? ToQRect(vx::TabStripArea(m_pFrame->m_displayTabMgr, m_rcBuffer)) : QRect();
    const bool strip = !stripArea.isEmpty() && region.intersects(stripArea);
    const bool overlays = locked || dragging || strip;
    const bool whole = region.rectCount() == 1 && region.boundingRect() == m_objects.rect();
    if (whole || m_present.size() != m_objects.size() || m_present.format() != m_objects.format()) {
        vx::CopyInto(m_present, m_objects);
        m_bPresentBehind = false;
    } else if (live && !locked && !dragging && !m_bOverlaysShown) {
        // shown from the object layer itself (ShowWithin); under the tab strip all of
        // the region is copied, so that the strip is never drawn over itself
        if (m_bPresentBehind && m_presentStrip != stripArea)
            CatchUpPresent();
        m_bPresentBehind = true;
        // Remembered because the tabs are painted into m_present: CatchUpPresent leaves this area
        // out, and ShowWithin takes it from m_present.
        m_presentStrip = stripArea;
        if (strip)
            vx::CopyRegion(m_present, m_objects, region & stripArea);
    } else {
        // (a catch-up copies all but the strip already)
        const QRegion rest = m_bPresentBehind ? region & m_presentStrip : region;
        // Clears m_bPresentBehind, which is why rest is worked out first. The strip's share of the
        // region still has to be copied afterwards.
        CatchUpPresent();
        vx::CopyRegion(m_present, m_objects, rest);
    }
    m_presented = region;
    if (region.rectCount() == 1 && region.boundingRect() == m_objects.rect())
        m_bPresentAll = false;
    // Sends the next live frame down a copying route, so that overlay pixels within its region are
    // replaced from the object layer.
    m_bOverlaysShown = locked || dragging;
    if (overlays) {
        QPainter painter(&m_present);
        // After a postponed live frame m_present is current under the strip alone, so drawing is
        // clipped to that part. The lock notice and drag marks need the whole region.
        painter.setClipRegion(locked || dragging ? region : region & stripArea);
        DrawDragOverlay(painter);
        if (m_pFrame)
            vx::DrawTabStrip(painter, m_pFrame->m_displayTabMgr, m_rcBuffer, Fonts());
        if (locked) {
            painter.setFont(Fonts().Font(CFontSet::FONT_12));
            painter.setPen(Qt::black);
            RECT notice = m_rcBuffer;
            notice.Offset(0, 34);
            DrawText(painter, QStringLiteral("Gauges Locked (Ribbon Tab 'View' to unlock)"), notice,
                     DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        }
    }
    if (m_onPresent)
        m_onPresent();
}

// Makes the postponed copy, apart from the tab strip, which is current in m_present. On a size or
// format mismatch nothing is copied and the flag is still cleared; the next PresentRegion then
// copies the whole layer.
void CDisplay::CatchUpPresent() const
{
    if (!m_bPresentBehind)
        return;
    m_bPresentBehind = false;
    if (m_present.size() == m_objects.size() && m_present.format() == m_objects.format())
        vx::CopyRegion(m_present, m_objects, QRegion(m_objects.rect()) - m_presentStrip);
}

const QImage& CDisplay::PresentBuffer() const
{
    CatchUpPresent();
    return m_present;
}

void CDisplay::ShowWithin(QPainter& painter, const QPoint& at, const QRegion& region) const
{
    if (!m_bPresentBehind) {
        CTGraphics::DrawImageWithin(painter, at, m_present, region);
        return;
    }
    // region is in the painter's coordinates and the strip in the image's, so the strip is shifted
    // first: with at = (8, 40), a strip starting at (0, 0) is looked for at (8, 40). The two draws
    // share no pixel, so the tabs are not painted over.
    const QRegion strip = QRegion(m_presentStrip.translated(at)) & region;
    CTGraphics::DrawImageWithin(painter, at, m_objects, strip.isEmpty() ? region : region - strip);
    if (!strip.isEmpty())
        CTGraphics::DrawImageWithin(painter, at, m_present, strip);
}

void CDisplay::DrawRectFrame(QPainter& painter, const RECT& rect, int penWidth, COLORREF colour)
{
    painter.save();
    QPen pen(vx::ToQColor(colour), qMax(1, penWidth));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // right and bottom lie just outside the rectangle: 100 x 50 at the origin runs to (99, 49).
    // The fifth point closes the line.
    const QPoint points[5] = {{rect.left, rect.top},
                              {rect.right - 1, rect.top},
                              {rect.right - 1, rect.bottom - 1},
                              {rect.left, rect.bottom - 1},
                              {rect.left, rect.top}};
    painter.drawPolyline(points, 5);
    painter.restore();
}

int CDisplay::AddDrawnObject(qint32 id, qint32 x, qint32 y, qint32 width, qint32 height)
{
    return m_pFrame && m_pFrame->m_drawnObjects.AddDrawnObject(id, x, y, width, height) ? 1 : 0;
}

int CDisplay::MoveDrawnObject(qint32 id, qint32 dx, qint32 dy)
{
    return m_pFrame ? m_pFrame->m_drawnObjects.MoveDrawnObject(id, dx, dy) : 0;
}

void CDisplay::DrawForPrint(QPainter& painter, const PrintPage& page)
{
    CSystem* system = System();
    if (!system || m_objects.isNull())
        return;
    // A reference into the system, so the page figures stay in the model after printing, even when
    // the size test below returns early.
    CSystemPrintInfo& info = system->m_printInfo;
    info.m_nPhysicalWidth = page.physicalWidth;
    info.m_nPhysicalHeight = page.physicalHeight;
    info.m_nPhysicalOffsetX = page.physicalOffsetX;
    info.m_nPhysicalOffsetY = page.physicalOffsetY;
    info.m_nResolutionX = page.resolutionX;
    info.m_nResolutionY = page.resolutionY;
    info.m_nSizeMmX = page.sizeMmX;
    info.m_nSizeMmY = page.sizeMmY;
    info.m_dWidthInches = page.sizeMmX * 0.0393701;
    info.m_dHeightInches = page.sizeMmY * 0.0393701;
    // resolutionX counts pixels across the printable width, not dots per inch: 4000 pixels over
    // 200 mm give 20 per mm.
    info.m_dPixelsPerMmX = page.sizeMmX > 0 ? double(page.resolutionX) / page.sizeMmX : 0.0;
    info.m_dPixelsPerMmY = page.sizeMmY > 0 ? double(page.resolutionY) / page.sizeMmY : 0.0;

    const int cw = m_rcCanvas.Width();
    const int ch = m_rcCanvas.Height();
    if (cw <= 0 || ch <= 0 || page.resolutionX <= 0 || page.resolutionY <= 0)
        return;
    double scale = double(page.resolutionX) / cw;
    int w = int(scale * cw);
    int h = int(scale * ch);
    const int bottomSpace = page.physicalHeight - (page.physicalOffsetY + h);
    if (page.physicalWidth - page.physicalOffsetX - w == page.physicalOffsetX) {
        info.m_bMarginsUnequal = false;
    } else {
        // Rescales so that the right margin equals the left offset. With a canvas 1000 wide, 4000
        // printable pixels, paper 4200 and offset 150, the right margin is 50 at first; (4000 +
        // 4200 - 300 - 4000) / 1000 gives scale 3.9, w = 3900 and a right margin of 150.
        scale = double(page.resolutionX + page.physicalWidth - 2 * page.physicalOffsetX - w) / cw;
        w = int(scale * cw);
        h = int(scale * ch);
    }
    if (page.resolutionY < h) {
        scale = double(page.resolutionY + bottomSpace - page.physicalOffsetY) / ch;
        w = int(scale * cw);
        h = int(scale * ch);
    }
    int top = info.m_bCentreVertically ? int((page.resolutionY - h) * 0.5) : 0;
    // resolutionY / inches is pixels per inch, so half an inch is added above the print, centred
    // or not: 6000 pixels over 10 inches add 300.
    if (info.m_dHeightInches > 0)
        top = int(page.resolutionY / info.m_dHeightInches * 0.5 + top);
    info.m_dPrintScale = scale;
    const QRect print(0, top, w, h);
    // the whole canvas, every area repainted (what the window shows, the tab strip over
    // it, stays as presented)
    Render();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(print, m_objects);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(print);
    QFont title = CFontSet::MakeFont(qMax(1, int(scale * 24)), 400);
    painter.setFont(title);
    // drawText places the baseline, so the ascent is added to put the top of the title at 10
    // canvas pixels.
    painter.drawText(QPoint(print.left(), int(scale * 10) + QFontMetrics(title).ascent()), system->m_strName);
    painter.restore();
}

// Paints and presents what is due since the last frame; false means that nothing was presented.
bool CDisplay::RenderLive()
{
    if (m_background.isNull())
        return false;
    ResolveTab();
    if (BaseOutdated()) {
        RenderBase();
        m_bRepaintAll = true;
        m_pCompositor->InvalidateComposed();
    }
    if (m_objects.size() != m_base.size())
        m_objects = m_base.copy();
    const std::vector<DueArea> due = m_pCompositor->CollectDue(m_bRepaintAll);
    m_bRepaintAll = false;
    // A whole present still owed goes ahead even with no area due.
    if (due.empty() && !m_bPresentAll)
        return false;
    m_pCompositor->Paint(due);
    if (m_bPresentAll) {
        // a whole render that was not presented yet
        Present();
        return true;
    }
    // united in pairs: adding one rectangle at a time costs as much as the region holds
    thread_local std::vector<QRegion> parts;
    parts.clear();
    for (const DueArea& d : due)
        parts.emplace_back(d.rect);
    // Five rectangles join as 0+1 and 2+3, then 0+2, then 0+4, which leaves the union in parts[0].
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    // parts is not empty here: with no area due and no whole present owed, the function has
    // already returned.
    PresentRegion(parts.front(), true);
    return true;
}
