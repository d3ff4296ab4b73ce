#pragma once
// The condition monitor's three dialogs. Each edits a working copy and hands it
// back only on OK; controls are named c<id>, so tests drive them by name.
// - CdlgChartCondition: the two state texts and styles, and the lists of tests and
//   actions (add, edit, delete, delete all);
// - CdlgChartConditionTest: one test's element, operator, name and threshold;
// - CdlgChartConditionAction: one action's type, sound file ("Test", "Browse..."),
//   repeat, command target and command text.

#include "charts/ChartCondition.h"

#include <QDialog>

class CDataSourceMgr;
class CDataTargetMgr;
class CDataTargetVL;
class CSourceChain;
class QListWidget;

class CdlgChartConditionTest : public QDialog
{
    Q_OBJECT
public:
    CdlgChartConditionTest(const CChartConditionTest& test, CDataSourceMgr& sources, QWidget* parent = nullptr);
    const CChartConditionTest& Test() const { return m_work; }

public Q_SLOTS:
    void accept() override;

private:
    CChartConditionTest m_work;
    CSourceChain* m_chain = nullptr;
};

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
