/*
 * Starts the program, ties its main window to one project document and routes the project commands
 * to that document. InitInstance builds the splash, the window and then the document, opens a
 * project or starts an empty one, and only then shows the window. The path-changed handler given
 * to the document leads back to OnDocumentPathChanged, which refreshes the recent list, title and
 * status. The recent list lives in the settings: each change reads it whole, edits it and writes
 * it back.
 */
#include "app/bvxlinkApp.h"

#include "app/AboutDlg.h"
#include "document/bvxlinkDoc.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/Random.h"
#include "platform/UiServices.h"
#include "workspace/MainFrame.h"
#include "workspace/SplashScreen.h"
#include "workspace/UpdateCheck.h"
#include "workspace/WidgetUiServices.h"
#include "workspace/bvxlinkView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

CbvxlinkApp::CbvxlinkApp() = default;

// The document was built on the window's core and the UI services on the window itself, so both go
// before the window. The window lets go of the document first, so that it is not left pointing at
// a deleted one.
CbvxlinkApp::~CbvxlinkApp()
{
    if (m_pMainFrame)
        m_pMainFrame->SetDocument(nullptr);
    m_pDoc.reset();
    m_pUi.reset();
    m_pMainFrame.reset();
}

QString CbvxlinkApp::OldProgramPath()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".old");
}

// True only when a leftover file was there and could be removed; startup ignores the result, so a
// file that stays does not stop the launch.
bool CbvxlinkApp::DeleteOldProgramFile()
{
    const QString old = OldProgramPath();
    return QFile::exists(old) && QFile::remove(old);
}

QString CbvxlinkApp::ProductVersion()
{
    return vx::Format("%d.%d.%d.%d", VISTREL_VERSION_MAJOR, VISTREL_VERSION_MINOR, VISTREL_VERSION_PATCH,
                      VISTREL_VERSION_TWEAK);
}

bool CbvxlinkApp::InitInstance(const QStringList& args)
{
    // Qt takes LC_NUMERIC from the environment; files and the wire use the C locale
    vx::ResetNumericLocale();
    // The names must be set before RecentFiles runs below, because a default-constructed QSettings
    // picks its storage by them.
    QCoreApplication::setApplicationName(vx::ApplicationName());
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems"));
    QCoreApplication::setApplicationVersion(ProductVersion());
    vx::SeedRandOnce();

    m_pSplash = new SplashScreen;
    m_pSplash->show();
    QCoreApplication::processEvents();

    DeleteOldProgramFile();

    m_pMainFrame = std::make_unique<CMainFrame>(m_pSplash);
    m_pUi = std::make_unique<WidgetUiServices>(m_pMainFrame.get());

    m_pDoc = std::make_unique<CbvxlinkDoc>(m_pMainFrame->Core());
    CbvxlinkView* view = m_pMainFrame->View();
    m_pDoc->SetView(view, view);
    m_pDoc->SetPathChangedHandler([this](const QString& path) { OnDocumentPathChanged(path); });
    m_pMainFrame->SetDocument(m_pDoc.get());
    m_pMainFrame->InitializeWorkspace();
    m_pMainFrame->SetRecentFiles(RecentFiles());
    ConnectCommands();

    // a project named on the command line is opened before the window is first shown
    QString project;
    // The first argument without a leading dash wins: from "-x a.bvxl b.bvxl" only a.bvxl is
    // opened. The list must not begin with the program's own path, which would be taken for a
    // project.
    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1Char('-'))) {
            project = arg;
            break;
        }
    }
    if (project.isEmpty() || !OpenDocumentFile(project)) {
        // a damaged file has left a new project already; a missing one left nothing
        if (m_pDoc->GetPathName().isEmpty() && m_pMainFrame->Core().m_displayTabMgr.m_tabs.GetCount() == 0)
            m_pDoc->OnNewDocument();
    }

    if (m_pSplash) {
        m_pSplash->ShowStatus(QStringLiteral("Starting initialization..."));
        m_pSplash->ShowStatus(QStringLiteral("Showing main application window..."));
        m_pSplash->SetMainWindow(nullptr);
        m_pSplash->ShowStatus(QStringLiteral("Done loading application..."));
    }
    m_pMainFrame->show();
    if (m_pSplash) {
        m_pSplash->SetMainWindow(m_pMainFrame.get());
        // The history is copied while the splash still exists; then this class and the window both
        // drop their pointers, because deleteLater frees it once events run.
        m_splashHistory = m_pSplash->History();
        m_pSplash->finish(m_pMainFrame.get());
        m_pSplash->deleteLater();
        m_pSplash = nullptr;
        m_pMainFrame->SetSplash(nullptr);
    }
    m_pMainFrame->setAcceptDrops(true);
    // a quiet look for a newer version; tests never reach the maker's service
    if (!QStandardPaths::isTestModeEnabled())
        (new CUpdateStartupCheck(m_pMainFrame.get()))->Start();
    return true;
}

