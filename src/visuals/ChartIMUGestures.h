#pragma once
// The helper of an IMU gestures chart: moving averages of the accelerometer,
// gyroscope and magnetometer axes of three sensor templates, and the recognition
// of a left or right fling from swings of the accelerometer. Samples arrive on the
// receiving threads through the value distribution, under vx::ModelLock().

#include "charts/ChartHelper.h"
#include "model/RollingStats.h"
#include "platform/Color.h"

#include <QString>
#include <QtGlobal>

class CChartIMUGestures : public CChartHelper
{
public:
    static constexpr int kGroups = 3;   // accelerometer, gyroscope, magnetometer
    static constexpr int kAxes = 9;     // x, y, z of each group, in that order
    enum Mode : qint32 { ModeNormal = 0, ModeRecognize = 1, ModeLearn = 2 };

    CChartIMUGestures();

    // Each pushes x, y, z into its group's windows and keeps their means; the
    // accelerometer then runs the gesture step. AddAccelSample returns 0.
    int AddAccelSample(float x, float y, float z);
    void AddGyroSample(float x, float y, float z);
    void AddMagSample(float x, float y, float z);
    // Recognises "Fling Left" and "Fling Right" in mode 1. Returns 0.
    int DetectGesture();
    // Sizes (and empties) each group's windows; a length below 1 counts as 1. Returns 0.
    int SetWindowLengths(qint32 accel, qint32 gyro, qint32 mag);

    float Smoothed(int axis) const { return m_fSmoothed[axis]; }

    qint32 m_nSourceId = 0;                  // the data source of the three templates
    qint32 m_nTemplateIds[kGroups] = {};     // accelerometer, gyroscope, magnetometer
    qint32 m_nElements[kAxes] = {};          // x, y, z element of each group
    float m_fSmoothed[kAxes] = {};           // ax, ay, az, gx, gy, gz, mx, my, mz
    RollingStats m_windows[kAxes];
    qint32 m_nWindowLengths[kGroups] = {25, 25, 25};
    qint32 m_nMode = ModeRecognize;
    double m_dHoldOff = 500.0;               // ms after a gesture during which none is recognised
    double m_dLastGestureTime = 500.0;       // tick (ms)
    QString m_strGesture;
    COLORREF m_crGesture = 0xFFFFFF;
    bool m_bNegativeSwing = false;
    bool m_bPositiveSwing = false;
    float m_fFlingThreshold = 7.5f;
    float m_fSwitchThreshold = 38.0f;        // gx above it makes az the swing axis

private:
    void AddSample(int group, float x, float y, float z);
};
