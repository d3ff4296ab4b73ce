#pragma once
// The condition monitor's dialog: the two state texts and styles, and the lists of
// tests and actions (add, edit, delete, delete all). It edits a working copy; the
// caller copies it back on OK. Its controls are built in code and named c<id>.

#include "charts/ChartCondition.h"

#include <QDialog>

class CDataSourceMgr;
class CDataTargetMgr;
class QListWidget;

class CdlgChartCondition : public QDialog
{
    Q_OBJECT
public:
    CdlgChartCondition(const CChartCondition* monitor, CDataSourceMgr& sources, CDataTargetMgr& targets,
                       QWidget* parent = nullptr);
    // The working copy; the caller copies it back on OK.
    CChartCondition& Working() { return m_work; }

    void AddTest();
    void EditTest();
    void DeleteTest();
    void DeleteAllTests();
    void AddAction();
    void EditAction();
    void DeleteAction();
    void DeleteAllActions();

public Q_SLOTS:
    void accept() override;

private:
    void FillLists();
    void UpdateControls();
    void ChooseFont(CInfoText& style);
    CChartConditionTest* SelectedTest() const;
    CChartConditionAction* SelectedAction() const;

    CChartCondition m_work;
    CDataSourceMgr& m_sources;
    CDataTargetMgr& m_targets;
    CChartConditionTest* m_pSelectedTest = nullptr;
    CChartConditionAction* m_pSelectedAction = nullptr;
    QListWidget* m_tests = nullptr;
    QListWidget* m_actions = nullptr;
};
