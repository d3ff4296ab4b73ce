#pragma once
// Forwards the core's pane and tree requests to the panes, and every other request
// to the workspace's own hooks (the main frame's), so the frame installs this one
// object with CFrameLinks::SetHooks.

#include "links/WorkspaceHooks.h"

#include <QPointer>

class CPaneSystem;
class CPaneUDPSource;
class CPaneUDPTarget;

class CPaneHooks : public IWorkspaceHooks
{
public:
    // next: the hooks for everything the panes do not handle (null: none). Any pane may be null.
    CPaneHooks(IWorkspaceHooks* next, CPaneUDPSource* sourcePane, CPaneUDPTarget* targetPane,
               CPaneSystem* systemPane);

    void OnSensorActivity() override;
    void ShowSource(CDataSourceVL* entry) override;
    void ShowTarget(CDataTargetVL* entry, bool redraw) override;
    void StopSourcePaneTimer() override;
    void RefreshTree() override;

    void ToggleLiveSystem() override { Next().ToggleLiveSystem(); }
    void StartLiveSystem() override { Next().StartLiveSystem(); }
    void StopLiveSystem() override { Next().StopLiveSystem(); }
    void RenderAndPresent() override { Next().RenderAndPresent(); }
    void RenderLiveFrame() override { Next().RenderLiveFrame(); }
    void RedrawAll() override { Next().RedrawAll(); }
    void RenderBackground() override { Next().RenderBackground(); }
    void Beep(int frequencyHz, int durationMs) override { Next().Beep(frequencyHz, durationMs); }
    int CanvasRightEdge() const override { return Next().CanvasRightEdge(); }
    void SetDocumentModified() override { Next().SetDocumentModified(); }
    void PostClose() override { Next().PostClose(); }

private:
    IWorkspaceHooks& Next() const { return m_pNext ? *m_pNext : const_cast<IWorkspaceHooks&>(m_none); }

    IWorkspaceHooks* m_pNext;
    IWorkspaceHooks m_none;
    // the panes are widgets the frame may destroy first
    QPointer<CPaneUDPSource> m_pSourcePane;
    QPointer<CPaneUDPTarget> m_pTargetPane;
    QPointer<CPaneSystem> m_pSystemPane;
};
