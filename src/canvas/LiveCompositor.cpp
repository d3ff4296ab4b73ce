#include "canvas/LiveCompositor.h"

#include "canvas/Display.h"
#include "canvas/ElementPicture.h"
#include "canvas/PanelPainter.h"
#include "canvas/PixelBlend.h"
#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "display/OutputWindow.h"
#include "display/OutputWindowArt.h"
#include "display/ProcessingComponentDraw.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/BVComponent.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QScopeGuard>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Panels have no change marks of their own: drawn again when their rows move, and
// every so many live frames for their lamps and state lines.
constexpr int kPanelRefreshFrames = 10;


// Charts kept as the windows are: a picture and a moving layer (CChart::KeptAsPicture;
// a histogram's bars and counts are few, and as images they join the in-order repaint
// of what lies under them).
bool KeptAsPicture(const CChart& chart)
{
    return chart.KeptAsPicture();
}

// Plain charts are opaque over their rectangle: one frame of them (picture and traces)
// is kept and copied wherever it is due again in the same state, as drawing thousands
// of samples costs the same however little is shown.
bool KeepsFrame(const CChart& chart)
{
    return chart.KeepsFrame();
}

} // namespace

CLiveCompositor::CLiveCompositor(CDisplay& display, const QImage& base, QImage& objects)
    : m_display(display), m_base(base), m_objects(objects)
{
}

CLiveCompositor::~CLiveCompositor() = default;

RECT CLiveCompositor::Shifted(RECT r) const
{
    r.Offset(m_display.m_ptScroll.x, m_display.m_ptScroll.y);
    return r;
}

CElementPicture& CLiveCompositor::PictureOf(const void* element)
{
    std::unique_ptr<Picture>& picture = m_pictures[element];
    if (!picture)
        picture = std::make_unique<Picture>();
    return *picture;
}

namespace {

size_t PanelKey(const CCircularTextBuffer& rows, bool selected, bool activity, const RECT& panel, int frame)
{
    size_t key = size_t(rows.GetCount());
    key = key * 31 + (selected ? 1 : 0);
    key = key * 31 + (activity ? 1 : 0);
    key = key * 31 + size_t(panel.left) * 7 + size_t(panel.top);
    return key * 31 + size_t(frame / kPanelRefreshFrames);
}

RECT PanelArea(const RECT& panel, const RECT& rows, bool activity)
{
    RECT r = panel.Inflated(4);
    if (activity && !rows.IsEmpty())
        r = RECT{qMin(r.left, rows.left), qMin(r.top, rows.top), qMax(r.right, rows.right),
                 qMax(r.bottom, rows.bottom + 2)};
    return r;
}

RECT ComponentArea(const CBVComponent& component)
{
    RECT r = component.m_rect;
    const auto grow = [&r](const RECT& o) {
        r = RECT{qMin(r.left, o.left), qMin(r.top, o.top), qMax(r.right, o.right), qMax(r.bottom, o.bottom)};
    };
    for (const CBVInput* input : component.m_inputs.Items<CBVInput>())
        grow(input->m_rect);
    for (const CBVOutput* output : component.m_outputs.Items<CBVOutput>())
        grow(output->m_rect);
    return r.Inflated(4);
}

size_t ComponentKey(const CBVComponent& component)
{
    size_t key = size_t(component.m_bSelected);
    for (const CBVInput* input : component.m_inputs.Items<CBVInput>())
        key = key * 31 + qHash(input->m_strValue);
    return key;
}

} // namespace

// The areas to repaint, each painted on its own with a plain rectangular clip
// (the raster engine's fast paths). Overlapping ones are not joined: joining the
// areas of crowded elements grows into most of the canvas, while painting an
// overlap twice costs only that overlap. Areas inside a whole one are dropped; an
// area cut by the canvas's edge is repainted whole.
std::vector<DueArea> CLiveCompositor::RepaintAreas(std::vector<Due> areas, const QRect& within)
{
    for (Due& due : areas) {
        const QRect cut = due.rect & within;
        if (cut != due.rect)
            due.cells = nullptr;
        due.rect = cut;
    }
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const Due& d) { return d.rect.isEmpty(); }),
                areas.end());
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = 0; j < areas.size();)
            if (j != i && !areas[i].cells && areas[i].rect.contains(areas[j].rect)) {
                areas[j] = areas.back();
                areas.pop_back();
                if (i == areas.size())
                    break;
            } else {
                ++j;
            }
    return areas;
}

