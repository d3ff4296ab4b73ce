#pragma once
// The chart of every kind: its place on the canvas, its data traces and, for
// the kinds that have one, its helper object. A chart renders itself into a
// bitmap of its own size, which the canvas copies at the chart's position.
//
// Threads: receiver threads push samples (AddValue) while the user-interface
// thread renders, resets and replaces traces. The chart's lock guards the two
// trace lists and every trace's arrays. Lock order: the model lock, then a
// chart's lock; nothing takes the model lock while holding a chart's lock.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

class CArchive;
class CbvxlinkView;
class CChartHelper;
class CDataSourceVL;
class CUDPSourceSensorItem;
struct ChartBinding;
struct ChartPlacement;
class CSystem;
class ChartTrace;
class QPainter;
struct SystemTreeItem;

enum ChartKind {
    CHART_THERMAL = 7,
    CHART_LINE = 8,
    CHART_COLUMN = 9,
    CHART_BAR = 10,
    CHART_HISTOGRAM = 11,
    CHART_CUSTOMGAUGE = 12,
    CHART_DATAANALYZER = 13,
    CHART_IMU = 14,
    CHART_STRETCHCOLBAR = 15,
    CHART_SCALEDMAP = 16,
    CHART_SCALEDMANIFEST = 17,
    CHART_SCALEDORIENTATION = 18,
    CHART_CSVTIMELINE = 20,
    CHART_ANALYZER = 21,
    CHART_IMUGESTURES = 30,
    CHART_CONDITION = 32,
    CHART_MAP = 33,
};

// Chart flags.
enum ChartFlag : qint32 {
    CHART_FLAG_3D_BORDER = 2,
    CHART_FLAG_WIDE_LABELS = 4,   // the label column is as wide as the formatted y maximum
    CHART_FLAG_LEGEND = 8,
};

// What AddTrace needs to make a trace.
struct ChartTraceSpec
{
    qint32 sourceId = 0;
    qint32 sensorId = 0;
    qint32 externalId = 0;
    qint32 element = 0;
    QString name;
    int capacity = 0;
    COLORREF colour = 0;
    CDataSourceVL* entry = nullptr;
};

// Results of CChart::HitTest.
enum ChartHit { CHART_HIT_NONE = 0, CHART_HIT_BODY = 1, CHART_HIT_TOPLEFT = 2, CHART_HIT_TOPRIGHT = 3,
                CHART_HIT_BOTTOMRIGHT = 4, CHART_HIT_BOTTOMLEFT = 5 };

class CChart : public CNode
{
public:
    static constexpr qint32 kComponentType = 31;
    static constexpr int kFrameMargin = 5;
    // Reserved value B slot that holds the id of the chart's display tab.
    static constexpr int kTabIdSlot = 9;
    static constexpr qint32 kDemoSourceId = -100;
    // Samples a trace read from a file may hold; the dialogs make 10,000 at most.
    static constexpr qint32 kMaxTraceCapacity = 1000000;
    static constexpr qint32 kMaxTraces = 32000;

    CChart();
    ~CChart() override;
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    // The chart record: the chart's fields, its traces, then its helper's record for
    // the kinds that have one (a kind without one, or unknown here, keeps no helper).
    void Serialize(CArchive& ar);
    // Copies settings from other (fromOther) or into other; traces are not copied.
    void CopySettings(bool fromOther, CChart& other);

    // Binds the chart to its view and model, makes fonts, demo traces (once) and the
    // bitmap. Returns 0.
    int Create(CbvxlinkView* view, CSystem* system, const RECT& rc);
    void SetKind(qint32 kind) { m_nKind = kind; }
    void SetRange(double minimum, double maximum, double majorStep, double minorStep);
    int Rescale();
    int CreateFonts();

    // A new plain chart where the palette drops it (ChartKinds.h: a kind with an entry
    // sets itself up).
    void PlacePlain(const ChartPlacement& at);
    // Set-up of the helper kinds, each defined beside its kind: each replaces the
    // current helper; the result is the new one.
    CChartHelper* CreateHistogram(int bins, double minimum, double maximum);
    CChartHelper* CreateStretchColBar(bool horizontal, const RECT& rc, double minimum, double maximum, double majorStep);
    CChartHelper* CreateCSVTimeline(const RECT& rc);
    CChartHelper* CreateDataAnalyzer(const RECT& rc);
    CChartHelper* CreateCondition(const RECT& rc);
    CChartHelper* CreateIMUGestures(const RECT& rc);
    CChartHelper* CreateThermalView(const RECT& rc);
    CChartHelper* CreateCustomGauge();

