// Selection, alignment and window snapping of the system model. Selecting
// reorders the owning lists and snapping edits the group list, both of which
// the sender threads walk, so those changes hold the model lock.

#include "model/System.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/SystemTreeItem.h"

#include <algorithm>
#include <vector>

namespace {

// Start values for the minimum and maximum searches in the GetSelection methods. With nothing
// selected they come back unchanged, so a left of 1000000 beside a right of -100000 is an inverted
// box that means "no selection", not a position to use.
constexpr qint32 kLeftStart = 1000000;
constexpr qint32 kTopStart = 1000000;
constexpr qint32 kRightStart = -100000;
constexpr qint32 kBottomStart = -1000000;
constexpr int kMinBand = 5;

// Sets the object's flag and its tree highlight together so that the two cannot drift apart. An
// object without a tree item gets the flag alone.
template <typename T> void Mark(T* object, bool selected)
{
    object->m_bSelected = selected;
    if (object->m_pTreeItem)
        object->m_pTreeItem->m_bHighlighted = selected;
}

template <typename T> void ClearSelection(CNodeList& selection)
{
    // The flags go first: once the list is emptied, nothing here records which objects were
    // marked.
    for (T* object : selection.Items<T>())
        Mark(object, false);
    selection.RemoveAll();
}

// Appended unless already there (then nothing moves), brought to the top of its
// owning list, flagged. Returns whether it was appended.
template <typename T> bool AddToSelection(CNodeList& selection, CNodeList& owner, T* object)
{
    // Only a newly appended object is moved in its owning list, so selecting the same one again
    // leaves the drawing order alone.
    const bool added = selection.AddTailOnce(object);
    // an object its owner does not hold must not be adopted by it
    if (added && owner.Contains(object))
        owner.MoveToTail(object);
    // Runs for an object that was already listed too, which keeps the rule that a listed object
    // has its flag set.
    Mark(object, true);
    return added;
}

template <typename T> void SelectOne(CNodeList& selection, CNodeList& owner, T* object, bool select)
{
    // A null object is accepted. As the callers clear before they get here, an exclusive call with
    // null simply empties that selection.
    if (!object)
        return;
    if (select) {
        AddToSelection(selection, owner, object);
    } else {
        // Deselecting does not undo the move to the tail; the object keeps its place in the
        // drawing order.
        selection.Remove(object);
        Mark(object, false);
    }
}

bool Meets(const RECT& a, const RECT& b)
{
    // Partial overlap is enough, but shared edges do not count: a rectangle ending at x = 100 does
    // not meet one starting at x = 100. Both rectangles must have left below right and top below
    // bottom.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const RECT& RectOf(const CUDPGauge* w) { return w->m_rcWindow; }
const RECT& RectOf(const COutputWindow* w) { return w->m_rect; }
const RECT& RectOf(const CChart* c) { return c->m_rcChart; }

// Calls visit(rect) for every selected input window, output window and chart.
template <typename Visit> void ForSelectedRects(const CSystem& s, Visit visit)
{
    // Selected graphics are not visited, so they have no influence on the selection bounds or on
    // alignment.
    for (const CUDPGauge* w : s.m_listSelectedInputWindows.Items<CUDPGauge>())
        visit(RectOf(w));
    for (const COutputWindow* w : s.m_listSelectedOutputWindows.Items<COutputWindow>())
        visit(RectOf(w));
    for (const CChart* c : s.m_listSelectedCharts.Items<CChart>())
        visit(RectOf(c));
}

// Distribution of the selected input windows along one axis: the window with the
// smallest leading edge goes first; its leading edge goes to the cursor plus half
// its extent, and the cursor moves past its new trailing edge plus the gap.
void Distribute(CSystem& s, bool vertical)
{
    // A working copy, because the loop below erases each window as it is placed; the selection
    // list itself must stay intact.
    std::vector<CUDPGauge*> windows;
    for (CUDPGauge* w : s.m_listSelectedInputWindows.Items<CUDPGauge>())
        windows.push_back(w);
    const qint32 n = qint32(windows.size());
    if (n == 0)
        return;
    // The span comes from all selected input windows, output windows and charts, although only the
    // input windows are moved. It is read before the first move, since moving a window changes the
    // bounds.
    const qint32 start = vertical ? s.GetSelectionTop() : s.GetSelectionLeft();
    const qint32 end = vertical ? s.GetSelectionBottom() : s.GetSelectionRight();
    const auto lead = [vertical](const CUDPGauge* w) { return vertical ? w->m_rcWindow.top : w->m_rcWindow.left; };
    const auto extent = [vertical](const CUDPGauge* w) {
        return vertical ? w->m_rcWindow.Height() : w->m_rcWindow.Width();
    };
    qint32 total = 0;
    for (const CUDPGauge* w : windows)
        total += extent(w);
    // The floor of n covers windows that do not fit the span. Three windows totalling 300 in a
    // span of 200 leave -100, which becomes 3, and the gap is then 3 / 2 cut to 1, so it never
    // turns negative.
    const qint32 free = std::max(end - total - start, n);
    // Three windows 100 wide in a span of 500 leave 200 free, shared by two gaps of 100. A single
    // window has no gap, and the test avoids dividing by zero.
    const qint32 gap = n > 1 ? qint32(double(free) / double(n - 1)) : 0;
    qint32 cursor = start;
    while (!windows.empty()) {
        // stable: the first in selection order wins a tie
        const auto next = std::min_element(windows.begin(), windows.end(),
                                           [&](const CUDPGauge* a, const CUDPGauge* b) { return lead(a) < lead(b); });
        CUDPGauge* w = *next;
        windows.erase(next);
        const qint32 at = cursor + extent(w) / 2;
        if (vertical)
            w->MoveTo(w->m_rcWindow.left, at);
        else
            w->MoveTo(at, w->m_rcWindow.top);
        // Read back from the window after MoveTo, so the next one starts from where this one
        // really ended up.
        cursor = (vertical ? w->m_rcWindow.bottom : w->m_rcWindow.right) + gap;
    }
}

} // namespace

void CSystem::DeselectCharts()
{
    // Only the flags and the selection list change; the owning list keeps its order.
    ClearSelection<CChart>(m_listSelectedCharts);
}

void CSystem::DeselectInputWindows()
{
    ClearSelection<CUDPGauge>(m_listSelectedInputWindows);
}

void CSystem::DeselectOutputWindows()
{
    ClearSelection<COutputWindow>(m_listSelectedOutputWindows);
}

void CSystem::DeselectComponents()
{
    // the component records keep no flag of their own yet
    m_listSelectedComponents.RemoveAll();
}

void CSystem::DeselectAll()
{
    DeselectCharts();
    // The graphic manager keeps its own selection list, so graphics are cleared through it.
    m_graphicMgr.ClearSelection();
    DeselectInputWindows();
    DeselectOutputWindows();
    DeselectComponents();
}

void CSystem::SelectChart(CChart* chart, bool select, bool exclusive)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Exclusive clears the charts only. Selected windows, graphics and components stay selected
    // unless the caller also clears them, for instance with DeselectAll.
    if (exclusive)
        DeselectCharts();
    SelectOne(m_listSelectedCharts, m_listCharts, chart, select);
}

