#include "workspace/MainFrame.h"

#include "document/bvxlinkDoc.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "workspace/OutputWnd.h"
#include "workspace/PrimaryControls.h"
#include "workspace/SplashScreen.h"
#include "workspace/bvxlinkView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The resources live in a static library: register them before first use.
static void InitVistrelResources()
{
    Q_INIT_RESOURCE(resources);
}

CMainFrame::CMainFrame(SplashScreen* splash, QWidget* parent) : QMainWindow(parent), m_pSplash(splash)
{
    InitVistrelResources();
    m_core.SetHooks(this);
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/vistrel/icons/vistrel.svg")));
    UpdateTitle(QString());

    ShowSplashStatus(QStringLiteral("Constructing ribbon bar elements..."));
    ShowSplashStatus(QStringLiteral("Configuring auto-synchronization interface..."));
    m_wndRibbonBar = new QWidget(this);
    m_wndRibbonBar->setObjectName(QStringLiteral("RibbonBar"));
    m_wndRibbonBar->setMinimumHeight(24);
    setMenuWidget(m_wndRibbonBar);
    CreateMenus();
    ShowSplashStatus(QStringLiteral("Loading ribbon bar and controls..."));
    ShowSplashStatus(QStringLiteral("Filling context controls with application data..."));

    ShowSplashStatus(QStringLiteral("Constructing status bar panes..."));
    m_paneStatus1 = new QLabel(QStringLiteral("Pane 1"), this);
    m_paneStatus2 = new QLabel(QStringLiteral("Pane 2"), this);
    statusBar()->addWidget(m_paneStatus1);
    statusBar()->addPermanentWidget(m_paneStatus2);

    setDockNestingEnabled(true);
    m_pView = new CbvxlinkView(this, this);
    setCentralWidget(m_pView);
    // until the full ribbon exists, the run controls sit in its place
    m_pPrimaryControls = new CPrimaryControls(m_pView->RunControl(), m_wndRibbonBar);
    // below the menu bar
    auto* ribbonRow = new QHBoxLayout;
    ribbonRow->setContentsMargins(0, 0, 0, 0);
    ribbonRow->addWidget(m_pPrimaryControls);
    static_cast<QVBoxLayout*>(m_wndRibbonBar->layout())->addLayout(ribbonRow);

    if (!CreateOutputPane())
        qCWarning(lcWorkspace) << "could not create the output pane";

    ShowSplashStatus(QStringLiteral("Setting default application look and feel..."));
    resize(1280, 860);

    // The companion link: without it (port taken, no such address) the program
    // simply works without the companion.
    ShowSplashStatus(QStringLiteral("Configuring outbound UDP data port to sync with Brenvix..."));
    m_companion.OpenLink();
    m_bFrameCreated = true;
    m_pView->OnInitialUpdate();
}

CMainFrame::~CMainFrame()
{
    m_core.SetHooks(nullptr);
}

void CMainFrame::CreateMenus()
{
    auto* layout = new QVBoxLayout(m_wndRibbonBar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pMenuBar = new QMenuBar(m_wndRibbonBar);
    layout->addWidget(m_pMenuBar);

    QMenu* file = m_pMenuBar->addMenu(QStringLiteral("&File"));
    const auto add = [this](QMenu* menu, Command command, const QString& text, QKeySequence key) {
        QAction* action = menu->addAction(text);
        action->setShortcut(key);
        m_commands[int(command)] = action;
    };
    add(file, Command::New, QStringLiteral("&New"), QKeySequence::New);
    add(file, Command::Open, QStringLiteral("&Open..."), QKeySequence::Open);
    add(file, Command::Save, QStringLiteral("&Save"), QKeySequence::Save);
    add(file, Command::SaveAs, QStringLiteral("Save &As..."), QKeySequence::SaveAs);
    file->addSeparator();
    for (QAction*& recent : m_recentFiles) {
        recent = file->addAction(QString());
        recent->setVisible(false);
    }
    file->addSeparator();
    add(file, Command::Exit, QStringLiteral("E&xit"), QKeySequence::Quit);
    QMenu* help = m_pMenuBar->addMenu(QStringLiteral("&Help"));
    add(help, Command::About, QStringLiteral("&About Varnhold Vistrel..."), QKeySequence());
}

QAction* CMainFrame::CommandAction(Command command) const
{
    return m_commands[int(command)];
}

void CMainFrame::SetRecentFiles(const QStringList& paths)
{
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_recentFiles[i];
        const bool used = i < paths.size();
        action->setVisible(used);
        action->setData(used ? paths[i] : QString());
        action->setText(used ? QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(paths[i]))
                             : QString());
    }
}

void CMainFrame::SetDocumentModified()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pDoc) {
        if (!m_pDoc->SaveModified()) {
            event->ignore();
            return;
        }
        m_pDoc->OnCloseDocument();
    }
    event->accept();
}

void CMainFrame::ToggleLiveSystem()
{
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

void CMainFrame::RenderBackground()
{
    if (m_pView)
        m_pView->RenderBackground();
}

void CMainFrame::Beep(int, int)
{
    QApplication::beep();
}

int CMainFrame::CanvasRightEdge() const
{
    return m_pView ? m_pView->width() : 0;
}

bool CMainFrame::CreateOutputPane()
{
    m_wndOutput = new COutputWnd(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    return m_wndOutput != nullptr;
}

void CMainFrame::ShowSplashStatus(const QString& text)
{
    if (m_pSplash)
        m_pSplash->ShowStatus(text);
}

void CMainFrame::WriteOutput(int tab, const QString& text)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, tab, text] { WriteOutput(tab, text); }, Qt::QueuedConnection);
        return;
    }
    if (!m_wndOutput)
        return;
    m_wndOutput->AddLine(tab, text);
    m_wndOutput->Repaint();
}

int CMainFrame::ShutdownApplication()
{
    QTimer::singleShot(0, this, &QWidget::close);
    return 0;
}

QLabel* CMainFrame::StatusPane(int id) const
{
    return id == 120 ? m_paneStatus1 : id == 121 ? m_paneStatus2 : nullptr;
}

void CMainFrame::SetStatusText(int id, const QString& text)
{
    if (QLabel* pane = StatusPane(id))
        pane->setText(text);
}

void CMainFrame::UpdateTitle(const QString& documentTitle)
{
    const QString title = documentTitle.isEmpty() ? QStringLiteral("Untitled") : documentTitle;
    setWindowTitle(QStringLiteral("%1 - %2").arg(title, vx::ApplicationName()));
}
