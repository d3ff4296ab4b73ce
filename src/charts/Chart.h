#pragma once
// The chart of every kind: its place on the canvas, its data traces and, for
// the kinds that have one, its helper object.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CChartHelper;
class CSystem;
class ChartTrace;
struct SystemTreeItem;

enum ChartKind {
    CHART_THERMAL = 7,
    CHART_LINE = 8,
    CHART_COLUMN = 9,
    CHART_BAR = 10,
    CHART_HISTOGRAM = 11,
    CHART_CUSTOMGAUGE = 12,
    CHART_STRETCHCOLBAR = 15,
    CHART_CSVTIMELINE = 20,
    CHART_ANALYZER = 21,
    CHART_IMUGESTURES = 30,
    CHART_CONDITION = 32,
};

class CChart : public CNode
{
public:
    static constexpr qint32 kComponentType = 31;
    static constexpr int kFrameMargin = 5;
    // Reserved value B slot that holds the id of the chart's display tab.
    static constexpr int kTabIdSlot = 9;

    CChart() = default;
    ~CChart() override;
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    void Serialize(CArchive& ar);

    // Appends a value to the trace bound to (source, sensor key, element), or
    // when the key is 0 or less to (source, sensor name ignoring case, element),
    // stamped with the system model's run time. Returns 1 when a trace took it.
    int AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value);
    ChartTrace* FindTraceById(qint32 sourceId, qint32 sensorKey, qint32 element) const;
    ChartTrace* FindTraceByName(qint32 sourceId, const QString& name, qint32 element) const;
    // Deletes every data trace; the demo traces stay. Returns 0.
    int DeleteAllTraces();
    // Empties the samples of every data trace and resets the timeline and
    // analyzer helpers. Returns 0.
    int Reset();
    // Moves the chart and bitmap rectangles to (x, y), sizes kept, and
    // recomputes the frames.
    void MoveTo(qint32 x, qint32 y);
    // Frames 5 pixels inside and outside the chart rectangle and the four
    // 10 x 10 corner handles between them.
    void UpdateFrameRects();

    // Takes ownership of the helper and points it back to this chart.
    void SetHelper(CChartHelper* helper);
    // The helper when it is of type T.
    template <typename T> T* HelperAs() const { return dynamic_cast<T*>(m_pHelper); }

    qint32 TabId() const { return m_nReservedB[kTabIdSlot]; }
    void SetTabId(qint32 tabId) { m_nReservedB[kTabIdSlot] = tabId; }

    RECT m_rcBitmap;
    CNodeList m_demoTraces;   // ChartTrace, owned
    CNodeList m_dataTraces;   // ChartTrace, owned
    RECT m_rcChart;           // canvas coordinates
    QString m_strTitle = QStringLiteral("Chart Title");
    bool m_bSelected = false;
    CSystem* m_pSystem = nullptr;   // not owned; the clock of the samples
    RECT m_rcHandles[4];            // top-left, top-right, bottom-right, bottom-left
    RECT m_rcOuterFrame;
    RECT m_rcInnerFrame;
    RECT m_rcPlot;                  // bitmap coordinates
    qint32 m_nKind = 0;
    qint32 m_nReservedB[10] = {};
    CChartHelper* m_pHelper = nullptr;       // owned
    SystemTreeItem* m_pTreeItem = nullptr;   // the system tree's record of this chart
};
