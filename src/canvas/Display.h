#pragma once
// The canvas renderer: draws the current display tab into buffers of the canvas
// size (background: tab colour, picture or grid; base: the background, graphics
// and drawn objects; objects: the base and every element; present: the objects and
// what the mouse drags, the tab strip and the locked notice). Rendering and
// presenting are separate: the view renders after a change and only presents to
// repaint; its paintEvent shows what was presented (ShowWithin). A live frame
// copies into the present buffer only what lies under the tab strip: elsewhere the
// object layer is shown as it stands, and the copy is caught up when the present
// buffer is asked for or the object layer is drawn otherwise.
//
// Three ways to render. Render() draws the whole tab from the live compositor's
// cached pictures (LiveCompositor.h), checking first which of them an edit made
// stale (design-time frames after a command, a click or a drag; printing and
// picture export). RenderLive() is the live refresh: the compositor repaints, from
// the cached layers, only the areas of elements whose values or state changed since
// the last frame, and those areas are presented; a frame on which nothing changed
// draws nothing and presents nothing. RenderOnePass() draws every element straight
// onto the canvas, what does not move and then what moves: what the pictures must
// add up to. The base layer (background, graphics, drawn objects) is the
// renderer's; the compositor keeps the elements' pictures and moving layers.
//
// Drawing order, each list from its head (later lies on top), elements shifted
// by the scroll offset and only those of the current tab: graphics, remote drawn
// objects, input windows, output windows, charts; then the data-source and
// command-target panels, which do not scroll. The families' drawing lives in the
// Draw* hooks below.
//
// User-interface thread only; the drawn objects are walked under their list's lock.

#include "drawing/FontSet.h"
#include "drawing/TGraphics.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CDisplayTab;
class CChart;
class CLiveCompositor;
class CFrameLinks;
class CGraphic;
class CSystem;
class HitRecord;
class QPainter;
struct OutputWindowArt;

// What a printer page offers, in device units (the print path's measurements).
struct PrintPage
{
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    int resolutionX = 0;    // printable width in pixels
    int resolutionY = 0;
    int sizeMmX = 0;        // printable width in millimetres
    int sizeMmY = 0;
};

class CDisplay : public CTGraphics
{
public:
    static constexpr int kDefaultGridWidth = 12;
    static constexpr COLORREF kDefaultGridColour = 0xF0F0F0;

    CDisplay();
    ~CDisplay() override;
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    // Binds the renderer to the main frame's links (tabs, registries, drawn objects,
    // system model), the view's fonts and hit record, and the canvas rectangle (view
    // client coordinates). The drawn objects are deleted, the fonts created. Returns 0.
    int Initialize(CFrameLinks* frame, CFontSet* fonts, HitRecord* hitRecord, const RECT& canvas);
    bool IsBound() const { return m_pFrame != nullptr; }
    // New buffers of the rectangle's size, then background and render. 0 and nothing
    // else for a rectangle with no width or height, or before Initialize.
    int Resize(const RECT& canvas);
    void RenderBackground();
    // The whole tab (a frame after an edit, printing, a picture): every area repainted
    // from the cached pictures, those of elements whose settings, selection or the run
    // state changed since their picture was made drawn anew first (an edit need not
    // mark what it changed). The first frame of a tab makes every picture.
    void Render();
    // The whole tab in one pass, every element drawn straight onto the object layer
    // without pictures: what the cached pictures must show (tests, benches). The next
    // live frame repaints the whole canvas from the pictures.
    void RenderOnePass();
    // The live refresh: repaints the areas of the elements that changed (all of the
    // canvas when pictures or layers went stale) from the cached pictures, then presents
    // those areas. False when nothing changed: nothing was drawn or presented.
    bool RenderLive();
    // The next live frame repaints the whole canvas; with `pictures`, it also makes
    // every picture anew (something they show may have changed).
    void InvalidateLive(bool pictures);
    // What the last Present or RenderLive presented, in buffer coordinates.
    const QRegion& PresentedRegion() const { return m_presented; }
    // Composes the present buffer and tells the view (SetPresentHandler).
    void Present();
    // Stores the width (below 1 gives 1) and renders the background layer. Returns 0.
    int SetGridWidth(int width);
    // Scroll offset += (x, y) - last mouse point; the point becomes the last one. Returns 0.
    int ScrollBy(int x, int y);
    // Prints the object layer fitted to the page, its outline and the system's name.
    void DrawForPrint(QPainter& painter, const PrintPage& page);
    // The outline of the rectangle with a pen of the width and colour, right and bottom edges inside.
    static void DrawRectFrame(QPainter& painter, const RECT& rect, int penWidth, COLORREF colour);

