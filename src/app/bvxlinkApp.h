#pragma once
// The application object: process set-up, settings, start-up order and exit.

#include <QObject>
#include <QStringList>
#include <memory>

class CMainFrame;
class CbvxlinkDoc;
class SplashScreen;
class WidgetUiServices;

class CbvxlinkApp : public QObject
{
    Q_OBJECT
public:
    CbvxlinkApp();
    ~CbvxlinkApp() override;

    // Start-up in order; false ends the program. args are the command-line arguments without the program.
    bool InitInstance(const QStringList& args);
    int ExitInstance();

    void OnAppAbout();
    void OnAppExit();
    // File commands: new project, the file chooser, a given file (the recent list, the
    // command line), save and save as.
    void OnFileNew();
    void OnFileOpen();
    bool OpenDocumentFile(const QString& path);
    void OnFileSave();
    void OnFileSaveAs();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CbvxlinkDoc* Document() const { return m_pDoc.get(); }
    SplashScreen* Splash() const { return m_pSplash; }
    // The status lines the splash showed during start-up, in order.
    QStringList SplashHistory() const { return m_splashHistory; }

    // Recent project files, newest first, at most four (settings group "Recent File List").
    QStringList RecentFiles() const;
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(const QString& path);

    // Command ids of the project and application commands.
    static constexpr int kNewProject = 32906;
    static constexpr int kOpen = 1081;
    static constexpr int kSave = 1105;
    static constexpr int kSaveAs = 32860;
    static constexpr int kAboutVistrel = 1160;

    int m_nAppLook = 218;
    bool m_bHiColorIcons = true;

    // The file a self-update leaves behind: the program's own path with ".old".
    static QString OldProgramPath();
    static bool DeleteOldProgramFile();
    // "a.b.c.d" of this build.
    static QString ProductVersion();

private:
    void WriteRecentFiles(const QStringList& files);
    // Title, recent files and folders follow the document's file.
    void OnDocumentPathChanged(const QString& path);
    void ConnectCommands();

    std::unique_ptr<CMainFrame> m_pMainFrame;
    // Works on the main frame's managers: made after it, destroyed before it.
    std::unique_ptr<CbvxlinkDoc> m_pDoc;
    std::unique_ptr<WidgetUiServices> m_pUi;
    SplashScreen* m_pSplash = nullptr;
    QStringList m_splashHistory;
};
