#pragma once
// An element's cached picture on the live canvas, and how one is measured. What
// does not move of an input window, an output window or a chart drawn over the
// canvas (face, frame, scale, labels, title) is painted once into an image with
// room for what the element draws beside itself; what moves is drawn into a layer
// of its own (the moving layer) when the element changed. Each image records which
// of its 8 x 8 cells hold a painted pixel and which only opaque ones: the canvas
// blends or copies those cells only, and knows where an image hides what lies
// under it.
//
// Also what every element's drawing is given, in its picture and in a one-pass
// render alike: the painter's starting state, the renderer's gauge canvas (fonts,
// picture strips, the live state) and the output windows' art.

#include "canvas/PixelBlend.h"
#include "display/GaugeCanvas.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QRect>

#include <climits>
#include <functional>
#include <vector>

class CChart;
class CDisplay;
class COutputWindow;
class CUDPGauge;
class CFontSet;
class QPainter;
struct OutputWindowArt;

// An element's cached picture of what does not move, placed relative to the
// element's top-left corner; the area the element paints (picture, window and what
// moves) and the area of what moves as last measured, relative to the same corner.
// A change of value repaints the moving area only.
struct CElementPicture
{
    QImage image;
    QPoint offset;
    QRect area;
    QRect moving;
    bool valid = false;
    bool direct = false;   // too large to cache: drawn in one pass
    size_t key = 0;        // components and panels: what they showed; the others: SettingsKey
    // Which cells of kCell x kCell pixels of the image hold a painted pixel: a
    // picture's rectangle is mostly empty around its labels and face.
    static constexpr int kCell = 8;
    std::vector<bool> painted;
    // What moves, drawn into a layer of its own over the moving area when the element
    // changed: a repainted neighbour's rectangle blends it instead of drawing it again.
    QImage sprite;
    bool spriteStale = true;
    // What moves as painted while the picture was measured, over the moving area: the
    // first moving layer, unless the canvas cuts that area (dropped after that frame).
    QImage measuredMoving;
    // The part of the moving area (from the element's corner) the layer holds: what
    // the canvas showed of it when it was drawn. A scroll that shows another part
    // needs the layer drawn again, even at the same size.
    QRect spriteCut;
    int columns = 0;
    // The layer as the canvas shows it, kept while a new one is drawn: only the pixels
    // where the two differ are repainted. Its painted and opaque cells, as the moving
    // layer's below: the new layer's cells that equal it keep their marks.
    QImage shown;
    QRect shownBounds;
    std::vector<bool> shownPainted;
    std::vector<bool> shownOpaque;
    // Where the element stood (its own rectangle) when the picture was made, and where
    // the canvas last placed the picture: a move or a new size needs no mark to show.
    QRect placed;
    QPoint shownAt;

    // Starts a window's picture at the window's size (at least 1 x 1); false when the
    // window is too large to cache and is drawn in one pass, with room for its labels.
    bool Begin(const RECT& r, int& w, int& h);
    // The cells of the last due area where the moving layer drawn anew differed from
    // the one shown, row by row from that area's corner.
    std::vector<bool> changed;
    // The moving layer's painted cells and their bounds (layer coordinates).
    std::vector<bool> spritePainted;
    int spriteColumns = 0;
    QRect spriteBounds;

