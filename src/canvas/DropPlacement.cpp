// Room for a new element dropped onto the canvas: it moves aside from the windows and
// charts already there, as far as what each paints beside itself reaches.

#include "canvas/Display.h"
#include "canvas/LiveCompositor.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <algorithm>
#include <vector>

QRect CDisplay::PaintedArea(CNode& element)
{
    return m_pCompositor->PaintedArea(element);
}

bool CDisplay::MakeRoomFor(CNode& element)
{
    CSystem* system = System();
    if (!system)
        return false;
    const QRect own = PaintedArea(element);
    if (own.isEmpty())
        return false;
    std::vector<QRect> taken;
    const auto take = [&](CNode* other, qint32 tab) {
        if (other != &element && IsOnCurrentTab(tab))
            if (const QRect area = PaintedArea(*other); !area.isEmpty())
                taken.push_back(area);
    };
    for (CUDPGauge* w : system->m_listInputWindows.Items<CUDPGauge>())
        take(w, w->m_nTabId);
    for (COutputWindow* w : system->m_listOutputWindows.Items<COutputWindow>())
        take(w, w->m_nTabId);
    for (CChart* c : system->m_listCharts.Items<CChart>())
        take(c, c->TabId());

    // the first place, going right and then a row down, that no other area touches
    constexpr int kGap = 8;
    constexpr int kTries = 64;
    const int visibleRight = m_rcCanvas.Width() - m_ptScroll.x;
    const int visibleBottom = m_rcCanvas.Height() - m_ptScroll.y;
    QPoint shift(0, 0);
    for (int tries = 0; tries < kTries; ++tries) {
        const QRect at = own.translated(shift).adjusted(-kGap, -kGap, kGap, kGap);
        const auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(at); });
        if (hit == taken.end())
            break;
        shift.setX(hit->right() + 1 + kGap - own.left());
        if (own.right() + shift.x() > visibleRight) {
            shift.setX(0);
            shift.setY(qMax(shift.y(), hit->bottom() + 1 + kGap - own.top()));
        }
        if (tries == kTries - 1)
            return false;
    }
    // a free place out of sight would look to the user as if the drop was lost: the
    // window then stays where it was put
    constexpr int kMustShow = 32;
    if (shift.isNull() || own.top() + shift.y() > visibleBottom - kMustShow)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        window->MoveTo(window->m_rcWindow.left + shift.x(), window->m_rcWindow.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        window->MoveTo(window->m_rect.left + shift.x(), window->m_rect.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        chart->MoveTo(chart->m_rcChart.left + shift.x(), chart->m_rcChart.top + shift.y());
        chart->UpdateFrameRects();   // as a paste does: every kind lays out its frames anew
        chart->InvalidateStatic();
    }
    return true;
}
