/*
 * Builds the program's main window and carries the traffic between ribbon, docking panes, canvas
 * and core. The constructor does the wiring in a fixed order: ribbon, canvas, panes, look, and
 * then the command handlers, which capture what was built before them. After that a ribbon click
 * travels through OnRibbonCommand into the command registry, and an executed command, like the 250
 * ms timer, ends in UpdateCommandStates, which refreshes the ribbon and the status panes. The core
 * reaches the window through its hooks, many of which pass straight on to the view. Closing the
 * window goes through closeEvent, where the document can still refuse.
 */
#include "workspace/MainFrame.h"

#include "dialogs/display/DialogFit.h"
#include "document/bvxlinkDoc.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "workspace/ChartCommands.h"
#include "workspace/GraphicCommands.h"
#include "workspace/InputWindowCommands.h"
#include "workspace/OutputWindowCommands.h"
#include "workspace/OutputWnd.h"
#include "workspace/PaneHooks.h"
#include "workspace/PaneSystem.h"
#include "workspace/RibbonBar.h"
#include "workspace/SourcePane.h"
#include "workspace/SplashScreen.h"
#include "workspace/TargetPane.h"
#include "workspace/bvxlinkView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QThread>

// The resources live in a static library: register them before first use.
static void InitVistrelResources()
{
    // Q_INIT_RESOURCE can't be used inside a namespace, so this helper has to stay outside the
    // unnamed one below.
    Q_INIT_RESOURCE(resources);
}

namespace {

// Whenever a dialog closes (by a button or Escape) with no other dialog or menu left
// open, the main window takes the keyboard back: without a window manager nothing
// hands it back, and the window's shortcuts (Ctrl+O) would wait for a click.
class DialogCloseFocus : public QObject
{
public:
    // The frame is the parent, so the filter is deleted with it and drops out of the application's
    // event filters at that moment.
    explicit DialogCloseFocus(QWidget* frame) : QObject(frame), m_frame(frame) {}

protected:
    // Installed on the application, so it sees the events of every widget. It only watches:
    // returning false lets each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hide is the event to wait for because QDialog hides itself on accept and reject alike.
        // The isWindow test leaves out a dialog embedded in another widget, which never held the
        // keyboard as a window.
        if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched)
            && static_cast<QWidget*>(watched)->isWindow())
            // after the dialog's own loop has ended and a following dialog had its chance
            QTimer::singleShot(0, this, [this] { GiveKeyboardBack(); });
        return false;
    }

private:
    void GiveKeyboardBack()
    {
        // Runs one turn of the event loop after the hide. If a message box has followed a file
        // dialog by then, that box is the active modal widget and keeps the keyboard.
        if (!m_frame || !m_frame->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        const QWidget* active = QApplication::activeWindow();
        if (active && active != m_frame && active->isVisible())
            return;   // another window of the program holds it
        m_frame->activateWindow();
    }

    // Turns null by itself once the frame is destroyed.
    QPointer<QWidget> m_frame;
};

} // namespace

// A pane whose controls need more room than a small screen leaves scrolls, rather
// than making the window taller than the screen or squeezing its controls together.
static QScrollArea* Scrolling(QWidget* pane)
{
    // Created without a parent: the dock's setWidget takes ownership of the area, and the area
    // owns the pane.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Lets the pane fill the area while there is room; scroll bars appear only when the area is
    // smaller than the pane's minimum size.
    area->setWidgetResizable(true);
    area->setWidget(pane);
    return area;
}