int CbvxlinkApp::ExitInstance()
{
    return 0;
}

void CbvxlinkApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.exec();
}

void CbvxlinkApp::OnAppExit()
{
    if (m_pMainFrame)
        m_pMainFrame->ExitApplication();
}

void CbvxlinkApp::ConnectCommands()
{
    // the project and application commands; the ribbon's elements and accelerators reach them
    CCommandRegistry& commands = m_pMainFrame->Commands();
    using R = CCommandRegistry;
    commands.Add(R::Application, kNewProject, [this] { OnFileNew(); });
    commands.Add(R::Application, kOpen, [this] { OnFileOpen(); });
    commands.Add(R::Application, kSave, [this] { OnFileSave(); },
                 [this](CCmdUI& ui) { ui.Enable(m_pDoc && m_pDoc->IsModified()); });
    commands.Add(R::Application, kSaveAs, [this] { OnFileSaveAs(); });
    commands.Add(R::Application, kAboutVistrel, [this] { OnAppAbout(); });
    commands.Add(R::Application, CMainFrame::ID_APP_EXIT, [this] { OnAppExit(); });
    for (int i = 0; i < CMainFrame::kRecentFileCount; ++i) {
        // The index is captured by value because the loop variable is gone when the command runs.
        commands.Add(R::Application, CMainFrame::ID_FILE_MRU_FILE1 + i, [this, i] {
            if (QAction* recent = m_pMainFrame->RecentFileAction(i))
                OpenDocumentFile(recent->data().toString());
        });
    }
}

void CbvxlinkApp::OnFileNew()
{
    m_pDoc->OnNewDocument();
}

void CbvxlinkApp::OnFileOpen()
{
    const QString path =
        vx::Ui().GetOpenFileName(QStringLiteral("Open"), m_pDoc->GetPathName(), CbvxlinkDoc::FileFilter());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

bool CbvxlinkApp::OpenDocumentFile(const QString& path)
{
    // The recent list compares paths as plain strings, so a relative path is made absolute before
    // it is opened or taken off the list.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_pDoc->OnOpenDocument(absolute))
        return true;
    // a recent file that has gone is taken off the list
    if (!QFileInfo(absolute).isFile()) {
        RemoveFromRecentFileList(absolute);
        m_pMainFrame->SetRecentFiles(RecentFiles());
    }
    return false;
}

void CbvxlinkApp::OnFileSave()
{
    m_pDoc->DoFileSave();
}

void CbvxlinkApp::OnFileSaveAs()
{
    m_pDoc->DoSave(QString());
}

// An empty path leaves the recent list alone but still refreshes the title, folders and status.
void CbvxlinkApp::OnDocumentPathChanged(const QString& path)
{
    if (!path.isEmpty()) {
        AddToRecentFileList(path);
        m_pMainFrame->SetRecentFiles(RecentFiles());
    }
    m_pMainFrame->UpdateTitle(m_pDoc->GetTitle());
    m_pDoc->InitFolders();
    m_pMainFrame->SetStatusText(121, QStringLiteral("Working Dir: %1").arg(m_pDoc->m_strWorkingDir));
    // the status panel names the project too: after a save it kept "Untitled.bvxl"
    if (CbvxlinkView* view = m_pMainFrame->View())
        view->RedrawAll();
}

QStringList CbvxlinkApp::RecentFiles() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Recent File List"));
    QStringList files;
    // Slots count from 1 and empty ones are skipped: File1 = a, File2 empty, File3 = c reads as a,
    // c.
    for (int i = 1; i <= CMainFrame::kRecentFileCount; ++i) {
        const QString f = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!f.isEmpty())
            files.append(f);
    }
    return files;
}

// Removing the path before putting it in front keeps it from appearing twice: a, b, c with b added
// again becomes b, a, c.
void CbvxlinkApp::AddToRecentFileList(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    WriteRecentFiles(files);
}

void CbvxlinkApp::RemoveFromRecentFileList(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    WriteRecentFiles(files);
}

void CbvxlinkApp::WriteRecentFiles(const QStringList& list)
{
    QStringList files = list;
    while (files.size() > CMainFrame::kRecentFileCount)
        files.removeLast();
    QSettings settings;
    settings.beginGroup(QStringLiteral("Recent File List"));
    // Slots past the end of the list are visited too, because a shorter list would otherwise leave
    // old entries behind: when a, b, c loses b, File1 = a, File2 = c and File3 is removed.
    for (int i = 1; i <= CMainFrame::kRecentFileCount; ++i) {
        if (i <= files.size())
            settings.setValue(QStringLiteral("File%1").arg(i), files[i - 1]);
        else
            settings.remove(QStringLiteral("File%1").arg(i));
    }
}
