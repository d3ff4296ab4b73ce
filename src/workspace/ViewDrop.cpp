// Palette entries dropped on the canvas become components through the factory.

#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "document/bvxlinkDoc.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetBase.h"
#include "links/DataTargetMgr.h"
#include "model/DisplayTabMgr.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/UiServices.h"
#include "workspace/ComponentPalette.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

namespace {

const char* const kLiveDropRefused = "The system is live: stop it to place \"%1\" (it asks for its picture first).";

// Drops are taken over the canvas, while live as in design.
bool Accepts(const CbvxlinkView& view, const QMimeData* data, const QPoint& at)
{
    return data && data->hasFormat(palette::MimeType())
           && const_cast<CbvxlinkView&>(view).Display().m_rcCanvas.PtInRect(at.x(), at.y());
}

QRect FromRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Moves a dropped window or chart by the offset; false for anything else.
bool MoveDropped(CNode& element, const QPoint& by)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        window->MoveTo(window->m_rcWindow.left + by.x(), window->m_rcWindow.top + by.y());
        window->InvalidateStatic();
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        window->MoveTo(window->m_rect.left + by.x(), window->m_rect.top + by.y());
        window->InvalidateStatic();
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        chart->MoveTo(chart->m_rcChart.left + by.x(), chart->m_rcChart.top + by.y());
        chart->UpdateFrameRects();
        chart->InvalidateStatic();
    } else {
        return false;
    }
    return true;
}

// The shift that brings the area into the visible rectangle: its left and top edges
// win when it is larger than the view.
QPoint IntoView(const QRect& area, const QRect& view)
{
    QPoint by(0, 0);
    if (area.right() > view.right())
        by.setX(view.right() - area.right());
    if (area.left() + by.x() < view.left())
        by.setX(view.left() - area.left());
    if (area.bottom() > view.bottom())
        by.setY(view.bottom() - area.bottom());
    if (area.top() + by.y() < view.top())
        by.setY(view.top() - area.top());
    return by;
}

// Canvas coordinates of what the view shows below the tab strip.
QRect VisibleDropArea(const CDisplay& display)
{
    return QRect(-display.m_ptScroll.x, CDisplayTabMgr::kTabHeight - display.m_ptScroll.y, display.m_rcCanvas.Width(),
                 display.m_rcCanvas.Height() - CDisplayTabMgr::kTabHeight);
}

// Moves a dropped element wholly into view and clear of the source and target panels
// where there is room.
void KeepDroppedInView(CDisplay& display, CMainFrameCore& core, CNode& element)
{
    QRect area = display.PaintedArea(element);
    if (area.isEmpty())
        return;
    const QRect view = VisibleDropArea(display);
    QPoint by = IntoView(area, view);
    area.translate(by);

    // the panels stay where they are on the screen while the canvas scrolls
    const QPoint scroll(display.m_ptScroll.x, display.m_ptScroll.y);
    QList<QRect> panels;
    for (CDataSourceVL* entry : core.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (const CDataSourceBase* source = entry->Source())
            panels << FromRect(source->m_rcPanel).united(FromRect(source->m_rcRows)).translated(-scroll);
    for (CDataTargetVL* entry : core.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (const CDataTargetBase* target = entry->Target())
            panels << FromRect(target->m_rcPanel).united(FromRect(target->m_rcRows)).translated(-scroll);
    constexpr int kGap = 8;
    for (int tries = 0; tries < 16; ++tries) {
        const auto hit = std::find_if(panels.begin(), panels.end(), [&](const QRect& r) { return r.intersects(area); });
        if (hit == panels.end())
            break;
        // beside the panel when it fits there, else below it
        QPoint step(hit->right() + 1 + kGap - area.left(), 0);
        if (area.right() + step.x() > view.right())
            step = QPoint(0, hit->bottom() + 1 + kGap - area.top());
        if (!view.contains(area.translated(step)))
            break;   // no room beside the panels: in view wins
        area.translate(step);
        by += step;
    }
    if (!by.isNull())
        MoveDropped(element, by);
}

} // namespace

void CbvxlinkView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(palette::MimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CbvxlinkView::dragMoveEvent(QDragMoveEvent* event)
{
    if (Accepts(*this, event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CbvxlinkView::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    COutputTemplate entry;
    if (!Accepts(*this, event->mimeData(), at) || !palette::EntryFrom(event->mimeData(), entry)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropPaletteItem(at.x(), at.y(), entry);
}

CNode* CbvxlinkView::DropPaletteItem(int x, int y, const COutputTemplate& entry)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    if (!system)
        return nullptr;
    const bool live = LiveRuns();
    // a dialog over a half-made element would keep the running threads from it
    if (live && CComponentFactory::AsksTheUser(entry)) {
        ShowLiveHint(QString::fromLatin1(kLiveDropRefused).arg(entry.m_strName));
        return nullptr;
    }
    const POINT centre = CComponentFactory::DropPoint(x, y, m_display.m_rcCanvas, m_display.m_ptScroll);
    CComponentFactory factory(m_pMainFrame->Core(), *system, this);
    factory.m_log = [this](const QString& text) { LogDesignAction(text); };
    QString refused;
    factory.m_report = [&refused](const QString& text) { refused = text; };
    CNode* made = nullptr;
    {
        // while live the threads see the element only once it is complete
        vx::ModelLocker lock(vx::ModelLock(), std::defer_lock);
        if (live)
            lock.lock();
        made = factory.AddComponent(centre.x, centre.y, entry);
        if (made) {
            // dropped near an edge, a wide element lies wholly in view, clear of the source
            // and target panels; beside another window, it moves clear of what that one
            // draws around it, and stays in view
            KeepDroppedInView(m_display, m_pMainFrame->Core(), *made);
            if (m_display.MakeRoomFor(*made))
                KeepDroppedInView(m_display, m_pMainFrame->Core(), *made);
        }
    }
    if (!refused.isEmpty())
        vx::MessageBox(refused, vx::MB_OK | vx::MB_ICONERROR);
    RedrawAll();
    return made;
}
