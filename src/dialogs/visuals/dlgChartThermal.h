#pragma once
// "Sensor Chart Properties" of a thermal chart: its title and the data source and
// sensor template it is bound to. The chart changes only through
// EditThermalProperties after OK.

#include <QDialog>

class CChart;
class CDataSourceMgr;
class CDataSourceVL;
class CMainFrameCore;
class CUDPSourceSensorItem;

namespace Ui {
class dlgChartThermal;
}

class CdlgChartThermal : public QDialog
{
    Q_OBJECT
public:
    CdlgChartThermal(const CChart& chart, CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgChartThermal() override;

    // What was chosen (read after OK).
    qint32 SourceId() const { return m_nSourceId; }
    qint32 TemplateId() const { return m_nTemplateId; }
    QString Title() const;

private:
    void OnSource(int row);
    void OnSensor(int row);

    CDataSourceMgr& m_sources;
    qint32 m_nSourceId = 0;
    qint32 m_nTemplateId = 0;
    CDataSourceVL* m_pSource = nullptr;
    CUDPSourceSensorItem* m_pTemplate = nullptr;
    Ui::dlgChartThermal* m_ui;
};

// The dialog on the chart's thermal view; after OK the view takes the binding and
// the chart its title, its subscription is made anew and it is laid out and drawn
// again. True when confirmed; a chart without its view opens nothing.
bool EditThermalProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
