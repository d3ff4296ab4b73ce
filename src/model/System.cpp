/*
 * Holds the loaded project together: it archives the windows, graphics, charts and connection
 * groups, creates and deletes output windows, and keeps the pointers between these objects valid.
 * Companion descriptors arrive separately from the windows that name them by id, so links are made
 * both when a descriptor is added and by a later relink pass. The model lock guards the lists and
 * links; it is recursive, which lets locked methods call each other. The simulation sender thread
 * is started, resumed and stopped here, together with the run clock, and waiters registered in a
 * list with a lock of its own are woken when it goes live.
 */
#include "model/System.h"

#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "model/CommandTarget.h"
#include "model/CompanionIODescriptor.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/StartResult.h"

#include <algorithm>
#include <cmath>

namespace {

// Links one companion pointer of an element; the element's cached picture shows the
// link (status icons, names), so a change makes it anew, also while live.
template <typename Element>
void LinkCompanion(Element& element, CompanionIODescriptor*& link, CompanionIODescriptor* descriptor)
{
    // An unchanged link leaves the cached picture alone, so repeated relinking costs no redraw.
    if (link == descriptor)
        return;
    link = descriptor;
    element.InvalidateStatic();
}

// A chart that shows a companion input (a custom gauge) marks its link beside it, in
// the chart's picture.
void LinkChartCompanion(CChart& chart, CompanionIODescriptor* descriptor)
{
    // A chart without a helper has nowhere to keep the link and is skipped. Otherwise the helper's
    // answer decides whether the picture is made anew.
    if (chart.m_pHelper && chart.m_pHelper->LinkCompanionInput(descriptor))
        chart.InvalidateStatic();
}

// Component counts of the record: 0 or less reads nothing; a positive count
// must fit what is left of the file.
qint32 ReadComponentCount(CArchive& ar, const char* what)
{
    // A stored count of -3 comes back as 0, so callers can pass the result straight on as a number
    // of records.
    const qint32 n = ar.ReadInt();
    if (n <= 0)
        return 0;
    ar.CheckCount(n, CSystem::kMaxComponents, 4, what);
    return n;
}

// Loaded components join their list under the model lock, one at a time.
template <typename T> void ReadComponents(CArchive& ar, qint32 count, CNodeList& list)
{
    // The lock is taken in the callback for each finished object, not around the whole read, so
    // other threads can use the model during a long load. They may therefore see a partly filled
    // list.
    vx::ReadRecords<T>(ar, count, [&list](T* object) {
        vx::ModelLocker lock(vx::ModelLock());
        list.AddTail(object);
    });
}

// How many windows of a list have the kind.
template <typename T> int CountOfKind(const CNodeList& list, qint32 kind)
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (T* window : list.Items<T>())
        n += window->m_nKind == kind ? 1 : 0;
    return n;
}

// Takes no lock itself; the callers in this file hold the model lock, and must go on holding it
// while they use the pointer.
CompanionIODescriptor* FindDescriptor(const CNodeList& list, qint32 id)
{
    return list.FindAs<CompanionIODescriptor>(id);
}

} // namespace

CSystem::CSystem()
{
    m_clipboard.m_pSystem = this;
    vx::FillStandardScalePresets(m_scalePresets);
}

CSystem::~CSystem()
{
    // The thread has to be gone before the components are deleted, since it could otherwise still
    // be working on them.
    StopSimulationSender();
    DeleteAllComponents();
}

// This is the model lock under another name, not a second mutex. Code holding it already holds the
// model lock, so there is no lock order to keep between the two.
std::recursive_mutex& CSystem::SenderLock()
{
    return vx::ModelLock();
}

