#pragma once
// The canvas renderer: draws the current display tab into buffers of the canvas
// size (background: tab colour, picture or grid; base: the background, graphics
// and drawn objects; objects: the base and every element; present: the objects and
// what the mouse drags, the tab strip and the locked notice). Rendering and
// presenting are separate: the view renders after a change and only presents to
// repaint; its paintEvent shows PresentBuffer().
//
// Two ways to render. Render() draws the whole tab in one pass, every element
// painting what does not move and then what moves (design-time frames after a
// command, a click or a drag; printing and picture export). RenderLive() is the live
// refresh: it composes cached layers and repaints only the rectangles of elements
// whose values or state changed since the last frame; a frame on which nothing
// changed draws nothing and presents nothing. The layers: the base (background,
// graphics, drawn objects) and the composed layer (the base with every element's
// cached picture over it, in drawing order) and, per element, a layer of what moves
// (drawn anew only when the element changed). A changed element's moving layer is
// drawn anew beside the one the canvas shows and only the 8 x 8 cells where the two
// differ are repainted and presented (nothing when they are equal); a line, column
// or bar chart's kept frame made anew with new samples is compared the same way. A
// repainted rectangle is
// restored from the composed layer in one copy and the moving layers of the elements
// over it are blended again; the part where what moves of one element lies under a
// later element's picture is repainted in drawing order cell by cell: each 8 x 8 cell
// from the last layer that hides it (a picture, moving layer or a line, column or bar
// chart's kept frame, opaque there), else from the base, and every later picture and
// moving layer blended again over its painted cells only: a neighbour that did not
// change is never drawn again, only copied and blended. A rectangle as large as the
// canvas goes layer by layer instead, each layer blended in one piece.
//
// The split every element kind follows (new kinds plug into the same three points):
// - what is cached: what does not move (face, frame, scale, ticks, labels, title; a
//   chart's axes, value grid and labels) is painted once into the element's picture;
//   input windows paint it in their kPassStatic pass (GaugeCanvas.h), charts in
//   DrawStatic (ChartHelper.h; what a helper draws beside its chart, a title or
//   binding labels, in DrawStaticOnCanvas), output windows their annotations, title
//   and command strip (COutputWindow::kDrawStatic). A chart drawn over the canvas
//   (round or irregular) gets its picture measured as a window's is;
// - what moves: the needle, fill, value text, traces, lamps, an output window's face
//   and value, painted into the element's moving layer on a frame after it changed
//   (kPassDynamic, DrawDynamic, kDrawDynamic; a chart helper's DrawDynamicOnCanvas)
//   and blended over the picture, clipped to the element's moving area
//   (as measured with the picture, grown by where its values can take it:
//   CUDPGauge::MovingHull, COutputWindow::MovingHull). A kind whose moving part
//   cannot be told apart draws all of itself as moving (no picture);
// - when the cache is stale: the element's InvalidateStatic() (settings, size, look,
//   font; ElementMarks.h, Chart.h), a move or a new size of the element's rectangle
//   even when nothing marked it (its moving layer is drawn anew with the picture, and
//   where it stood is repainted), every one-pass Render() (it may follow any edit,
//   so the next live frame makes the tab's pictures anew), a tab switch, a resize or
//   a new background. Receivers of values call MarkChanged() (any thread, one atomic
//   store); the live frame takes the marks and repaints those areas only, blending
//   the layers of every element that overlaps them in the usual order.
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
#include <unordered_map>
#include <vector>

