#pragma once
// The main window with a new project, as the application wires them: a frame, its
// document and the workspace's panes, answered by a scripted user interface.

#include "ScriptedUi.h"
#include "document/bvxlinkDoc.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

struct WorkspaceRig
{
    WorkspaceRig()
    {
        doc.SetView(frame.View(), frame.View());
        frame.SetDocument(&doc);
        doc.OnNewDocument();
        frame.InitializeWorkspace();
    }
    ~WorkspaceRig()
    {
        doc.OnCloseDocument();
        frame.SetDocument(nullptr);
    }

    ScriptedUi ui;
    CMainFrame frame;
    CbvxlinkDoc doc{frame.Core()};
};
