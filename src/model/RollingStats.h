#pragma once
// Sliding-window statistics of the last `capacity` values: the message and row
// rates of sources and targets are pushed here, one value per 500 ms window.

#include <QtGlobal>
#include <vector>

class RollingStats
{
public:
    // What every rate owner uses: 20 windows of 500 ms.
    static constexpr int kRateWindows = 20;
    static constexpr int kRateWindowMs = 500;

    RollingStats() = default;

    // Frees and reallocates both buffers (zeroed) for n values and clears the
    // statistics. When the allocation fails, the buffers stay absent and the
    // capacity is unchanged.
    void SetCapacity(int n);
    // Pushes one value; ignored while there is no capacity.
    void Push(double x);
    // Adds count to the open rate window (its count and its start tick in ms); once the
    // window is kRateWindowMs old its count is pushed and a new window starts at now.
    // Returns the mean rate a second over the windows held.
    double AddToRateWindow(int count, qint32& windowCount, double& windowStart, quint32 now);
    // Zeroes the buffer and restarts count, sum, minimum and maximum; the
    // mean and scaled mean keep their values until the next push.
    void Clear();
    // Frees the buffer; capacity and count become 0.
    void Release();

    int Capacity() const { return m_nCapacity; }
    int Count() const { return m_nCount; }
    double Mean() const { return m_dMean; }
    double Sum() const { return m_dSum; }
    double ScaledMean() const { return m_dScaledMean; }
    double Minimum() const { return m_dMin; }
    double Maximum() const { return m_dMax; }
    // Values held, oldest first (min(count, capacity) of them are meaningful).
    const std::vector<double>& Values() const { return m_values; }

    // 0.35 as a single-precision constant, widened.
    static constexpr double kFactor = double(0.35f);

private:
    std::vector<double> m_values;
    int m_nCapacity = 0;
    int m_nCount = 0;   // every value ever pushed since the last clear
    double m_dMean = 0.0;
    double m_dSum = 0.0;
    double m_dFactor = kFactor;
    double m_dScaledMean = 0.0;
    double m_dMin = 1e10;
    double m_dMax = -1e10;
};
