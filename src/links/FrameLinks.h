#pragma once
// The main frame's half that sources, targets and receivers reach: the run-time
// managers of sources, targets, the companion link and the display tabs, the
// remote drawn objects, and the hand-over of events from worker threads to the
// user-interface thread (posted, never waited for). The document layer's
// CFrameLinks builds the lifecycle on it; tests of the links make their own.

#include "display/DrawnObjectList.h"
#include "links/COMTargetsMgr.h"
#include "links/CSVSourceMgr.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/SerialPort.h"
#include "links/SerialPortMgr.h"
#include "links/UDPManager.h"
#include "links/WorkspaceHooks.h"
#include "model/DisplayTabMgr.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class CSystem;

// Also the owner window of the serial ports: their event notifications arrive here.
class CFrameLinks : public QObject, public ISerialPortEvents
{
    Q_OBJECT
public:
    explicit CFrameLinks(QObject* parent = nullptr);
    ~CFrameLinks() override;

    // The main frame of the application (the newest one still alive), or null.
    static CFrameLinks* Instance();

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

    // A system command from a source, posted like Post. A flood must not queue
    // without bound: while kMaxQueuedCommands wait, further ones are dropped (one
    // trace line per burst) until the user-interface thread has caught up. False
    // when the command was dropped.
    static constexpr int kMaxQueuedCommands = 256;
    bool PostCommand(std::function<void()> fn);
    int QueuedCommands() const { return m_nQueuedCommands.load(); }
    qint64 DroppedCommands() const { return m_nDroppedCommands.load(); }

    // The canvas is rendered and presented once more: at the next turn of the event
    // loop, and no sooner than one refresh period after the last render asked for
    // here, however many asks arrive meanwhile. User-interface thread only.
    void RequestRender();

    // Registry entry with that id; null for 0 or below or absent.
    CDataSourceVL* FindDataSource(qint32 id) const { return m_dataSourceMgr.FindById(id); }
    CDataTargetVL* FindDataTarget(qint32 id) const { return m_dataTargetMgr.FindById(id); }

    // A port event: the port's notification flag is set.
    void OnSerialNotification(int message, CSerialPort* port) override;
    // Closes every serial port; the COM targets let go of them first, so that no
    // sender writes to a port being deleted.
    void CloseAllSerialPorts();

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
    // Placed by remote "shape" commands; the canvas draws them.
    CDrawnObjectList m_drawnObjects;
    // The active document's system model; null without a document.
    CSystem* m_pSystem = nullptr;

private:
    Q_INVOKABLE void RunPosted();
    void RenderRequested();

    std::mutex m_postLock;
    std::deque<std::function<void()>> m_posted;
    IWorkspaceHooks m_noHooks;
    IWorkspaceHooks* m_pHooks = &m_noHooks;
    std::atomic<bool> m_bActivityPending{false};
    std::atomic<int> m_nActivityDelivered{0};
    std::atomic<int> m_nQueuedCommands{0};
    std::atomic<qint64> m_nDroppedCommands{0};
    std::atomic<bool> m_bDroppingCommands{false};   // a burst of dropped commands has been traced
    QTimer m_renderTimer;
    QElapsedTimer m_sinceRender;   // since the last requested render
    bool m_bRenderPending = false;
};
