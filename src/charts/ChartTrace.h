#pragma once
// One plotted value series of a chart: a fixed-capacity buffer of samples and
// their times (oldest first) and the sensor element it is bound to.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QPen>
#include <QString>
#include <vector>

class CDataSourceVL;

class ChartTrace : public CNode
{
public:
    static constexpr double kResetMaximum = -99999997952.0;
    static constexpr double kResetMinimum = 99999997952.0;

    ChartTrace() = default;

    // Sets the capacity to n samples and empties the arrays, which then grow as
    // samples are pushed (up to the capacity). Returns n.
    int SetCapacity(int n);
    // Empties the arrays; count, sum, maximum and minimum start again.
    void ResetDataBuffer();
    // Appends a sample; a full trace first drops its oldest one. When the arrays
    // cannot grow the trace is emptied and its capacity becomes 0. Count keeps
    // growing past the capacity, so the newest sample is at
    // min(count, capacity) - 1. Returns the new count.
    int Push(double value, double timeMs);
    // Frees the arrays; sum, count and capacity become 0.
    void ReleaseBuffers();
    void SetColor(COLORREF colour);
    void SetPen(qint32 style, qint32 width, COLORREF colour);
    // A solid pen of width 1 in the colour, whatever the stored width and style
    // (as a loaded trace draws).
    void MakeSolidPen();

    int Held() const { return m_nCount < m_nCapacity ? m_nCount : m_nCapacity; }

    std::vector<double> m_values;
    std::vector<double> m_times;
    double m_dSum = 0.0;
    qint32 m_nCount = 0;
    qint32 m_nCapacity = 0;
    double m_dMax = kResetMaximum;
    double m_dMin = kResetMinimum;
    qint32 m_nSensorId = 0;     // object id of the sensor template
    qint32 m_nSensorKey = 0;    // the template's external id
    QString m_strName;          // sensor name, matched ignoring case
    qint32 m_nSourceId = 0;
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time
    COLORREF m_crColour = 0;
    QPen m_pen;
    qint32 m_nElement = 0;
    QString m_strLegend;        // second text of the legend line
    bool m_bInLegend = false;
    qint32 m_nCompanionInputId = 0;   // run time
    qint32 m_nColumnWidth = 0;  // 1 on line charts, 20 on column and bar charts
    qint32 m_nReserved1 = 0;
    RECT m_rcColumn;            // last drawn column or bar, bitmap coordinates
    bool m_bMinMaxLines = false;
    qint32 m_nPenWidth = 1;
    qint32 m_nPenStyle = 0;     // Windows pen style
    RECT m_rcLegend;            // last drawn legend line, bitmap coordinates
    qint32 m_nDrawStyle = 0;    // ChartDrawStyle
    qint32 m_nReserved2 = 60;
    bool m_bHover = false;      // the mouse is over the legend line
    qint32 m_nDemoPeriod = 0;   // demo ticks per sine period
};

enum ChartDrawStyle : qint32 { TRACE_POLYLINE = 0, TRACE_DOTS = 1, TRACE_MARKERS = 2, TRACE_STEMS = 3 };
