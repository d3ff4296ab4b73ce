#pragma once
// What the core asks of the workspace (main window, panes, canvas view) without
// knowing its widgets. The application implements it; tests record the calls.
// Every call comes on the user-interface thread (worker threads go through
// CFrameLinks::Post first).

class CDataSourceVL;
class CDataTargetVL;

class IWorkspaceHooks
{
public:
    virtual ~IWorkspaceHooks() = default;

    // The "Selected Data Source" pane's activity column (WM_SENSOR_ACTIVITY).
    virtual void OnSensorActivity() {}
    // The view's "Run" toggle, and the live start and stop (WM_START_LIVE_SYSTEM,
    // WM_STOP_LIVE_SYSTEM).
    virtual void ToggleLiveSystem() {}
    virtual void StartLiveSystem() {}
    virtual void StopLiveSystem() {}
    // Canvas: compose and present the buffers; full redraw; background layer.
    virtual void RenderAndPresent() {}
    // The live refresh: only what changed since the last frame (nothing, when nothing did).
    virtual void RenderLiveFrame() { RenderAndPresent(); }
    virtual void RedrawAll() {}
    virtual void RenderBackground() {}
    // A short tone of the given pitch and length.
    virtual void Beep(int frequencyHz, int durationMs) {}
    // Panes and tree.
    virtual void ShowSource(CDataSourceVL* entry) {}
    virtual void ShowTarget(CDataTargetVL* entry, bool redraw) {}
    virtual void StopSourcePaneTimer() {}
    virtual void RefreshTree() {}
    // The right edge of the canvas's client area as last sized (target panels hang from it).
    virtual int CanvasRightEdge() const { return 1024; }
    // The active document is marked modified.
    virtual void SetDocumentModified() {}
    // WM_CLOSE posted to the main window: the application closes through the usual path.
    virtual void PostClose() {}
};