    ChartTrace* AddTrace(const ChartTraceSpec& spec);
    // Appends a value to the trace bound to (source, sensor key, element), or
    // when the key is 0 or less to (source, sensor name ignoring case, element),
    // stamped with the system model's run time. Returns 1 when a trace took it.
    int AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value);
    // The same, stamped with the run time (ms) the value belongs to.
    int AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value,
                 double timeMs);
    ChartTrace* FindTraceById(qint32 sourceId, qint32 sensorKey, qint32 element) const;
    ChartTrace* FindTraceByName(qint32 sourceId, const QString& name, qint32 element) const;
    // Deletes every data trace; the demo traces stay. Returns 0.
    int DeleteAllTraces();
    // Empties the samples of every data trace and resets the timeline and
    // analyzer helpers. Returns 0.
    int Reset();
    // Empties the demo traces and draws new demo periods.
    void ResetDemo();
    // One step of demo mode: a sine into each demo trace (or the helper's own step).
    void DemoTick();
    // The demo's sine at a tick for a period of ticks (0: none), and a new period.
    static double DemoSwing(qint32 tick, int period);
    static int FreshDemoPeriod();

    // What the chart listens to: its helper's bindings, or its traces'. The document
    // subscribes the chart to each (CMainFrameCore::BindChart).
    std::vector<ChartBinding> Bindings() const;
    // A binding was looked up (entry and item null where gone).
    void OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item);
    // A source or template goes: the chart forgets pointers to it (either may be null).
    void Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item);

    // Moves the chart and bitmap rectangles to (x, y), sizes kept, and
    // recomputes the frames.
    void MoveTo(qint32 x, qint32 y);
    // Sets one corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left). Returns 0.
    int SetCorner(int corner, qint32 x, qint32 y);
    // Frames 5 pixels inside and outside the chart rectangle and the four
    // 10 x 10 corner handles between them.
    void UpdateFrameRects();
    // ChartHit for a canvas point; inside, marks the legend line under the point.
    int HitTest(qint32 x, qint32 y);

    // Rendering (needs Create): the bitmap, the layout in it, the render pass and the
    // copy onto the canvas at the chart's position offset by (dx, dy).
    void Resize();
    int CalcLayout();
    int Render();
    int Draw(QPainter& canvas, qint32 dx, qint32 dy);
    // The canvas's drawing of the chart shifted by (dx, dy), in two parts: the
    // selection, the cached picture of what does not move (made anew when stale) and
    // what the helper draws beside the chart, then what moves, drawn over it and
    // clipped to the chart.
    void DrawStaticOn(QPainter& canvas, qint32 dx, qint32 dy);
    void DrawDynamicOn(QPainter& canvas, qint32 dx, qint32 dy);
    // Both parts in one pass straight onto the canvas, no picture (printing, export,
    // design-time frames).
    void DrawWhole(QPainter& canvas, qint32 dx, qint32 dy);
    // Whether the kind is drawn over the canvas (a helper that shows what lies behind it).
    bool DrawsOverCanvas() const;
    // Whether the canvas keeps the chart as a picture and a moving layer, as windows are.
    bool KeptAsPicture() const;
    // Whether the canvas keeps one whole frame of the chart, opaque over its rectangle,
    // to copy wherever it is due again in the same state (plain charts not selected).
    bool KeepsFrame() const;
    // Whether a live frame must draw the chart again: it was marked changed, or its
    // time axis moved with the clock (then `scrolled`, when given, is set: what it shows
    // moved nearly everywhere). Clears the mark.
    bool TakeFrameDue(bool* scrolled = nullptr);
    // The canvas rectangle the chart paints, selection and handles included, unshifted.
    RECT PaintRect() const;
    const QImage& Bitmap() const { return m_bitmap; }
    bool IsCreated() const { return m_bCreated; }

    // Takes ownership of the helper and points it back to this chart.
    void SetHelper(CChartHelper* helper);
    // The same under the model lock, through which the value distribution reaches helpers.
    void ReplaceHelper(CChartHelper* helper);

    // The drawing split (ChartHelper.h): what does not move is cached and made anew
    // only after InvalidateStatic (a setting, the size, the look or a font changed);
    // what moves is drawn again only on frames after MarkChanged (new values, a new
    // state). MarkChanged may be called from any thread.
    void InvalidateStatic() { m_bStaticStale = true; MarkChanged(); }
    void MarkChanged() { m_bChanged.store(true, std::memory_order_relaxed); }
    bool IsStaticStale() const { return m_bStaticStale; }
    // Whether the chart changed since the last call, which clears the mark.
    bool TakeChanged() { return m_bChanged.exchange(false, std::memory_order_relaxed); }
    // The helper when it is of type T.
    template <typename T> T* HelperAs() const { return dynamic_cast<T*>(m_pHelper); }

    qint32 TabId() const { return m_nReservedB[kTabIdSlot]; }
    void SetTabId(qint32 tabId) { m_nReservedB[kTabIdSlot] = tabId; }
    // The lock receiver threads take to push samples.
    std::mutex& TraceLock() const { return m_traceLock; }
    // Sample time: the live clock while the simulation sender runs, else the stored time.
    double SampleTime() const;

    RECT m_rcBitmap;
    double m_dYMin = 0.0;
    double m_dYMax = 0.0;
    double m_dMajorStep = 0.0;
    double m_dMinorStep = 0.0;
    double m_dXScale = 0.0;   // pixels per millisecond
    double m_dYScale = 0.0;   // pixels per value unit
    CNodeList m_demoTraces;   // ChartTrace, owned
    CNodeList m_dataTraces;   // ChartTrace, owned
    RECT m_rcChart;           // canvas coordinates
    COLORREF m_crBackground = 0xF4F4F4;
    QString m_strTitle = QStringLiteral("Chart Title");
    bool m_bShowTitle = true;
    bool m_bSelected = false;
    CbvxlinkView* m_pView = nullptr;   // not owned
    CSystem* m_pSystem = nullptr;      // not owned; the clock of the samples
    RECT m_rcHandles[4];               // top-left, top-right, bottom-right, bottom-left
    RECT m_rcOuterFrame;
    RECT m_rcInnerFrame;
    RECT m_rcPlot;                     // bitmap coordinates
    double m_dYSpan = 0.0;
    double m_dReserved = 0.0;
    qint32 m_nFlags = CHART_FLAG_WIDE_LABELS | CHART_FLAG_LEGEND;
    COLORREF m_crGrid = 0xE4E4E4;
    bool m_bShowYLabels = true;
    bool m_bShowTimeLabels = true;
    RECT m_rcReserved;
    COLORREF m_crAxisText = 0;
    COLORREF m_crTitle = 0;
    COLORREF m_crLegendText = 0;
    qint32 m_nLegendPosition = 0;   // 0 top of the plot, 1 centred, 2 bottom
    qint32 m_nTitleFontSize = 14;
    qint32 m_nAxisFontSize = 12;
    qint32 m_nLegendFontSize = 14;
    qint32 m_nReservedInt1 = 0;
    qint32 m_nReservedInt2 = 1;
    bool m_bTitleBold = true;
    bool m_bLegendBold = false;
    bool m_bAxisBold = false;
    QString m_strTitleFace = QStringLiteral("Arial");
    QString m_strLegendFace = QStringLiteral("Arial");
    QString m_strAxisFace = QStringLiteral("Arial");
    QFont m_legendFont;
    QFont m_axisFont;
    QFont m_titleFont;
    qint32 m_nKind = 0;
    qint32 m_nDecimals = 2;
    qint32 m_nReservedA[10] = {};
    qint32 m_nReservedB[10] = {};   // 0-2 grid colour bytes when stored; 9 tab id
    QString m_strAxisLabel;
    COLORREF m_crAxisLabel = 0;
    bool m_bShowAxisLabel = false;
    QFont m_axisLabelFont;
    QString m_strAxisLabelFace = QStringLiteral("Arial");
    qint32 m_nAxisLabelFontSize = 12;
    bool m_bAxisLabelBold = false;
    bool m_bAxisLabelVertical = true;
    double m_dTimeSpan = 10000.0;   // ms across the plot
    RECT m_rcYLabels;               // the value-label column
    RECT m_rcYLabelSize;            // the widest value label, measured
    COLORREF m_crPlotBackground = 0xFFFFFF;
    RECT m_rcTitle;
    qint32 m_nDemoTick = 0;
    CChartHelper* m_pHelper = nullptr;       // owned
    SystemTreeItem* m_pTreeItem = nullptr;   // the system tree's record of this chart

