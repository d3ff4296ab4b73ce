#pragma once
// The system model: every input window, output window, chart, graphic and
// connection group of every display tab, the companion program's descriptors,
// the stored sensor catalogue, the live clock, the simulation sender slot and
// the run-time switches. One lives in the document for the life of the program.
//
// Threads: the user-interface thread builds, edits, loads and empties the
// lists. Receivers, senders and the simulation sender walk the window, chart
// and group lists under the model lock (SenderLock()), so every change the
// user-interface thread makes to those lists (add, delete, load, reorder,
// clear) is made holding the same lock.

#include "display/GraphicMgr.h"
#include "model/ComponentClipboard.h"
#include "model/NodeList.h"
#include "model/ScalePreset.h"
#include "model/SensorsMgr.h"
#include "platform/Geometry.h"
#include "platform/MyThread.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CArchive;
class CbvxlinkView;
class CChart;
class CConnectionGroup;
class QObject;
class CDataSender;
class COutputTemplate;
class COutputWindow;
class CUDPGauge;
class CUDPSourceSensorItem;
struct CompanionIODescriptor;

namespace vx {
class AutoResetEvent;
}

// Print measurements filled by the renderer's print path.
struct CSystemPrintInfo
{
    virtual ~CSystemPrintInfo() = default;

    qint32 m_nPhysicalWidth = 0;
    qint32 m_nPhysicalHeight = 0;
    qint32 m_nPhysicalOffsetX = 0;
    qint32 m_nPhysicalOffsetY = 0;
    qint32 m_nResolutionX = 0;
    qint32 m_nResolutionY = 0;
    qint32 m_nSizeMmX = 0;
    qint32 m_nSizeMmY = 0;
    double m_dWidthInches = 0.0;
    double m_dHeightInches = 0.0;
    double m_dPixelsPerMmX = 0.0;
    double m_dPixelsPerMmY = 0.0;
    double m_dPrintScale = 1.0;
    bool m_bCentreVertically = false;
    bool m_bMarginsUnequal = true;
};

class CSystem
{
public:
    static constexpr qint32 kCurrentVersion = 300;
    // The first version whose record carries the stored sensor catalogue.
    static constexpr qint32 kCatalogueVersion = 300;
    // Sane upper bound for a component count read from a file.
    static constexpr qint32 kMaxComponents = 32000;
    static constexpr int kScalePresetSlots = 20;
    // The view's refresh tick while live, unless a system sets its own.
    static constexpr qint32 kRefreshPeriodMs = 30;

    CSystem();
    virtual ~CSystem();
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    // Loads (appending to the lists) or stores the system model's record.
    virtual void Serialize(CArchive& ar);
    qint32 GetVersion() const { return m_nVersion; }
    void SetVersion(qint32 version) { m_nVersion = version; }

    // Empties the clipboard and deletes every group, chart, graphic, output and
    // input window, processing component and catalogue entry, and the
    // companion descriptors.
    void DeleteAllComponents();

    // The component catalogue: the built-in entries, one per custom gauge file, and
    // the scale presets (ComponentCatalogue.cpp).
    void BuildComponentCatalogue();
    static int BuiltInTemplateCount();
    COutputTemplate* AddCustomGaugeTemplate(const QString& path, const QString& name, qint32 category);
    // The same without telling of a missing icon (the entry's icon file stays empty).
    COutputTemplate* AddGalleryTemplate(const QString& path, const QString& name, qint32 category);
    // The custom entry of a gallery file (letter case ignored); null for the empty text.
    COutputTemplate* FindTemplateByName(const QString& path) const;
    // Custom gauge files (SystemCustomGauges.cpp). Writing goes through a temporary
    // file: false (cannot be written, or a component whose record cannot be stored)
    // leaves any earlier file as it was. Reading returns the component
    // appended to its list with a fresh id, or null with the reason in error.
    bool WriteCustomGaugeFile(CNode* component, qint32 category, const QString& path, const QString& description,
                              const QString& extra = QStringLiteral("Extra string!"), qint32 second = 100,
                              qint32 format = 210);
    CNode* ReadCustomGaugeFile(const QString& path, qint32* category = nullptr, QString* error = nullptr);
    bool RenderCustomGaugeIcon(CNode* component, qint32 category, const QString& path, const QString& name,
                               CbvxlinkView* view);

    COutputWindow* AddOutputWindow(CbvxlinkView* view, qint32 x, qint32 y, qint32 kind, qint32 companionOutputId,
                                   const QString& name);
    // Takes the window out of the selection and off its target and deletes it. Returns 0.
    int DeleteOutputWindow(COutputWindow* window);

