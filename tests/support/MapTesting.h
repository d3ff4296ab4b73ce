#pragma once
// A dynamic map on a chart laid out without a window, and closed paths put on it
// the way an import puts them (geometry and ring built).

#include "ChartTesting.h"
#include "visuals/ChartMap.h"

#include <QList>
#include <QPointF>

namespace maptest {

using Points = QList<QPointF>;

// A map on a chart of 400 x 300 whose plot rectangle is given, focused on the world's centre.
struct MapRig
{
    explicit MapRig(const RECT& plot = RECT{0, 0, 200, 100})
    {
        map = static_cast<CChartMap*>(CreateMapHelper(chart, RECT{0, 0, 400, 300}));
        charttest::MakeBareChart(chart, CHART_MAP, RECT{0, 0, 400, 300}, 0, 100);
        chart.m_rcPlot = plot;
        map->SetWorldFocusCoord(map->m_fFocusX, map->m_fFocusY);
    }

    // A closed path through the points (coordinate ids 1, 2, 3...); id 0 draws one.
    CChartMapPath* AddPath(const Points& points, qint32 id = 0)
    {
        auto* path = new CChartMapPath;
        path->id = id ? id : map->m_paths.GetUniqueRandomId(32000);
        qint32 n = 0;
        for (const QPointF& p : points)
            path->AddCoord(++n, float(p.x()), float(p.y()), QString(), 0, 4);
        map->m_paths.AddTail(path);
        path->UpdateGeometry();
        map->UpdateCoordinatePositions();
        return path;
    }

    CChart chart;
    CChartMap* map = nullptr;
};

} // namespace maptest
