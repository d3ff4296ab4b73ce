#include "workspace/MainFrame.h"

#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "workspace/OutputWnd.h"
#include "workspace/PrimaryControls.h"
#include "workspace/SplashScreen.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QLabel>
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
    auto* ribbonRow = new QHBoxLayout(m_wndRibbonBar);
    ribbonRow->setContentsMargins(0, 0, 0, 0);
    ribbonRow->addWidget(m_pPrimaryControls);

    if (!CreateOutputPane())
        qCWarning(lcWorkspace) << "could not create the output pane";

    ShowSplashStatus(QStringLiteral("Setting default application look and feel..."));
    resize(1280, 860);

    // The companion link: without it (port taken, no such address) the program
    // simply works without the companion.
    ShowSplashStatus(QStringLiteral("Configuring outbound UDP data port to sync with Brenvix..."));
    m_companion.OpenLink();
    m_bFrameCreated = true;
}

CMainFrame::~CMainFrame()
{
    m_core.SetHooks(nullptr);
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
        m_pView->update();
}

void CMainFrame::RenderAndPresent()
{
    if (m_pView)
        m_pView->update();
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