// The order of the steps matters. The galleries need the loaded ribbon, because they look up their
// buttons in it; CreatePalettes needs the four palette panes in m_panes; RegisterFrameCommands
// makes one toggle per entry of m_panes, so the output pane must be in the map by then. The splash
// may be null.
CMainFrame::CMainFrame(SplashScreen* splash, QWidget* parent) : QMainWindow(parent), m_pSplash(splash)
{
    InitVistrelResources();
    // every dialog of the program grows to show its words whole at the font in use
    vx::InstallDialogFitter(qApp);
    qApp->installEventFilter(new DialogCloseFocus(this));
    // The frame serves as the hooks itself until the panes exist. A call that comes this early
    // meets a null m_pView, which the overrides check for.
    m_core.SetHooks(this);
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/vistrel/icons/vistrel.svg")));
    UpdateTitle(QString());

    ShowSplashStatus(QStringLiteral("Constructing ribbon bar elements..."));
    ShowSplashStatus(QStringLiteral("Configuring auto-synchronization interface..."));
    m_wndRibbonBar = new CMyRibbonBar(this);
    setMenuWidget(m_wndRibbonBar);
    ShowSplashStatus(QStringLiteral("Loading ribbon bar and controls..."));
    // a missing description leaves an empty ribbon; the program still works
    if (!m_wndRibbonBar->LoadFromResource())
        qCWarning(lcWorkspace) << "the ribbon description could not be read";
    connect(m_wndRibbonBar, &CMyRibbonBar::commandTriggered, this, &CMainFrame::OnRibbonCommand);
    connect(m_wndRibbonBar, &CMyRibbonBar::activeCategoryChanged, this, &CMainFrame::UpdateCommandStates);
    ShowSplashStatus(QStringLiteral("Filling context controls with application data..."));
    FillRibbonColorGalleries();

    ShowSplashStatus(QStringLiteral("Constructing status bar panes..."));
    m_paneStatus1 = new QLabel(QStringLiteral("Pane 1"), this);
    m_paneStatus1->setObjectName(QStringLiteral("c120"));
    m_paneStatus2 = new QLabel(QStringLiteral("Pane 2"), this);
    m_paneStatus2->setObjectName(QStringLiteral("c121"));
    // A permanent widget sits at the right end and isn't covered by temporary status messages,
    // unlike one added with addWidget.
    statusBar()->addWidget(m_paneStatus1);
    statusBar()->addPermanentWidget(m_paneStatus2);

    setDockNestingEnabled(true);
    m_pView = new CbvxlinkView(this, this);
    setCentralWidget(m_pView);

    ShowSplashStatus(QStringLiteral("Constructing control elements drag and drop pane..."));
    const QString noComponents = QStringLiteral("No components yet: the palette fills when the catalogue is built");
    // The key is the id of the command that shows and hides the pane; Pane, PaneFlag and
    // OnTogglePane look it up by the same id.
    m_panes[ID_CHECK_PANE_COMPONENTS] =
        CreatePane(QStringLiteral("Sensor Components"), QStringLiteral("c326"), noComponents, Qt::LeftDockWidgetArea);
    m_panes[ID_CHECK_SHOWCOMMANDPANE] =
        CreatePane(QStringLiteral("Command Components"), QStringLiteral("c327"), noComponents, Qt::LeftDockWidgetArea);
    m_panes[ID_CHECK_SHOWGRAPHICSPANE] =
        CreatePane(QStringLiteral("Graphics Components"), QStringLiteral("c328"), noComponents, Qt::LeftDockWidgetArea);
    m_panes[ID_CHECK_SHOWCUSTOMMODELS] = CreatePane(QStringLiteral("My Gauges and Charts"), QStringLiteral("c473"),
                                                    QStringLiteral("No custom gauges saved"), Qt::LeftDockWidgetArea);
    // Has to follow the four panes above: it takes each pane's label as the page shown while the
    // palette is empty.
    CreatePalettes();
    ShowSplashStatus(QStringLiteral("Constructing UDP Data Sources pane..."));
    m_panes[ID_CHECK_PANEUDPSOURCE] = CreatePane(QStringLiteral("Selected Data Source"), QStringLiteral("c335"),
                                                 QStringLiteral("No source selected"), Qt::LeftDockWidgetArea);
    ShowSplashStatus(QStringLiteral("Constructing UDP Command Targets pane..."));
    m_panes[ID_CHECK_PANEUDPTARGET] = CreatePane(QStringLiteral("Selected Data Target"), QStringLiteral("c336"),
                                                 QStringLiteral("No target selected"), Qt::LeftDockWidgetArea);
    ShowSplashStatus(QStringLiteral("Constructing System Navigation tree pane..."));
    m_panes[ID_CHECK_SYSTEMTREEPANE] = CreatePane(QStringLiteral("System Tree View"), QStringLiteral("c402"),
                                                  QStringLiteral("No project items to show"), Qt::LeftDockWidgetArea);
    auto* sourcePane = new CPaneUDPSource(m_core, m_panes[ID_CHECK_PANEUDPSOURCE]);
    auto* targetPane = new CPaneUDPTarget(m_core, m_panes[ID_CHECK_PANEUDPTARGET]);
    auto* treePane = new CPaneSystem(m_core, m_panes[ID_CHECK_SYSTEMTREEPANE]);
    // Takes the place of the label CreatePane put in.
    m_panes[ID_CHECK_PANEUDPSOURCE]->setWidget(Scrolling(sourcePane));
    m_panes[ID_CHECK_PANEUDPTARGET]->setWidget(Scrolling(targetPane));
    m_panes[ID_CHECK_SYSTEMTREEPANE]->setWidget(treePane);
    // the panes hear what the core shows and changes; the rest reaches the frame
    m_paneHooks = std::make_unique<CPaneHooks>(this, sourcePane, targetPane, treePane);
    // Replaces the frame as the core's hooks, set at the top. The destructor clears the pointer
    // again, since the core doesn't own the object.
    m_core.SetHooks(m_paneHooks.get());
    m_pSourcePane = sourcePane;
    m_pTargetPane = targetPane;
    // the palettes share one place, the source, target and tree panes another
    tabifyDockWidget(m_panes[ID_CHECK_PANE_COMPONENTS], m_panes[ID_CHECK_SHOWCOMMANDPANE]);
    // Each call puts the second pane on top of the first, so the chain gives the tab order and
    // would leave the last pane in front; the raise calls below bring the first ones forward.
    tabifyDockWidget(m_panes[ID_CHECK_SHOWCOMMANDPANE], m_panes[ID_CHECK_SHOWGRAPHICSPANE]);
    tabifyDockWidget(m_panes[ID_CHECK_SHOWGRAPHICSPANE], m_panes[ID_CHECK_SHOWCUSTOMMODELS]);
    tabifyDockWidget(m_panes[ID_CHECK_PANEUDPSOURCE], m_panes[ID_CHECK_PANEUDPTARGET]);
    tabifyDockWidget(m_panes[ID_CHECK_PANEUDPTARGET], m_panes[ID_CHECK_SYSTEMTREEPANE]);
    m_panes[ID_CHECK_PANE_COMPONENTS]->raise();
    m_panes[ID_CHECK_PANEUDPSOURCE]->raise();
    CreateOutputPane();
    // With its entry in the map, the output pane gets a flag and a toggle command like the other
    // panes.
    m_panes[ID_CHECK_PANEFEEDBACK] = m_wndOutput;
    for (const auto& [id, pane] : m_panes)
        m_paneFlags[id] = true;

    ShowSplashStatus(QStringLiteral("Setting default application look and feel..."));
    // ApplyLook and not OnApplicationLook, so that starting the program doesn't write the stored
    // setting.
    ApplyLook(ID_VIEW_APPLOOK_WINDOWS_7);
    m_wndRibbonBar->SetWindows7Look(false);
    // wide enough for the ribbon's categories where the screen allows
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 860);
    // A screen with 1920 x 1040 free gives 1560 x 940; one with 1366 x 728 free gives a window of
    // just that size.
    resize(qMin(1560, screenArea.width()), qMin(940, screenArea.height()));
    // the panes start as wide as the source pane's controls need, the canvas takes the rest
    const int paneWidth = sourcePane->minimumWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // One pane of each tab group is enough, as tabbed panes share their width. The scroll bar's
    // extent is included so that a vertical bar doesn't take room from the controls and bring up a
    // horizontal one.
    resizeDocks({m_panes[ID_CHECK_PANE_COMPONENTS], m_panes[ID_CHECK_PANEUDPSOURCE]}, {paneWidth, paneWidth},
                Qt::Horizontal);

    // The companion link: without it (port taken, no such address) the program
    // simply works without the companion.
    ShowSplashStatus(QStringLiteral("Configuring outbound UDP data port to sync with Brenvix..."));
    m_companion.OpenLink();

    RegisterFrameCommands();
    RegisterSourceTargetCommands(m_pSourcePane, m_pTargetPane);
    RegisterRunControlCommands();
    RegisterInputWindowCommands(*this);
    RegisterOutputWindowCommands(*this);
    RegisterChartCommands(*this);
    RegisterGraphicCommands(*this);
    RegisterEnvironmentCommands();
    RegisterTabCommands();
    RegisterProjectCommands();
    // The connection to tableChanged is made only after this, so all the registrations above are
    // covered by this single pass.
    m_wndRibbonBar->UpdateStates(m_commands, true);
    connect(&m_commands, &CCommandRegistry::commandExecuted, this, &CMainFrame::UpdateCommandStates);
    // every element, shown or not: accelerators and actions must not wait for a pass
    connect(&m_commands, &CCommandRegistry::tableChanged, this, [this] { m_wndRibbonBar->UpdateStates(m_commands, true); });
    m_updateTimer.setInterval(kUpdateIntervalMs);
    connect(&m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    m_updateTimer.start();
    m_bFrameCreated = true;

    // GetHostAddresses appends to the list, hence the clearing first. Only the first address found
    // is written to the log.
    m_hostAddresses.clear();
    if (GetHostAddresses(m_hostAddresses) > 0) {
        m_bHostAddressKnown = true;
        WriteOutput(1, QStringLiteral("IP Address: %1").arg(m_hostAddresses.first()));
    }
    UpdateCommandStates();
    m_pView->OnInitialUpdate();
}

