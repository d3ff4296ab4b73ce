#pragma once
// The live canvas's compositor: what a live frame (CDisplay::RenderLive) draws, apart
// from the widget-facing renderer that presents it. It keeps, per element of the tab
// shown, a cached picture of what does not move and a layer of what moves (drawn anew
// only when the element changed; ElementPicture.h), and the composed layer (the base
// with every element's picture over it, in drawing order). A frame collects what is
// due: the areas of the elements whose values or state changed since the last frame;
// a frame on which nothing changed draws nothing. A changed element's moving layer is
// drawn anew beside the one the canvas shows and only the 8 x 8 cells where the two
// differ are repainted (nothing when they are equal); a line, column or bar chart's
// kept frame made anew with new samples is compared the same way (one whose time axis
// scrolled differs nearly everywhere: it is copied whole, and what lies over it blended
// again, with no compare). A repainted
// rectangle is restored from the composed layer in one copy and the moving layers of
// the elements over it are blended again; the part where what moves of one element
// lies under a later element's picture is repainted in drawing order cell by cell:
// each 8 x 8 cell from the last layer that hides it (a picture, moving layer or a
// line, column or bar chart's kept frame, opaque there), else from the base, and
// every later picture and moving layer blended again over its painted cells only: a
// neighbour that did not change is never drawn again, only copied and blended. A
// rectangle as large as the canvas goes layer by layer instead, each layer blended
// in one piece.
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
//   where it stood is repainted), a change of what the element stores, of its
//   selection or of the run state, found by a frame that may follow an edit (Render:
//   each picture remembers a key of the element's stored settings it was made from,
//   CheckSettings), or a redraw of everything while live (CDisplay::InvalidateLive;
//   a tab switch, a resize or a new background keep the pictures). Receivers of values
//   call MarkChanged() (any thread, one atomic store); the live frame takes the marks
//   and repaints those areas only, blending the layers of every element that overlaps
//   them in the usual order. What moves of an element that a later chart's kept frame
//   hides whole is drawn only once something shows it again.
//
// User-interface thread only.

#include "platform/Geometry.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <unordered_map>
#include <vector>

class CChart;
class CDisplay;
class CNode;
class COutputWindow;
class CUDPGauge;
class QPainter;
struct CElementPicture;
struct OutputWindowArt;

// An area of the canvas a live frame repaints. `cells`, when set, marks which of its
// 8 x 8 cells (row by row from its corner) changed: the others show what they should
// already. `element`, when set, is the one whose change they show: where a later
// element's layer hides a cell, the change does not show and the cell is unmarked.
// `layered`: the area is the element's kept frame, which hides all that lies under
// it; it is painted from that frame up, layer by layer (a chart that scrolled differs
// nearly everywhere: looking for its changed cells would cost more than the copy).
struct DueArea
{
    QRect rect;
    std::vector<bool>* cells = nullptr;
    const void* element = nullptr;
    bool layered = false;
};

class CLiveCompositor
{
public:
    // Draws for the display (its tab, scroll offset, fonts and lists) from its base
    // layer into its object layer; both stay the display's.
    CLiveCompositor(CDisplay& display, const QImage& base, QImage& objects);
    ~CLiveCompositor();
    CLiveCompositor(const CLiveCompositor&) = delete;
    CLiveCompositor& operator=(const CLiveCompositor&) = delete;

    // The next frame makes every picture anew (something they show may have changed).
    void InvalidatePictures() { m_bPicturesStale = true; }
    // Whether live frames keep the pictures current (none was made stale since the last).
    bool PicturesCurrent() const { return !m_bPicturesStale; }
    // The base layer was drawn again: the composed layer is made anew.
    void InvalidateComposed() { m_bComposedStale = true; }
    // Before a frame that may follow an edit: the tab's elements whose settings, selection
    // or the run state differ from what their picture was made from are marked stale
    // (a command may change a setting without marking the element).
    void CheckSettings();
    // A live frame's areas to repaint, after taking the marks of the tab's elements
    // (all of the object layer with `everything`); empty when nothing changed.
    std::vector<DueArea> CollectDue(bool everything);
    // Repaints the areas in the object layer.
    void Paint(const std::vector<DueArea>& areas);
    // Where an input or output window or a chart paints, with everything it draws
    // beside itself, in tab coordinates, from a picture measured now; empty for others.
    QRect PaintedArea(CNode& element);

private:
    using Due = DueArea;
    using Picture = CElementPicture;
    // One element of the tab as a live frame draws it, in drawing order: where its
    // cached picture lies (charts: their paint rectangle; empty when it has none) and
    // its moving area (all of it for elements drawn whole each time), on the canvas.
    struct Item
    {
        // kChartPicture: a chart drawn over the canvas, its picture cached by the canvas
        enum Kind { kInput, kComponent, kOutput, kChart, kChartPicture, kSourcePanel, kTargetPanel };
        Kind kind;
        void* element = nullptr;
        const Picture* picture = nullptr;
        QPoint at;   // the element's corner the picture is placed from
        QRect still;
        QRect moving;
        // where what moves paints every pixel opaquely, hiding what lies under it (a line,
        // column or bar chart's kept frame)
        QRect opaque;
    };

    static std::vector<Due> RepaintAreas(std::vector<Due> areas, const QRect& within);
    // The composed layer, composed anew first when stale (only a repaint that copies
    // from it pays for that).
    const QImage& Composed();
    void PaintComposed(QPainter& painter, const Due& due);
    // `over`: the elements over the rectangle (or a larger one), in drawing order;
    // `cells` and `changed`: as a due area's cells and element.
    void PaintInOrder(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over,
                      std::vector<bool>* cells = nullptr, const void* changed = nullptr);
    // The rectangle layer by layer, each in one piece, from the last element that hides
    // all of it (else from the base).
    void PaintLayers(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over);
    // The rectangle in drawing order cell by cell, each cell from the last layer that
    // hides it; false (nothing drawn) when an element over it is not drawn from images.
    bool PaintCellsInOrder(const QRect& rect, const std::vector<const Item*>& over, std::vector<bool>* cells,
                           const void* changed);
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
    // Whether the item's moving layer shows it as it stands now (drawn since it
    // changed, for the part of it the canvas shows).
    static bool SpriteCurrent(const Item& item);
    // The moving layer cleared and drawn anew (its cells not marked).
    void DrawSprite(const Item& item);
    // An item marked changed: the area to repaint (for a moving layer, the cells where
    // the layer drawn anew differs from the one shown).
    Due ChangedArea(const Item& item);
    Picture& PictureOf(const void* element);
    // Notes what the element's picture (a chart's kept still part) is made from now, in
    // its picture's key.
    template <typename Element> void RememberSettings(Element& element);
    const OutputWindowArt& Art();   // made once per set of pictures (fonts may change)
    RECT Shifted(RECT r) const;

    CDisplay& m_display;
    const QImage& m_base;   // background, graphics and drawn objects
    QImage& m_objects;      // what the display presents
    QImage m_composed;      // the base and every element's cached picture, in drawing order
    QImage* m_pBlendInto = nullptr;   // the layer the painting pictures blend into without a painter
    std::vector<Item> m_items;        // the elements of the tab in drawing order
    std::unique_ptr<OutputWindowArt> m_pArt;
    std::unordered_map<const void*, std::unique_ptr<Picture>> m_pictures;
    bool m_bPicturesStale = true;     // the next frame makes every picture anew
    bool m_bComposedStale = true;     // a picture or the base changed: compose anew
    bool m_bCollecting = false;       // within CollectDue: the item list is not whole yet
    int m_nLiveFrame = 0;
};