    // Marks the cells holding a painted pixel (and, when asked, those holding only
    // opaque pixels); returns the bounds of the painted ones.
    static QRect MarkCells(const QImage& image, std::vector<bool>& cells, int& columns,
                           std::vector<bool>* opaque = nullptr, QRect* opaqueBounds = nullptr)
    {
        return vx::MarkPaintedCells(image, kCell, cells, columns, opaque, opaqueBounds);
    }
    // Whether every pixel of `local` (image coordinates) lies in the image in a cell
    // of only opaque pixels: the image hides whatever lies under that area.
    static bool CellsHide(const QImage& image, const std::vector<bool>& opaque, int columns, const QRect& local)
    {
        if (opaque.empty() || local.isEmpty() || !image.rect().contains(local))
            return false;
        for (int cy = local.top() / kCell; cy <= local.bottom() / kCell; ++cy)
            for (int cx = local.left() / kCell; cx <= local.right() / kCell; ++cx)
                if (!opaque[size_t(cy) * size_t(columns) + size_t(cx)])
                    return false;
        return true;
    }
    static bool CellsWithin(const QImage& image, const std::vector<bool>& cells, int columns, const QRect& local)
    {
        const QRect r = local & image.rect();
        if (r.isEmpty())
            return false;
        if (cells.empty())
            return true;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (cells[size_t(cy) * size_t(columns) + size_t(cx)])
                    return true;
        return false;
    }
    // The bounds of the painted cells within `local` (image coordinates), cut to `local`.
    static QRect CellsBounds(const QImage& image, const std::vector<bool>& cells, int columns, const QRect& local)
    {
        const QRect r = local & image.rect();
        // all of the image: its painted part was measured when it was made
        if (r.isEmpty() || cells.empty() || r == image.rect())
            return r;
        int left = INT_MAX;
        int right = -1;
        int top = -1;
        int bottom = -1;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (cells[size_t(cy) * size_t(columns) + size_t(cx)]) {
                    left = qMin(left, cx);
                    right = qMax(right, cx);
                    if (top < 0)
                        top = cy;
                    bottom = cy;
                }
        if (top < 0)
            return QRect();
        return QRect(left * kCell, top * kCell, (right - left + 1) * kCell, (bottom - top + 1) * kCell) & r;
    }
    void MarkPainted() { MarkCells(image, painted, columns, &opaque, &opaqueBounds); }
    void MarkSprite()
    {
        spriteBounds = MarkCells(sprite, spritePainted, spriteColumns, &spriteOpaque, &spriteOpaqueBounds);
    }
    // Whether the marks are of a layer of the moving layer's size, cell for cell.
    bool FitsSprite(const std::vector<bool>& marks) const
    {
        return marks.size() == size_t(SpriteAcross()) * size_t((sprite.height() + kCell - 1) / kCell);
    }
    int SpriteAcross() const { return (sprite.width() + kCell - 1) / kCell; }
    std::vector<bool> opaque;         // the picture's cells of only opaque pixels
    QRect opaqueBounds;
    std::vector<bool> spriteOpaque;   // the moving layer's
    QRect spriteOpaqueBounds;
    // Whether a painted cell lies within `local` (image coordinates).
    bool PaintsWithin(const QRect& local) const { return CellsWithin(image, painted, columns, local); }
    // Calls `cell` with each painted cell of the moving layer within `local` (layer
    // coordinates) until it returns true; whether one did.
    template <typename Cell> bool AnySpriteCell(const QRect& local, Cell cell) const
    {
        const QRect r = local & spriteBounds;
        if (r.isEmpty())
            return false;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (spritePainted[size_t(cy) * size_t(spriteColumns) + size_t(cx)]
                    && cell(QRect(cx * kCell, cy * kCell, kCell, kCell) & r))
                    return true;
        return false;
    }
};

// A picture of a window (width x height) measured in a transparent scratch image with
// room on every side: `paintStatic` paints what is cached, `paintMoving` (when given)
// what moves, both at the window's corner (x, y) in the scratch image. Fills image,
// offset and area (relative to the window's corner) and the area of what moves (as
// painted, with room to grow, and all of `movingHull`). When asked, `movingImage` gets
// what moves as painted over that area, if none of it reached past the scratch image.
using PaintAt = std::function<void(QPainter& painter, int x, int y)>;
void MeasurePicture(QImage& image, QPoint& offset, QRect& area, QRect& moving, int width, int height,
                    const CFontSet& fonts, const PaintAt& paintStatic, const PaintAt& paintMoving = PaintAt(),
                    const QRect& movingHull = QRect(), QImage* movingImage = nullptr);

// An element's picture made anew: what does not move measured and painted, and the
// area of what moves (as measured now, grown by where its values can take it). A
// window too large to cache gets no image and is drawn whole when due.
// What an element's picture is made from, as one number: its stored settings (what a
// project file keeps of it), its selection and whether the system runs. Two equal keys
// draw the same picture. Call under the model lock: receivers write some of it.
size_t SettingsKey(CUDPGauge& window, bool live);
size_t SettingsKey(COutputWindow& window, bool live);
size_t SettingsKey(CChart& chart, bool live);

void MakeInputPicture(CElementPicture& picture, CUDPGauge& window, const CDisplay& display);
void MakeOutputPicture(CElementPicture& picture, const COutputWindow& window, const OutputWindowArt& art,
                       const CFontSet& fonts);
void MakeChartPicture(CElementPicture& picture, CChart& chart, const CFontSet& fonts);

// The painter state every element finds when it is drawn (as a one-pass render sets it).
void StartElementPainter(QPainter& painter, const CFontSet& fonts);

// A picture list's cells side by side in one image, as the elements' drawing takes them.
const QImage& ListStrip(int listId);

// The fonts and picture strips output windows draw with.
OutputWindowArt MakeOutputWindowArt(const CFontSet& fonts);

// What input windows ask of the renderer: its fonts, its picture strips and the live state.
class RendererGaugeCanvas : public CGaugeCanvas
{
public:
    explicit RendererGaugeCanvas(const CDisplay& display) : m_display(display) {}

    QFont Font(int slot) const override;
    void DrawListImage(QPainter& painter, int list, int index, int x, int y, int w, int h) const override;
    bool IsLive() const override;

private:
    const CDisplay& m_display;
};
