// The live compositor's repaint of the due areas: from the composed layer where
// nothing moving lies, else cell by cell through the elements' layers in their order.

#include "canvas/LiveCompositor.h"

#include "canvas/Display.h"
#include "canvas/ElementPicture.h"
#include "canvas/PixelBlend.h"
#include "charts/Chart.h"
#include "drawing/TGraphics.h"

#include <QPainter>

#include <algorithm>
#include <climits>

void CLiveCompositor::Paint(const std::vector<Due>& areas)
{
    QPainter painter(&m_objects);
    m_pBlendInto = &m_objects;
    for (const Due& due : areas)
        PaintComposed(painter, due);
    m_pBlendInto = nullptr;
}

namespace {

// Whether the item's cached picture paints anything within the area (canvas
// coordinates); a picture with no record of its painted cells (an opaque chart's)
// fills its rectangle.
template <typename ItemType> bool StillPaintsWithin(const ItemType& item, const QRect& area)
{
    if (!item.still.intersects(area))
        return false;
    if (!item.picture || item.picture->painted.empty())
        return true;
    return item.picture->PaintsWithin(area.translated(-item.still.topLeft()));
}

} // namespace

void CLiveCompositor::PaintComposed(QPainter& painter, const Due& due)
{
    const QRect& rect = due.rect;
    // the elements over the rectangle, and where what moves of one lies under a
    // later one's picture: those parts cannot come from the composed layer
    thread_local std::vector<const Item*> over;
    over.clear();
    const auto meets = [&](const QRect& r) {
        return r.left() <= rect.right() && rect.left() <= r.right() && r.top() <= rect.bottom()
               && rect.top() <= r.bottom() && !r.isEmpty();
    };
    for (const Item& item : m_items)
        if (meets(item.moving) || meets(item.still))
            over.push_back(&item);
    if (due.cells) {
        // only its changed cells, in order: what lies over them decides nothing
        PaintInOrder(painter, rect, over, due.cells, due.element);
        return;
    }
    if (due.layered) {
        PaintLayers(painter, rect, over);
        return;
    }
    QRect tangled;
    std::vector<const Item*> later;
    // once the tangled part holds half of the rectangle, all of it goes in full order
    // (searching further costs more than the copy it would save)
    const qint64 half = qint64(rect.width()) * rect.height() / 2;
    const auto mostly = [&] { return qint64(tangled.width()) * tangled.height() >= half; };
    for (size_t i = 0; i < over.size() && !mostly(); ++i) {
        const QRect moving = over[i]->moving & rect;
        if (moving.isEmpty() || tangled.contains(moving))
            continue;
        // the later elements whose pictures reach what moves here
        later.clear();
        for (size_t j = i + 1; j < over.size(); ++j)
            if (over[j]->still.intersects(moving))
                later.push_back(over[j]);
        if (later.empty())
            continue;
        // where a later picture paints within the area
        const auto underLater = [&](const QRect& area) {
            if (tangled.contains(area))
                return;
            for (const Item* above : later) {
                // a later frame drawn opaquely over the area hides both
                if (above->opaque.contains(area))
                    return;
                if (StillPaintsWithin(*above, area))
                    tangled |= area & above->still;
            }
        };
        // an element with a moving layer: only where that layer holds a painted pixel
        if (EnsureSprite(*over[i])) {
            const QPoint corner = over[i]->moving.topLeft();
            over[i]->picture->AnySpriteCell(moving.translated(-corner), [&](const QRect& cell) {
                underLater(cell.translated(corner));
                return tangled.contains(moving) || mostly();
            });
        } else {
            underLater(moving);
        }
    }
    if (tangled.isEmpty()) {
        PaintFromComposed(painter, rect, over);
        return;
    }
    if (mostly()) {
        PaintInOrder(painter, rect, over);
        return;
    }
    // the tangled part in full order, the rest of the rectangle from the composed layer
    PaintInOrder(painter, tangled, over);
    const QRect parts[4] = {QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right(), tangled.top() - 1)),
                            QRect(QPoint(rect.left(), tangled.bottom() + 1), QPoint(rect.right(), rect.bottom())),
                            QRect(QPoint(rect.left(), tangled.top()), QPoint(tangled.left() - 1, tangled.bottom())),
                            QRect(QPoint(tangled.right() + 1, tangled.top()), QPoint(rect.right(), tangled.bottom()))};
    for (const QRect& part : parts)
        if (part.isValid())
            PaintFromComposed(painter, part, over);
}

void CLiveCompositor::PaintFromComposed(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over)
{
    vx::CopyRegion(m_objects, Composed(), QRegion(rect));
    painter.setClipRect(rect);
    StartElementPainter(painter, m_display.Fonts());
    for (const Item* item : over)
        if (item->moving.intersects(rect))
            DrawItemDynamic(painter, *item, rect);
    EdgeWithin(painter, rect, false);
}

