#pragma once
// One main frame for every row of a test program. Building a frame (ribbon, panes,
// palettes) costs about a second under the sanitizers and ten times that on a busy
// machine, which was most of a table's time; a row gets a new project (a document of
// its own) on the shared frame instead, and what rows change on the frame itself is
// put back as a new frame has it: the activity log, the status overlay, the canvas's
// last hit and scroll, the pointer's hover, the live state, the tabs. Header only:
// for tests linking the widget library.

#include "ScriptedUi.h"
#include "document/bvxlinkDoc.h"
#include "workspace/MainFrame.h"
#include "workspace/OutputWnd.h"
#include "workspace/bvxlinkView.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

class SharedFrame
{
public:
    // Made on first use; Release() (in cleanupTestCase) deletes it while the
    // application still exists.
    static CMainFrame& Get()
    {
        std::unique_ptr<Held>& held = Instance();
        if (!held)
            held = std::make_unique<Held>();
        return held->frame;
    }
    static void Release() { Instance().reset(); }

    // Ends what a row left under way while its project still exists: a pointer
    // over a chart hears its leave, a live system stops, the tabs go (the frame
    // keeps them, not the document).
    static void EndRow(CMainFrame& frame)
    {
        CbvxlinkView* view = frame.View();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        if (view->IsLive())
            view->RunControl().OnStopLiveSystem();
        frame.Core().m_displayTabMgr.DeleteAll();
    }

    // The frame as a new one has it, before a row's project is made.
    static void Reset(CMainFrame& frame)
    {
        const Held& held = *Instance();
        CbvxlinkView* view = frame.View();
        for (int tab = 1; tab <= 3; ++tab)
            frame.OutputPane()->ClearTab(tab);
        if (view->Overlay().m_bShown != held.overlayShown)
            view->ShowOverlay(held.overlayShown);
        view->Hit().Reset();
        // a right drag on the background scrolls the canvas
        view->Display().m_ptScroll = POINT{0, 0};
    }

private:
    struct Held
    {
        ScriptedUi ui;   // answers what the frame asks while it is made
        CMainFrame frame;
        bool overlayShown = frame.View()->Overlay().m_bShown;
    };
    static std::unique_ptr<Held>& Instance()
    {
        static std::unique_ptr<Held> held;
        return held;
    }
};

// A new project on the shared frame, as FrameWithProject has it on a frame of its own.
struct ProjectOnSharedFrame
{
    ProjectOnSharedFrame()
    {
        SharedFrame::Reset(frame);
        doc.SetView(frame.View(), frame.View());
        frame.SetDocument(&doc);
        doc.OnNewDocument();
    }
    ~ProjectOnSharedFrame()
    {
        SharedFrame::EndRow(frame);
        // every worker stops and is joined before the next row
        doc.OnCloseDocument();
        frame.SetDocument(nullptr);
    }
    ProjectOnSharedFrame(const ProjectOnSharedFrame&) = delete;
    ProjectOnSharedFrame& operator=(const ProjectOnSharedFrame&) = delete;

    CMainFrame& frame = SharedFrame::Get();   // first: the row's answers are installed after the frame's
    ScriptedUi ui;
    CbvxlinkDoc doc{frame.Core()};
};
