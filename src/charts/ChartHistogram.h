#pragma once
// The helper of a histogram chart: equal-width bins between a minimum and a
// maximum that count the values of one sensor element, and the vertical axis
// that grows as the tallest bin rises. Values arrive on the receiving threads
// through the value distribution, under vx::ModelLock(); drawing and the dialog
// take the same lock while they read or rebuild the bins.

#include "charts/ChartHelper.h"
#include "platform/Geometry.h"

#include "platform/Color.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class CArchive;
class CDataSourceVL;

class CHistoBin
{
public:
    // Stores the edges and makes the four labels: index, lower edge, upper edge, range
    // (whole numbers, truncated toward zero, when decimals is 0).
    void SetRange(double lower, double upper, int decimals);

    qint32 m_nCount = 0;
    double m_dLower = 0.0;   // inclusive
    double m_dUpper = 0.0;   // exclusive
    QString m_strLabels[4];
    qint32 m_nIndex = 0;
    RECT m_rcColumn;
    RECT m_rcLabel;
    QString m_strCount = QStringLiteral("0");
    RECT m_rcCount;
};

// Which text labels each bin under the axis.
enum HistogramLabelMode : qint32 {
    HISTO_LABEL_INDEX = 0,
    HISTO_LABEL_LOWER = 1,
    HISTO_LABEL_UPPER = 2,
    HISTO_LABEL_RANGE = 3,
    HISTO_LABEL_NONE = 5,
};

class CChartHistogram : public CChartHelper
{
public:
    // Bins a histogram may hold; a stored count outside 1..kMaxBins is a damaged file.
    static constexpr qint32 kMaxBins = 200;

    CChartHistogram() = default;

    // Appends n bins of width (maximum - minimum) / n, the edges accumulated from the
    // minimum, and stores the range. Returns the number of bins held.
    int MakeBins(int n, double minimum, double maximum);
    void DeleteBins();
    // The bin holding the value (lower edge inclusive, upper exclusive), searched from
    // the nearer end of the range; null outside the range or for NaN.
    CHistoBin* FindBin(double value);
    // Counts the value into its bin and grows the axis when the bin reaches the top.
    // Returns the bin, or null when the value was dropped.
    CHistoBin* AddValue(double value);
    // Axis top and grid step; the minor step is a tenth of the grid step.
    void SetAxis(qint32 top, qint32 step);
    // Empties the counts; the axis keeps its growth.
    void Reset();
    // Lays the bins out in the chart's plot rectangle and works out the step height.
    void Layout();
    void LayoutIn(const RECT&) override { Layout(); }
    void AdjustLayout(int header) override;

    // What the kind does as a chart: one bound element counted into the bins, a demo
    // of random values, counts emptied when the demo starts again.
    std::vector<ChartBinding> Bindings() const override;
    void OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item) override;
    void AfterBind() override;
    void Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item) override;
    bool OnValue(int channel, double value, ChartValueRow& row) override;
    bool DemoStep(quint32 tick) override;
    bool ResetDemo() override;
    bool KeptAsPicture() const override { return true; }
    // Edges and labels anew from the range, bin count and label decimals; counts stay.
    void Relabel();
    // Every stored setting of the other histogram and bins made anew over its range
    // with its labels; counts start at 0.
    void CopyFrom(const CChartHistogram& other);
    // The record after the chart's own fields.
    void Serialize(CArchive& ar);
    // A demo value: one of 101 evenly spaced points of the range.
    double RandomValue() const;

    // Frame, plot area, axes, grid, bin labels, titles.
    void DrawStatic(QPainter& painter) override;
    // Columns, counts, the peak and the totals.
    void DrawDynamic(QPainter& painter) override;

    std::vector<CHistoBin> m_bins;
    qint32 m_nBinCount = 0;
    qint32 m_nYAxisTop = 50;
    qint32 m_nGridStep = 10;
    qint32 m_nMinorStep = 1;
    qint32 m_nLabelDecimals = 1;
    double m_dRangeMin = 0.0;
    double m_dRangeMax = 0.0;
    qint32 m_nPeakIndex = 0;
    qint32 m_nSampleTotal = 0;
    float m_fStepHeight = 0.0f;   // pixels of one grid step
    // The plot's height at the last Layout: receiver threads grow the axis from this
    // copy (under the model lock) while the chart's rectangles change on the UI thread.
    qint32 m_nPlotHeight = 0;
    RECT m_rcAxisTitle;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElement = 0;        // -1: none
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time

    QString m_strReservedA;
    QString m_strReservedB;
    QString m_strReservedC;
    qint32 m_nSpare = 0;
    qint32 m_nReservedIntA = 0;
    qint32 m_nReservedIntB = 0;
    qint32 m_nColumnPenStyle = 0;   // Windows pen style
    qint32 m_nColumnPenWidth = 1;
    COLORREF m_crColumnPen = 0x000000;
    bool m_bReserved1 = false;
    bool m_bReserved2 = false;
    bool m_bReserved3 = true;
    bool m_bReserved4 = false;
    bool m_bReserved5 = false;
    bool m_bHighlightPeak = true;
    COLORREF m_crColumnFill = 0x2871E1;
    COLORREF m_crChartFrame = 0x000000;
    COLORREF m_crPeakFill = 0x24ADE5;
    qint32 m_nLabelMode = HISTO_LABEL_INDEX;   // not stored
    bool m_bShowCounts = true;
    QString m_strXAxisTitle = QStringLiteral("Raw Data Bins");
    QString m_strYAxisTitle = QStringLiteral("Observations");
    bool m_bShowXAxisTitle = true;
    bool m_bShowYAxisTitle = true;
    bool m_bPlotFrame = true;
    bool m_bChartFrame = true;
    bool m_bShowTotals = true;

private:
    // Column tops from the counts (the layout's, without moving labels).
    void PlaceColumns();
};