std::vector<DueArea> CLiveCompositor::CollectDue(bool everything)
{
    ++m_nLiveFrame;
    m_bCollecting = true;
    const auto collected = qScopeGuard([this] { m_bCollecting = false; });
    CSystem* system = m_display.System();
    std::vector<Due> due;
    // the items marked changed whose moving layer is drawn anew once every item is known
    thread_local std::vector<size_t> changedItems;
    changedItems.clear();
    m_items.clear();
    if (m_bPicturesStale) {
        m_pictures.clear();
        m_pArt.reset();
        m_bComposedStale = true;
        if (system)
            for (CChart* chart : system->m_listCharts.Items<CChart>())
                chart->InvalidateStatic();
    }
    const auto addDue = [&](const Due& area) {
        if (!everything && !area.rect.isEmpty())
            due.push_back(area);
    };
    const auto add = [&](const QRect& area) { addDue(Due{area}); };
    const auto pictureItem = [&](Item::Kind kind, void* element, const Picture& picture, const QPoint& at) {
        Item item{kind, element, &picture, at, QRect(), QRect(), QRect()};
        if (picture.direct) {
            item.moving = picture.area.translated(at);
        } else {
            if (!picture.image.isNull())
                item.still = QRect(at + picture.offset, picture.image.size());
            // its moving layer only where the canvas shows it: a dial's centre read far
            // from its window would else ask for a layer of gigabytes
            item.moving = picture.moving.translated(at) & m_objects.rect();
        }
        m_items.push_back(item);
    };
    if (system) {
        // an element with a picture: made anew when stale, else what moves when it changed
        const auto pictureDue = [&](Item::Kind kind, void* element, const RECT& rc, bool changed, bool stale,
                                    auto makePicture) {
            Picture& picture = PictureOf(element);
            const QPoint at(rc.left + m_display.m_ptScroll.x, rc.top + m_display.m_ptScroll.y);
            const QRect placed = ToQRect(rc);
            const QPoint shownAt = std::exchange(picture.shownAt, at);
            if (!picture.valid || stale || picture.placed != placed) {
                // a new picture, and a new moving layer with it: what moves may depend on
                // the same settings, size, look or font
                if (picture.valid)
                    add(picture.area.translated(shownAt));
                makePicture(picture);
                picture.placed = placed;
                picture.spriteStale = true;
                m_bComposedStale = true;
                add(picture.area.translated(at));
                pictureItem(kind, element, picture, at);
            } else {
                // what moves as measured is of the frame that made the picture
                if (!picture.measuredMoving.isNull())
                    picture.measuredMoving = QImage();
                pictureItem(kind, element, picture, at);
                if (changed)
                    changedItems.push_back(m_items.size() - 1);
            }
        };
        const auto windowItem = [&](Item::Kind kind, auto& window, const RECT& rc, auto makePicture) {
            const bool changed = window.TakeChanged();
            const bool stale = window.IsStaticStale();
            if (stale)
                window.ClearStaticStale();
            pictureDue(kind, &window, rc, changed, stale, [&](Picture& picture) { makePicture(picture, window); });
        };
        for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>()) {
            if (m_display.IsOnCurrentTab(window->m_nTabId))
                windowItem(Item::kInput, *window, window->m_rcWindow, [this](Picture& picture, CUDPGauge& w) {
                    RememberSettings(w);
                    MakeInputPicture(picture, w, m_display);
                });
        }
        for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>()) {
            if (!m_display.IsOnCurrentTab(component->m_nTabId))
                continue;
            Picture& picture = PictureOf(component);
            const size_t key = ComponentKey(*component);
            const QRect area = ToQRect(Shifted(ComponentArea(*component)));
            const QRect shown = std::exchange(picture.area, area);
            if (!picture.valid || picture.key != key || shown != area) {
                add(shown);
                add(area);
            }
            picture.valid = true;
            picture.key = key;
            m_items.push_back(Item{Item::kComponent, component, nullptr, QPoint(), QRect(), area, QRect()});
        }
        for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>()) {
            if (m_display.IsOnCurrentTab(window->m_nTabId))
                windowItem(Item::kOutput, *window, window->m_rect, [this](Picture& picture, COutputWindow& w) {
                    RememberSettings(w);
                    MakeOutputPicture(picture, w, Art(), m_display.Fonts());
                });
        }
        for (CChart* chart : system->m_listCharts.Items<CChart>()) {
            if (!m_display.IsOnCurrentTab(chart->TabId()))
                continue;
            if (KeptAsPicture(*chart)) {
                // round or irregular, with texts beside it: cached as the windows are
                const bool changed = chart->TakeFrameDue();
                pictureDue(Item::kChartPicture, chart, chart->m_rcChart, changed, chart->IsStaticStale(),
                           [&](Picture& picture) {
                               RememberSettings(*chart);
                               MakeChartPicture(picture, *chart, m_display.Fonts());
                           });
                continue;
            }
            const QRect area = ToQRect(Shifted(chart->PaintRect()));
            if (chart->IsStaticStale()) {
                // its still part is drawn anew with its next frame
                RememberSettings(*chart);
                m_bComposedStale = true;
            }
            Picture& frame = PictureOf(chart);
            const QRect shown = std::exchange(frame.area, area);
            const QRect placed = ToQRect(chart->PaintRect());
            const bool moved = std::exchange(frame.placed, placed) != placed || shown != area;
            if (moved && !shown.isEmpty()) {
                // moved or resized without a mark
                add(shown);
                m_bComposedStale = true;
                chart->MarkChanged();
            }
            // its kept frame starts from its own opaque picture (none for a chart too large to draw)
            const QRect opaque =
                KeepsFrame(*chart) && !chart->Bitmap().isNull() ? ToQRect(Shifted(chart->m_rcChart)) : QRect();
            m_items.push_back(Item{Item::kChart, chart, &frame, QPoint(), area, area, opaque});
            bool scrolled = false;
            if (chart->TakeFrameDue(&scrolled) || chart->IsStaticStale()) {
                // new samples in the same place and look: the frame made now, and only the
                // cells where it differs from the one shown repainted
                // (beyond its kept frame, within its paint rectangle, it paints nothing then)
                if (!everything && !moved && frame.valid && !chart->IsStaticStale() && !opaque.isEmpty()
                    && area.contains(opaque) && !chart->m_pHelper && m_composed.size() == m_base.size()) {
                    if (scrolled) {
                        // its time axis and traces moved: the new frame is copied whole
                        frame.valid = false;
                        addDue(Due{opaque, nullptr, chart, true});
                        continue;
                    }
                    std::swap(frame.image, frame.shown);
                    frame.valid = false;
                    const QImage* made = KeptFrame(m_items.back());
                    if (made && made->size() == frame.shown.size()) {
                        const QRect changed =
                            vx::MarkDifferingCells(*made, frame.shown, Picture::kCell, made->rect(), frame.changed);
                        addDue(Due{changed.translated(opaque.topLeft()), &frame.changed, chart});
                        continue;
                    }
                }
                add(area);
                frame.valid = false;
            }
        }
    }
    if (m_display.Frame()) {
        const auto panel = [&](Item::Kind kind, void* owner, const CCircularTextBuffer& rows, bool selected,
                               bool activity, const RECT& rc, const RECT& rowsRect) {
            Picture& picture = PictureOf(owner);
            const size_t key = PanelKey(rows, selected, activity, rc, m_nLiveFrame);
            const QRect area = ToQRect(PanelArea(rc, rowsRect, activity));
            if (!picture.valid || picture.key != key)
                add(area);
            picture.valid = true;
            picture.key = key;
            m_items.push_back(Item{kind, owner, nullptr, QPoint(), QRect(), area, QRect()});
        };
        for (const CDataSourceVL* entry : m_display.Frame()->m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
            if (CDataSourceBase* source = entry->Source())
                panel(Item::kSourcePanel, source, source->m_rawRows, source->m_bSelected, source->GetShowActivity(),
                      source->m_rcPanel, source->m_rcRows);
        for (const CDataTargetVL* entry : m_display.Frame()->m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (CDataTargetBase* target = entry->Target())
                panel(Item::kTargetPanel, target, target->m_rawRows, target->m_bSelected, target->GetShowActivity(),
                      target->m_rcPanel, target->m_rcRows);
    }
    // what moves of an element that a later chart's kept frame hides whole is not drawn
    // now (a line chart over windows): its layer is drawn when something shows it again
    // (the kept frames, few, gathered once)
    thread_local std::vector<size_t> opaqueItems;
    opaqueItems.clear();
    for (size_t j = 0; j < m_items.size(); ++j)
        if (!m_items[j].opaque.isEmpty())
            opaqueItems.push_back(j);
    for (const size_t i : changedItems) {
        const Item& item = m_items[i];
        const bool hidden = std::any_of(opaqueItems.begin(), opaqueItems.end(), [&](size_t j) {
            return j > i && m_items[j].opaque.contains(item.moving);
        });
        if (hidden && !item.moving.isEmpty())
            const_cast<Picture&>(*item.picture).spriteStale = true;
        else
            addDue(ChangedArea(item));
    }
    m_bPicturesStale = false;
    if (everything)
        return {Due{m_objects.rect()}};
    return RepaintAreas(std::move(due), m_objects.rect());
}

template <typename Element> void CLiveCompositor::RememberSettings(Element& element)
{
    const CSystem* system = m_display.System();
    std::lock_guard lock(vx::ModelLock());
    PictureOf(&element).key = SettingsKey(element, system && system->SimulationSenderRuns());
}

void CLiveCompositor::CheckSettings()
{
    CSystem* system = m_display.System();
    if (!system || m_bPicturesStale)
        return;
    const bool live = system->SimulationSenderRuns();
    std::lock_guard lock(vx::ModelLock());
    const auto check = [&](auto& element, qint32 tab) {
        if (!m_display.IsOnCurrentTab(tab))
            return;
        const auto found = m_pictures.find(&element);
        if (found != m_pictures.end() && found->second->key != SettingsKey(element, live))
            element.InvalidateStatic();
    };
    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        check(*window, window->m_nTabId);
    for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        check(*window, window->m_nTabId);
    for (CChart* chart : system->m_listCharts.Items<CChart>())
        check(*chart, chart->TabId());
}

const OutputWindowArt& CLiveCompositor::Art()
{
    if (!m_pArt)
        m_pArt = std::make_unique<OutputWindowArt>(MakeOutputWindowArt(m_display.Fonts()));
    return *m_pArt;
}

const QImage& CLiveCompositor::Composed()
{
    if (!m_bComposedStale && m_composed.size() == m_base.size())
        return m_composed;
    vx::CopyInto(m_composed, m_base);
    QPainter painter(&m_composed);
    StartElementPainter(painter, m_display.Fonts());
    QImage* const into = std::exchange(m_pBlendInto, &m_composed);
    for (const Item& item : m_items)
        if (!item.still.isEmpty())
            DrawItemStatic(painter, item, m_composed.rect());
    m_pBlendInto = into;
    m_bComposedStale = false;
    return m_composed;
}

void CLiveCompositor::Blend(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source)
{
    // the rectangle lies within the painter's clip: straight into the layer painted
    if (m_pBlendInto && painter.device() == m_pBlendInto)
        vx::BlendOver(*m_pBlendInto, at, image, source);
    else
        painter.drawImage(at, image, source);
}

void CLiveCompositor::DrawItemStatic(QPainter& painter, const Item& item, const QRect& clip)
{
    if (item.kind == Item::kChart) {
        static_cast<CChart*>(item.element)->DrawStaticOn(painter, m_display.m_ptScroll.x, m_display.m_ptScroll.y);
        return;
    }
    // only over the painted cells within the clip: blending the clear rest costs as much
    const Picture& picture = *item.picture;
    const QPoint corner = item.at + picture.offset;
    const QRect source = Picture::CellsBounds(picture.image, picture.painted, picture.columns,
                                              clip.translated(-corner));
    if (!source.isEmpty())
        Blend(painter, source.topLeft() + corner, picture.image, source);
}

void CLiveCompositor::DrawItemDynamic(QPainter& painter, const Item& item, const QRect& clip)
{
    const bool sprite = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                        && !item.picture->direct;
    if (sprite) {
        if (!EnsureSprite(item))
            return;
        // only over the layer's painted cells within the clip
        const Picture& picture = *item.picture;
        const QPoint corner = item.moving.topLeft();
        const QRect local = clip.translated(-corner);
        const QRect source = local.contains(picture.spriteBounds)
                                 ? picture.spriteBounds
                                 : Picture::CellsBounds(picture.sprite, picture.spritePainted, picture.spriteColumns,
                                                        local & picture.spriteBounds);
        if (!source.isEmpty())
            Blend(painter, source.topLeft() + corner, picture.sprite, source);
        return;
    }
    painter.save();
    // windows and charts within what moves; components and panels as they draw
    const bool own = item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChart
                     || item.kind == Item::kChartPicture;
    painter.setClipRect(own ? item.moving & clip : clip);
    DrawMoving(painter, item);
    painter.restore();
}


DueArea CLiveCompositor::ChangedArea(const Item& item)
{
    auto& picture = const_cast<Picture&>(*item.picture);
    const bool layered = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                         && !picture.direct && !item.moving.isEmpty();
    const bool comparable = layered && SpriteCurrent(item);
    picture.spriteStale = true;
    if (!comparable)
        return Due{item.moving};
    // what moves drawn anew now; only the cells where it differs from what the canvas
    // shows are repainted, and only those are looked at for painted pixels
    std::swap(picture.shown, picture.sprite);
    std::swap(picture.shownBounds, picture.spriteBounds);
    std::swap(picture.shownPainted, picture.spritePainted);
    std::swap(picture.shownOpaque, picture.spriteOpaque);
    DrawSprite(item);
    picture.spriteStale = false;
    QRect changed;
    if (picture.FitsSprite(picture.shownPainted) && picture.FitsSprite(picture.shownOpaque)) {
        picture.spriteColumns = picture.SpriteAcross();
        picture.spritePainted = picture.shownPainted;
        picture.spriteOpaque = picture.shownOpaque;
        changed = vx::MarkDifferingCells(picture.sprite, picture.shown, Picture::kCell, picture.sprite.rect(),
                                         picture.changed, &picture.spritePainted, &picture.spriteOpaque);
        picture.spriteBounds = vx::BoundsOfCells(picture.spritePainted, picture.spriteColumns, Picture::kCell,
                                                 picture.sprite.size());
        picture.spriteOpaqueBounds = vx::BoundsOfCells(picture.spriteOpaque, picture.spriteColumns, Picture::kCell,
                                                       picture.sprite.size());
    } else {
        picture.MarkSprite();
        changed = vx::MarkDifferingCells(picture.sprite, picture.shown, Picture::kCell,
                                         picture.spriteBounds | picture.shownBounds, picture.changed);
    }
    return Due{changed.translated(item.moving.topLeft()), &picture.changed, item.element};
}

bool CLiveCompositor::SpriteCurrent(const Item& item)
{
    const Picture& picture = *item.picture;
    // (a layer is drawn at the size of the part it holds: asked for every element under
    // every due area, the image's own size is not read)
    Q_ASSERT(picture.spriteStale || picture.sprite.size() == picture.spriteCut.size());
    return !picture.spriteStale && picture.spriteCut == item.moving.translated(-item.at);
}

bool CLiveCompositor::EnsureSprite(const Item& item)
{
    const bool sprite = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                        && !item.picture->direct;
    if (!sprite || item.moving.isEmpty())
        return false;
    auto& picture = const_cast<Picture&>(*item.picture);
    if (SpriteCurrent(item))
        return true;
    DrawSprite(item);
    picture.MarkSprite();
    picture.spriteStale = false;
    return true;
}

void CLiveCompositor::DrawSprite(const Item& item)
{
    auto& picture = const_cast<Picture&>(*item.picture);
    picture.spriteCut = item.moving.translated(-item.at);
    // the first layer as measuring the picture painted it, unless the canvas cuts it
    // (an antialiased line cut there is stepped from the cut)
    if (!picture.measuredMoving.isNull()) {
        QImage measured = std::exchange(picture.measuredMoving, QImage());
        if (item.moving == picture.moving.translated(item.at) && measured.size() == item.moving.size()) {
            picture.sprite = std::move(measured);
            return;
        }
    }
    constexpr int kCell = Picture::kCell;
    const int columns = picture.SpriteAcross();
    const int rows = (picture.sprite.height() + kCell - 1) / kCell;
    if (picture.sprite.size() != item.moving.size()) {
        picture.sprite = QImage(item.moving.size(), QImage::Format_ARGB32_Premultiplied);
        picture.sprite.fill(Qt::transparent);
    } else if (picture.FitsSprite(picture.spritePainted)) {
        // beyond its painted cells the layer is clear already: along each row of
        // cells, from its first painted one to its last
        for (int cy = 0; cy < rows; ++cy) {
            const size_t row = size_t(cy) * size_t(columns);
            int first = 0;
            while (first < columns && !picture.spritePainted[row + size_t(first)])
                ++first;
            int last = columns - 1;
            while (last > first && !picture.spritePainted[row + size_t(last)])
                --last;
            if (first < columns)
                vx::ClearRect(picture.sprite, QRect(first * kCell, cy * kCell, (last - first + 1) * kCell, kCell));
        }
    } else {
        vx::ClearRect(picture.sprite, picture.spriteBounds);
    }
    QPainter p(&picture.sprite);
    StartElementPainter(p, m_display.Fonts());
    p.translate(-item.moving.topLeft());
    // cut where the canvas ends, as a one-pass render is: an antialiased line that
    // leaves the canvas is stepped from where it is cut, a pixel apart from the whole line
    // (the moving area is cut there already)
    p.setClipRect(item.moving);
    DrawMoving(p, item);
}

void CLiveCompositor::DrawMoving(QPainter& painter, const Item& item)
{
    const int dx = m_display.m_ptScroll.x;
    const int dy = m_display.m_ptScroll.y;
    switch (item.kind) {
    case Item::kInput: {
        const RendererGaugeCanvas canvas(m_display);
        if (!item.picture->direct)
            canvas.SetDrawPass(CGaugeCanvas::kPassDynamic);
        static_cast<CUDPGauge*>(item.element)->Draw(painter, &canvas, false, dx, dy);
        break;
    }
    case Item::kComponent:
        DrawProcessingComponent(painter, *static_cast<CBVComponent*>(item.element), dx, dy,
                                m_display.Fonts().Font(CFontSet::FONT_12));
        break;
    case Item::kOutput:
        static_cast<COutputWindow*>(item.element)
            ->Draw(painter, Art(), dx, dy, item.picture->direct ? COutputWindow::kDrawAll : COutputWindow::kDrawDynamic);
        break;
    case Item::kChartPicture: {
        auto* chart = static_cast<CChart*>(item.element);
        if (item.picture->direct)
            chart->DrawWhole(painter, dx, dy);
        else
            chart->DrawDynamicOn(painter, dx, dy);
        break;
    }
    case Item::kChart: {
        auto* chart = static_cast<CChart*>(item.element);
        if (const QImage* frame = KeptFrame(item))
            painter.drawImage(QPoint(chart->m_rcChart.left + dx, chart->m_rcChart.top + dy), *frame);
        else
            chart->DrawDynamicOn(painter, dx, dy);
        break;
    }
    case Item::kSourcePanel:
        vx::DrawSourcePanel(painter, *static_cast<CDataSourceBase*>(item.element));
        break;
    case Item::kTargetPanel:
        vx::DrawTargetPanel(painter, *static_cast<CDataTargetBase*>(item.element));
        break;
    }
}

const QImage* CLiveCompositor::KeptFrame(const Item& item)
{
    if (item.kind != Item::kChart)
        return nullptr;
    auto* chart = static_cast<CChart*>(item.element);
    if (!KeepsFrame(*chart))
        return nullptr;
    auto& frame = const_cast<Picture&>(*item.picture);
    const QSize size(chart->m_rcChart.Width(), chart->m_rcChart.Height());
    if (!frame.valid || frame.image.size() != size) {
        // what lies under it stays where the chart paints nothing
        const QPoint at(chart->m_rcChart.left + m_display.m_ptScroll.x, chart->m_rcChart.top + m_display.m_ptScroll.y);
        // into the frame's own memory when it keeps its size: no fresh pages each time
        // (what lies off the canvas is zero, as a copy gives it)
        if (frame.image.size() != size || frame.image.format() != m_base.format())
            frame.image = QImage(size, m_base.format());
        // a chart with its opaque picture of its own size covers all of the frame
        if (!chart->m_pView || chart->Bitmap().size() != size) {
            // (while the frame's items are collected, the last frame's composed layer)
            const QImage& under = m_bCollecting ? m_composed : Composed();
            if (!under.rect().contains(QRect(at, size)))
                frame.image.fill(0);
            vx::CopyRect(frame.image, QPoint(0, 0), under, QRect(at, size));
        }
        QPainter p(&frame.image);
        StartElementPainter(p, m_display.Fonts());
        chart->DrawStaticOn(p, -chart->m_rcChart.left, -chart->m_rcChart.top);
        chart->DrawDynamicOn(p, -chart->m_rcChart.left, -chart->m_rcChart.top);
        frame.valid = true;
    }
    return &frame.image;
}

QRect CLiveCompositor::PaintedArea(CNode& element)
{
    Picture picture;
    RECT at{};
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        at = window->m_rcWindow;
        MakeInputPicture(picture, *window, m_display);
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        at = window->m_rect;
        MakeOutputPicture(picture, *window, Art(), m_display.Fonts());
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        if (!KeptAsPicture(*chart))
            return ToQRect(chart->PaintRect());
        at = chart->m_rcChart;
        MakeChartPicture(picture, *chart, m_display.Fonts());
    } else {
        return QRect();
    }
    return picture.area.translated(at.left, at.top);
}

