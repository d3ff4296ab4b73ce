#pragma once
// The application's single top-level window: ribbon, status bar, docking panes and the canvas.

#include "document/MainFrameCore.h"
#include "links/CompanionDispatcher.h"
#include "links/WorkspaceHooks.h"

#include <QMainWindow>

class COutputWnd;
class CPrimaryControls;
class CbvxlinkDoc;
class CbvxlinkView;
class QAction;
class QCloseEvent;
class QLabel;
class QMenuBar;
class SplashScreen;

class CMainFrame : public QMainWindow, public IWorkspaceHooks
{
    Q_OBJECT
public:
    explicit CMainFrame(SplashScreen* splash = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Appends one line to tab 1..3 of the activity log; safe from any thread.
    void WriteOutput(int tab, const QString& text);
    // Stops what runs, empties the registries and closes the window.
    int ShutdownApplication();
    void ShowSplashStatus(const QString& text);
    void SetSplash(SplashScreen* splash) { m_pSplash = splash; }

    COutputWnd* OutputPane() const { return m_wndOutput; }
    CbvxlinkView* View() const { return m_pView; }
    QWidget* RibbonBar() const { return m_wndRibbonBar; }
    QLabel* StatusPane(int id) const;   // 120 or 121
    void SetStatusText(int id, const QString& text);
    void UpdateTitle(const QString& documentTitle);

    bool IsFrameCreated() const { return m_bFrameCreated; }

    // The document whose save prompt and close step run when the window closes.
    void SetDocument(CbvxlinkDoc* doc) { m_pDoc = doc; }
    CbvxlinkDoc* Document() const { return m_pDoc; }

    // The File and Help menus; the application connects the commands.
    enum class Command { New, Open, Save, SaveAs, Exit, About };
    QAction* CommandAction(Command command) const;
    static constexpr int kRecentFileCount = 4;
    // The recent-file entries, in order; each holds its path as data.
    QAction* RecentFileAction(int index) const { return m_recentFiles[index]; }
    void SetRecentFiles(const QStringList& paths);
    QMenuBar* MenuBar() const { return m_pMenuBar; }

    // The run-time managers and the hand-over from worker threads.
    CMainFrameCore& Core() { return m_core; }
    CCompanionDispatcher& Companion() { return m_companion; }

    CPrimaryControls* PrimaryControls() const { return m_pPrimaryControls; }

    // IWorkspaceHooks
    void ToggleLiveSystem() override;
    void StartLiveSystem() override;
    void StopLiveSystem() override;
    void PostClose() override;
    void RedrawAll() override;
    void RenderAndPresent() override;
    void RenderBackground() override;
    void Beep(int frequencyHz, int durationMs) override;
    int CanvasRightEdge() const override;
    void SetDocumentModified() override;

protected:
    // The save prompt first: Cancel keeps the window; then the document is closed.
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateOutputPane();
    void CreateMenus();

    CMainFrameCore m_core;
    // Reads the companion link; declared after the core, whose link it reads.
    CCompanionDispatcher m_companion{m_core};

    QWidget* m_wndRibbonBar = nullptr;
    COutputWnd* m_wndOutput = nullptr;
    CbvxlinkView* m_pView = nullptr;
    CPrimaryControls* m_pPrimaryControls = nullptr;
    QLabel* m_paneStatus1 = nullptr;
    QLabel* m_paneStatus2 = nullptr;
    SplashScreen* m_pSplash = nullptr;
    bool m_bFrameCreated = false;
    CbvxlinkDoc* m_pDoc = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QAction* m_commands[6] = {};
    QAction* m_recentFiles[kRecentFileCount] = {};
};