class CDisplayTab;
class CChart;
struct CElementPicture;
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
    // The whole tab in one pass; the next live frame makes the pictures anew.
    void Render();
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
    const QImage& PresentBuffer() const { return m_present; }

    // ---- Drawing hooks of the element families, called by Render in this order on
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
    using Picture = CElementPicture;
    struct Item;
    void DrawGrid(QPainter& painter);
    void RenderBase();
    // An area to repaint. `cells`, when set, marks which of its 8 x 8 cells (row by
    // row from its corner) changed: the others show what they should already.
    struct Due
    {
        QRect rect;
        const std::vector<bool>* cells = nullptr;
    };
    // `areas`: the live frame's, when the region is theirs (only their changed cells are copied).
    void PresentRegion(const QRegion& region, const std::vector<Due>* areas = nullptr);
    // Live frames: the areas due, the drawing list of the tab's elements, the
    // composed layer and drawing the elements over a rectangle.
    std::vector<Due> CollectDue(bool everything);
    static std::vector<Due> RepaintAreas(std::vector<Due> areas, const QRect& within);
    void Compose();
    void PaintRects(const std::vector<Due>& areas);
    void PaintComposed(QPainter& painter, const Due& due);
    // `over`: the elements over the rectangle (or a larger one), in drawing order;
    // `cells`: as a due area's.
    void PaintInOrder(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over,
                      const std::vector<bool>* cells = nullptr);
    // The rectangle in drawing order cell by cell, each cell from the last layer that
    // hides it; false (nothing drawn) when an element over it is not drawn from images.
    bool PaintCellsInOrder(const QRect& rect, const std::vector<const Item*>& over, const std::vector<bool>* cells);
    // A line, column or bar chart's kept frame, made when due; null for other items.
    const QImage* KeptFrame(const Item& item);
    // Whether the item's picture, or its moving layer, hides all of the rectangle.
    bool HidesWithPicture(const Item& item, const QRect& rect) const;
    bool HidesWithMoving(const Item& item, const QRect& rect);
    void PaintFromComposed(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over);
    // The canvas's sunken edge over the rectangle, where it reaches it (`clip`: the
    // painter is not clipped to the rectangle yet).
    void EdgeWithin(QPainter& painter, const QRect& rect, bool clip);
    // Blends a picture's or moving layer's rectangle at the point (within the clip the
    // painter holds); straight into m_pBlendInto when that is what the painter paints.
    void Blend(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source);
    void DrawItemStatic(QPainter& painter, const Item& item, const QRect& clip);
    void DrawItemDynamic(QPainter& painter, const Item& item, const QRect& clip);
    void DrawMoving(QPainter& painter, const Item& item);
    // Draws the item's moving layer anew when it changed; false for items drawn
    // straight onto the canvas (no layer).
    bool EnsureSprite(const Item& item);
    // The moving layer cleared and drawn anew (its cells not marked).
    void DrawSprite(const Item& item);
    // An item marked changed: the area to repaint (for a moving layer, the cells where
    // the layer drawn anew differs from the one shown).
    Due ChangedArea(const Item& item);
    Picture& PictureOf(const void* element);
    const OutputWindowArt& Art();   // made once per set of pictures (fonts may change)
    void MakeInputPicture(Picture& picture, class CUDPGauge& window);
    void MakeOutputPicture(Picture& picture, const class COutputWindow& window);
    void MakeChartPicture(Picture& picture, CChart& chart);
    RECT Shifted(RECT r) const;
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
    QImage m_present;
    QImage m_composed;   // the base and every element's cached picture, in drawing order
    QImage* m_pBlendInto = nullptr;   // the layer the painting pictures blend into without a painter
    QRegion m_presented;
    bool m_bOverlaysShown = false;   // the last present drew a drag overlay or the lock notice
    std::vector<Item> m_items;   // the elements of the tab in drawing order (live frames)
    std::unique_ptr<OutputWindowArt> m_pArt;
    std::unordered_map<const void*, std::unique_ptr<Picture>> m_pictures;
    bool m_bBaseStale = true;        // the base layer must be drawn again
    bool m_bRepaintAll = true;       // the next live frame repaints the whole canvas
    bool m_bPicturesStale = true;    // the next live frame makes every picture anew
    bool m_bComposedStale = true;    // a picture or the base changed: compose anew
    quint32 m_nDrawnGeneration = 0;  // of the drawn objects in the base layer
    POINT m_ptBaseScroll{};          // the scroll offset the base layer was drawn at
    qint32 m_nBaseTabId = -1;
    int m_nLiveFrame = 0;
    qint32 m_nTabId = 0;
    std::function<void()> m_onPresent;
};
