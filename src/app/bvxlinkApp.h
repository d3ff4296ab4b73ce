#pragma once
// The application object: process set-up, settings, start-up order and exit.

#include <QObject>
#include <QStringList>
#include <memory>

class CMainFrame;
class SplashScreen;
class WidgetUiServices;

class CbvxlinkApp : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRecentFileCount = 4;

    CbvxlinkApp();
    ~CbvxlinkApp() override;

    // Start-up in order; false ends the program. args are the command-line arguments without the program.
    bool InitInstance(const QStringList& args);
    int ExitInstance();

    void OnAppAbout();
    void OnAppExit();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    SplashScreen* Splash() const { return m_pSplash; }
    // The status lines the splash showed during start-up, in order.
    QStringList SplashHistory() const { return m_splashHistory; }

    // Recent project files, newest first, at most four (settings group "Recent File List").
    QStringList RecentFiles() const;
    void AddToRecentFileList(const QString& path);

    int m_nAppLook = 218;
    bool m_bHiColorIcons = true;

    // The file a self-update leaves behind: the program's own path with ".old".
    static QString OldProgramPath();
    static bool DeleteOldProgramFile();
    // "a.b.c.d" of this build.
    static QString ProductVersion();

private:
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<WidgetUiServices> m_pUi;
    SplashScreen* m_pSplash = nullptr;
    QStringList m_splashHistory;
};
