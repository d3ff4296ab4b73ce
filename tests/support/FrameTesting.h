#pragma once
// A main frame with a new project open in it, and the scripted user interface that
// answers its questions. Header only: for tests linking the widget library.

#include "ScriptedUi.h"
#include "document/bvxlinkDoc.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

struct FrameWithProject
{
    FrameWithProject()
    {
        doc.SetView(frame.View(), frame.View());
        frame.SetDocument(&doc);
        doc.OnNewDocument();
    }
    ~FrameWithProject()
    {
        // every worker stops and is joined before the frame goes
        doc.OnCloseDocument();
        frame.SetDocument(nullptr);
    }
    FrameWithProject(const FrameWithProject&) = delete;
    FrameWithProject& operator=(const FrameWithProject&) = delete;

    ScriptedUi ui;
    CMainFrame frame;
    CbvxlinkDoc doc{frame.Core()};
};
