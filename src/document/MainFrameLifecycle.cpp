// The main frame's making, starting, pausing, resetting, selecting and deleting of
// data sources and command targets. User-interface thread only. Threads are
// stopped and joined before their objects go, never while vx::ModelLock() is held.

#include "document/CanvasUtilities.h"
#include "document/MainFrameCore.h"

#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/BVComponent.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Numbers.h"
#include "platform/UdpSocket.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <memory>
#include <type_traits>

namespace {

// Turns a start result into the tag that ends the log line. A value outside the three known ones
// reads as invalid.
QString StartResultText(int result)
{
    switch (result) {
    case START_SUCCESS: return QStringLiteral("[SUCCESS]");
    case START_NOTHREAD: return QStringLiteral("[NOTHREAD]");
    case START_ISACTIVE: return QStringLiteral("[ISACTIVE]");
    default: return QStringLiteral("[INVALID]");
    }
}

void Log(const QString& text)
{
    vx::WriteOutput(vx::OUTPUT_DESIGN, text);
}

// A paused thread without a stop request resumes; a running one pauses; any other
// stays as it is.
void ToggleThread(CThreadHolder& holder)
{
    const CMyThread* thread = holder.GetThread();
    if (!thread)
        return;
    if (thread->IsPaused() && !thread->IsStopRequested())
        holder.Resume();
    else if (thread->IsRunning())
        holder.Pause();
}

// Sets or clears the selected flag of every registry entry of the kind (kind < 0: all).
template <typename Entry> void SetSelectedOfKind(const CNodeList& entries, qint32 kind, bool selected)
{
    for (Entry* entry : entries.Items<Entry>())
        if (kind < 0 || entry->m_nKind == kind)
            entry->SetSelected(selected);
}

// Sets the selected flag of every entry of the kind (kind < 0: all), after clearing
// every entry's flag first when asked.
template <typename Entry> void SelectOfKind(CNodeList& entries, qint32 kind, bool selected, bool clearFirst)
{
    // With clearFirst, entries outside the kind end up unselected. Without it they keep the flag
    // they had.
    if (clearFirst)
        SetSelectedOfKind<Entry>(entries, -1, false);
    SetSelectedOfKind<Entry>(entries, kind, selected);
}

// Selects the object of the entry with the id (after clearing every flag first when
// asked) and moves the entry to the end of its registry, so that the most recently
// selected panel is drawn last, on top. The entry, or null when there is none.
template <typename Registry> auto SelectById(Registry& registry, qint32 id, bool clearFirst)
{
    using Entry = std::remove_pointer_t<decltype(registry.FindById(id))>;
    CNodeList& entries = registry.m_entries;
    if (clearFirst)
        SetSelectedOfKind<Entry>(entries, -1, false);
    // The flags are already cleared at this point, so with clearFirst an unknown id leaves nothing
    // selected and the order unchanged.
    Entry* entry = registry.FindById(id);
    if (entry) {
        entry->SetSelected(true);
        if (entries.Last() != entry)
            entries.MoveToTail(entry);
    }
    return entry;
}

// Null means either that the source has no thread or that its thread is of another class, so
// callers test the result before using it.
CDataReceiver* ReceiverOf(const CDataSourceBase& source)
{
    return dynamic_cast<CDataReceiver*>(source.m_thread.GetThread());
}

} // namespace

// ---------------------------------------------------------------- helpers

QString CMainFrameCore::NextUdpSourceName() const
{
    // The number follows the present count: with two sources the next is UDPSource3. Names are
    // labels only, and lookups go by id.
    return vx::Format("UDPSource%d", m_udpManager.m_sources.GetCount() + 1);
}

QString CMainFrameCore::NextCsvSourceName() const
{
    return vx::Format("CSVSource%d", m_csvSourceMgr.GetCount() + 1);
}

// A new panel opens with its feed closed, where it covers no element of any tab.
RECT CMainFrameCore::NextSourcePanel() const
{
    const RECT wanted{0, m_nPanelTop, kPanelWidth, m_nPanelTop + kPanelHeight};
    return canvas::FreeNewPanelPlace(*this, wanted, kPanelPitch, kPanelWidth / 4, Hooks().CanvasRightEdge());
}

// The wanted place is a full panel width that ends 10 units past the canvas edge: with the edge at
// 1000 it runs from 1010 - kPanelWidth to 1010. The sideways step is negative here, where source
// panels use a positive one.
RECT CMainFrameCore::NextTargetPanel() const
{
    const qint32 right = Hooks().CanvasRightEdge();
    const RECT wanted{right - (kPanelWidth - 10), m_nPanelTop, right + 10, m_nPanelTop + kPanelHeight};
    return canvas::FreeNewPanelPlace(*this, wanted, kPanelPitch, -kPanelWidth / 4, right + 10);
}

// Callers here run this last, after the model change is complete and with the model lock released.
void CMainFrameCore::AfterChange()
{
    Hooks().SetDocumentModified();
    Hooks().RenderAndPresent();
    Hooks().RefreshTree();
}

