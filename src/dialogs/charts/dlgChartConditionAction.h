#pragma once
// One action of the condition monitor: type, sound file ("Test", "Browse..."),
// repeat, command target and command text. It edits a working copy, handed back
// only on OK.

#include "charts/ChartCondition.h"

#include <QDialog>

class CDataTargetMgr;
class CDataTargetVL;

class CdlgChartConditionAction : public QDialog
{
    Q_OBJECT
public:
    CdlgChartConditionAction(CChartConditionAction& action, CDataTargetMgr& targets, QWidget* parent = nullptr);
    const CChartConditionAction& Action() const { return m_work; }

    // "Browse...": a chosen existing WAV file becomes the sound; a missing one is not taken.
    void Browse();

public Q_SLOTS:
    void accept() override;

private:
    void UpdateControls();

    CChartConditionAction& m_action;
    CChartConditionAction m_work;
    CDataTargetVL* m_pTarget = nullptr;
};
