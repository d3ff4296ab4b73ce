#include "visuals/ChartIMUGestures.h"

#include "platform/Clock.h"

#include <cmath>

namespace {

enum Axis { AX, AY, AZ, GX, GY, GZ };

} // namespace

CChartIMUGestures::CChartIMUGestures() = default;

void CChartIMUGestures::AddSample(int group, float x, float y, float z)
{
    const float sample[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        RollingStats& window = m_windows[group * 3 + i];
        window.Push(double(sample[i]));
        m_fSmoothed[group * 3 + i] = float(window.Mean());
    }
}

int CChartIMUGestures::AddAccelSample(float x, float y, float z)
{
    AddSample(0, x, y, z);
    return DetectGesture();
}

void CChartIMUGestures::AddGyroSample(float x, float y, float z)
{
    AddSample(1, x, y, z);
}

void CChartIMUGestures::AddMagSample(float x, float y, float z)
{
    AddSample(2, x, y, z);
}

int CChartIMUGestures::DetectGesture()
{
    const float* s = m_fSmoothed;
    if (m_nMode == ModeRecognize && double(vx::TickMs()) > m_dLastGestureTime + m_dHoldOff) {
        const bool turning = s[GX] > m_fSwitchThreshold;
        const float v = turning ? s[AZ] : s[AX];
        const char* gesture = nullptr;
        COLORREF colour = 0;
        if (v > m_fFlingThreshold) {
            m_bPositiveSwing = true;
            if (m_bNegativeSwing) {
                gesture = "Fling Left";
                colour = 0x66FFFF;
            }
        } else if (v < -m_fFlingThreshold) {
            m_bNegativeSwing = true;
            if (m_bPositiveSwing) {
                gesture = "Fling Right";
                colour = 0xFFFF99;
            }
        } else {
            const bool atRest = turning ? std::fabs(s[AZ]) < 4.0f && std::fabs(s[AX]) > 8.5f
                                        : std::fabs(s[AX]) < 3.0f && s[AY] < 3.0f && s[AZ] > 8.5f;
            if (atRest)
                m_strGesture = QStringLiteral("--");
        }
        if (gesture) {
            m_strGesture = QString::fromLatin1(gesture);
            m_crGesture = colour;
            m_dLastGestureTime = double(vx::TickMs());
            m_bPositiveSwing = false;
            m_bNegativeSwing = false;
        }
    }
    if (double(vx::TickMs()) > m_dLastGestureTime + m_dHoldOff)
        m_crGesture = 0xFFFFFF;
    return 0;
}

int CChartIMUGestures::SetWindowLengths(qint32 accel, qint32 gyro, qint32 mag)
{
    const qint32 lengths[kGroups] = {accel, gyro, mag};
    for (int g = 0; g < kGroups; ++g) {
        m_nWindowLengths[g] = qMax(1, lengths[g]);
        for (int i = 0; i < 3; ++i)
            m_windows[g * 3 + i].SetCapacity(m_nWindowLengths[g]);
    }
    return 0;
}
