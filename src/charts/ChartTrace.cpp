/*
 * Stores a trace's samples in two parallel arrays with a running sum and extremes, and builds the
 * pen the trace is drawn with. A capacity must be set before samples are pushed; while it is 0
 * they are ignored. The same index in both arrays belongs to one sample, so a change to one array
 * must be made to the other.
 */
#include "charts/ChartTrace.h"

#include "charts/ChartDrawKit.h"

#include <algorithm>
#include <new>


int ChartTrace::SetCapacity(int n)
{
    ReleaseBuffers();
    // the arrays grow as samples arrive: a trace that never receives costs nothing
    m_nCapacity = n > 0 ? n : 0;
    ResetDataBuffer();
    return n;
}

void ChartTrace::ResetDataBuffer()
{
    m_values.clear();
    m_times.clear();
    m_nCount = 0;
    m_dSum = 0.0;
    // Both start beyond the opposite end, so the first ordinary sample replaces maximum and
    // minimum alike.
    m_dMax = kResetMaximum;
    m_dMin = kResetMinimum;
}

int ChartTrace::Push(double value, double timeMs)
{
    if (m_nCapacity < 1)
        return m_nCount;
    if (m_values.size() < size_t(m_nCapacity)) {
        try {
            // With a capacity of 100 the room goes 16, 32, 64, 100.
            if (m_values.size() == m_values.capacity()) {
                // doubling, but never past the capacity
                const size_t room = std::min(size_t(m_nCapacity), std::max<size_t>(16, m_values.size() * 2));
                m_values.reserve(room);
                m_times.reserve(room);
            }
            m_values.push_back(value);
            m_times.push_back(timeMs);
        } catch (const std::bad_alloc&) {
            ReleaseBuffers();
            return m_nCount;
        }
    } else {
        // Only the sum forgets the dropped sample; the extremes cover everything since the last
        // reset.
        m_dSum -= m_values.front();
        std::move(m_values.begin() + 1, m_values.end(), m_values.begin());
        std::move(m_times.begin() + 1, m_times.end(), m_times.begin());
        m_values.back() = value;
        m_times.back() = timeMs;
    }
    if (value > m_dMax)
        m_dMax = value;
    if (value < m_dMin)
        m_dMin = value;
    ++m_nCount;
    m_dSum += value;
    return m_nCount;
}

void ChartTrace::ReleaseBuffers()
{
    m_values.clear();
    m_values.shrink_to_fit();
    m_times.clear();
    m_times.shrink_to_fit();
    m_dSum = 0.0;
    m_nCount = 0;
    m_nCapacity = 0;
}

void ChartTrace::SetColor(COLORREF colour)
{
    m_crColour = colour;
    m_pen = QPen(vx::ToQColor(colour), m_nPenWidth, chartkit::PenStyle(m_nPenStyle));
}

void ChartTrace::SetPen(qint32 style, qint32 width, COLORREF colour)
{
    // Stored first, because SetColor builds the pen from them.
    m_nPenStyle = style;
    m_nPenWidth = width;
    SetColor(colour);
}

void ChartTrace::MakeSolidPen()
{
    // The stored style and width stay, so the next SetColor brings them back.
    m_pen = QPen(vx::ToQColor(m_crColour), 1, Qt::SolidLine);
}