void CSystem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nVersion << m_bLockControls << m_bDemoMode << m_strName << m_strDescription;
        // The five counts stand together ahead of the first record, so the loading branch must
        // read them all before it creates any component. Their order is part of the file format.
        ar << qint32(m_listInputWindows.GetCount()) << qint32(m_listOutputWindows.GetCount())
           << qint32(m_graphicMgr.GetCount()) << qint32(m_listCharts.GetCount())
           << qint32(m_listConnectionGroups.GetCount());
        vx::WriteRecords<CUDPGauge>(ar, m_listInputWindows);
        vx::WriteRecords<COutputWindow>(ar, m_listOutputWindows);
        m_graphicMgr.Serialize(ar);
        vx::WriteRecords<CChart>(ar, m_listCharts);
        vx::WriteRecords<CConnectionGroup>(ar, m_listConnectionGroups);
        // The catalogue is present only from this version on. Loading makes the same test on the
        // version it has just read, so both branches must keep the same condition or the end of
        // the record is misread.
        if (m_nVersion >= kCatalogueVersion)
            m_sensorsMgr.Serialize(ar);
        return;
    }

    // Elapsed time is not part of the record; a loaded project starts from 0 instead of keeping
    // the time of the run before it.
    m_dElapsed = 0.0;
    ar >> m_nVersion >> m_bLockControls >> m_bDemoMode >> m_strName >> m_strDescription;
    const qint32 inputWindows = ReadComponentCount(ar, "input window");
    const qint32 outputWindows = ReadComponentCount(ar, "output window");
    ar.ReadInt();   // graphics count: the graphics record carries its own
    const qint32 charts = ReadComponentCount(ar, "chart");
    const qint32 groups = ReadComponentCount(ar, "connection group");

    // The records are added to whatever the lists already hold. A load that is to replace a
    // project needs DeleteAllComponents first.
    ReadComponents<CUDPGauge>(ar, inputWindows, m_listInputWindows);
    ReadComponents<COutputWindow>(ar, outputWindows, m_listOutputWindows);
    m_graphicMgr.Serialize(ar);
    ReadComponents<CChart>(ar, charts, m_listCharts);
    ReadComponents<CConnectionGroup>(ar, groups, m_listConnectionGroups);
    if (m_nVersion >= kCatalogueVersion)
        m_sensorsMgr.Serialize(ar);
}

// Selection lists only refer to components owned by other lists, so they are emptied with
// RemoveAll while the owning lists use DeleteAll. Each window or chart selection is emptied before
// its owning list, so that it never refers to deleted objects. The sensor catalogue is not touched
// here.
void CSystem::DeleteAllComponents()
{
    m_clipboard.Clear();
    vx::ModelLocker lock(vx::ModelLock());
    m_listConnectionGroups.DeleteAll();
    m_listSelectedCharts.RemoveAll();
    m_listCharts.DeleteAll();
    m_graphicMgr.DeleteAll();
    m_listSelectedOutputWindows.RemoveAll();
    m_listSelectedInputWindows.RemoveAll();
    m_listOutputWindows.DeleteAll();
    m_listInputWindows.DeleteAll();
    m_listSelectedComponents.RemoveAll();
    m_listComponents.DeleteAll();
    m_listOutputTemplates.DeleteAllPlain();
    // By now the window and chart lists are empty, so the unlinking loops in this call find
    // nothing to do and it comes down to deleting the descriptors.
    ClearCompanionDescriptors();
}

COutputWindow* CSystem::AddOutputWindow(CbvxlinkView* view, qint32 x, qint32 y, qint32 kind,
                                        qint32 companionOutputId, const QString& name)
{
    // The unique_ptr owns the window until the list has taken it, so an exception on the way does
    // not leak it. The caller gets a plain pointer to an object that the list owns.
    auto window = std::make_unique<COutputWindow>();
    window->m_nCompanionOutputId = companionOutputId;
    window->m_nKind = kind;
    window->m_strTypeName = name;
    window->m_pView = view;
    switch (kind) {
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_DATAMARKER:
        // The rectangle holds edges, not a size: a button placed at x 10, y 20 gets left 10, top
        // 20, right 120, bottom 48.
        window->m_rect = RECT{x, y, x + 110, y + 28};
        break;
    case OUTPUTWIN_SWITCH:
        window->m_rect = RECT{x, y, x + 128, y + 48};
        break;
    case OUTPUTWIN_SLIDER:
        window->m_rect = RECT{x, y, x + 40, y + 180};
        window->m_pSlider = new CSliderControl;
        window->m_pSlider->Bind(window.get(), QString(), window->m_rect, 0.0, 100.0, 10.0);
        break;
    case OUTPUTWIN_FOURWAY:
        break;   // placed by the caller
    default:
        window->m_rect = RECT{x, y, x + m_nDefaultOutputWidth, y + m_nDefaultOutputHeight};
        break;
    }
    vx::ModelLocker lock(vx::ModelLock());
    // The id is chosen under the same lock that adds the window. Were the lock released in
    // between, two threads could pick the same free id.
    window->id = m_listOutputWindows.GetUniqueRandomId(32000);
    m_listOutputWindows.AddTail(window.get());
    return window.release();
}

