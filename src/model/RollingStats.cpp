/*
 * Keeps a sliding window of values with a running sum, so the mean needs no rescan.
 * AddToRateWindow collects counts and pushes one total per elapsed window; SetCapacity must come
 * first, or pushes are ignored.
 */
#include "model/RollingStats.h"

#include <algorithm>
#include <new>

double RollingStats::AddToRateWindow(int count, qint32& windowCount, double& windowStart, quint32 now)
{
    // Added before the age check, so this count belongs to the window being closed.
    windowCount += count;
    // across the tick's wrap too
    if (now - quint32(qint64(windowStart)) >= quint32(kRateWindowMs)) {
        Push(double(windowCount));
        windowCount = 0;
        windowStart = double(now);
    }
    return Mean() * 1000.0 / kRateWindowMs;
}

void RollingStats::SetCapacity(int n)
{
    Release();
    if (n < 1)
        return;
    try {
        m_values.assign(size_t(n), 0.0);
    } catch (const std::bad_alloc&) {
        // Release has already set the capacity to 0.
        return;
    }
    m_nCapacity = n;
    m_dMin = 1e10;
    m_dMax = -1e10;
    m_nCount = 0;
    m_dSum = 0.0;
}

void RollingStats::Push(double x)
{
    if (m_nCapacity < 1)
        return;
    if (m_nCount < m_nCapacity) {
        m_values[size_t(m_nCount)] = x;
    } else {
        // With capacity 3, pushing 1, 2, 3, 4 leaves sum 9 and mean 3, while the minimum stays 1:
        // extremes cover everything since the last reset.
        m_dSum -= m_values.front();
        std::move(m_values.begin() + 1, m_values.end(), m_values.begin());
        m_values.back() = x;
    }
    ++m_nCount;
    m_dMin = std::min(m_dMin, x);
    m_dMax = std::max(m_dMax, x);
    m_dSum += x;
    m_dMean = m_dSum / double(std::min(m_nCount, m_nCapacity));
    m_dScaledMean = m_dFactor * m_dMean;
}

void RollingStats::Clear()
{
    std::fill(m_values.begin(), m_values.end(), 0.0);
    m_dMin = 1e10;
    m_dMax = -1e10;
    m_nCount = 0;
    m_dSum = 0.0;
}

void RollingStats::Release()
{
    m_values.clear();
    m_values.shrink_to_fit();
    m_nCapacity = 0;
    m_nCount = 0;
}