// Null is allowed and means that no source is shown. The pointer is stored before the hook runs,
// so a hook that asks for the shown source gets the new one.
void CMainFrameCore::ShowSource(CDataSourceVL* entry)
{
    m_pShownSource = entry;
    Hooks().ShowSource(entry);
}

void CMainFrameCore::ShowTarget(CDataTargetVL* entry, bool redraw)
{
    m_pShownTarget = entry;
    Hooks().ShowTarget(entry, redraw);
}

// ---------------------------------------------------------------- UDP sources

namespace {

// Switching the prefix off clears only the flag. The stored text stays, and SettingsOf still
// reports it.
void ApplyPrefix(CDataSourceBase& source, bool use, const QString& prefix)
{
    if (use)
        source.SetPrefix(prefix, int(prefix.size()));
    else
        source.m_bUsePrefix = false;
}

// An empty name keeps the one the source has.
void ApplyNaming(CDataSourceBase& source, const QString& name, const QString& description)
{
    if (!name.isEmpty())
        source.m_strName = name;
    source.m_strDescription = description;
}

// What the wizard and the configuration dialog set on a UDP source; the receiver
// reads these on every row, so callers change them with the receiver stopped.
void ApplyUdpLayout(CUDPSource& source, const UdpSourceSettings& settings)
{
    // The prefix and the activity flag are not part of the layout. AddUDPSource and EditUDPSource
    // set those two themselves.
    ApplyNaming(source, settings.name, settings.description);
    source.m_strIPAddress = settings.address;
    source.m_nPort = settings.port;
    source.m_bCommaDelimited = settings.commaDelimited;
    source.m_bKeyIsExternalId = settings.keyIsExternalId;
    source.m_nFirstRecordOffset = settings.firstRecordOffset;
    source.m_bMultiSensor = settings.multiSensor;
    source.m_nRecordStride = settings.recordStride;
    source.m_nValueOffset = settings.valueOffset;
}

// What the CSV dialog sets on the replay; each takes effect at the next row.
void ApplyCsvReplay(CCSVSource& source, const CsvSourceSettings& settings)
{
    // This changes the source's own rate only. A live receiver works from a rate handed to it by
    // SetSampleRate, so callers pass that on separately.
    source.m_nSampleRate = settings.sampleRate;
    source.m_bLoop = settings.loop;
    source.m_bHeaderRow = settings.headerRow;
    source.m_bUseTimeColumn = settings.useTimeColumn;
    source.m_nTimeColumn = settings.timeColumn;
    source.m_bKeyIsExternalId = settings.keyIsExternalId;
    ApplyPrefix(source, settings.usePrefix, settings.prefix);
}

} // namespace

// Builds the source, registers it, hands it to its owning list, places its panel and only then
// starts it. Null comes back when there is no system, the dialog was not accepted or the registry
// refused the entry. A port that cannot be opened does not undo the addition: the source stays
// listed and its entry is returned.
CDataSourceVL* CMainFrameCore::AddUDPSource(const UdpSourceSettings& settings, bool accepted)
{
    if (!m_pSystem)
        return nullptr;
    auto source = std::make_unique<CUDPSource>();
    source->m_strName = NextUdpSourceName();
    source->m_strIPAddress = QStringLiteral("127.0.0.1");
    source->m_pSystem = m_pSystem;
    // The registry entry is added under this same id, which is what lets OnResetData get from a
    // source back to its entry.
    source->id = m_dataSourceMgr.m_entries.GetUniqueRandomId(32000);
    if (!accepted)
        return nullptr;

    ApplyUdpLayout(*source, settings);
    ApplyPrefix(*source, settings.usePrefix, settings.prefix);
    // its raw feed opens on a double click on its top bar, not over the canvas
    source->m_bShowActivity = false;

    CUDPSource* raw = source.get();
    // The registry receives a plain pointer while the unique_ptr still owns the source, so a
    // refusal here destroys the source on return.
    CDataSourceVL* entry = m_dataSourceMgr.AddSource(raw->id, SOURCE_UDP, raw);
    if (!entry)
        return nullptr;
    {
        vx::ModelLocker lock(vx::ModelLock());
        // Ownership passes to the list from here on. DeleteUdpSource takes the source out of it
        // again and deletes it.
        m_udpManager.m_sources.AddTail(source.release());
    }
    raw->m_pMainFrame = this;
    const RECT panel = NextSourcePanel();
    raw->m_rcPanel = panel;
    raw->MovePanel(panel.left, panel.top);
    ShowSource(entry);

    int result = StartUdpSource(*raw);
    Log(QStringLiteral("Attempting to start %1, on port %2 %3").arg(raw->m_strName).arg(raw->m_nPort).arg(
        StartResultText(result)));
    // The user gets one retry, offered only for a port problem. Its outcome is logged and not
    // asked about again.
    if (result == START_ISACTIVE &&
        vx::MessageBox(QStringLiteral("Port unavailable. Attempt to restart port?"), vx::MB_YESNOCANCEL) == vx::IDYES) {
        result = StartUdpSource(*raw);
        Log(QStringLiteral("Second attempt to start %1, on port %2 %3")
                .arg(raw->m_strName)
                .arg(raw->m_nPort)
                .arg(StartResultText(result)));
    }
    AfterChange();
    return entry;
}