CMainFrame::~CMainFrame()
{
    // The members go after this body, and m_paneHooks, declared after m_core, goes before it.
    // Without the reset the core would hold a dangling pointer while it is torn down itself.
    m_updateTimer.stop();
    m_core.SetHooks(nullptr);
}

QDockWidget* CMainFrame::CreatePane(const QString& title, const QString& objectName, const QString& emptyText,
                                    Qt::DockWidgetArea area)
{
    auto* pane = new QDockWidget(title, this);
    pane->setObjectName(objectName);
    // the pane's contents come later; until then it says what it will show
    auto* empty = new QLabel(emptyText, pane);
    empty->setObjectName(QStringLiteral("emptyState"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setMargin(12);
    // Disabled only for its looks: the text is drawn in the palette's muted ink.
    empty->setEnabled(false);
    pane->setWidget(empty);
    addDockWidget(area, pane);
    return pane;
}

// Creates and docks the pane only; its entry in m_panes is made by the constructor. The result is
// true in every case.
bool CMainFrame::CreateOutputPane()
{
    m_wndOutput = new COutputWnd(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    return true;
}

QAction* CMainFrame::CommandAction(Command command) const
{
    // In the order of the Command enum, whose value is the index: Save is 2 and gives 1105. A
    // change to the enum's order has to be made here too.
    static constexpr int ids[] = {32906, 1081, 1105, 32860, ID_APP_EXIT, 1160};
    return m_wndRibbonBar->Action(ids[int(command)]);
}

QAction* CMainFrame::RecentFileAction(int index) const
{
    // Slots 0 to 3 have the consecutive ids 57616 to 57619. The index isn't checked here.
    return m_wndRibbonBar->Action(ID_FILE_MRU_FILE1 + index);
}

// Goes over all four slots each time: with two paths, slots 0 and 1 are filled, while 2 and 3 lose
// their text and data and are hidden. Paths after the fourth are ignored.
void CMainFrame::SetRecentFiles(const QStringList& paths)
{
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = RecentFileAction(i);
        if (!action)
            continue;
        const bool used = i < paths.size();
        action->setData(used ? paths[i] : QString());
        // The & makes the number the entry's shortcut key. The file name is inserted last, so a %
        // in it can't be taken for a place marker.
        action->setText(used ? QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(paths[i]).fileName())
                             : QString());
        action->setToolTip(used ? QDir::toNativeSeparators(paths[i]) : QString());
        action->setVisible(used);
        for (QWidget* place : m_wndRibbonBar->Elements(ID_FILE_MRU_FILE1 + i))
            place->setVisible(used);
    }
}

void CMainFrame::SetDocumentModified()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
}

