#pragma once
// The helper of a stretch column (or bar) chart: the current value of one sensor
// element, drawn as a single column across the chart's scale. The value
// distribution writes the value from the receiving threads; drawing reads it.
// The scale itself (minimum, maximum, steps, decimals) is the chart's.

#include "charts/ChartHelper.h"
#include "platform/Color.h"

#include <QFont>
#include <QString>
#include <QtGlobal>
#include <atomic>

class CArchive;
class CDataSourceVL;

// An outline: shown, Windows pen style, width, colour.
struct ChartLineStyle
{
    bool shown = true;
    qint32 style = 0;
    qint32 width = 1;
    COLORREF colour = 0x000000;
    bool operator==(const ChartLineStyle&) const = default;
};

// A fill: filled, gradient, colour.
struct ChartFillStyle
{
    bool filled = false;
    bool gradient = false;
    COLORREF colour = 0xFFFFFF;
    bool operator==(const ChartFillStyle&) const = default;
};

class CChartStretchColBar : public CChartHelper
{
public:
    CChartStretchColBar();

    // Every stored setting and the value (not the demo period); then pens and fonts
    // anew, and the chart drawn again.
    void CopyFrom(const CChartStretchColBar& other);
    // The record after the chart's own fields.
    void Serialize(CArchive& ar);
    // Value rectangle := the plot; division height from the divisions.
    void Layout();
    void LayoutIn(const RECT&) override { Layout(); }
    // The title's rectangle (chart coordinates) and DT_* format by the positions.
    void PlaceTitle();
    // The fonts from their settings.
    void CreateFonts();
    void SetScaleFont(const QFont& font);
    void SetValueFont(const QFont& font);
    void SetBarBorderColour(COLORREF colour) { m_column.colour = colour; }
    void SetGridColour(COLORREF colour) { m_grid.colour = colour; }
    // The demo swing of tick n around the middle of the chart's scale.
    bool DemoStep(quint32 n) override;

    // What the kind does as a chart: one bound element shown as the bar's value, its
    // own plot beside the scale labels, drawn over the canvas with its own fonts.
    void AdjustLayout(int header) override;
    void OnFontsChanged() override { CreateFonts(); }
    std::vector<ChartBinding> Bindings() const override;
    void OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item) override;
    void Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item) override;
    bool OnValue(int channel, double value, ChartValueRow& row) override;
    bool DrawsOverCanvas() const override { return true; }
    bool SelectionOverHelper() const override { return false; }
    bool RendersBitmap() const override { return false; }

    // Fills, grid, scale labels, outlines of chart and track, axis label.
    void DrawStatic(QPainter& painter) override;
    // The column.
    void DrawDynamic(QPainter& painter) override;
    // The title on the canvas around the chart (it may lie outside it); origin: the
    // chart's top-left corner on that canvas.
    void DrawStaticOnCanvas(QPainter& canvas, const QPoint& origin) override;
    // The axis label and the value text, over the column.
    void DrawDynamicOnCanvas(QPainter& canvas, const QPoint& origin) override;

    // The column's rectangle for the value (bitmap coordinates), kept to the plot.
    RECT ColumnRect(double value) const;

    qint32 m_nDemoPeriod = 0;
    qint32 m_nOrientation = 0;   // 0 vertical column, 1 horizontal bar
    ChartLineStyle m_column;
    ChartLineStyle m_track;
    ChartLineStyle m_chartOutline{false, 0, 1, 0x000000};
    ChartLineStyle m_grid{true, 2, 1, 0xA4A4A4};
    ChartFillStyle m_chartFill;
    ChartFillStyle m_columnFill{true, false, 0x8F8700};
    ChartFillStyle m_trackFill;
    QFont m_valueFont;
    QString m_strAxisLabel = QStringLiteral("Axis Label");
    QString m_strValueFace = QStringLiteral("Arial");
    bool m_bShowAxisLabel = true;
    bool m_bShowScaleLabels = true;
    bool m_bValueItalic = false;
    bool m_bShowValue = true;
    float m_fDivisionHeight = 10.0f;
    RECT m_rcAxisLabel;
    RECT m_rcValue;
    RECT m_rcTitle;   // chart coordinates (the title lies outside the bitmap)
    qint32 m_nDivisions = 10;
    qint32 m_nTitleOffsetX = 0;
    qint32 m_nTitleOffsetY = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElement = 0;
    qint32 m_nValueFontHeight = 24;
    qint32 m_nValueFontWeight = 700;
    qint32 m_nValueDecimals = 0;
    COLORREF m_crValue = 0x000000;
    COLORREF m_crScaleLabel = 0x000000;
    qint32 m_nReservedColour = 0;
    std::atomic<double> m_dValue{0.0};
    qint32 m_nTitleVPos = 0;   // 0 top, 1 centre, 2 bottom
    qint32 m_nTitleHPos = 1;   // 0 left, 1 centre, 2 right
    qint32 m_nTitleFormat = 0;
    qint32 m_nScaleFontHeight = 12;
    bool m_bScaleBold = false;
    bool m_bScaleItalic = false;
    QFont m_scaleFont;
    QString m_strScaleFace = QStringLiteral("Arial");
    qint32 m_nReservedInt = 0;
    qint32 m_nLabelWidth = 0;   // the chart's layout sets it
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time
};