// Opens the port and starts the receiver thread. START_ISACTIVE covers a port out of range, one
// already held and one that fails to bind; in these cases no thread is started. Callers must have
// stopped any earlier receiver and closed its socket, or the source's own port would count as
// taken.
int CMainFrameCore::StartUdpSource(CUDPSource& source)
{
    // Linux lets two sockets with address reuse share a UDP port and splits the
    // datagrams between them: a port someone holds is reported, never shared.
    const int port = source.m_nPort;
    // The range test has to come before the cast: 70000 cut to 16 bits is 4464, and the wrong port
    // would be probed.
    if (port < 0 || port > 65535 || !vx::UdpSocket::IsUdpPortFree(quint16(port)))
        return START_ISACTIVE;
    source.CreateSocket(source.m_strIPAddress, port);
    if (!source.m_bBound) {
        source.CloseSocket();
        return START_ISACTIVE;   // taken in the meantime
    }
    // The socket is bound before the receiver thread is made, and the start event exists before
    // Start is called.
    source.m_thread.CreateStartEvent();
    source.StartReceiverThread(this);
    return source.m_thread.Start();
}

// ---------------------------------------------------------------- CSV sources

CDataSourceVL* CMainFrameCore::AddCSVSource(const CsvSourceSettings& settings, bool accepted)
{
    // Follows the same path as AddUDPSource, with a file in place of a socket. The source is
    // complete before it is registered, then listed, placed and started.
    if (!m_pSystem)
        return nullptr;
    auto source = std::make_unique<CCSVSource>();
    source->m_strName = NextCsvSourceName();
    source->m_pSystem = m_pSystem;
    source->id = m_dataSourceMgr.m_entries.GetUniqueRandomId(32000);
    if (!accepted)
        return nullptr;

    ApplyNaming(*source, settings.name, settings.description);
    // The source keeps both the full path and the bare name, so /data/run1.csv also gives
    // run1.csv.
    source->SetFile(settings.filePath, QFileInfo(settings.filePath).fileName());
    ApplyCsvReplay(*source, settings);
    source->m_pMainFrame = this;

    CCSVSource* raw = source.get();
    // As with UDP sources, the unique_ptr keeps ownership until the list takes the source, so a
    // null entry destroys it.
    CDataSourceVL* entry = m_dataSourceMgr.AddSource(raw->id, SOURCE_CSV, raw);
    if (!entry)
        return nullptr;
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_csvSourceMgr.m_sources.AddTail(source.release());
    }
    // its raw feed opens on a double click on its top bar, not over the canvas
    raw->SetShowActivity(false);
    const RECT panel = NextSourcePanel();
    raw->m_rcPanel = panel;
    raw->MovePanel(panel.left, panel.top);
    ShowSource(entry);

    raw->ResetRuntimeState();
    raw->CreateStartEvent();
    raw->StartReceiverThread(this);
    // The receiver needs its rate and path before Start, or it would begin without knowing what to
    // replay. Without a receiver the source stays listed but idle, and the timeline is not bound.
    if (CDataReceiver* receiver = raw->GetReceiver()) {
        receiver->SetSampleRate(raw->m_nSampleRate);
        receiver->SetCsvPath(settings.filePath);
        raw->Start();
        if (settings.timeline)
            settings.timeline->BindSource(entry->id);
    }
    AfterChange();
    return entry;
}

// ---------------------------------------------------------------- UDP targets

CDataTargetVL* CMainFrameCore::AddUDPTarget(const UdpTargetSettings& settings, bool accepted)
{
    // Registers the target, lists it, shows it and then opens its socket and sender. Null comes
    // back when there is no system, the dialog was not accepted or the registry refused the entry.
    if (!m_pSystem)
        return nullptr;
    auto target = std::make_unique<CUDPTarget>();
    target->id = m_dataTargetMgr.m_entries.GetUniqueRandomId(32000);
    target->m_strIPAddress = QStringLiteral("127.0.0.1");
    target->m_strName = QStringLiteral("untitled");
    if (!accepted)
        return nullptr;

    target->m_strName = settings.name;
    target->m_strDescription = settings.description;
    target->m_nSenderOption = settings.senderOption;
    target->m_pSystem = m_pSystem;
    CUDPTarget* raw = target.get();
    // The target still belongs to the unique_ptr here. It moves to the manager's list below, and
    // OnDeleteUDPTarget later removes and deletes it.
    CDataTargetVL* entry = m_dataTargetMgr.AddTarget(raw->id, TARGET_UDP, raw);
    if (!entry)
        return nullptr;
    raw->SetShowActivity(false);
    raw->m_rcPanel = NextTargetPanel();
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_udpManager.m_targets.AddTail(target.release());
    }
    ShowTarget(entry, true);

    // The socket comes first because the sender sends through it. Without a sender thread the
    // target is kept, but nothing is started.
    raw->CreateSocket(settings.address, settings.port);
    raw->m_sender.CreateStartEvent();
    raw->StartSenderThread(this);
    if (raw->m_sender.GetThread())
        raw->Start();
    AfterChange();
    return entry;
}

