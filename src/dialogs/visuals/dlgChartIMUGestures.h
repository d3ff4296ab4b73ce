#pragma once
// "IMU Gestures Properties": the chart's title and, on a working copy of its
// gestures helper, the data source and the accelerometer, gyroscope and magnetometer
// templates with their first element, a position source and template, the window
// size and the three value ranges. The chart changes only through
// EditIMUGesturesProperties after OK.

#include "visuals/ChartIMUGestures.h"

#include <QDialog>

class CChart;
class CDataSourceMgr;
class CDataSourceVL;
class CMainFrameCore;
class CUDPSourceSensorItem;
class QComboBox;

namespace Ui {
class dlgChartIMUGestures;
}

class CdlgChartIMUGestures : public QDialog
{
    Q_OBJECT
public:
    // The working copy starts as the helper's settings; the window size as its
    // accelerometer window length.
    CdlgChartIMUGestures(const CChart& chart, const CChartIMUGestures& helper, CDataSourceMgr& sources,
                         QWidget* parent = nullptr);
    ~CdlgChartIMUGestures() override;

    const CChartIMUGestures& Working() const { return m_working; }
    qint32 WindowSize() const { return m_nWindowSize; }
    QString Title() const { return m_strTitle; }

public Q_SLOTS:
    void accept() override;

private:
    void ShowIndices();
    void RefreshLists();
    void OnImuSource(int row);
    void OnGroupTemplate(int group, int row);
    void OnPositionSource(int row);
    void OnPositionTemplate(int row);

    CDataSourceMgr& m_sources;
    CChartIMUGestures m_working;
    CDataSourceVL* m_pImuSource = nullptr;
    CDataSourceVL* m_pPositionSource = nullptr;
    CUDPSourceSensorItem* m_pTemplates[CChartIMUGestures::kGroups] = {};
    CUDPSourceSensorItem* m_pPositionTemplate = nullptr;
    qint32 m_nWindowSize = 0;
    QString m_strTitle;
    QComboBox* m_groupLists[CChartIMUGestures::kGroups] = {};
    Ui::dlgChartIMUGestures* m_ui;
};

// The dialog on the chart's gestures helper; after OK the chart takes the title, the
// helper the settings and window size, and the chart subscribes each group whose
// template its source still has. True when confirmed.
bool EditIMUGesturesProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
