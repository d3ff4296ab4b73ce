#pragma once
// Charts laid out and drawn without a window: a stand-in for the view (a chart
// only checks that it has one) and a chart made the way the palette makes one.

#include "charts/Chart.h"
#include "charts/ChartTrace.h"

#include <QColor>
#include <QImage>

class CbvxlinkView;

namespace charttest {

// A view pointer the chart keeps but never follows.
inline CbvxlinkView* StandInView()
{
    static char token;
    return reinterpret_cast<CbvxlinkView*>(&token);
}

// A bare chart of the kind over rc, bound to the stand-in view: range, no title,
// no value labels, no legend and no time labels unless a test turns them on.
inline void MakeBareChart(CChart& chart, qint32 kind, const RECT& rc, double minimum, double maximum,
                          CSystem* system = nullptr)
{
    chart.SetKind(kind);
    chart.m_bShowTitle = false;
    chart.m_bShowYLabels = false;
    chart.m_bShowTimeLabels = false;
    chart.m_nFlags = 0;
    chart.SetRange(minimum, maximum, 10.0, 5.0);
    chart.Create(StandInView(), system, rc);
    chart.Rescale();
}

// A data trace with its samples, pushed at the given times.
inline ChartTrace* AddDataTrace(CChart& chart, qint32 sourceId, qint32 key, COLORREF colour, int capacity,
                                std::initializer_list<std::pair<double, double>> samples = {})
{
    ChartTraceSpec spec;
    spec.sourceId = sourceId;
    spec.externalId = key;
    spec.capacity = capacity;
    spec.colour = colour;
    ChartTrace* trace = chart.AddTrace(spec);
    for (const auto& [value, time] : samples)
        trace->Push(value, time);
    return trace;
}

inline QColor PixelAt(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace charttest
