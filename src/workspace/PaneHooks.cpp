/*
 * Passes each pane request to its pane, if that pane still exists, and then to the next hooks as
 * well, so both see the same call with the pane first.
 */
#include "workspace/PaneHooks.h"

#include "workspace/PaneSystem.h"
#include "workspace/SourcePane.h"
#include "workspace/TargetPane.h"

CPaneHooks::CPaneHooks(IWorkspaceHooks* next, CPaneUDPSource* sourcePane, CPaneUDPTarget* targetPane,
                       CPaneSystem* systemPane)
    : m_pNext(next), m_pSourcePane(sourcePane), m_pTargetPane(targetPane), m_pSystemPane(systemPane)
{
}

void CPaneHooks::OnSensorActivity()
{
    if (m_pSourcePane)
        m_pSourcePane->OnSensorActivity();
    Next().OnSensorActivity();
}

void CPaneHooks::ShowSource(CDataSourceVL* entry)
{
    if (m_pSourcePane)
        m_pSourcePane->ShowSource(entry);
    Next().ShowSource(entry);
}

void CPaneHooks::ShowTarget(CDataTargetVL* entry, bool redraw)
{
    // The pane is given true whatever the caller passed; the caller's own redraw value reaches
    // only the next hooks.
    if (m_pTargetPane)
        m_pTargetPane->ShowTarget(entry, true);
    Next().ShowTarget(entry, redraw);
}

void CPaneHooks::StopSourcePaneTimer()
{
    if (m_pSourcePane)
        m_pSourcePane->StopTimer();
    Next().StopSourcePaneTimer();
}

void CPaneHooks::RefreshTree()
{
    if (m_pSystemPane)
        m_pSystemPane->RefreshTree();
    Next().RefreshTree();
}