void CSystem::SelectInputWindow(CUDPGauge* window, bool select, bool exclusive)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (exclusive)
        DeselectInputWindows();
    SelectOne(m_listSelectedInputWindows, m_listInputWindows, window, select);
}

void CSystem::SelectOutputWindow(COutputWindow* window, bool select, bool exclusive)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (exclusive)
        DeselectOutputWindows();
    SelectOne(m_listSelectedOutputWindows, m_listOutputWindows, window, select);
}

void CSystem::SelectComponent(CNode* component, bool select, bool exclusive)
{
    if (exclusive)
        DeselectComponents();
    // Tested after the exclusive clear, so null with exclusive set still empties the component
    // selection.
    if (!component)
        return;
    if (select) {
        // AddTailOnce comes first: a component already selected fails there and neither list is
        // reordered.
        if (m_listSelectedComponents.AddTailOnce(component) && m_listComponents.Contains(component))
            m_listComponents.MoveToTail(component);
    } else {
        m_listSelectedComponents.Remove(component);
    }
}

qint32 CSystem::SelectChartsOnTab(qint32 tabId)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CChart* chart : m_listCharts.Items<CChart>())
        if (chart->TabId() == tabId)
            AddToSelection(m_listSelectedCharts, m_listCharts, chart);
    // The size of the whole chart selection, not the number added: two charts already selected on
    // another tab and three found here give 5.
    return m_listSelectedCharts.GetCount();
}