    // Remote drawn objects ("shape", "move"), kept by the frame's links.
    int AddDrawnObject(qint32 id, qint32 x, qint32 y, qint32 width, qint32 height);
    int MoveDrawnObject(qint32 id, qint32 dx, qint32 dy);

    // ---- Hit tests (DisplayHitTest.cpp). Window points are the view's client
    // coordinates; P = window point - canvas top-left, M = P - scroll offset.
    // Panels first (at P; source panels 73, then target panels 77), then, while
    // live, output windows, input windows, charts and processing components, else
    // input windows, output windows, charts, processing components and graphics (at
    // M), each list from its tail: what is drawn on top is hit. The record's type
    // after the test (-1: nothing).
    int HitTest(int x, int y, HitRecord* record);
    // 0 outside the canvas, else the type (on the renderer's own record).
    int HitTestMove(int x, int y);
    // The record reset; 0 outside the canvas; else the last mouse point, the hit, the
    // pressed hit and the grab offset (the point within the object hit).
    int HitTestClick(unsigned flags, int x, int y, HitRecord& record);
    // The same; without Shift (MK_SHIFT) in the flags every selection is cleared first.
    int HitTestRButtonDown(unsigned flags, int x, int y, HitRecord& record);
    int HitTestRButtonUp(unsigned flags, int x, int y, HitRecord& record);
    static constexpr unsigned MK_SHIFT = 0x4;
    // Hit types.
    enum HitType : int {
        HIT_NONE = -1,
        HIT_GRAPHIC = 25,
        HIT_CHART = 31,
        HIT_INPUT_WINDOW = 70,
        HIT_OUTPUT_WINDOW = 72,
        HIT_SOURCE_PANEL = 73,
        HIT_TARGET_PANEL = 77,
        HIT_PROCESSING_COMPONENT = 90,
    };
    // A graphic's or chart's answer for a model point: 0 outside, 1 body, 2..5 the
    // top-left, top-right, bottom-right and bottom-left handles.
    static int GraphicHitTest(const CGraphic& graphic, int x, int y);
    static int ChartHitTest(const CChart& chart, int x, int y);

    // The tab shown: the current tab id's tab (the first tab for id 0), or none.
    CDisplayTab* CurrentTab() const;
    // The id the elements of the tab shown carry; resolved at each background render.
    qint32 CurrentTabId() const { return m_nTabId; }
    bool IsOnCurrentTab(qint32 tabId) const { return tabId == m_nTabId; }
    CSystem* System() const;
    CFrameLinks* Frame() const { return m_pFrame; }
    CFontSet& Fonts() const { return *m_pFonts; }
    HitRecord* GetHitRecord() const { return m_pHitRecord; }
    void SetHitRecord(HitRecord* record) { m_pHitRecord = record; }
    // Called after every Present (the view repaints).
    void SetPresentHandler(std::function<void()> handler) { m_onPresent = std::move(handler); }

    // Where an element of the tab shown (an input or output window, or a chart) paints,
    // with everything it draws beside itself, in tab coordinates; empty for others.
    QRect PaintedArea(class CNode& element);
    // Moves a new element right (or, at the visible edge, down) to the nearest place
    // where what it paints is clear of the other windows and charts of the tab shown
    // and its top is in view; false when it stays where it was put.
    bool MakeRoomFor(class CNode& element);