    int CountInputWindowsOfKind(qint32 kind) const;
    int CountOutputWindowsOfKind(qint32 kind) const;
    // Output windows with a command bound; stored and returned.
    int CountActiveCommands();
    // Stacked rows, bound input windows and chart traces; stored and returned.
    int CountActiveDataElements();
    QSize GetDefaultComponentSize() const { return QSize(m_nDefaultComponentWidth, m_nDefaultComponentHeight); }

    // Detaches every input window bound to the sensor template with these ids
    // (before the template is deleted). Returns how many were detached.
    int UnbindSensorItem(qint32 sourceId, qint32 sensorItemId);
    // The same for the template's ids; then every window, stacked row, log column and
    // condition test still pointing at the template forgets it.
    int UnbindSensorItem(CUDPSourceSensorItem* item);
    void ResetChartData();
    // Hands the marker text to every data-log window that is open and writing.
    int InsertDataMarker(const QString& text);
    void SetNoSource(CUDPGauge* window);

    // Simulation sender.
    void CreateSenderEvent();
    // Creates the simulation sender for this model with the owner (the main frame,
    // whose UDP manager carries the companion link) and the view, and launches it;
    // it waits for StartSimulationSender. A previous sender is stopped first. Returns 0.
    int CreateSimulationSender(QObject* owner, QObject* view);
    // START_NOTHREAD without a sender; START_ISACTIVE (and the sender asked to stop)
    // while it runs; else clock restarted, sender set running and released.
    int StartSimulationSender();
    // Takes a configured simulation sender (a previous one is stopped) and launches it.
    bool LaunchSimulationSender(CMyThread* sender);
    // A paused sender without a stop request is set running and released: 1, else 0.
    int ResumeSimulationSender();
    // Stops, joins and deletes the sender and drops its event (never under the model lock).
    void StopSimulationSender();
    // User-interface thread only; worker threads ask SimulationSenderRuns.
    CMyThread* GetSimulationSender() const { return m_simulationSender.GetThread(); }
    // The live system runs while the simulation sender exists and runs. Any thread:
    // the sender is replaced and deleted only with the model lock taken out of it first.
    bool SimulationSenderRuns() const;
    vx::AutoResetEvent* SenderStartEvent() const { return m_simulationSender.GetStartEvent(); }
    // Events set each time the live system starts or resumes, so that a worker holding
    // while it is stopped waits on its own event instead of looking again and again.
    // Any thread; an event is removed before it goes.
    void AddLiveWaiter(vx::AutoResetEvent* event);
    void RemoveLiveWaiter(vx::AutoResetEvent* event);
    // The lock every sender pass and every change of what the senders read takes.
    static std::recursive_mutex& SenderLock();

    // Clock.
    void StartClock();
    void ResetElapsed() { m_dElapsed = 0.0; }
    void UpdateElapsed();
    double GetElapsedMs() const { return m_dElapsed; }
    // The time stamp of received samples.
    double GetRunTimeMs() const;
    QString FormatElapsed() const { return FormatElapsed(m_dElapsed); }
    // "mm:ss:xx": whole minutes (not wrapped), seconds, and the last two digits
    // of the millisecond count.
    static QString FormatElapsed(double elapsedMs);

    // Companion descriptors. Each list holds at most the count the companion
    // announced (when it announced one) and never more than kMaxCompanionDescriptors:
    // a peer repeating announcements must not grow memory without end. Further ones
    // are dropped (null) with one trace line per burst of drops.
    static constexpr int kMaxCompanionDescriptors = 4096;
    CompanionIODescriptor* AddCompanionInput(qint32 id, const QString& name, qint32 value);
    CompanionIODescriptor* AddCompanionOutput(qint32 id, const QString& name, qint32 value);
    // The counts the companion announced; a negative count announces nothing.
    void SetAnnouncedCompanionCounts(qint32 outputs, qint32 inputs);
    // Deletes both descriptor lists and unlinks every holder.
    void ClearCompanionDescriptors();
    void RelinkCompanionInputs();
    void RelinkCompanionOutputs();
    CUDPGauge* FindInputWindowByCompanionId(qint32 id) const;
    COutputWindow* FindOutputWindowByCompanionId(qint32 id) const;

