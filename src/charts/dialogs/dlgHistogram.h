#pragma once
// "Histogram Properties": the chart's title, colours and grid switch, the
// histogram's bins, range, axis, labels and frames, and the element feeding it.

#include "charts/dialogs/ChartDialogs.h"

#include <QDialog>

class CChartHistogram;
class CDataSourceMgr;
class CSourceChain;

namespace Ui {
class dlgHistogram;
}

class CdlgHistogram : public QDialog
{
    Q_OBJECT
public:
    CdlgHistogram(CChart& chart, CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgHistogram() override;

    // The binding chosen (valid after OK).
    qint32 SourceId() const;
    qint32 SensorId() const;
    qint32 Element() const;

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();
    int LabelMode() const;

    CChart& m_chart;
    CChartHistogram* m_pHistogram;
    CSourceChain* m_chain;
    Ui::dlgHistogram* m_ui;
};