// ---------------------------------------------------------------- edits

UdpSourceSettings CMainFrameCore::SettingsOf(const CUDPSource& source)
{
    // Reads back what EditUDPSource writes. A setting added to one side needs adding to the other,
    // or an edit that starts from these values would put that field back to its default.
    UdpSourceSettings settings;
    settings.name = source.m_strName;
    settings.description = source.m_strDescription;
    settings.address = source.m_strIPAddress;
    settings.port = source.m_nPort;
    settings.commaDelimited = source.m_bCommaDelimited;
    settings.keyIsExternalId = source.m_bKeyIsExternalId;
    settings.usePrefix = source.HasPrefix();
    settings.prefix = source.m_strPrefix;
    settings.firstRecordOffset = source.m_nFirstRecordOffset;
    settings.multiSensor = source.m_bMultiSensor;
    settings.recordStride = source.m_nRecordStride;
    settings.valueOffset = source.m_nValueOffset;
    settings.showActivity = source.GetShowActivity();
    return settings;
}

CsvSourceSettings CMainFrameCore::SettingsOf(const CCSVSource& source)
{
    // The timeline field keeps its default, since binding one is part of adding a source and
    // EditCSVSource does not look at it.
    CsvSourceSettings settings;
    settings.name = source.m_strName;
    settings.description = source.m_strDescription;
    settings.filePath = source.GetFilePath();
    settings.sampleRate = source.m_nSampleRate;
    settings.loop = source.m_bLoop;
    settings.headerRow = source.m_bHeaderRow;
    settings.useTimeColumn = source.m_bUseTimeColumn;
    settings.timeColumn = source.m_nTimeColumn;
    settings.keyIsExternalId = source.m_bKeyIsExternalId;
    settings.usePrefix = source.HasPrefix();
    settings.prefix = source.m_strPrefix;
    return settings;
}

UdpTargetSettings CMainFrameCore::SettingsOf(const CUDPTarget& target)
{
    UdpTargetSettings settings;
    settings.name = target.m_strName;
    settings.description = target.m_strDescription;
    // Address and port are read through the target's getters. EditUDPTarget passes them to
    // CreateSocket and does not assign them as fields.
    settings.address = target.GetIPAddress();
    settings.port = target.GetPort();
    settings.senderOption = target.m_nSenderOption;
    return settings;
}

// Stops the receiver, changes the settings and starts it again, even when only the name differs.
// True means that the settings were taken over, not that the port could be opened.
bool CMainFrameCore::EditUDPSource(CDataSourceVL* entry, const UdpSourceSettings& settings, bool accepted)
{
    if (!accepted || !entry || entry->m_nKind != SOURCE_UDP || !m_dataSourceMgr.m_entries.Contains(entry))
        return false;
    auto* source = static_cast<CUDPSource*>(entry->Source());
    if (!source)
        return false;
    // Read before the thread stops, since afterwards a paused source could no longer be told from
    // a receiving one.
    const bool wasReceiving = source->IsReceiving();
    // the receiver reads the layout settings on every row: it ends before they change
    source->m_thread.StopThread();
    source->CloseSocket();
    {
        vx::ModelLocker lock(vx::ModelLock());
        ApplyUdpLayout(*source, settings);
    }
    ApplyPrefix(*source, settings.usePrefix, settings.prefix);
    source->SetShowActivity(settings.showActivity);

    // A source that was paused is started as well, so that its port is bound and a thread exists
    // to resume. It is then paused again, and its start is not logged.
    const int result = StartUdpSource(*source);
    if (wasReceiving)
        Log(QStringLiteral("Attempting to start %1, on port %2 %3")
                .arg(source->m_strName)
                .arg(source->m_nPort)
                .arg(StartResultText(result)));
    else if (result == START_SUCCESS)
        source->PauseReceiving();   // a paused source stays paused, ready to be resumed
    ShowSource(entry);
    AfterChange();
    return true;
}

