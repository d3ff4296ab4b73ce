/*
 * Turns each action hook into a text entry in one list, so a test can check which calls came and
 * in what order. CanvasRightEdge is a query: it answers from a field the test may set and leaves
 * no entry. The list has no lock, so calls from several threads must not overlap.
 */
#pragma once
// Workspace hooks that record every call, for tests of the core without widgets.

#include "links/WorkspaceHooks.h"

#include <QString>
#include <QStringList>

class RecordingHooks : public IWorkspaceHooks
{
public:
    void OnSensorActivity() override { m_calls << QStringLiteral("SensorActivity"); }
    void ToggleLiveSystem() override { m_calls << QStringLiteral("ToggleLiveSystem"); }
    void StartLiveSystem() override { m_calls << QStringLiteral("StartLiveSystem"); }
    void StopLiveSystem() override { m_calls << QStringLiteral("StopLiveSystem"); }
    void RenderAndPresent() override { m_calls << QStringLiteral("RenderAndPresent"); }
    void RedrawAll() override { m_calls << QStringLiteral("RedrawAll"); }
    void RenderBackground() override { m_calls << QStringLiteral("RenderBackground"); }
    void Beep(int frequencyHz, int durationMs) override
    {
        // The arguments are part of the entry: Beep(440, 200) records "Beep 440 200", and Count
        // needs that whole text, not just "Beep".
        m_calls << QStringLiteral("Beep %1 %2").arg(frequencyHz).arg(durationMs);
    }
    // Only the latest pointer is kept, and it is not owned, so it must not be followed once the
    // entry is deleted.
    void ShowSource(CDataSourceVL* entry) override { m_calls << QStringLiteral("ShowSource"); m_pShownSource = entry; }
    void ShowTarget(CDataTargetVL* entry, bool) override { m_calls << QStringLiteral("ShowTarget"); m_pShownTarget = entry; }
    void StopSourcePaneTimer() override { m_calls << QStringLiteral("StopSourcePaneTimer"); }
    void RefreshTree() override { m_calls << QStringLiteral("RefreshTree"); }
    int CanvasRightEdge() const override { return m_nRightEdge; }
    void SetDocumentModified() override { m_calls << QStringLiteral("SetDocumentModified"); }
    void PostClose() override { m_calls << QStringLiteral("PostClose"); }

    int Count(const QString& call) const { return int(m_calls.count(call)); }
    // Empties the list only; the shown pointers and the right edge keep their values.
    void Clear() { m_calls.clear(); }

    QStringList m_calls;
    CDataSourceVL* m_pShownSource = nullptr;
    CDataTargetVL* m_pShownTarget = nullptr;
    int m_nRightEdge = 1024;
};