// A false result from SaveModified means the window must stay, and nothing has been stopped at
// that point. Without a document the window closes at once.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pDoc) {
        if (!m_pDoc->SaveModified()) {
            event->ignore();
            return;
        }
        // stops and joins every worker before the window goes
        m_pDoc->OnCloseDocument();
    }
    m_updateTimer.stop();
    event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the new size first; KeepCanvasRoom measures the result.
    QMainWindow::resizeEvent(event);
    KeepCanvasRoom();
}

void CMainFrame::KeepCanvasRoom()
{
    if (!m_pView || !m_wndOutput || !m_wndOutput->isVisible() || m_wndOutput->isFloating()
        || dockWidgetArea(m_wndOutput) != Qt::BottomDockWidgetArea)
        return;
    // In a window 600 high with a canvas of 220, 80 is lacking. An output pane of 260 that needs
    // at least 100 can spare 160, so it gives 80 and ends at 180. With a least height of 220 it
    // gives only 40. The pane is never made larger here.
    const int lacking = height() / 2 - m_pView->height();
    const int spare = m_wndOutput->height() - m_wndOutput->minimumSizeHint().height();
    const int give = qMin(lacking, spare);
    if (give > 0)
        resizeDocks({m_wndOutput}, {m_wndOutput->height() - give}, Qt::Vertical);
}

void CMainFrame::ToggleLiveSystem()
{
    // The same handler as the start button's command, so hook and ribbon behave alike.
    if (m_pView)
        m_pView->RunControl().OnStartSim();
}