bool CLiveCompositor::HidesWithPicture(const Item& item, const QRect& rect) const
{
    if (!item.picture || item.kind == Item::kChart || !item.still.contains(rect))
        return false;
    const Picture& picture = *item.picture;
    return Picture::CellsHide(picture.image, picture.opaque, picture.columns, rect.translated(-item.still.topLeft()));
}

bool CLiveCompositor::HidesWithMoving(const Item& item, const QRect& rect)
{
    if (!item.moving.contains(rect) || !EnsureSprite(item))
        return false;
    const Picture& picture = *item.picture;
    return Picture::CellsHide(picture.sprite, picture.spriteOpaque, picture.spriteColumns,
                              rect.translated(-item.moving.topLeft()));
}

bool CLiveCompositor::PaintCellsInOrder(const QRect& rect, const std::vector<const Item*>& over,
                                        std::vector<bool>* cells, const void* changed)
{
    constexpr int kCell = Picture::kCell;
    const int columns = (rect.width() + kCell - 1) / kCell;
    const int rows = (rect.height() + kCell - 1) / kCell;
    // The layer's cells that one column (or row) of the rectangle's cells meets,
    // first to last (none when last < first), and whether it lies wholly in the image.
    struct Span
    {
        int first;
        int last;
        bool whole;
    };
    // the image layers over the rectangle, bottom first: pictures, moving layers and
    // kept frames; an element that paints otherwise leaves the work to the painter
    struct Layer
    {
        const QImage* image;
        QPoint corner;
        const std::vector<bool>* painted;   // null: paints all of its image
        const std::vector<bool>* opaque;    // null: hides all of its image
        int columns;
        // the rectangle's cells where it may paint and where it may hide, first to last
        int paintLeft, paintTop, paintRight, paintBottom;
        int hideLeft, hideTop, hideRight, hideBottom;
        size_t spans;   // its columns' spans, then its rows', over the cells where it may paint
        size_t item;    // its element's place in `over`
    };
    thread_local std::vector<Layer> layers;
    thread_local std::vector<Span> spans;
    layers.clear();
    spans.clear();
    // the rectangle's cells within an area of the canvas (none: right < left)
    const auto cellsOf = [&](const QRect& area, int& left, int& top, int& right, int& bottom) {
        const QRect within = vx::Meet(area, rect);
        if (within.isEmpty()) {
            left = top = 0;
            right = bottom = -1;
            return;
        }
        left = (within.left() - rect.left()) / kCell;
        right = (within.right() - rect.left()) / kCell;
        top = (within.top() - rect.top()) / kCell;
        bottom = (within.bottom() - rect.top()) / kCell;
    };
    const auto spansOf = [&](int from, int last, int count, int corner, int size) {
        for (int c = 0; c < count; ++c) {
            const int a = from + c * kCell - corner;
            const int b = std::min(last, from + c * kCell + kCell - 1) - corner;
            const int la = std::max(a, 0);
            const int lb = std::min(b, size - 1);
            spans.push_back(la > lb ? Span{0, -1, false} : Span{la / kCell, lb / kCell, la == a && lb == b});
        }
    };
    // the elements up to this place in `over` are the changed one and those under it
    size_t changedUpTo = over.size();
    // a kept frame over all of the rectangle hides every element under it: those are
    // not looked at
    size_t place = 0;
    for (size_t k = over.size(); k > 0; --k)
        if (over[k - 1]->opaque.contains(rect)) {
            place = k - 1;
            break;
        }
    if (changed)
        for (size_t k = 0; k < place; ++k)
            if (over[k]->element == changed)
                changedUpTo = k;
    const auto add = [&](const QImage& image, const QPoint& corner, const std::vector<bool>* painted,
                         const std::vector<bool>* opaque, int layerColumns, const QRect& paints, const QRect& hides) {
        Layer layer{&image, corner, painted, opaque, layerColumns, 0, 0, -1, -1, 0, 0, -1, -1, spans.size(), place};
        const QRect bounds = image.rect();
        cellsOf(vx::Meet(paints, bounds).translated(corner), layer.paintLeft, layer.paintTop, layer.paintRight,
                layer.paintBottom);
        cellsOf(vx::Meet(hides, bounds).translated(corner), layer.hideLeft, layer.hideTop, layer.hideRight,
                layer.hideBottom);
        if (layer.paintRight < 0)
            return;   // nothing of it here (what it hides it paints)
        // (the spans of the cells where it paints alone)
        layer.hideLeft = std::max(layer.hideLeft, layer.paintLeft);
        layer.hideTop = std::max(layer.hideTop, layer.paintTop);
        layer.hideRight = std::min(layer.hideRight, layer.paintRight);
        layer.hideBottom = std::min(layer.hideBottom, layer.paintBottom);
        spansOf(rect.left() + layer.paintLeft * kCell, rect.right(), layer.paintRight - layer.paintLeft + 1,
                corner.x(), bounds.width());
        spansOf(rect.top() + layer.paintTop * kCell, rect.bottom(), layer.paintBottom - layer.paintTop + 1,
                corner.y(), bounds.height());
        layers.push_back(layer);
    };
    for (; place < over.size(); ++place) {
        const Item* item = over[place];
        if (changed && item->element == changed)
            changedUpTo = place;
        const bool still = item->still.intersects(rect);
        const bool moving = item->moving.intersects(rect);
        if (!still && !moving)
            continue;
        if (item->kind == Item::kChart) {
            // a kept frame with nothing beside it (no selection, no helper's texts)
            const auto* chart = static_cast<const CChart*>(item->element);
            if (item->opaque.isEmpty() || chart->m_pHelper)
                return false;
            const QImage* frame = KeptFrame(*item);
            if (!frame)
                return false;
            add(*frame, item->opaque.topLeft(), nullptr, nullptr, 0, frame->rect(), frame->rect());
            continue;
        }
        const bool images = (item->kind == Item::kInput || item->kind == Item::kOutput
                             || item->kind == Item::kChartPicture)
                            && item->picture && !item->picture->direct;
        if (!images)
            return false;
        const Picture& picture = *item->picture;
        if (still && !picture.image.isNull())
            add(picture.image, item->still.topLeft(), &picture.painted, &picture.opaque, picture.columns,
                picture.image.rect(), picture.opaqueBounds);
        if (moving && EnsureSprite(*item))
            add(picture.sprite, item->moving.topLeft(), &picture.spritePainted, &picture.spriteOpaque,
                picture.spriteColumns, picture.spriteBounds, picture.spriteOpaqueBounds);
    }
    // whether any (or every) cell of the layer that the rectangle's cell meets is set
    const auto anyCell = [](const Layer& layer, const std::vector<bool>& cells, const Span& x, const Span& y) {
        for (int cy = y.first; cy <= y.last; ++cy)
            for (int cx = x.first; cx <= x.last; ++cx)
                if (cells[size_t(cy) * size_t(layer.columns) + size_t(cx)])
                    return true;
        return false;
    };
    const auto everyCell = [](const Layer& layer, const std::vector<bool>& cells, const Span& x, const Span& y) {
        for (int cy = y.first; cy <= y.last; ++cy)
            for (int cx = x.first; cx <= x.last; ++cx)
                if (!cells[size_t(cy) * size_t(layer.columns) + size_t(cx)])
                    return false;
        return true;
    };
    // each cell of the rectangle starts from the last layer that hides it (else from the base)
    // (cells that did not change start above every layer: nothing paints them)
    thread_local std::vector<int> start;
    start.assign(size_t(columns) * size_t(rows), -1);
    // (the cells not placed yet: once none is left, the layers below decide nothing)
    size_t open = start.size();
    if (cells)
        for (size_t i = 0; i < start.size(); ++i)
            if (!(*cells)[i]) {
                start[i] = INT_MAX;
                --open;
            }
    for (int l = int(layers.size()) - 1; l >= 0 && open > 0; --l) {
        const Layer& layer = layers[size_t(l)];
        // (by the rectangle's cells: the spans begin at the first where it may paint)
        const Span* xs = spans.data() + layer.spans;
        const Span* ys = xs + (layer.paintRight - layer.paintLeft + 1);
        const int x0 = layer.paintLeft;
        const int y0 = layer.paintTop;
        for (int cy = layer.hideTop; cy <= layer.hideBottom; ++cy) {
            if (!ys[cy - y0].whole)
                continue;
            for (int cx = layer.hideLeft; cx <= layer.hideRight; ++cx) {
                int& first = start[size_t(cy) * size_t(columns) + size_t(cx)];
                if (first < 0 && xs[cx - x0].whole
                    && (!layer.opaque || everyCell(layer, *layer.opaque, xs[cx - x0], ys[cy - y0]))) {
                    first = l;
                    --open;
                }
            }
        }
    }
    // a changed cell that a later element hides shows the same as before: what that
    // element shows changed, if at all, in an area of its own
    if (cells && changedUpTo < over.size())
        for (size_t i = 0; i < start.size(); ++i)
            if (start[i] >= 0 && start[i] != INT_MAX && layers[size_t(start[i])].item > changedUpTo) {
                start[i] = INT_MAX;
                (*cells)[i] = false;
            }
    // the lowest layer any cell starts from: nothing below it is painted
    int lowest = INT_MAX;
    for (const int first : start)
        lowest = std::min(lowest, first);
    if (lowest == INT_MAX)
        return true;
    // runs of cells along each row: the base where nothing hides them, then each layer
    // over the cells that start at or below it and where it paints (copied where it
    // is the start, its cells there being opaque); queued, and run in that order
    thread_local std::vector<vx::PixelRun> queued;
    queued.clear();
    for (int cy = 0; cy < rows && lowest < 0; ++cy) {
        const int* row = start.data() + size_t(cy) * size_t(columns);
        for (int cx = 0; cx < columns;) {
            if (row[cx] >= 0) {
                ++cx;
                continue;
            }
            int to = cx;
            while (to + 1 < columns && row[to + 1] < 0)
                ++to;
            const QRect run = vx::CellRun(rect, kCell, cx, to, cy);
            queued.push_back(vx::PixelRun{&m_base, run.topLeft(), run, false});
            cx = to + 1;
        }
    }
    for (int l = std::max(lowest, 0); l < int(layers.size()); ++l) {
        const Layer& layer = layers[size_t(l)];
        // (by the rectangle's cells: the spans begin at the first where it may paint)
        const Span* xs = spans.data() + layer.spans;
        const Span* ys = xs + (layer.paintRight - layer.paintLeft + 1);
        const int x0 = layer.paintLeft;
        const int y0 = layer.paintTop;
        // 0: nothing; 1: copied (the cell starts here); 2: blended
        const auto how = [&](int cx, int cy) {
            const int first = start[size_t(cy) * size_t(columns) + size_t(cx)];
            if (first > l || xs[cx - x0].last < xs[cx - x0].first)
                return 0;
            if (layer.painted && !anyCell(layer, *layer.painted, xs[cx - x0], ys[cy - y0]))
                return 0;
            return first == l ? 1 : 2;
        };
        for (int cy = layer.paintTop; cy <= layer.paintBottom; ++cy) {
            if (ys[cy - y0].last < ys[cy - y0].first)
                continue;
            for (int cx = layer.paintLeft; cx <= layer.paintRight;) {
                const int mode = how(cx, cy);
                if (mode == 0) {
                    ++cx;
                    continue;
                }
                int to = cx;
                while (to + 1 <= layer.paintRight && how(to + 1, cy) == mode)
                    ++to;
                const QRect run = vx::CellRun(rect, kCell, cx, to, cy);
                queued.push_back(vx::PixelRun{layer.image, run.topLeft(), run.translated(-layer.corner), mode == 2});
                cx = to + 1;
            }
        }
    }
    vx::RunAll(m_objects, queued);
    return true;
}

