#pragma once
// The main frame's half that the core reaches: the run-time managers of sources,
// targets, the companion link and the display tabs, and the hand-over of events
// from worker threads to the user-interface thread (posted, never waited for).
// The widget main frame owns one; tests make their own.

#include "links/COMTargetsMgr.h"
#include "links/CSVSourceMgr.h"
#include "links/LifecycleSettings.h"
#include "links/SerialPort.h"
#include "links/SerialPortMgr.h"
#include "links/UDPManager.h"
#include "links/WorkspaceHooks.h"
#include "model/DataSourceMgr.h"
#include "model/DataTargetMgr.h"
#include "model/DisplayTabMgr.h"

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class CChart;
class CCOMTarget;
class CCSVSource;
class CDisplay;
class CSubscriber;
class CSystem;
class CUDPSource;
class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;
class CUDPTarget;

// Also the owner window of the serial ports: their event notifications arrive here.
class CMainFrameCore : public QObject, public ISerialPortEvents
{
    Q_OBJECT
public:
    explicit CMainFrameCore(QObject* parent = nullptr);
    ~CMainFrameCore() override;

    // The main frame of the application (the newest one still alive), or null.
    static CMainFrameCore* Instance();

    // Hooks into the widgets; no-ops until set. The caller keeps ownership.
    void SetHooks(IWorkspaceHooks* hooks) { m_pHooks = hooks ? hooks : &m_noHooks; }
    IWorkspaceHooks& Hooks() const { return *m_pHooks; }

    // Runs fn on the user-interface thread later, in the order posted; callable from
    // any thread, never waits. The functions wait in a queue of our own under a
    // standard mutex (visible to the thread checker, unlike Qt's event queue).
    void Post(std::function<void()> fn);
    // WM_SENSOR_ACTIVITY: coalesced, so at most one is pending however many arrive.
    void PostSensorActivity();
    int SensorActivityDelivered() const { return m_nActivityDelivered.load(); }

    // Registry entry with that id; null for 0 or below or absent.
    CDataSourceVL* FindDataSource(qint32 id) const { return m_dataSourceMgr.FindById(id); }
    CDataTargetVL* FindDataTarget(qint32 id) const { return m_dataTargetMgr.FindById(id); }

    // A port event: the port's notification flag is set.
    void OnSerialNotification(int message, CSerialPort* port) override;
    // Closes every serial port; the COM targets let go of them first, so that no
    // sender writes to a port being deleted.
    void CloseAllSerialPorts();

    // ---- Source and target lifecycle (MainFrameLifecycle.cpp) ----------------
    // Every creation does nothing without an active document (m_pSystem) and deletes
    // its half-made object when the dialog was cancelled (accepted false). New panels
    // stack at the left (sources) or right (targets) edge, 44 px apart from m_nPanelTop.
    static constexpr int kPanelWidth = 360;
    static constexpr int kPanelHeight = 42;
    static constexpr int kPanelPitch = 44;