qint32 CSystem::SelectInputWindowsOnTab(qint32 tabId)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>())
        if (window->m_nTabId == tabId)
            AddToSelection(m_listSelectedInputWindows, m_listInputWindows, window);
    return m_listSelectedInputWindows.GetCount();
}

qint32 CSystem::SelectOutputWindowsOnTab(qint32 tabId)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>())
        if (window->m_nTabId == tabId)
            AddToSelection(m_listSelectedOutputWindows, m_listOutputWindows, window);
    return m_listSelectedOutputWindows.GetCount();
}

qint32 CSystem::SelectGraphicsOnTab(qint32 tabId)
{
    // each one selected goes to the tail, so the walk takes them all first
    std::vector<CGraphic*> onTab;
    for (CGraphic* graphic : m_graphicMgr.m_graphics.Items<CGraphic>())
        if (graphic->m_nTabId == tabId)
            onTab.push_back(graphic);
    for (CGraphic* graphic : onTab)
        m_graphicMgr.Select(graphic, true, false, true);
    return m_graphicMgr.m_selection.GetCount();
}

qint32 CSystem::SelectInRect(const RECT& rect, qint32 tabId)
{
    // The limit itself is excluded: a band 5 wide selects nothing, one 6 wide and 6 high goes on.
    if (rect.Width() <= kMinBand || rect.Height() <= kMinBand)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    qint32 count = 0;
    for (CUDPGauge* w : m_listInputWindows.Items<CUDPGauge>())
        if (w->m_nTabId == tabId && Meets(w->m_rcWindow, rect)
            && AddToSelection(m_listSelectedInputWindows, m_listInputWindows, w))
            ++count;
    for (COutputWindow* w : m_listOutputWindows.Items<COutputWindow>())
        if (w->m_nTabId == tabId && Meets(w->m_rect, rect)) {
            AddToSelection(m_listSelectedOutputWindows, m_listOutputWindows, w);
            ++count;
        }
    for (CChart* c : m_listCharts.Items<CChart>())
        if (c->TabId() == tabId && Meets(c->m_rcChart, rect)) {
            AddToSelection(m_listSelectedCharts, m_listCharts, c);
            ++count;
        }
    // Locked graphics are passed over by the band; the window and chart loops above have no such
    // test.
    for (CGraphic* g : m_graphicMgr.m_graphics.Items<CGraphic>())
        if (g->m_nTabId == tabId && !g->m_bLocked && Meets(g->m_rect, rect)) {
            m_graphicMgr.Select(g, true, false, false);
            ++count;
        }
    return count;
}

CConnectionGroup* CSystem::SelectConnectionGroup(CUDPGauge* window)
{
    if (!window || !window->m_pGroup)
        return nullptr;
    vx::ModelLocker lock(vx::ModelLock());
    CConnectionGroup* group = window->m_pGroup;
    DeselectAll();
    // The walk is over the group's own member list, so moving windows to the tail of the input
    // window list does not disturb it. The last member ends up on top.
    for (CUDPGauge* member : group->m_members.Items<CUDPGauge>())
        AddToSelection(m_listSelectedInputWindows, m_listInputWindows, member);
    return group;
}

bool CSystem::HasMultipleSelection() const
{
    // The counts are added across kinds, so one chart and one graphic already make a multiple
    // selection. Selected processing components are not counted.
    return m_graphicMgr.m_selection.GetCount() + m_listSelectedCharts.GetCount()
               + m_listSelectedInputWindows.GetCount() + m_listSelectedOutputWindows.GetCount()
           > 1;
}

qint32 CSystem::GetSelectionLeft() const
{
    qint32 v = kLeftStart;
    ForSelectedRects(*this, [&v](const RECT& r) { v = std::min(v, r.left); });
    return v;
}

