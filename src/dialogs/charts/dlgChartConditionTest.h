#pragma once
// One test of the condition monitor: element, operator, name and threshold. It
// edits a working copy, handed back only on OK.

#include "charts/ChartCondition.h"

#include <QDialog>

class CDataSourceMgr;
class CSourceChain;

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