int CSystem::DeleteOutputWindow(COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    // The window is taken out of the selection and away from its target while it still exists;
    // after RemoveAndDelete both would hold a dangling pointer. The return value is 0 in every
    // case, also for a null window.
    m_listSelectedOutputWindows.Remove(window);
    // its target must not keep it among the bound windows
    if (window && window->m_pTarget)
        window->m_pTarget->DetachOutputWindow(window);
    if (window)
        m_listOutputWindows.RemoveAndDelete(window);
    vx::Trace(lcModel, QStringLiteral("Deleted outputwindow...\n"));
    return 0;
}

int CSystem::CountInputWindowsOfKind(qint32 kind) const
{
    return CountOfKind<CUDPGauge>(m_listInputWindows, kind);
}

int CSystem::CountOutputWindowsOfKind(qint32 kind) const
{
    return CountOfKind<COutputWindow>(m_listOutputWindows, kind);
}

// Each window adds at most 1, whatever its kind. The total is returned and also kept in
// m_nActiveCommands for later readers.
int CSystem::CountActiveCommands()
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>()) {
        if (window->m_nKind == OUTPUTWIN_FOURWAY || window->m_nKind == OUTPUTWIN_SWITCH)
            n += window->m_Slots[0].nCommandId != 0 ? 1 : 0;
        else
            n += window->m_pCommand ? 1 : 0;
    }
    m_nActiveCommands = n;
    return n;
}

// A stack window counts every row, bound or not, while another window counts 1 only when it has a
// sensor item. A stack of 3 rows, one bound gauge and a chart with 2 traces give 3 + 1 + 2 = 6.
int CSystem::CountActiveDataElements()
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        if (window->m_nKind == INPUTWIN_STACK)
            n += window->m_StackItems.GetCount();
        else if (window->m_pSensorItem)
            ++n;
    }
    for (CChart* chart : m_listCharts.Items<CChart>())
        n += chart->m_dataTraces.GetCount();
    m_nActiveDataElements = n;
    return n;
}

// Matches by the two stored ids, not by pointer, so it also finds windows whose sensor pointer is
// null. Both ids must agree, because item ids are compared only together with their source.
int CSystem::UnbindSensorItem(qint32 sourceId, qint32 sensorItemId)
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        if (window->m_nSourceId == sourceId && window->m_nSensorItemId == sensorItemId) {
            window->DetachSensor();
            ++n;
        }
    }
    return n;
}

// Clears the references to an item that is about to go. The id-based overload first detaches
// matching windows, then the loops null the pointers that remain in roll inputs, channel bindings,
// stack rows, log columns and output windows. The result counts only the windows detached by id:
// with 2 of those and 5 other pointers cleared it is still 2.
int CSystem::UnbindSensorItem(CUDPSourceSensorItem* item)
{
    if (!item)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    const int n = UnbindSensorItem(item->m_nSourceId, item->id);
    // Takes the pointer by reference, so it clears the holder's own member, and leaves a pointer
    // to a different item as it is.
    const auto forget = [item](CUDPSourceSensorItem*& p) {
        if (p == item)
            p = nullptr;
    };
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        forget(window->m_pSensorItem);
        forget(window->m_pRollSensorItem);
        for (CGaugeChannelBinding& binding : window->m_Bindings)
            forget(binding.m_pSensorItem);
        for (CStackItem* row : window->m_StackItems.Items<CStackItem>())
            forget(row->m_pSensorItem);
        if (window->m_pLogger)
            for (CSensorDataLoggerItem* column : window->m_pLogger->m_items.Items<CSensorDataLoggerItem>())
                forget(column->m_pSensor);
    }
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>())
        forget(window->m_pSensor);
    for (CChart* chart : m_listCharts.Items<CChart>())
        chart->Forget(nullptr, item);
    return n;
}

void CSystem::ResetChartData()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CChart* chart : m_listCharts.Items<CChart>())
        chart->Reset();
}