qint32 CSystem::GetSelectionTop() const
{
    qint32 v = kTopStart;
    ForSelectedRects(*this, [&v](const RECT& r) { v = std::min(v, r.top); });
    return v;
}

qint32 CSystem::GetSelectionRight() const
{
    qint32 v = kRightStart;
    ForSelectedRects(*this, [&v](const RECT& r) { v = std::max(v, r.right); });
    return v;
}

qint32 CSystem::GetSelectionBottom() const
{
    qint32 v = kBottomStart;
    ForSelectedRects(*this, [&v](const RECT& r) { v = std::max(v, r.bottom); });
    return v;
}

int CSystem::AlignSelection(int mode)
{
    if (mode < 1 || mode > 8)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    if (mode == 7 || mode == 8) {
        // Distribution places input windows only; selected output windows and charts stay put.
        Distribute(*this, mode == 7);
        return 0;
    }
    // x or y of the new top-left from the object's own; charts stay for the centres
    qint32 at = 0;
    // The target is worked out once, before anything moves, because each move would shift the
    // bounds the later objects are aligned to.
    switch (mode) {
    case 1: at = GetSelectionLeft(); break;
    case 2: at = GetSelectionRight(); break;
    case 3: at = GetSelectionTop(); break;
    case 4: at = GetSelectionBottom(); break;
    case 5: {
        const qint32 t = GetSelectionTop();
        // The midpoint of the bounds, cut to a whole pixel: top 100 and bottom 301 give 100 +
        // 100.5 = 200.5, stored as 200.
        at = qint32(float(t) + float(GetSelectionBottom() - t) * 0.5f);
        break;
    }
    case 6: {
        const qint32 l = GetSelectionLeft();
        at = qint32(float(l) + float(GetSelectionRight() - l) * 0.5f);
        break;
    }
    }
    const bool horizontal = mode == 1 || mode == 2 || mode == 6;
    // Only the coordinate being aligned is replaced; the other is taken from the object, so it
    // does not slide along the other axis.
    const auto target = [&](const RECT& r) { return horizontal ? POINT{at, r.top} : POINT{r.left, at}; };
    for (CUDPGauge* w : m_listSelectedInputWindows.Items<CUDPGauge>()) {
        const POINT p = target(w->m_rcWindow);
        w->MoveTo(p.x, p.y);
    }
    for (COutputWindow* w : m_listSelectedOutputWindows.Items<COutputWindow>()) {
        const POINT p = target(w->m_rect);
        w->MoveTo(p.x, p.y);
    }
    // Charts still count towards the bounds in modes 5 and 6, even though they are not moved.
    if (mode <= 4)
        for (CChart* c : m_listSelectedCharts.Items<CChart>()) {
            const POINT p = target(c->m_rcChart);
            c->MoveTo(p.x, p.y);
        }
    return 0;
}

bool CSystem::CanSnap(const CUDPGauge* a, const CUDPGauge* b, int side) const
{
    // Sides are numbered from 1 while the link array starts at 0, so this range test must come
    // before the side - 1 index below.
    if (!a || !b || side < 1 || side > CUDPGauge::kSideCount)
        return false;
    if (a->m_nKind != INPUTWIN_VALUE || b->m_nKind != INPUTWIN_VALUE)
        return false;
    // A linked id of 0 marks a free slot. Both touching sides must be free: the given side of a
    // and the opposite side of b.
    return a->m_SideLinks[side - 1].m_nLinkedId == 0 && b->m_SideLinks[CUDPGauge::OppositeSide(side) - 1].m_nLinkedId == 0;
}

CConnectionGroup* CSystem::JoinConnectionGroup(CUDPGauge* a, CUDPGauge* b, int side)
{
    if (!a || !b)
        return nullptr;
    vx::ModelLocker lock(vx::ModelLock());
    // A group that b already has takes a in; otherwise a new group is made holding both.
    CConnectionGroup* group = b->m_pGroup;
    if (group) {
        group->AddMember(a);
    } else {
        group = new CConnectionGroup;
        group->id = m_listConnectionGroups.GetUniqueRandomId(32000);
        group->AddMember(a);
        group->AddMember(b);
        // From here the list owns the group. UnsnapWindow deletes it when its last member leaves,
        // and SetWindowSnapping when snapping is turned off.
        m_listConnectionGroups.AddTail(group);
    }
    // The side is passed on unchecked, so the caller should have tested the pair with CanSnap.
    a->LinkSide(side, b);
    return group;
}