// Naming and replay settings change while the replay runs. Only a different file path stops the
// receiver and builds a new one, so changing the rate or the loop flag does not send the replay
// back to the start.
bool CMainFrameCore::EditCSVSource(CDataSourceVL* entry, const CsvSourceSettings& settings, bool accepted)
{
    if (!accepted || !entry || entry->m_nKind != SOURCE_CSV || !m_dataSourceMgr.m_entries.Contains(entry))
        return false;
    auto* source = static_cast<CCSVSource*>(entry->Source());
    if (!source)
        return false;
    // Compared before SetFile below overwrites the old path. The comparison is on the path text,
    // so choosing the same path again does not reload the file.
    const bool newFile = settings.filePath != source->GetFilePath();
    {
        vx::ModelLocker lock(vx::ModelLock());
        ApplyNaming(*source, settings.name, settings.description);
    }
    ApplyCsvReplay(*source, settings);
    // A running receiver has its own rate and would otherwise go on at the old one.
    if (CDataReceiver* receiver = source->GetReceiver())
        receiver->SetSampleRate(settings.sampleRate);

    if (newFile) {
        // Taken before StopThread, because it decides at the end whether the new receiver starts.
        const bool wasReceiving = source->IsReceiving();
        source->m_thread.StopThread();
        source->SetFile(settings.filePath, QFileInfo(settings.filePath).fileName());
        // With the old thread joined, the state, raw rows and sensor counters left by the old file
        // are cleared before a new receiver can add to them.
        source->ResetRuntimeState();
        source->m_rawRows.Clear();
        source->ResetSensorCounters();
        source->CreateStartEvent();
        source->StartReceiverThread(this);
        if (CDataReceiver* receiver = source->GetReceiver()) {
            // This is a new receiver object, so the rate given to the earlier one does not carry
            // over and is set again together with the path.
            receiver->SetSampleRate(source->m_nSampleRate);
            receiver->SetCsvPath(settings.filePath);
            if (wasReceiving)
                source->m_thread.Start();
        }
    }
    ShowSource(entry);
    AfterChange();
    return true;
}

// The sender and its socket are replaced on each accepted edit, whatever changed. The registry
// entry and the target object stay the same, so commands and windows that point to them remain
// valid.
bool CMainFrameCore::EditUDPTarget(CDataTargetVL* entry, const UdpTargetSettings& settings, bool accepted)
{
    if (!accepted || !entry || entry->m_nKind != TARGET_UDP || !m_dataTargetMgr.m_entries.Contains(entry))
        return false;
    auto* target = static_cast<CUDPTarget*>(entry->Target());
    if (!target)
        return false;
    // Noted before the sender stops. A target that was not sending gets its new socket and thread
    // but is not started.
    const bool wasRunning = target->m_sender.IsRunning();
    // the sender ends (and is joined) before its socket goes
    target->StopThread();
    target->CloseSocket();
    {
        vx::ModelLocker lock(vx::ModelLock());
        target->m_strName = settings.name;
        target->m_strDescription = settings.description;
        target->m_nSenderOption = settings.senderOption;
    }
    target->CreateSocket(settings.address, settings.port);
    target->m_sender.CreateStartEvent();
    target->StartSenderThread(this);
    if (wasRunning && target->m_sender.GetThread())
        target->Start();
    ShowTarget(entry, true);
    AfterChange();
    return true;
}

// ---------------------------------------------------------------- deletion

bool CMainFrameCore::DeleteDataSource(CDataSourceVL* entry)
{
    // An entry without a source is refused before the user is asked anything.
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source)
        return false;
    QString question;
    switch (entry->m_nKind) {
    case SOURCE_UDP: question = QStringLiteral("Are you sure you want to delete the %1 UDP data source?"); break;
    case SOURCE_SERIAL: question = QStringLiteral("Are you sure you want to delete the %1 COM data source?"); break;
    default: question = QStringLiteral("Are you sure you want to delete the %1 CSV data source?"); break;
    }
    // Cancel and No both keep the source. Nothing has been stopped or released by this point.
    if (vx::MessageBox(question.arg(source->m_strName), vx::MB_YESNOCANCEL) != vx::IDYES)
        return false;

    // Only the serial path can report a failure. In that case the document is not marked as
    // modified and the views are not refreshed. The casts rely on the entry's kind matching the
    // class of its source.
    bool deleted = true;
    switch (entry->m_nKind) {
    case SOURCE_UDP: DeleteUdpSource(entry, static_cast<CUDPSource&>(*source)); break;
    case SOURCE_SERIAL: deleted = DeleteSerialSource(entry, static_cast<CSerialPort&>(*source)); break;
    default: DeleteCsvSource(entry, static_cast<CCSVSource&>(*source)); break;
    }
    if (deleted)
        AfterChange();
    return deleted;
}

// The order matters: end the thread, close the socket, drop references, leave the list, delete the
// object and last remove the registry entry. The thread is joined without the model lock, because
// a receiver waiting for that lock could never finish.
void CMainFrameCore::DeleteUdpSource(CDataSourceVL* entry, CUDPSource& source)
{
    // the receiver blocks in the socket: woken and joined before the socket closes
    source.StopReceiving();
    source.m_thread.StopThread();
    source.CloseSocket();
    ReleaseSource(source);
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_udpManager.m_sources.Remove(&source);
    }
    // The reference is dead after this line, so the source must not be touched again. What remains
    // works on the entry.
    delete &source;
    RemoveSourceEntry(entry);
}