void CLiveCompositor::PaintInOrder(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over,
                                   std::vector<bool>* cells, const void* changed)
{
    // a large rectangle (a whole canvas) is cheaper layer by layer, each in one piece
    constexpr qint64 kMostCellPixels = 512 * 512;
    if ((cells || qint64(rect.width()) * rect.height() <= kMostCellPixels) && PaintCellsInOrder(rect, over, cells, changed)) {
        EdgeWithin(painter, rect, true);
        return;
    }
    PaintLayers(painter, rect, over);
}

void CLiveCompositor::PaintLayers(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over)
{
    // from the last layer that hides the whole rectangle (an element's kept frame,
    // picture or moving layer), else from the base
    size_t first = over.size();
    bool fromMoving = false;
    for (; first > 0; --first) {
        const Item& item = *over[first - 1];
        if (item.opaque.contains(rect) || HidesWithPicture(item, rect))
            break;
        if (HidesWithMoving(item, rect)) {
            fromMoving = true;
            break;
        }
    }
    if (first > 0)
        --first;
    else
        vx::CopyRegion(m_objects, m_base, QRegion(rect));
    painter.setClipRect(rect);
    StartElementPainter(painter, m_display.Fonts());
    for (size_t i = first; i < over.size(); ++i) {
        const Item& item = *over[i];
        // a kept frame drawn below covers its own picture; a moving layer that hides
        // the rectangle covers it too
        if (StillPaintsWithin(item, rect) && !item.opaque.contains(item.still & rect) && !(fromMoving && i == first))
            DrawItemStatic(painter, item, rect);
        if (item.moving.intersects(rect))
            DrawItemDynamic(painter, item, rect);
    }
    EdgeWithin(painter, rect, false);
}

void CLiveCompositor::EdgeWithin(QPainter& painter, const QRect& rect, bool clip)
{
    // the canvas's sunken edge is two pixels wide
    if (m_display.m_rcBuffer.ToQRect().adjusted(2, 2, -2, -2).contains(rect))
        return;
    if (clip)
        painter.setClipRect(rect);
    CTGraphics::DrawSunkenEdge(painter, m_display.m_rcBuffer);
}