int CSystem::InsertDataMarker(const QString& text)
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        CSensorDataLogger* logger = window->m_pLogger;
        // Only data-log windows with the open flag set and writing enabled take the marker, so the
        // result tells the caller how many logs it was handed to.
        if (window->m_nKind != INPUTWIN_DATALOG || !logger || !logger->m_bFileOpen || !logger->m_bWritingEnabled)
            continue;
        // The logger keeps a single marker text. A second marker set before the next row is
        // written replaces the first. The logger's lock is taken here inside the model lock, so
        // code holding a logger's lock must not wait for the model lock.
        logger->SetMarkerText(text);
        ++n;
    }
    return n;
}

void CSystem::SetNoSource(CUDPGauge* window)
{
    if (window)
        window->m_strSensorName = QStringLiteral("no source");
}

// ResumeSimulationSender refuses to work without this event, and StopSimulationSender drops it, so
// it has to be created again after a stop.
void CSystem::CreateSenderEvent()
{
    m_simulationSender.CreateStartEvent();
}

// CreateSimulationSender is defined beside the sender class in the links: the
// model owns the thread but does not know what it sends.

int CSystem::StartSimulationSender()
{
    CMyThread* sender = m_simulationSender.GetThread();
    if (!sender)
        return START_NOTHREAD;
    // the clock restarts before the sender is released, so its first pass sees it
    if (!sender->IsRunning())
        StartClock();
    const int result = m_simulationSender.Start();
    // Waiters are woken only after a successful start, so a failed one does not make them act as
    // if the project were live.
    if (result == START_SUCCESS)
        WakeLiveWaiters();
    return result;
}

int CSystem::ResumeSimulationSender()
{
    CMyThread* sender = m_simulationSender.GetThread();
    // Resuming needs a paused thread that has not been asked to stop, and a start event to release
    // it with. If one of these is lacking, nothing changes and 0 is returned.
    if (!sender || !sender->IsPaused() || sender->IsStopRequested() || !m_simulationSender.GetStartEvent())
        return 0;
    // The clock is not restarted here as it is on a start, so the run time goes on from the
    // original start and includes the pause.
    m_simulationSender.Resume();
    WakeLiveWaiters();
    return 1;
}

// The list keeps the bare pointer and does not own the event. A waiter must remove its event
// before destroying it, or the next wake would call Set on a dead object.
void CSystem::AddLiveWaiter(vx::AutoResetEvent* event)
{
    std::lock_guard lock(m_liveWaitersLock);
    m_liveWaiters.push_back(event);
}

void CSystem::RemoveLiveWaiter(vx::AutoResetEvent* event)
{
    std::lock_guard lock(m_liveWaitersLock);
    // Erases every entry of this event, so one removal is enough even if it was added twice. As
    // waking holds the same lock, no Set on the event is still under way once this returns.
    std::erase(m_liveWaiters, event);
}

void CSystem::WakeLiveWaiters()
{
    std::lock_guard lock(m_liveWaitersLock);
    for (vx::AutoResetEvent* event : m_liveWaiters)
        event->Set();
}

bool CSystem::LaunchSimulationSender(CMyThread* sender)
{
    // the old sender leaves the holder under the lock and is joined without it
    CMyThread* old = nullptr;
    {
        vx::ModelLocker lock(vx::ModelLock());
        old = m_simulationSender.Detach();
    }
    // The old thread may itself be waiting for the model lock. Joining it while holding that lock
    // would leave both sides waiting for each other.
    CMyThread::StopAndDelete(old);
    vx::ModelLocker lock(vx::ModelLock());
    return m_simulationSender.Launch(sender);
}

void CSystem::StopSimulationSender()
{
    // Uses the same hand-over as a launch: detach under the lock, join outside it. The start event
    // goes in the same locked step, so no other thread holding the lock finds the event left
    // without its sender.
    CMyThread* old = nullptr;
    {
        vx::ModelLocker lock(vx::ModelLock());
        old = m_simulationSender.Detach();
        m_simulationSender.DropStartEvent();
    }
    CMyThread::StopAndDelete(old);
}

bool CSystem::SimulationSenderRuns() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_simulationSender.IsRunning();
}

// Sets the stored time to 0 along with the new start tick, so GetRunTimeMs does not return the
// previous run's time before the first update.
void CSystem::StartClock()
{
    m_dElapsed = 0.0;
    m_dStartTime = double(vx::TickMs());
}

// Keeps the run time as a plain value. GetRunTimeMs falls back on it once the sender no longer
// runs, so it shows the time as of the last call here.
void CSystem::UpdateElapsed()
{
    // the tick wraps every 49.7 days: only its difference is right across the wrap
    m_dElapsed = double(vx::TicksSince(m_dStartTime));
}

