#pragma once
// The helper of a histogram chart: equal-width bins between a minimum and a
// maximum that count the values of one sensor element, and the vertical axis
// that grows as the tallest bin rises. Values arrive on the receiving threads
// through the value distribution, under vx::ModelLock().

#include "charts/ChartHelper.h"
#include "platform/Geometry.h"

#include <QString>
#include <QtGlobal>
#include <vector>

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

class CChartHistogram : public CChartHelper
{
public:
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
    void Reset() override;
    // Lays the bins out in the chart's plot rectangle and works out the step height.
    void Layout();
    void LayoutIn(const RECT&) override { Layout(); }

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
    RECT m_rcAxisTitle;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElement = 0;        // -1: none
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time
};