// Follows the order of DeleteUdpSource without a socket to close. The replay thread has ended
// before any reference is released.
void CMainFrameCore::DeleteCsvSource(CDataSourceVL* entry, CCSVSource& source)
{
    source.StopThread();
    ReleaseSource(source);
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_csvSourceMgr.m_sources.Remove(&source);
    }
    delete &source;
    RemoveSourceEntry(entry);
}

// Called once the source itself is deleted. Charts and the shown pointer let go of the entry
// before the registry drops it, and the source pane is then emptied.
void CMainFrameCore::RemoveSourceEntry(CDataSourceVL* entry)
{
    ForgetEntry(entry);
    m_dataSourceMgr.RemoveEntry(entry);
    ShowSource(nullptr);
}

// Cuts the ties between the source's sensors and their consumers. The walk goes first because it
// finds the consumers through the subscribers, which DeleteAllSensors destroys. Callers stop the
// receiver beforehand, so no row arrives in between.
void CMainFrameCore::ReleaseSource(CDataSourceBase& source)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPSourceSensorItem* item : source.m_sensors.Items<CUDPSourceSensorItem>()) {
        for (CSubscriber* s : item->m_subscribers.Items<CSubscriber>()) {
            // A component input is not detached like the other consumers. It only loses its name,
            // and a subscriber without a consumer is passed over. The category is what makes the
            // cast valid.
            if (s->m_nCategory == SUBSCRIBER_COMPONENT_INPUT) {
                if (auto* input = static_cast<CBVInput*>(s->m_pConsumer))
                    input->m_strName.clear();
            } else {
                CDataSourceMgr::DetachConsumer(s->m_pConsumer, s->m_nCategory);
            }
        }
    }
    // unbinds whatever still points at a template, deletes subscribers and templates
    source.DeleteAllSensors();
}

// Clears the shown pointer without calling the hook, since RemoveSourceEntry updates the pane
// itself. The pointer is cleared even when there is no system, and charts are visited only when
// there is one.
void CMainFrameCore::ForgetEntry(CDataSourceVL* entry)
{
    if (m_pShownSource == entry)
        m_pShownSource = nullptr;
    if (!m_pSystem || !entry)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    for (CChart* chart : m_pSystem->m_listCharts.Items<CChart>())
        chart->Forget(entry, nullptr);
}

// Only the shown pointer is cleared for a target, and OnDeleteUDPTarget chooses what is shown
// next.
void CMainFrameCore::ForgetEntry(CDataTargetVL* entry)
{
    if (m_pShownTarget == entry)
        m_pShownTarget = nullptr;
}

// Works in two passes: first over the system's windows that refer to the target or its commands,
// then over the windows in the target's own bound list. The second pass also runs without a
// system.
void CMainFrameCore::UnbindTargetWindows(CDataTargetBase& target)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (m_pSystem) {
        for (COutputWindow* window : m_pSystem->m_listOutputWindows.Items<COutputWindow>()) {
            // A window counts as using the target through its target pointer, its command or a
            // command in one of its slots. A window aimed at another target is therefore cleared
            // too if a single slot holds a command of this one.
            bool uses = window->m_pTarget == &target || target.m_commands.Contains(window->m_pCommand);
            for (const OutputCommandSlot& slot : window->m_Slots)
                uses = uses || target.m_commands.Contains(slot.pCommand);
            if (uses)
                CDataTargetBase::ClearWindowBinding(*window);
        }
    }
    for (COutputWindow* window : target.m_boundWindows.Items<COutputWindow>())
        target.DetachOutputWindow(window);
}

// Deletes the UDP target shown in the pane, after asking. With no system, no shown target or one
// of another kind it returns false and changes nothing.
bool CMainFrameCore::OnDeleteUDPTarget()
{
    CDataTargetVL* entry = ShownTarget();
    if (!m_pSystem || !entry || entry->m_nKind != TARGET_UDP)
        return false;
    auto* target = dynamic_cast<CUDPTarget*>(entry->Target());
    if (!target)
        return false;
    const QString question =
        QStringLiteral("You are about to permanently delete the %1 UDP Target using port %2. Do you want to continue?")
            .arg(target->m_strName)
            .arg(target->m_nPort);
    if (vx::MessageBox(question, vx::MB_YESNOCANCEL) != vx::IDYES)
        return false;

    // Windows are released while the target still exists, because the search compares them with
    // its command list. The sender is then joined before the socket closes and the object is
    // deleted.
    UnbindTargetWindows(*target);
    target->StopThread();
    target->CloseSocket();
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_udpManager.m_targets.Remove(target);
    }
    delete target;
    ForgetEntry(entry);
    m_dataTargetMgr.RemoveEntry(entry);

    Hooks().RefreshTree();
    // Chosen after RemoveEntry, so the deleted entry cannot be picked again.
    ShowTarget(m_dataTargetMgr.m_entries.FirstAs<CDataTargetVL>(), true);
    Hooks().SetDocumentModified();
    Hooks().RenderAndPresent();
    return true;
}

// ---------------------------------------------------------------- pause, resume, reset

