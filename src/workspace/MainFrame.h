#pragma once
// The application's single top-level window: ribbon, status bar, docking panes and the canvas.

#include "links/CompanionDispatcher.h"
#include "links/MainFrameCore.h"
#include "links/WorkspaceHooks.h"

#include <QMainWindow>

class COutputWnd;
class CPrimaryControls;
class CbvxlinkView;
class QLabel;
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
    void Beep(int frequencyHz, int durationMs) override;
    int CanvasRightEdge() const override;

private:
    bool CreateOutputPane();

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
};