double CSystem::GetRunTimeMs() const
{
    if (SimulationSenderRuns())
        return double(vx::TicksSince(m_dStartTime));
    return m_dElapsed;
}

// Minutes are not carried into hours and grow past two digits: 7,200,000 ms give "120:00:00". Two
// digits are the minimum, so 125,000 ms give "02:05:00". A value that is not finite is shown as
// zero.
QString CSystem::FormatElapsed(double elapsedMs)
{
    // 64-bit: a tick difference can exceed the int range in milliseconds; a stored
    // time can be anything, and is held to a range that still converts (30,000 years)
    elapsedMs = std::isfinite(elapsedMs) ? std::clamp(elapsedMs, -1e15, 1e15) : 0.0;
    const auto minutes = qint64(std::trunc(elapsedMs / 1000.0 / 60.0));
    const auto seconds = qint64(std::trunc(elapsedMs / 1000.0)) % 60;
    const auto rest = qint64(std::trunc(elapsedMs)) % 100;
    return vx::Format("%.2lld:%.2lld:%.2lld", static_cast<long long>(minutes), static_cast<long long>(seconds),
                      static_cast<long long>(rest));
}

bool CSystem::TakeCompanionRoom(const CNodeList& list, CompanionCap& cap, const char* what)
{
    // A negative announced count means that none is known, and only the fixed maximum applies. An
    // announced 0 is a real limit and leaves no room at all. With 5 announced, and the maximum no
    // lower, a list of 4 takes one more and a list of 5 refuses.
    const int limit = cap.announced >= 0 ? qMin(cap.announced, kMaxCompanionDescriptors) : kMaxCompanionDescriptors;
    if (list.GetCount() < limit) {
        cap.dropping = false;
        return true;
    }
    // The flag limits the trace to one line for each time the list fills up, however many
    // announcements follow. It is reset when there is room again or the descriptors are cleared.
    if (!cap.dropping)
        vx::Trace(lcModel, QStringLiteral("Companion %1 list full at %2: further announcements dropped")
                               .arg(QLatin1String(what))
                               .arg(limit));
    cap.dropping = true;
    return false;
}

// The new limits apply from the next descriptor on; entries already in the lists stay, even if
// there are more of them than announced.
void CSystem::SetAnnouncedCompanionCounts(qint32 outputs, qint32 inputs)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_companionOutputCap.announced = outputs;
    m_companionInputCap.announced = inputs;
}

CompanionIODescriptor* CSystem::AddCompanionInput(qint32 id, const QString& name, qint32 value)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Tested before the room check, so an id announced again is not reported as dropped from a
    // full list. Ids below 1 are exempt and may occur more than once.
    if (id >= 1 && FindDescriptor(m_listCompanionInputs, id))
        return nullptr;
    if (!TakeCompanionRoom(m_listCompanionInputs, m_companionInputCap, "input"))
        return nullptr;
    auto* descriptor = new CompanionIODescriptor(id, name, value);
    m_listCompanionInputs.AddTail(descriptor);
    // Links the first window that names this id. The loop after it covers the roll inputs, which
    // that lookup does not compare; stack rows and charts get their links in
    // RelinkCompanionInputs.
    if (CUDPGauge* window = FindInputWindowByCompanionId(id))
        LinkCompanion(*window, window->m_pCompanionInput, descriptor);
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>())
        if (window->m_nKind == INPUTWIN_PITCHROLL && id >= 1 && window->m_nRollCompanionInputId == id)
            LinkCompanion(*window, window->m_pRollCompanionInput, descriptor);
    return descriptor;
}

CompanionIODescriptor* CSystem::AddCompanionOutput(qint32 id, const QString& name, qint32 value)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (!TakeCompanionRoom(m_listCompanionOutputs, m_companionOutputCap, "output"))
        return nullptr;
    auto* descriptor = new CompanionIODescriptor(id, name, value);
    m_listCompanionOutputs.AddTail(descriptor);
    // The lookup rejects ids of 0 or less, so such a descriptor joins the list without being
    // linked to a window.
    if (COutputWindow* window = FindOutputWindowByCompanionId(id))
        window->SetCompanionOutput(descriptor);
    return descriptor;
}