void CMainFrameCore::PauseAllSources()
{
    // Goes through the registry, so sources of all kinds are covered. Entries without a source are
    // skipped.
    for (CDataSourceVL* entry : m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* source = entry->Source();
        if (!source)
            continue;
        switch (entry->m_nKind) {
        case SOURCE_UDP: Log(QStringLiteral("Pausing UDP receiver source: %1").arg(source->m_strName)); break;
        case SOURCE_SERIAL: Log(QStringLiteral("Pausing COM receiver source: %1").arg(source->m_strName)); break;
        default: Log(QStringLiteral("Pausing CSV receiver source: %1").arg(source->m_strName)); break;
        }
        // a running receiver or replay pauses; a serial monitor is suspended
        source->PauseReceiving();
    }
}

void CMainFrameCore::ResumeAllSources()
{
    for (CDataSourceVL* entry : m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* source = entry->Source();
        if (!source)
            continue;
        switch (entry->m_nKind) {
        case SOURCE_UDP: Log(QStringLiteral("UnPausing UDP receiver source: %1").arg(source->m_strName)); break;
        case SOURCE_SERIAL:
            Log(QStringLiteral("Unpausing COM receiver source: %1").arg(source->m_strName));
            // A serial source resumes through its own method, and the continue keeps it out of the
            // thread handling below.
            source->ResumeReceiving();
            continue;
        default:
            Log(QStringLiteral("Unpausing CSV receiver source: %1").arg(source->m_strName));
            // The receiver gets the source's current rate before it resumes, so the replay
            // continues at the rate now set.
            if (CDataReceiver* receiver = ReceiverOf(*source))
                receiver->SetSampleRate(static_cast<CCSVSource*>(source)->m_nSampleRate);
            break;
        }
        // Only a paused thread with no stop request and with a start event is resumed. A thread
        // that is running or stopping is left alone.
        const CMyThread* thread = source->m_thread.GetThread();
        if (thread && thread->IsPaused() && !thread->IsStopRequested() && source->m_thread.GetStartEvent())
            source->m_thread.Resume();
    }
}

// Each receiver is flipped on its own, not brought to a common state: with one running and one
// paused, the two swap.
void CMainFrameCore::OnPauseUnpauseReceiving()
{
    for (CUDPSource* source : m_udpManager.m_sources.Items<CUDPSource>())
        ToggleThread(source->m_thread);
    Hooks().RedrawAll();
}

// The same flip for the senders of all UDP targets, each by its own state.
void CMainFrameCore::OnPauseUnpauseSending()
{
    for (CUDPTarget* target : m_udpManager.m_targets.Items<CUDPTarget>())
        ToggleThread(target->m_sender);
    Hooks().RedrawAll();
}

void CMainFrameCore::OnPauseOutgoing()
{
    CDataTargetVL* entry = ShownTarget();
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    // Stays null when no target is shown, the entry has no target or there is no sender thread, so
    // one test covers all three.
    const CMyThread* sender = target ? target->m_sender.GetThread() : nullptr;
    if (!sender)
        return;
    // Unlike ToggleThread, this asks a sender in any state other than running to resume.
    if (sender->IsRunning())
        target->m_sender.Pause();
    else
        target->m_sender.Resume();
}

// Needs a system and entries that are not null; OnResetAllSources and OnResetData check the system
// first. Row counts are reset for UDP and CSV receivers only, while the data of each listed entry
// is reset. Chart data and elapsed time belong to the whole system, so they start over even when
// one source is reset.
void CMainFrameCore::ResetSources(const QList<CDataSourceVL*>& entries)
{
    for (CDataSourceVL* entry : entries) {
        CDataSourceBase* source = entry->Source();
        if (!source)
            continue;
        if (entry->m_nKind == SOURCE_UDP || entry->m_nKind == SOURCE_CSV) {
            if (CDataReceiver* receiver = ReceiverOf(*source))
                receiver->ResetRowCount();
        }
        entry->ResetData();
    }
    m_pSystem->ResetChartData();
    m_pSystem->ResetElapsed();
    Hooks().SetDocumentModified();
    Hooks().RenderAndPresent();
}

