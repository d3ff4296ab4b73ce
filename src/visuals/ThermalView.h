#pragma once
// The helper of a thermal chart: the grid of a thermal camera's latest frame.
// Frames are routed to the newest thermal chart whose camera id they carry.
//
// A frame datagram: "$t", the camera id (int32, little-endian), then 80 x 60
// one-byte cells, row by row (4806 bytes in all).
//
// Threads: the receiver thread of a UDP source stores frames holding
// vx::ModelLock(); the user-interface thread lays out, hovers and draws under the
// same lock.

#include "charts/ChartHelper.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// One bin of a frame's histogram.
class CSystem;

struct ThermalBin
{
    qint32 m_nIndex = 0;
    qint32 m_nValue = 0;   // the bin's temperature
    qint32 m_nCount = 0;
    bool m_bHighlighted = false;
    RECT m_rect;           // in the colour bar
    COLORREF m_crColor = 0xFFFFFF;
};

// One cell of the grid.
struct CThermalCell
{
    qint32 m_nIndex = 0;    // row x 80 + column
    qint32 m_nRow = 0;
    qint32 m_nColumn = 0;
    qint32 m_nValue = 0;    // the cell's temperature
    RECT m_rect;            // chart coordinates
    COLORREF m_crColor = 0xFFFFFF;
    bool m_bHighlighted = false;
};

enum ThermalMode : qint32 { THERMAL_RAW = 0, THERMAL_OFFSET = 1, THERMAL_HISTOGRAM = 2 };

class CThermalView : public CChartHelper
{
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 60;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kHeadBytes = 6;                     // "$t" and the camera id
    static constexpr int kFrameBytes = kHeadBytes + kCells;  // 4806
    static constexpr int kBins = 256;
    static constexpr int kSenderBytes = 16;                  // an IPv4 socket address

    CThermalView();

    // Takes the cells of a frame datagram (the bytes after the 6-byte head); cells the
    // datagram does not reach count as 0. By mode: the byte, the byte plus 50, or the
    // byte with the histogram counted (when there is one). Each cell takes its
    // temperature. Returns 0.
    int SetFrame(const char* datagram, qsizetype size);
    // Stores the socket address of the frame's sender (family, port and address in
    // network order, zero padding), as the receiver does before SetFrame.
    void SetFrameSender(quint32 address, quint16 port);
    // Mode, bin values, palette and a new histogram. Returns 0.
    int SetMode(qint32 mode);
    // Every cell unhighlighted, at its place in the grid with value 0.
    void ResetCells();

    // The grid, colour bar, bins and hover text in the chart's bitmap.
    void Layout();
    void LayoutIn(const RECT& bitmap) override;
    // The cell under a point in chart coordinates, or null.
    CThermalCell* FindCell(qint32 x, qint32 y);
    void ClearHighlights();
    // Highlights the cell; returns the number of highlighted cells.
    int HighlightCell(CThermalCell* cell);
    // Hover at a canvas point: highlights the cell under it and the bin of its value,
    // and makes the hover text (empty outside the grid).
    void HoverCell(qint32 x, qint32 y);
    // The same at a point in chart coordinates.
    void HoverAt(qint32 x, qint32 y);
    // The bin a temperature belongs to in the current mode (may lie outside 0 to 255).
    qint32 BinOf(qint32 value) const;
    // The palette index a cell of this value is drawn with.
    int PaletteIndexOf(qint32 value) const;

    COLORREF PaletteColour(int i) const { return vx::Rgb(m_red[i], m_green[i], m_blue[i]); }
    const CThermalCell& CellAt(int column, int row) const { return m_cells[size_t(column * kRows + row)]; }
    QString HoverText() const;

    void DrawStatic(QPainter& painter) override;
    void DrawDynamic(QPainter& painter) override;
    // Listens to the template the dialog chose (its frames come by camera id).
    std::vector<ChartBinding> Bindings() const override;
    // The newest view on a tab that shows a camera, or null; takes the model lock.
    static CThermalView* FindByCamera(const CSystem& system, qint32 cameraId);
    bool OnMouseMove(const QPoint& at, unsigned flags) override;
    void OnMouseLeave() override;

    qint32 m_nCameraId = 1;
    qint32 m_nMode = THERMAL_HISTOGRAM;
    qint32 m_startValues[kCells] = {};
    qint32 m_frameValues[kCells] = {};          // row-major: value k is row k / 80, column k % 80
    std::unique_ptr<ThermalBin[]> m_pHistogram;  // kBins bins once made
    qint32 m_nLargestBinCount = 0;
    quint8 m_frameSender[kSenderBytes] = {};
    qint32 m_nSourceId = 0;                      // bound by the dialog
    qint32 m_nTemplateId = 0;
    std::vector<CThermalCell> m_cells;           // column by column: cell k is column k / 60, row k % 60
    std::vector<CThermalCell*> m_highlighted;
    qint32 m_red[kBins] = {};
    qint32 m_green[kBins] = {};
    qint32 m_blue[kBins] = {};
    qint32 m_binValues[kBins] = {};
    RECT m_rcGrid;
    QString m_strHover;
    qint32 m_nCellSize = 8;
    qint32 m_nBinWidth = 30;
    qint32 m_nLabelWidth = 100;
    float m_fBinStep = 1.0f;
    RECT m_rcColourBar;
    RECT m_rcHoverText;

private:
    void BuildPalette();
    quint8 m_frameIndex[kCells] = {};            // palette index of each cell, row-major
    QList<QRgb> m_colourTable;                   // the palette as the cells' picture takes it
};
