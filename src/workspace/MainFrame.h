#pragma once
// The application's single top-level window: ribbon, status bar, docking panes and
// the canvas, with the frame's services (colour galleries, contextual categories,
// looks, pane toggles, the activity log, status panes, registry look-ups).

#include "document/MainFrameCore.h"
#include "links/CompanionDispatcher.h"
#include "links/WorkspaceHooks.h"
#include "workspace/CommandRegistry.h"

#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <map>
#include <memory>

class COutputWnd;
class CMyRibbonBar;
class CListModels;
class CbvxlinkDoc;
class CbvxlinkView;
class CDisplayTab;
class CSystem;
class CPaneHooks;
class CPaneUDPSource;
class CPaneUDPTarget;
class QAction;
class QCloseEvent;
class QDockWidget;
class QLabel;
class QMenu;
class SplashScreen;

class CMainFrame : public QMainWindow, public IWorkspaceHooks
{
    Q_OBJECT
public:
    // Command ids of the frame's own commands.
    enum : int {
        ID_CHECK_PANE_COMPONENTS = 32817,
        ID_CHECK_PANEFEEDBACK = 32818,
        ID_CHECK_PANEUDPSOURCE = 32819,
        ID_CHECK_PANEUDPTARGET = 32821,
        ID_CHECK_SYSTEMTREEPANE = 32876,
        ID_CHECK_SHOWCOMMANDPANE = 33246,
        ID_CHECK_SHOWGRAPHICSPANE = 33252,
        ID_CHECK_SHOWCUSTOMMODELS = 33253,
        ID_BUTTON_CLEARFEEDBACKALL = 32868,
        ID_BUTTON_CLEARFEEDBACKSYSTEM = 32882,
        ID_BUTTON_CLEARFEEDBACKEXECUTE = 32866,
        ID_BUTTON_CLEARBVXLOG = 33173,
        ID_BUTTON_DELETEUDPTGT = 33205,
        ID_BUTTON_RESETDATA = 33258,
        ID_BUTTON_DELETEDATASOURCE = 33211,
        ID_VIEW_OUTPUTWND = 149,
        ID_VIEW_APPLOOK_FIRST = 205,
        ID_VIEW_APPLOOK_WINDOWS_7 = 219,
        ID_APP_EXIT = 57665,
        ID_FILE_MRU_FILE1 = 57616,
        ID_BUTTON_COLORBACKGROUND = 32911,
        ID_BUTTON_CLR_GRAPHIC_BACK = 32812,
        ID_PAUSE_RECEIVING = 32873,
        ID_PAUSE_SENDING = 32875,
        ID_CHECK_RBN_SHOWSRCAVTIVITY = 32830,
        ID_CHECK_SHOWACTIVITY_UDPT = 32828,
    };
    static constexpr int kStatusPane1 = 120;
    static constexpr int kStatusPane2 = 121;
    // How often the ribbon's states are refreshed while idle.
    static constexpr int kUpdateIntervalMs = 250;

