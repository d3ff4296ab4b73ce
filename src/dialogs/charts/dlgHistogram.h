#pragma once
// "Histogram Properties": the chart's title, colours and grid switch, the
// histogram's bins, range, axis, labels and frames, and the element feeding it.

#include "dialogs/charts/ChartDialogs.h"

#include <QDialog>

class CChartHistogram;
class CMainFrameCore;
class CSourceChain;

namespace Ui {
class dlgHistogram;
}

class CdlgHistogram : public QDialog
{
    Q_OBJECT
public:
    // The two "Add..." buttons make templates and elements through the frame at once.
    CdlgHistogram(CChart& chart, CMainFrameCore& frame, QWidget* parent = nullptr);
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
    void AddSensor();
    void AddElement();

    CChart& m_chart;
    CMainFrameCore& m_frame;
    CChartHistogram* m_pHistogram;
    CSourceChain* m_chain;
    Ui::dlgHistogram* m_ui;
};
