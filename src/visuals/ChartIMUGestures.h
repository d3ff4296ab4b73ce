#pragma once
// The helper of an IMU gestures chart: moving averages of the accelerometer,
// gyroscope and magnetometer axes of three sensor templates, and the recognition
// of a left or right fling from swings of the accelerometer. Samples arrive on the
// receiving threads through the value distribution; the windows, means and gesture
// state are guarded by the chart's lock (taken when the helper has a chart).

#include "charts/ChartHelper.h"
#include "model/RollingStats.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>
#include <QtGlobal>
#include <mutex>

class CArchive;

// Which sample stream of the view a binding feeds (its channel).
enum GestureInput : qint32 { GESTURE_ACCEL = 0, GESTURE_GYRO = 1, GESTURE_MAG = 2 };

class CChartIMUGestures : public CChartHelper
{
public:
    static constexpr int kGroups = 3;   // accelerometer, gyroscope, magnetometer
    static constexpr int kAxes = 9;     // x, y, z of each group, in that order
    static constexpr int kGroupX[kGroups] = {150, 250, 350};   // left edge of each group's bars
    enum Mode : qint32 { ModeNormal = 0, ModeRecognize = 1, ModeLearn = 2 };

    CChartIMUGestures();

    // Each pushes x, y, z into its group's windows and keeps their means; the
    // accelerometer then runs the gesture step. AddAccelSample returns 0.
    int AddAccelSample(float x, float y, float z);
    void AddGyroSample(float x, float y, float z);
    void AddMagSample(float x, float y, float z);
    // Recognises "Fling Left" and "Fling Right" in mode 1. Returns 0.
    int DetectGesture();
    // Sizes (and empties) each group's windows; a length below 1 counts as 1. Also
    // makes each group's span and range texts. Returns 0.
    int SetWindowLengths(qint32 accel, qint32 gyro, qint32 mag);
    // The settings a dialog edits and the chart's copy carries; empties the windows
    // and resets the gesture state.
    void CopySettings(const CChartIMUGestures& other);
    void Serialize(CArchive& ar);

    void LayoutIn(const RECT& bitmap) override;
    // Each group listens to its template's x element (channel: the group) and reads
    // the y and z that follow it in the row.
    std::vector<ChartBinding> Bindings() const override;
    bool OnValue(int channel, double value, ChartValueRow& row) override;
    bool DrawsOverCanvas() const override { return true; }
    void DrawStatic(QPainter& painter) override;
    void DrawDynamic(QPainter& painter) override;

    float Smoothed(int axis) const { return m_fSmoothed[axis]; }
    // The screen y of value v on group g's bars in a chart of bitmap height h; a group
    // without a span puts every value on its baseline.
    double BarY(int group, double v, int h) const;
    // Axes drawn for a group (the magnetometer's y and z can be hidden).
    int AxesShown(int group) const { return group == 2 && !m_bMagYZShown ? 1 : 3; }
    // Left edge of axis j's bar in group g.
    int BarLeft(int group, int axis) const { return kGroupX[group] + axis * (m_nBarWidth + m_nBarGap); }

    qint32 m_nSourceId = 0;                  // the data source of the three templates
    qint32 m_nTemplateIds[kGroups] = {};     // accelerometer, gyroscope, magnetometer
    qint32 m_nPositionSourceId = 0;          // kept for the dialog; nothing subscribes to it
    qint32 m_nPositionTemplateId = 0;
    qint32 m_nElements[kAxes] = {};          // x, y, z element of each group
    RECT m_rcView;                           // (0, 0, w, w)
    float m_fZoom = 0.0f;
    qint32 m_nViewWidth = 0;
    qint32 m_nTitleOffsetX = 0;
    qint32 m_nTitleOffsetY = 0;
    float m_fSmoothed[kAxes] = {};           // ax, ay, az, gx, gy, gz, mx, my, mz
    RollingStats m_windows[kAxes];
    qint32 m_nWindowLengths[kGroups] = {25, 25, 25};
    qint32 m_nReservedA = 3;
    qint32 m_nMode = ModeRecognize;
    float m_fRangeMin[kGroups] = {-40.0f, -60.0f, -360.0f};
    float m_fRangeMax[kGroups] = {40.0f, 60.0f, 0.0f};
    float m_fMarkerColour[kGroups] = {float(0x0000FF), float(0xFF0000), float(0x00FF00)};
    bool m_bBarEnds = true;
    float m_fSpan[kGroups] = {80.0f, 120.0f, 360.0f};
    QString m_strGroupNames[kGroups] = {QStringLiteral("Accel"), QStringLiteral("Gyro"), QStringLiteral("Mag")};
    QString m_strMinText[kGroups];
    QString m_strMaxText[kGroups];
    qint32 m_nBarWidth = 16;
    qint32 m_nBarGap = 10;
    bool m_bMagYZShown = true;
    double m_dHoldOff = 500.0;               // ms after a gesture during which none is recognised
    qint32 m_nReservedB = 0;
    double m_dLastGestureTime = 500.0;       // tick (ms)
    QString m_strGesture;
    COLORREF m_crGesture = 0xFFFFFF;
    bool m_bNegativeSwing = false;
    bool m_bPositiveSwing = false;
    RECT m_rcModeBox;
    RECT m_rcModeButtons[3];                 // "Normal", "Recognize", "Learn"
    float m_fFlingThreshold = 7.5f;
    float m_fSwitchThreshold = 38.0f;        // gx above it makes az the swing axis

private:
    std::unique_lock<std::mutex> Guard() const;
    void AddSample(int group, float x, float y, float z);
    void DetectLocked();
    // The hold-off after the last gesture has passed.
    bool HoldOffOver() const;
    void SetWindowLengthsLocked(const qint32 lengths[kGroups]);
};
