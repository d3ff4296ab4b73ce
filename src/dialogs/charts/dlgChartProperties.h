#pragma once
// "Dynamic Chart Properties" (line, column and bar charts) and "Add Data Source",
// which chooses one trace's source, sensor, element, colour and legend line.

#include "dialogs/charts/ChartDialogs.h"

#include <QDialog>

class CDataSourceMgr;
class CSourceChain;

namespace Ui {
class dlgChartProperties;
class dlgChartAddData;
class dlgChartDataAnalysis;
} // namespace Ui

class CdlgChartAddData : public QDialog
{
    Q_OBJECT
public:
    // `trace` is the working copy; written on OK only.
    CdlgChartAddData(CDataSourceMgr& sources, props::ChartTraceChoice& trace, QWidget* parent = nullptr);
    ~CdlgChartAddData() override;

public Q_SLOTS:
    void accept() override;

private:
    props::ChartTraceChoice& m_trace;
    CSourceChain* m_chain;
    Ui::dlgChartAddData* m_ui;
};

class CdlgChartProperties : public QDialog
{
    Q_OBJECT
public:
    // `choice` is filled from the chart here and holds what OK confirms.
    CdlgChartProperties(CChart& chart, props::ChartChoice& choice, CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgChartProperties() override;

    // The line shown for a trace in the list.
    static QString TraceLine(const props::ChartTraceChoice& trace);

public Q_SLOTS:
    void accept() override;

private:
    void FillTraceList();
    void RefreshControls();
    void ShowRange(double minimum, double maximum, double major, double minor);
    void AddTrace();
    void EditTrace();
    void RemoveTrace();
    void RemoveAll();
    int Selected() const;

    CChart& m_chart;
    props::ChartChoice& m_choice;
    CDataSourceMgr& m_sources;
    Ui::dlgChartProperties* m_ui;
};

class CdlgChartDataAnalysis : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgChartDataAnalysis(QWidget* parent = nullptr);
    ~CdlgChartDataAnalysis() override;

private:
    Ui::dlgChartDataAnalysis* m_ui;
};
