#include "app/bvxlinkApp.h"

#include "app/AboutDlg.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/Random.h"
#include "platform/UiServices.h"
#include "workspace/MainFrame.h"
#include "workspace/SplashScreen.h"
#include "workspace/WidgetUiServices.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

CbvxlinkApp::CbvxlinkApp() = default;

CbvxlinkApp::~CbvxlinkApp()
{
    m_pUi.reset();
    m_pMainFrame.reset();
}

QString CbvxlinkApp::OldProgramPath()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".old");
}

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

    // a project named on the command line is opened before the window is first shown
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        if (QFileInfo(arg).isFile())
            AddToRecentFileList(QFileInfo(arg).absoluteFilePath());
        else
            vx::MessageBox(QStringLiteral("%1\nThe file could not be found.").arg(arg), vx::MB_OK | vx::MB_ICONWARNING);
        break;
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
        m_splashHistory = m_pSplash->History();
        m_pSplash->finish(m_pMainFrame.get());
        m_pSplash->deleteLater();
        m_pSplash = nullptr;
        m_pMainFrame->SetSplash(nullptr);
    }
    m_pMainFrame->setAcceptDrops(true);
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
        m_pMainFrame->ShutdownApplication();
}

QStringList CbvxlinkApp::RecentFiles() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Recent File List"));
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString f = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!f.isEmpty())
            files.append(f);
    }
    return files;
}

void CbvxlinkApp::AddToRecentFileList(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFileCount)
        files.removeLast();
    QSettings settings;
    settings.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        if (i <= files.size())
            settings.setValue(QStringLiteral("File%1").arg(i), files[i - 1]);
        else
            settings.remove(QStringLiteral("File%1").arg(i));
    }
}