void CMainFrameCore::OnResetAllSources()
{
    if (!m_pSystem)
        return;
    QList<CDataSourceVL*> entries;
    for (CDataSourceVL* entry : m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        entries.append(entry);
    ResetSources(entries);
}

// The search follows registry order, and SelectById moves its pick to the end. From A, B, C,
// selecting A and then B without clearing gives C, A, B, so A is found first.
CDataSourceBase* CMainFrameCore::FirstSelectedSource(qint32 kind) const
{
    for (CDataSourceVL* entry : m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* source = entry->Source();
        if (entry->m_nKind == kind && source && source->m_bSelected)
            return source;
    }
    return nullptr;
}

// Resets a single source: the first selected CSV source, or the first selected UDP source if there
// is none. A selected serial source alone resets nothing.
void CMainFrameCore::OnResetData()
{
    if (!m_pSystem)
        return;
    CDataSourceBase* source = FirstSelectedSource(SOURCE_CSV);
    if (!source)
        source = FirstSelectedSource(SOURCE_UDP);
    if (!source)
        return;
    ResetSources({m_dataSourceMgr.FindById(source->id)});
}

// ---------------------------------------------------------------- selection

void CMainFrameCore::SelectSource(qint32 id, bool clearFirst)
{
    // An unknown id leaves the pane as it is, even though clearFirst may already have cleared the
    // selection flags.
    if (CDataSourceVL* entry = SelectById(m_dataSourceMgr, id, clearFirst))
        ShowSource(entry);
}

void CMainFrameCore::SelectSourcesOfKind(qint32 kind, bool selected, bool clearFirst)
{
    SelectOfKind<CDataSourceVL>(m_dataSourceMgr.m_entries, kind, selected, clearFirst);
}

void CMainFrameCore::DeselectAllSources()
{
    // Kind -1 matches every entry, so this one pass clears them all and no separate clearing is
    // asked for.
    SelectOfKind<CDataSourceVL>(m_dataSourceMgr.m_entries, -1, false, false);
}

void CMainFrameCore::SelectTarget(qint32 id, bool clearFirst)
{
    // A target of another kind is still selected and moved to the end, but the pane keeps what it
    // showed.
    CDataTargetVL* entry = SelectById(m_dataTargetMgr, id, clearFirst);
    // the target pane shows UDP targets only
    if (entry && entry->m_nKind == TARGET_UDP)
        ShowTarget(entry, true);
}

void CMainFrameCore::SelectTargetsOfKind(qint32 kind, bool selected, bool clearFirst)
{
    SelectOfKind<CDataTargetVL>(m_dataTargetMgr.m_entries, kind, selected, clearFirst);
}

void CMainFrameCore::DeselectAllTargets()
{
    SelectOfKind<CDataTargetVL>(m_dataTargetMgr.m_entries, -1, false, false);
}

// ---------------------------------------------------------------- templates

CUDPSourceSensorItem* CMainFrameCore::AddSensorToSource(CDataSourceVL* entry, const SensorSettings& settings,
                                                        bool accepted)
{
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source)
        return nullptr;
    // Stays null when the dialog was not accepted. The views are redrawn in that case too.
    CUDPSourceSensorItem* item = nullptr;
    if (accepted) {
        vx::ModelLocker lock(vx::ModelLock());
        item = source->AddSensor(0, settings.name);
        item->m_strExtName = settings.idText;
        item->m_strDescription = settings.description;
        // a serial template's external id is its own id
        if (entry->m_nKind != SOURCE_SERIAL)
            item->m_nExternalId = settings.externalId;
        // Each name goes in at the current element count, so on a template that starts empty x, y,
        // z become elements 0, 1, 2. The first refused element ends the loop, and those already
        // added stay.
        for (const QString& name : settings.elementNames)
            if (!item->AddElement(item->m_nElementCount, name))
                break;
    }
    // If the pane shows a source, it switches to this one, even when another was shown. If it
    // shows none, it stays empty.
    if (item && ShownSource())
        ShowSource(entry);
    Hooks().RedrawAll();
    Hooks().RefreshTree();
    return item;
}

// Appends one element to a template. Null means no template, a template already at kMaxElements, a
// dialog not accepted or an element refused by AddElement.
CUDPSourceSensorItemElement* CMainFrameCore::AddSensorElement(CUDPSourceSensorItem* item,
                                                              const SensorElementSettings& settings, bool accepted)
{
    if (!item || item->m_nElementCount >= CUDPSourceSensorItem::kMaxElements || !accepted)
        return nullptr;
    const int n = item->m_nElementCount;
    CUDPSourceSensorItemElement edited;
    edited.m_nNumber = n;
    // An unnamed element is named after its index, so the fourth one becomes val3.
    edited.m_strName = settings.name.isEmpty() ? vx::Format("val%d", n) : settings.name;
    edited.m_strDescription = settings.description;
    edited.m_dMin = settings.minimum;
    edited.m_dMax = settings.maximum;
    edited.m_dScaleStep1 = settings.scaleStep1;
    edited.m_dScaleStep2 = settings.scaleStep2;
    vx::ModelLocker lock(vx::ModelLock());
    // The values were gathered in a local element first, so the model lock covers only the append
    // and the copy, and threads that take the lock do not meet a half-filled element.
    CUDPSourceSensorItemElement* element = item->AddElement(n, edited.m_strName);
    if (element)
        CUDPSourceSensorItem::CopyElement(edited, *element);
    return element;
}

CSubscriber* CMainFrameCore::SubscribeChartToSensor(CDataSourceVL* entry, CChart* chart, qint32 templateId)
{
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source || !chart)
        return nullptr;
    vx::ModelLocker lock(vx::ModelLock());
    // Search and subscription share one lock, so the template cannot go away between them. An
    // unknown template id gives null.
    CUDPSourceSensorItem* item = source->FindSensorItemById(templateId);
    return item ? item->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, true) : nullptr;
}
