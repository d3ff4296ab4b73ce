#pragma once
// The main frame's headless core: the lifecycle of sources and targets (new, edit,
// delete, pause, select) over the run-time managers of CFrameLinks. The widget
// main frame owns one; tests make their own.

#include "document/LifecycleSettings.h"
#include "links/FrameLinks.h"

#include <memory>

class CChart;
class CCOMTarget;
class CCSVSource;
class CSubscriber;
class CSystem;
class CUDPSource;
class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;
class CUDPTarget;
class CUDPTargetCommand;

class CMainFrameCore : public CFrameLinks
{
    Q_OBJECT
public:
    explicit CMainFrameCore(QObject* parent = nullptr) : CFrameLinks(parent) {}

    // The main frame of the application (the newest one still alive), or null.
    static CMainFrameCore* Instance() { return qobject_cast<CMainFrameCore*>(CFrameLinks::Instance()); }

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

    // Editing an existing source or target: the dialogs edit a copy of these settings,
    // so nothing is stopped while they are open and Cancel (accepted false) changes
    // nothing. On OK the thread is stopped and joined, the settings are applied and
    // the thread started again; it is released only when it ran before the edit, so a
    // paused one stays paused. True when something was applied.
    static UdpSourceSettings SettingsOf(const CUDPSource& source);
    static CsvSourceSettings SettingsOf(const CCSVSource& source);
    static SerialSourceSettings SettingsOf(const CSerialPort& port);
    static UdpTargetSettings SettingsOf(const CUDPTarget& target);
    bool EditUDPSource(CDataSourceVL* entry, const UdpSourceSettings& settings, bool accepted = true);
    // A CSV source keeps replaying where it was unless its file changed (then it
    // starts again from the top).
    bool EditCSVSource(CDataSourceVL* entry, const CsvSourceSettings& settings, bool accepted = true);
    bool EditUDPTarget(CDataTargetVL* entry, const UdpTargetSettings& settings, bool accepted = true);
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

    // ---- Editing sources and commands (MainFrameEditing.cpp) -----------------
    // The configuration dialog's settings (from SettingsOf) taken through EditUDPSource,
    // the prefix cut to 31 characters. False when cancelled or not a UDP source.
    bool ConfigureUDPSource(CDataSourceVL* entry, const UdpSourceSettings& settings, bool accepted = true);
    // The command builder's working copy of a new command of the entry's target: an id
    // drawn in its command list, "Command Name Here", external id "0". Null without a target.
    std::unique_ptr<CUDPTargetCommand> NewTargetCommand(CDataTargetVL* entry) const;
    // The command builder's working copy of an existing command.
    static std::unique_ptr<CUDPTargetCommand> WorkingCopyOf(const CUDPTargetCommand& command);
    // After the builder's Finish: the new command is composed, its value windows bound
    // (a window already feeding a command value is reported and left out) and appended
    // to the target. Null when cancelled (the copy is dropped).
    CUDPTargetCommand* AddTargetCommand(CDataTargetVL* entry, std::unique_ptr<CUDPTargetCommand> copy,
                                        bool accepted = true);
    // After the builder's Finish on an existing command: its windows are detached, it
    // takes the copy's settings, is composed again and its value windows are bound again.
    // False when cancelled or when the command is not the target's.
    bool ApplyTargetCommand(CDataTargetVL* entry, CUDPTargetCommand* command, const CUDPTargetCommand& copy,
                            bool accepted = true);

    // ---- Removing placed elements (MainFrameDeletion.cpp) ---------------------
    // The element type codes are the canvas's hit types.
    enum ElementType : qint32 {
        ELEMENT_GRAPHIC = 25,
        ELEMENT_CHART = 31,
        ELEMENT_INPUT_WINDOW = 70,
        ELEMENT_OUTPUT_WINDOW = 72,
    };
    // The one way a placed element leaves the project: its subscriptions dropped by
    // every source kind (UDP, serial, CSV), an output window detached from the target
    // it is bound to, a CSV source's timeline link to a chart cleared, an input window
    // out of its connection group and snap links, out of its selection; then deleted.
    // False when the element is not in the document.
    bool DeleteElement(qint32 type, CNode* element);
    // Every selected input window, chart and output window (and graphic when asked),
    // through DeleteElement. Returns how many went.
    int DeleteSelectedElements(bool graphicsToo = false);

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

private:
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
    void BindCommandValues(CDataTargetVL* entry, CUDPTargetCommand& command);

    CDataSourceVL* m_pShownSource = nullptr;
    CDataTargetVL* m_pShownTarget = nullptr;
};