void CSystem::ClearCompanionDescriptors()
{
    vx::ModelLocker lock(vx::ModelLock());
    // Each link is set to null before the descriptors are deleted below; in the other order,
    // windows, stack rows and command slots would point at freed memory. The announced counts
    // survive, only the dropping flags start over.
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        LinkCompanion(*window, window->m_pCompanionInput, nullptr);
        LinkCompanion(*window, window->m_pRollCompanionInput, nullptr);
        for (CGaugeChannelBinding& binding : window->m_Bindings)
            LinkCompanion(*window, binding.m_pCompanionInput, nullptr);
        for (CStackItem* row : window->m_StackItems.Items<CStackItem>())
            LinkCompanion(*window, row->m_pCompanionInput, nullptr);
    }
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>()) {
        window->SetCompanionOutput(nullptr);
        for (OutputCommandSlot& slot : window->m_Slots)
            slot.pSlotCompanionOutput = nullptr;
    }
    for (CChart* chart : m_listCharts.Items<CChart>())
        LinkChartCompanion(*chart, nullptr);
    m_listCompanionInputs.DeleteAllPlain();
    m_listCompanionOutputs.DeleteAllPlain();
    m_companionInputCap.dropping = false;
    m_companionOutputCap.dropping = false;
}

void CSystem::RelinkCompanionInputs()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>()) {
        if (window->m_nKind == INPUTWIN_STACK) {
            for (CStackItem* row : window->m_StackItems.Items<CStackItem>())
                if (CompanionIODescriptor* d = FindDescriptor(m_listCompanionInputs, row->m_nCompanionInputId))
                    LinkCompanion(*window, row->m_pCompanionInput, d);
        } else {
            LinkCompanion(*window, window->m_pCompanionInput,
                          FindDescriptor(m_listCompanionInputs, window->m_nCompanionInputId));
            // the roll input of a pitch/roll window links like its pitch input
            if (window->m_nKind == INPUTWIN_PITCHROLL)
                LinkCompanion(*window, window->m_pRollCompanionInput,
                              FindDescriptor(m_listCompanionInputs, window->m_nRollCompanionInputId));
        }
    }
    for (CChart* chart : m_listCharts.Items<CChart>())
        if (chart->m_pHelper)
            LinkChartCompanion(*chart, FindDescriptor(m_listCompanionInputs, chart->m_pHelper->CompanionInputId()));
}

void CSystem::RelinkCompanionOutputs()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>()) {
        if (window->m_nKind == OUTPUTWIN_FOURWAY) {
            // Directions start at 1, so slot 0 is left out. A direction with id 0 names no output,
            // and one whose id is not found keeps its present pointer.
            for (int direction = 1; direction < COutputWindow::kSlotCount; ++direction) {
                OutputCommandSlot& slot = window->m_Slots[direction];
                if (slot.nCompanionOutputId == 0)
                    continue;
                if (CompanionIODescriptor* d = FindDescriptor(m_listCompanionOutputs, slot.nCompanionOutputId))
                    slot.pSlotCompanionOutput = d;
            }
        } else {
            window->SetCompanionOutput(FindDescriptor(m_listCompanionOutputs, window->m_nCompanionOutputId));
        }
    }
}

CUDPGauge* CSystem::FindInputWindowByCompanionId(qint32 id) const
{
    if (id <= 0)
        return nullptr;   // 0 is "no companion input", never a match
    vx::ModelLocker lock(vx::ModelLock());
    // If several windows carry the same id, the first in list order is returned.
    for (CUDPGauge* window : m_listInputWindows.Items<CUDPGauge>())
        if (window->m_nCompanionInputId == id)
            return window;
    return nullptr;
}

COutputWindow* CSystem::FindOutputWindowByCompanionId(qint32 id) const
{
    if (id <= 0)
        return nullptr;   // 0 is "no companion output", never a match
    vx::ModelLocker lock(vx::ModelLock());
    for (COutputWindow* window : m_listOutputWindows.Items<COutputWindow>()) {
        // The condition chooses the whole test: a four-way window matches through one of its
        // directions and its own m_nCompanionOutputId is not looked at, while other kinds compare
        // just that field.
        if (window->m_nKind == OUTPUTWIN_FOURWAY ? window->FindDirectionById(id) > 0
                                                 : window->m_nCompanionOutputId == id)
            return window;
    }
    return nullptr;
}