    const QImage& BackgroundLayer() const { return m_background; }
    const QImage& ObjectLayer() const { return m_objects; }
    // The object layer with what is drawn over it, as presented.
    const QImage& PresentBuffer() const;
    // Draws what was presented within `region` (the painter's coordinates, the canvas's
    // corner at `at`), as the view's paint event shows it; leaves the painter unclipped.
    void ShowWithin(QPainter& painter, const QPoint& at, const QRegion& region) const;

    // ---- Drawing hooks of the element families, called by RenderOnePass in this order on
    // the object layer (scroll offset m_ptScroll; IsOnCurrentTab filters). -------
    void DrawTabPicture(QPainter& painter, const CGraphic& picture);   // a tab's background picture, no offset
    void DrawGraphics(QPainter& painter);       // CGraphic (graphic manager's list)
    void DrawDrawnObjects(QPainter& painter);   // CDeviceDrawnObject: rectangle and "Rect: %d"
    void DrawInputWindows(QPainter& painter);   // CUDPGauge (system model's input windows)
    void DrawProcessingComponents(QPainter& painter);   // CBVComponent
    void DrawOutputWindows(QPainter& painter);  // COutputWindow
    void DrawCharts(QPainter& painter);         // CChart: Render, then Draw
    void DrawDataPanels(QPainter& painter);     // source panels, then target panels, registry order

    COLORREF m_crBackground = 0xFFFFFF;
    RECT m_rcBuffer;
    RECT m_rcCanvas;
    POINT m_ptLastMouse;
    POINT m_ptScroll;
    int m_nConnectorStyle = 0;
    COLORREF m_crGrid = kDefaultGridColour;
    int m_nGridWidth = kDefaultGridWidth;
    bool m_bShowGrid = true;

private:
    void DrawGrid(QPainter& painter);
    void RenderBase();
    // Whether the base layer was drawn for another tab, scroll offset, size, background
    // or drawn objects than the current ones.
    bool BaseOutdated() const;
    // A key of what the base layer shows of the graphics of the tab (as stored, selected,
    // with their pictures): a command may change one without marking anything.
    size_t GraphicsKey() const;
    // `live`: a live frame's region, whose parts clear of the tab strip show from the
    // object layer (no copy) while nothing else is drawn over the canvas.
    void PresentRegion(const QRegion& region, bool live = false);
    // The present buffer given what the object layer shows outside the tab strip, when
    // live frames left that copy out.
    void CatchUpPresent() const;
    void DrawDragOverlay(QPainter& painter);
    void ResolveTab();
    int RunHitTest(int x, int y, HitRecord& record, bool clearSelection, unsigned flags);
    void SetGrabOffset(HitRecord& record, int px, int py, int mx, int my) const;

    CFrameLinks* m_pFrame = nullptr;
    CFontSet* m_pFonts = nullptr;
    CFontSet m_ownFonts;   // until a view hands over its own
    HitRecord* m_pHitRecord = nullptr;
    QImage m_background;
    QImage m_base;
    QImage m_objects;
    mutable QImage m_present;
    QRegion m_presented;
    // Live frames left the copy out: outside m_presentStrip (the tab strip's area then)
    // the object layer is what shows.
    mutable bool m_bPresentBehind = false;
    QRect m_presentStrip;
    bool m_bOverlaysShown = false;   // the last present drew a drag overlay or the lock notice
    bool m_bBaseStale = true;        // the base layer must be drawn again
    bool m_bRepaintAll = true;       // the next live frame repaints the whole canvas
    bool m_bPresentAll = false;      // a whole render not presented yet: the next live frame presents all
    quint32 m_nDrawnGeneration = 0;  // of the drawn objects in the base layer
    POINT m_ptBaseScroll{};          // the scroll offset the base layer was drawn at
    qint32 m_nBaseTabId = -1;
    std::optional<size_t> m_baseGraphicsKey;   // of the graphics in the base layer, when known
    qint32 m_nTabId = 0;
    std::function<void()> m_onPresent;
    std::unique_ptr<CLiveCompositor> m_pCompositor;   // what live frames draw
};