CUDPGauge* CSystem::SnapToNeighbour(CUDPGauge* a, int side, qint32 distance)
{
    if (!a)
        return nullptr;
    // Takes the first match in drawing order, not the nearest. The candidate must already have a
    // snap link, so two unlinked windows are not joined here. Only the link is made; group
    // membership is left to JoinConnectionGroup.
    for (CUDPGauge* b : m_listInputWindows.Items<CUDPGauge>())
        if (b != a && CanSnap(a, b, side) && a->IsWithinSnapDistance(side, *b, distance) && b->HasSnapLinks()) {
            a->LinkSide(side, b);
            return b;
        }
    return nullptr;
}

void CSystem::UnsnapWindow(CUDPGauge* a)
{
    if (!a)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    // Takes a window out of its group and deletes the group once it is empty. The window's own
    // pointer is cleared before that, so it never refers to a deleted group.
    const auto leave = [this](CUDPGauge* w) {
        CConnectionGroup* group = w->m_pGroup;
        if (!group)
            return;
        group->m_members.Remove(w);
        w->m_pGroup = nullptr;
        w->m_nGroupId = 0;
        if (group->m_members.IsEmpty())
            m_listConnectionGroups.RemoveAndDelete(group);
    };
    leave(a);
    for (int side = 1; side <= CUDPGauge::kSideCount; ++side) {
        GaugeSideLink& slot = a->m_SideLinks[side - 1];
        CUDPGauge* n = slot.m_pLinked;
        // A slot may hold an id without a pointer; the neighbour is then looked up so that its end
        // of the link can be cleared too.
        if (!n && slot.m_nLinkedId > 0)
            n = m_listInputWindows.FindAs<CUDPGauge>(slot.m_nLinkedId);
        if (n && n != a) {
            GaugeSideLink& other = n->m_SideLinks[CUDPGauge::OppositeSide(side) - 1];
            other.m_nLinkedId = 0;
            other.m_pLinked = nullptr;
            // A neighbour left without links leaves the group as well. In a chain A-B-C-D,
            // unsnapping B makes A leave, while C stays because it is still linked to D. In A-B-C
            // both neighbours leave and the group is deleted.
            if (!n->HasSnapLinks())
                leave(n);
        }
        // Cleared even when no neighbour was found, so a stale id cannot keep the side occupied
        // for CanSnap.
        slot.m_nLinkedId = 0;
        slot.m_pLinked = nullptr;
    }
    // a damaged file may link a neighbour one way only; nothing may keep pointing here
    for (CUDPGauge* w : m_listInputWindows.Items<CUDPGauge>())
        for (GaugeSideLink& slot : w->m_SideLinks)
            if (slot.m_pLinked == a) {
                // The id goes with the pointer, otherwise the lookup by id above could find this
                // window again.
                slot.m_nLinkedId = 0;
                slot.m_pLinked = nullptr;
            }
}

bool CSystem::SetWindowSnapping(bool on)
{
    const bool previous = m_bWindowSnapping;
    m_bWindowSnapping = on;
    // Turning snapping on restores nothing: links and groups dropped by an earlier switch-off have
    // to be made anew.
    if (on)
        return previous;
    vx::ModelLocker lock(vx::ModelLock());
    // Every window forgets its group before the groups are deleted below; the other order would
    // leave pointers to deleted groups for a while.
    for (CUDPGauge* w : m_listInputWindows.Items<CUDPGauge>()) {
        w->m_nGroupId = 0;
        w->m_pGroup = nullptr;
        // Each slot is rebuilt with its side number, counted from 1, an id of 0 and no pointer,
        // which CanSnap reads as free.
        for (int i = 0; i < CUDPGauge::kSideCount; ++i)
            w->m_SideLinks[i] = GaugeSideLink{i + 1, 0, nullptr};
    }
    m_listConnectionGroups.DeleteAll();
    return previous;
}