    explicit CMainFrame(SplashScreen* splash = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Appends one line to tab 1..3 of the activity log; safe from any thread, and
    // lines from one thread arrive in the order written.
    int WriteOutput(int tab, const QString& text);
    // The exit command: the window closes (the save prompt first; the document's
    // close then stops every thread).
    int ExitApplication();
    int ShowSplashStatus(const QString& text);
    void SetSplash(SplashScreen* splash) { m_pSplash = splash; }

    COutputWnd* OutputPane() const { return m_wndOutput; }
    CbvxlinkView* View() const { return m_pView; }
    CMyRibbonBar* RibbonBar() const { return m_wndRibbonBar; }
    QLabel* StatusPane(int id) const;   // 120 or 121
    void SetStatusText(int id, const QString& text);
    void UpdateTitle(const QString& documentTitle);

    bool IsFrameCreated() const { return m_bFrameCreated; }

    // The document whose save prompt and close step run when the window closes.
    void SetDocument(CbvxlinkDoc* doc) { m_pDoc = doc; }
    CbvxlinkDoc* Document() const { return m_pDoc; }

    // Command routing: every ribbon element, accelerator and menu command goes
    // through here. The application registers its own handlers.
    CCommandRegistry& Commands() { return m_commands; }
    // A context menu of the canvas or the system tree (319 "Input Window Properties",
    // 404 "UDP Sources", ...), routed like the ribbon; the caller owns it.
    QMenu* CreateContextMenu(int menuId, QWidget* parent);
    // One pass over the visible elements: enabled and check states, status panes.
    void UpdateCommandStates();

    // The file commands' actions, which the ribbon's elements share.
    enum class Command { New, Open, Save, SaveAs, Exit, About };
    QAction* CommandAction(Command command) const;
    static constexpr int kRecentFileCount = 4;
    // The recent-file entries, in order; each holds its path as data.
    QAction* RecentFileAction(int index) const;
    void SetRecentFiles(const QStringList& paths);

    // The run-time managers and the hand-over from worker threads.
    CMainFrameCore& Core() { return m_core; }
    CCompanionDispatcher& Companion() { return m_companion; }

    // Colour galleries: the five ramps and the thirteen colour buttons.
    enum Ramp { GrayRamp, GreenRamp, BlueRamp, YellowRamp, RedRamp };
    const QList<QRgb>& ColorRamp(Ramp ramp) const { return m_ramps[ramp]; }
    void FillRibbonColorGalleries();
    // -1 hides the contextual categories; 5 opens "Graphics" and refills its
    // "Fill Color" palette; any other index opens that category.
    void ShowContextCategory(int n);

    // Looks 205..219: a style and palette each; the id goes to "ApplicationLook".
    void OnApplicationLook(int id);
    int ApplicationLook() const { return m_nAppLook; }

    // The docking pane of a pane toggle id (32817 ...), and its visibility flag.
    QDockWidget* Pane(int toggleId) const;
    bool PaneFlag(int toggleId) const;
    void OnTogglePane(int toggleId);
    // "Clear All Logs" (32868) and the three single-tab clears.
    void OnClearLog(int id);
    // Command 149: the "Output" pane shown with the focus.
    void OnViewOutputWindow();

    // IPv4 addresses of this machine, appended to list; the count added.
    int GetHostAddresses(QStringList& list);
    const QStringList& HostAddresses() const { return m_hostAddresses; }
    bool IsHostAddressKnown() const { return m_bHostAddressKnown; }

    CDataSourceVL* FindDataSource(qint32 id) const { return m_core.FindDataSource(id); }
    CDataTargetVL* FindDataTarget(qint32 id) const { return m_core.FindDataTarget(id); }
    // The panel under the point, the one drawn last first; null when none.
    CDataSourceVL* HitTestDataSource(int x, int y) const;
    CDataTargetVL* HitTestDataTarget(int x, int y) const;

    // The four component palettes (MainFramePalettes.cpp): "Sensor Components",
    // "Command Components", "Graphics Components" and "My Gauges and Charts", by
    // their pane toggle ids. InitializeWorkspace builds the catalogue and fills them.
    CListModels* Palette(int toggleId) const;
    void InitializeWorkspace();
    int RefreshComponentPanes(CSystem* system);
    // IWorkspaceHooks
    void ToggleLiveSystem() override;
    void StartLiveSystem() override;
    void StopLiveSystem() override;
    void PostClose() override;
    void RedrawAll() override;
    void RenderAndPresent() override;
    void RenderLiveFrame() override;
    void RenderBackground() override;
    void Beep(int frequencyHz, int durationMs) override;
    int CanvasRightEdge() const override;
    void SetDocumentModified() override;

protected:
    // The log follows font changes of the system settings.
    void changeEvent(QEvent* event) override;
    // The save prompt first: Cancel keeps the window; then the document is closed.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A smaller window takes room from the output pane first (down to its least), so
    // the canvas keeps at least half the window's height.
    void KeepCanvasRoom();
    QDockWidget* CreatePane(const QString& title, const QString& objectName, const QString& emptyText,
                            Qt::DockWidgetArea area);
    bool CreateOutputPane();
    void RegisterFrameCommands();
    // New, edit, import and export of sources, targets, templates and commands.
    void RegisterSourceTargetCommands(CPaneUDPSource* sourcePane, CPaneUDPTarget* targetPane);
    void RegisterRunControlCommands();
    // Canvas-wide, display-tab and project commands (EnvironmentCommands.cpp, TabCommands.cpp, ProjectCommands.cpp).
    void RegisterEnvironmentCommands();
    void RegisterTabCommands();
    void RegisterProjectCommands();
    CDisplayTab* MenuTab() const;
    bool DeleteDisplayTab(CDisplayTab* tab);
    bool MoveSelectionToTabWithDialog(qint32 preselectedTabId);
    bool EditProjectInfo();
    // The source pane's first selected sensor, the target pane's first selected command, after a question.
    void DeleteSelectedSensor();
    void DeleteSelectedCommand();
    void CreatePalettes();
    void UpdateStatusPanes();
    // The style and palette of a look, without storing it.
    void ApplyLook(int id);
    void OnRibbonCommand(int id);

    CMainFrameCore m_core;
    // Reads the companion link; declared after the core, whose link it reads.
    CCompanionDispatcher m_companion{m_core};

    QList<QRgb> m_ramps[5];
    CCommandRegistry m_commands;

    std::map<int, QDockWidget*> m_panes;   // by pane toggle id
    std::unique_ptr<CPaneHooks> m_paneHooks;
    CPaneUDPSource* m_pSourcePane = nullptr;   // in their docks
    CPaneUDPTarget* m_pTargetPane = nullptr;
    std::map<int, bool> m_paneFlags;       // 1 = shown
    std::map<int, CListModels*> m_palettes;   // in their docks, by pane toggle id
    COutputWnd* m_wndOutput = nullptr;
    CMyRibbonBar* m_wndRibbonBar = nullptr;
    CbvxlinkView* m_pView = nullptr;
    QLabel* m_paneStatus1 = nullptr;
    QLabel* m_paneStatus2 = nullptr;
    SplashScreen* m_pSplash = nullptr;
    bool m_bFrameCreated = false;
    QStringList m_hostAddresses;
    bool m_bHostAddressKnown = false;
    int m_nAppLook = 218;
    CbvxlinkDoc* m_pDoc = nullptr;
    QTimer m_updateTimer;
};
