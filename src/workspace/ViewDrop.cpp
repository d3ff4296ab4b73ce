// Palette entries dropped on the canvas become components through the factory.

#include "document/ComponentFactory.h"
#include "document/bvxlinkDoc.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Drops are taken in design mode only, and over the canvas.
bool Accepts(const CbvxlinkView& view, const QMimeData* data, const QPoint& at)
{
    return !view.IsLive() && data && data->hasFormat(palette::MimeType())
           && const_cast<CbvxlinkView&>(view).Display().m_rcCanvas.PtInRect(at.x(), at.y());
}

} // namespace

void CbvxlinkView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!IsLive() && event->mimeData() && event->mimeData()->hasFormat(palette::MimeType()))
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
    if (!system || IsLive())
        return nullptr;
    const POINT centre = CComponentFactory::DropPoint(x, y, m_display.m_rcCanvas, m_display.m_ptScroll);
    CComponentFactory factory(m_pMainFrame->Core(), *system, this);
    factory.m_log = [this](const QString& text) { LogDesignAction(text); };
    CNode* made = factory.AddComponent(centre.x, centre.y, entry);
    // dropped beside another window, it moves clear of what that one draws around it
    if (made)
        m_display.MakeRoomFor(*made);
    RedrawAll();
    return made;
}