    // The name a new UDP (CSV) source gets by default: the count of its kind plus 1.
    QString NextUdpSourceName() const;
    QString NextCsvSourceName() const;
    // A new UDP source: registered, bound, its receiver started. A port another
    // socket holds is not shared: the start reports [ISACTIVE] and offers one retry.
    CDataSourceVL* AddUDPSource(const UdpSourceSettings& settings, bool accepted = true);
    CDataSourceVL* AddCSVSource(const CsvSourceSettings& settings, bool accepted = true);
    // A new serial source and the COM target that sends through it; a port that does
    // not open is reported and deleted.
    CDataSourceVL* ConnectCOMSource(const SerialSourceSettings& settings, bool accepted = true);
    // The COM target of a serial port (id 0: drawn). Null without a port or document.
    CCOMTarget* CreateCOMTargetForPort(CSerialPort* port, qint32 id);
    // Replaces the port by a new one with the settings; the new port takes over the
    // old one's id, templates (with their subscribers), commands and COM target.
    // Returns the new port, or null when nothing changed.
    CSerialPort* ReconfigureCOMSource(CSerialPort* port, const SerialSourceSettings& settings, bool accepted = true);
    CDataTargetVL* AddUDPTarget(const UdpTargetSettings& settings, bool accepted = true);
    // Asks first (Yes/No/Cancel; only Yes acts); then stops the source, releases every
    // consumer of its templates and deletes it with its registry entry. True when deleted.
    bool DeleteDataSource(CDataSourceVL* entry);
    // The UDP target the target pane shows, after the same kind of question.
    bool OnDeleteUDPTarget();
    // Every source paused (resumed), one activity-log line each.
    void PauseAllSources();
    void ResumeAllSources();
    // Every UDP source's receiver (UDP target's sender): a paused one resumes, a
    // running one pauses.
    void OnPauseUnpauseReceiving();
    void OnPauseUnpauseSending();
    void OnResetAllSources();
    // The first selected CSV source, else the first selected UDP source.
    void OnResetData();
    void SelectSource(qint32 id, bool clearFirst);
    void SelectSourcesOfKind(qint32 kind, bool selected, bool clearFirst);
    void DeselectAllSources();
    void SelectTarget(qint32 id, bool clearFirst);
    void SelectTargetsOfKind(qint32 kind, bool selected, bool clearFirst);
    void DeselectAllTargets();
    // The pane's "Pause Outgoing": the shown target's sender pauses when it runs, else resumes.
    void OnPauseOutgoing();
    // A new template of the entry's source; null when cancelled.
    CUDPSourceSensorItem* AddSensorToSource(CDataSourceVL* entry, const SensorSettings& settings,
                                            bool accepted = true);
    // A new element at the end of the template (not when it has 50).
    CUDPSourceSensorItemElement* AddSensorElement(CUDPSourceSensorItem* item, const SensorElementSettings& settings,
                                                  bool accepted = true);
    // Loading: the chart subscribes (category 31, element 0) to the entry's template
    // with that id. The subscriber, or null when there is no such template.
    static CSubscriber* SubscribeChartToSensor(CDataSourceVL* entry, CChart* chart, qint32 templateId);

    // The panes: what they show, kept here so that deletions can clear them.
    void ShowSource(CDataSourceVL* entry);
    void ShowTarget(CDataTargetVL* entry, bool redraw = true);
    // Null once the entry has left its registry (the document's stop empties them).
    CDataSourceVL* ShownSource() const
    {
        return m_dataSourceMgr.m_entries.Contains(m_pShownSource) ? m_pShownSource : nullptr;
    }
    CDataTargetVL* ShownTarget() const
    {
        return m_dataTargetMgr.m_entries.Contains(m_pShownTarget) ? m_pShownTarget : nullptr;
    }

    CDataSourceMgr m_dataSourceMgr;
    CDataTargetMgr m_dataTargetMgr;
    CUDPManager m_udpManager;
    // The COM targets write to the ports: they are declared after them, so they go first.
    CSerialPortMgr m_serialPortMgr;
    CCOMTargetsMgr m_comTargetsMgr;
    CDisplayTabMgr m_displayTabMgr;
    CCSVSourceMgr m_csvSourceMgr;
    // Vertical origin of the stacked source and target panels.
    qint32 m_nPanelTop = 32;
    // The canvas renderer of the view (drawn objects, panels); set by the view.
    CDisplay* m_pDisplay = nullptr;
    // The active document's system model; null without a document.
    CSystem* m_pSystem = nullptr;

private:
    Q_INVOKABLE void RunPosted();

    // Lifecycle helpers.
    RECT NextSourcePanel() const;
    RECT NextTargetPanel() const;
    void AfterChange();   // document modified, canvas re-rendered, tree rebuilt
    int StartUdpSource(CUDPSource& source);
    CDataSourceBase* FirstSelectedSource(qint32 kind) const;
    void ResetSources(const QList<CDataSourceVL*>& entries);
    void DeleteUdpSource(CDataSourceVL* entry, CUDPSource& source);
    bool DeleteSerialSource(CDataSourceVL* entry, CSerialPort& port);
    void DeleteCsvSource(CDataSourceVL* entry, CCSVSource& source);
    // Every consumer of the source's templates lets go; the templates are deleted.
    void ReleaseSource(CDataSourceBase& source);
    // The entry leaves the registry and the pane; nothing keeps pointing at it.
    void RemoveSourceEntry(CDataSourceVL* entry);
    void UnbindTargetWindows(CDataTargetBase& target);
    void ForgetEntry(CDataSourceVL* entry);
    void ForgetEntry(CDataTargetVL* entry);

    CDataSourceVL* m_pShownSource = nullptr;
    CDataTargetVL* m_pShownTarget = nullptr;

    std::mutex m_postLock;
    std::deque<std::function<void()>> m_posted;
    IWorkspaceHooks m_noHooks;
    IWorkspaceHooks* m_pHooks = &m_noHooks;
    std::atomic<bool> m_bActivityPending{false};
    std::atomic<int> m_nActivityDelivered{0};
};