    // Selection, alignment and window snapping (SystemSelection.cpp). An object
    // is in its selection list exactly when its flag is set; selecting brings it
    // to the end of its owning list, so it is drawn on top.
    void DeselectCharts();
    void DeselectInputWindows();
    void DeselectOutputWindows();
    void DeselectComponents();
    void DeselectAll();
    void SelectChart(CChart* chart, bool select, bool exclusive);
    void SelectInputWindow(CUDPGauge* window, bool select, bool exclusive);
    void SelectOutputWindow(COutputWindow* window, bool select, bool exclusive);
    void SelectComponent(CNode* component, bool select, bool exclusive);
    qint32 SelectChartsOnTab(qint32 tabId);
    qint32 SelectInputWindowsOnTab(qint32 tabId);
    qint32 SelectOutputWindowsOnTab(qint32 tabId);
    qint32 SelectGraphicsOnTab(qint32 tabId);
    // Rubber band: adds what meets the rectangle on the tab; clears nothing first.
    // A band 5 pixels wide or high or less selects nothing. Returns the count.
    qint32 SelectInRect(const RECT& rect, qint32 tabId);
    // Everything else deselected, the window's group selected; null without a group.
    CConnectionGroup* SelectConnectionGroup(CUDPGauge* window);
    bool HasMultipleSelection() const;
    // Bounds of the selected windows and charts; the start value when none.
    qint32 GetSelectionLeft() const;
    qint32 GetSelectionTop() const;
    qint32 GetSelectionRight() const;
    qint32 GetSelectionBottom() const;
    // Modes 1 left, 2 right, 3 top, 4 bottom, 5 vertical centre, 6 horizontal
    // centre, 7 distribute vertically, 8 horizontally. Returns 0.
    int AlignSelection(int mode);
    bool CanSnap(const CUDPGauge* a, const CUDPGauge* b, int side) const;
    CConnectionGroup* JoinConnectionGroup(CUDPGauge* a, CUDPGauge* b, int side);
    CUDPGauge* SnapToNeighbour(CUDPGauge* a, int side, qint32 distance);
    // The window leaves its group and every snap link on both ends.
    void UnsnapWindow(CUDPGauge* window);
    bool SetWindowSnapping(bool on);

    CNodeList m_listOutputTemplates;         // COutputTemplate, owned: the component catalogue
    CNodeList m_listCompanionInputs;         // CompanionIODescriptor, owned
    CNodeList m_listCompanionOutputs;        // CompanionIODescriptor, owned
    CNodeList m_listInputWindows;            // CUDPGauge, owned, drawing order
    CNodeList m_listCharts;                  // CChart, owned, drawing order
    CNodeList m_listSelectedCharts;          // refers
    CNodeList m_listSelectedInputWindows;    // refers
    CNodeList m_listOutputWindows;           // COutputWindow, owned, drawing order
    CNodeList m_listSelectedOutputWindows;   // refers
    CNodeList m_listConnectionGroups;        // CConnectionGroup, owned
    CNodeList m_listComponents;              // CBVComponent, owned: processing components
    CNodeList m_listSelectedComponents;      // refers
    CThreadHolder m_simulationSender;   // the simulation sender and its start event
    bool m_bCompanionPresent = false;
    qint32 m_nRefreshPeriod = kRefreshPeriodMs;   // ms, the view's refresh timer while live
    qint32 m_nCompanionOutputCount = 0;
    qint32 m_nCompanionInputCount = 0;
    CSystemPrintInfo m_printInfo;
    ScalePreset m_scalePresets[kScalePresetSlots];
    qint32 m_nDefaultOutputWidth = 100;
    qint32 m_nDefaultOutputHeight = 40;
    qint32 m_nDefaultComponentWidth = 128;
    qint32 m_nDefaultComponentHeight = 128;
    qint32 m_nVersion = kCurrentVersion;
    bool m_bSimulating = false;
    QString m_strName = QStringLiteral("Untitled");
    CGraphicMgr m_graphicMgr;
    bool m_bReceiveCompanionOutputs = true;
    qint32 m_nActiveDataElements = 0;
    qint32 m_nActiveCommands = 0;
    bool m_bWindowSnapping = true;
    qint32 m_nPresetCount = 11;
    bool m_bLockControls = false;
    QString m_strDescription;
    bool m_bDemoMode = false;
    // Written by the user-interface thread, read by receivers stamping samples.
    std::atomic<double> m_dElapsed{0.0};
    std::atomic<double> m_dStartTime{0.0};
    // Set and cleared by the companion; read by the simulation sender's passes.
    std::atomic<bool> m_bCompanionEnabled{true};
    CComponentClipboard m_clipboard;
    CSensorsMgr m_sensorsMgr;

private:
    void WakeLiveWaiters();

    std::mutex m_liveWaitersLock;
    std::vector<vx::AutoResetEvent*> m_liveWaiters;

    // The room one descriptor list has left for announcements.
    struct CompanionCap
    {
        qint32 announced = -1;   // none announced
        bool dropping = false;   // a burst of drops was traced
    };
    bool TakeCompanionRoom(const CNodeList& list, CompanionCap& cap, const char* what);

    CompanionCap m_companionInputCap;
    CompanionCap m_companionOutputCap;
};