private:
    void SerializeTrace(CArchive& ar, ChartTrace& trace);
    void ReadTraces(CArchive& ar);
    void AddDemoTraces();
    void ComputeScales();
    // The helper replaces the current one and takes the rectangle as bitmap and plot.
    CChartHelper* AdoptOver(CChartHelper* helper, const RECT& rc);
    bool HasLineKindDrawing() const;
    // Line, column and bar charts: background, plot, value grid and labels, title,
    // axis label and border; a helper's DrawStatic.
    void DrawStaticPart(QPainter& p);
    // The time grid and labels, traces, columns or bars, legend and frames; a helper's DrawDynamic.
    void DrawDynamicPart(QPainter& p);
    void DrawSelection(QPainter& canvas, qint32 dx, qint32 dy) const;
    void DrawValueAxis(QPainter& p);
    void DrawBorder(QPainter& p);
    void DrawTimeAxis(QPainter& p, double t);
    void DrawLegendLine(QPainter& p, const ChartTrace& trace, RECT& line, int u, const QString& text);
    // The held samples of a trace, copied under the lock so that they are drawn without it.
    struct TraceSamples
    {
        std::vector<double> values;
        std::vector<double> times;
        qint32 count = 0;
    };
    static void CopySamples(const ChartTrace& trace, TraceSamples& out);
    // samples: one copy per trace of the list drawn (data traces, else demo traces).
    void DrawLineTraces(QPainter& p, double t, RECT line, int u, const std::vector<TraceSamples>& samples);
    void DrawColumns(QPainter& p, double t, RECT line, int u);
    void DrawBars(QPainter& p, RECT line);
    void DrawFrames(QPainter& p);
    bool DemoMode() const;

    QImage m_bitmap;
    QImage m_static;                  // the cached picture of what does not move
    std::vector<TraceSamples> m_samples;   // the last frame's copies, their arrays reused
    double m_dDrawnTime = -1.0;       // the sample time of the last drawing of what moves
    bool m_bCreated = false;
    bool m_bStaticStale = true;
    std::atomic<bool> m_bChanged{true};
    mutable std::mutex m_traceLock;
};