void CMainFrame::StartLiveSystem()
{
    if (m_pView)
        m_pView->RunControl().OnStartLiveSystem();
}

void CMainFrame::StopLiveSystem()
{
    if (m_pView)
        m_pView->RunControl().OnStopLiveSystem();
}

void CMainFrame::PostClose()
{
    // Queued, so the window closes only after the calling handler has returned to the event loop.
    // This also makes the call usable from a worker thread.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::RedrawAll()
{
    if (m_pView)
        m_pView->RedrawAll();
}

void CMainFrame::RenderAndPresent()
{
    if (m_pView)
        m_pView->RenderAndPresent();
}

void CMainFrame::RenderLiveFrame()
{
    if (m_pView)
        m_pView->RenderLiveFrame();
}

void CMainFrame::RenderBackground()
{
    if (m_pView)
        m_pView->RenderBackground();
}

// Plays the system's own sound; frequency and duration are ignored.
void CMainFrame::Beep(int, int)
{
    QApplication::beep();
}

int CMainFrame::CanvasRightEdge() const
{
    return m_pView ? m_pView->width() : 0;
}

int CMainFrame::ShowSplashStatus(const QString& text)
{
    // The splash isn't owned or watched, so SetSplash(nullptr) has to come before it is deleted.
    if (m_pSplash)
        m_pSplash->ShowStatus(text);
    return 0;
}

// A call from another thread posts itself to the window's thread with its own copy of the text,
// because widgets may be touched only there. The result is 0 in either case and doesn't tell
// whether the line was shown.
int CMainFrame::WriteOutput(int tab, const QString& text)
{
    if (QThread::currentThread() != thread()) {
        // queued calls from one thread run in the order posted
        QMetaObject::invokeMethod(this, [this, tab, text] { WriteOutput(tab, text); }, Qt::QueuedConnection);
        return 0;
    }
    // Lines written before the output pane exists are dropped.
    if (!m_wndOutput)
        return 0;
    m_wndOutput->AddLine(tab, text);
    m_wndOutput->Repaint();
    return 0;
}

int CMainFrame::ExitApplication()
{
    PostClose();
    return 0;
}

QLabel* CMainFrame::StatusPane(int id) const
{
    // Null for any other id, which SetStatusText then ignores.
    return id == kStatusPane1 ? m_paneStatus1 : id == kStatusPane2 ? m_paneStatus2 : nullptr;
}

void CMainFrame::SetStatusText(int id, const QString& text)
{
    if (QLabel* pane = StatusPane(id))
        pane->setText(text);
}

void CMainFrame::UpdateTitle(const QString& documentTitle)
{
    const QString title = documentTitle.isEmpty() ? QStringLiteral("Untitled") : documentTitle;
    // Both values go in with one arg call, so a "%2" inside a document title stays as it is.
    setWindowTitle(QStringLiteral("%1 - %2").arg(title, vx::ApplicationName()));
}

void CMainFrame::UpdateStatusPanes()
{
    // without a view the panes keep their texts
    if (!m_pView)
        return;
    // Without a document the right pane is emptied and the left one keeps its last text.
    if (!m_pDoc) {
        SetStatusText(kStatusPane2, QString());
        return;
    }
    // a project opened while live leaves the run control's flag behind: it follows the sender
    m_pView->RunControl().FollowSystem();
    const CMyThread* sender = m_pDoc->System().GetSimulationSender();
    // No sender at all counts as not live, just like one that isn't running.
    SetStatusText(kStatusPane1, sender && sender->IsRunning() ? QStringLiteral("System is live")
                                                              : QStringLiteral("System is NOT live"));
    SetStatusText(kStatusPane2, QStringLiteral("Working Dir: %1").arg(m_pDoc->m_strWorkingDir));
}

void CMainFrame::UpdateCommandStates()
{
    // Without the second argument, which the constructor passes as true to reach the elements not
    // shown as well. This keeps the frequent timer pass small.
    if (m_wndRibbonBar)
        m_wndRibbonBar->UpdateStates(m_commands);
    UpdateStatusPanes();
}

QMenu* CMainFrame::CreateContextMenu(int menuId, QWidget* parent)
{
    return m_wndRibbonBar->CreateContextMenu(menuId, m_commands, parent);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The null check is needed because a font change can arrive before the output pane has been
    // created.
    if (event->type() == QEvent::FontChange && m_wndOutput)
        m_wndOutput->SetLogFont();
}

void CMainFrame::OnRibbonCommand(int id)
{
    m_commands.Execute(id);
}
