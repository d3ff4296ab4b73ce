#pragma once
// What hangs on a CSV timeline: dataset strips (one column of the file plotted over
// all its rows), bookmarks (named markers at a row) and the three cursors on the bar.
// The timeline owns them; user-interface thread only.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QString>
#include <vector>

class CArchive;
class QPainter;

class CChartCSVDataSet : public CNode
{
public:
    // Hit codes of HitTest.
    enum Hit : int { HIT_PLOT = 101, HIT_GROW = 102, HIT_SHRINK = 103, HIT_REMOVE = 104, HIT_FOURTH = 105,
                     HIT_NAME = 106, HIT_RANGE = 107 };
    static constexpr double kNoMinimum = 9999999999.99;
    static constexpr double kNoMaximum = -9999999999.99;
    // The plot never gets taller than this, however often it is grown.
    static constexpr int kMaxHeight = 4000;

    CChartCSVDataSet() = default;

    // A file of more rows than this keeps one slot for each run of rows.
    static constexpr qint64 kMaxSlots = qint64(1) << 16;

    // Values back to none.
    void ClearValues();
    // The column's values: one slot per row (highs empty) or per run of rowsPerSlot
    // rows, each slot the run's lowest value with its highest in highs; the smallest
    // and largest value of the rows that had one.
    void TakeValues(std::vector<double> lows, std::vector<double> highs, qint64 rows, qint32 rowsPerSlot,
                    double minimum, double maximum);
    qint64 RowCount() const { return m_nRows; }
    // The rows the held slots cover; 0 without values.
    qint64 ShownRows() const;
    qint32 RowsPerSlot() const { return m_nRowsPerSlot; }
    // Whether the value of every row is held (one slot per row).
    bool HoldsEveryRow() const { return m_nRowsPerSlot == 1 && qint64(m_values.size()) == m_nRows; }
    // The lowest and highest value of a slot.
    double SlotLow(size_t slot) const { return m_values[slot]; }
    double SlotHigh(size_t slot) const { return m_highs.size() == m_values.size() ? m_highs[slot] : m_values[slot]; }
    void SetGeometry(qint32 left, qint32 right);
    void Relayout() { SetGeometry(m_ptLeft.x, m_ptRight.x); }
    void Resize(qint32 delta);
    void MoveTo(qint32 y);
    // The strip's picture (background, centre line, values, label, min and max).
    void Render();
    void Blit(QPainter& p) const;
    // The rows between the cursors: highlighted, with their smallest and largest value.
    void DrawRange(QPainter& p, qint32 leftRow, qint32 rightRow);
    int HitTest(qint32 x, qint32 y) const;
    double GetSpan() const { return m_dMaximum - m_dMinimum; }
    // The plot's y of a value (constant data sits on the bottom line).
    double ValueY(double v) const;
    void CopyFrom(const CChartCSVDataSet& other);
    void Serialize(CArchive& ar);

    QString m_strName;
    COLORREF m_crLine = 0xAA8E48;
    qint32 m_nPenWidth = 1;
    qint32 m_nSpareInt1 = 0;
    qint32 m_nHeight = 70;
    qint32 m_nCentreY = 0;
    // What the strip shows of its column, one slot per row of the file or per run of
    // rows (with m_highs); not stored.
    std::vector<double> m_values;
    std::vector<double> m_highs;
    qint64 m_nRows = 0;
    qint32 m_nRowsPerSlot = 1;
    qint32 m_nSpareInt2 = 0;
    QString m_strSpareText1;
    bool m_bSpareFlag1 = false;
    qint32 m_nSpareInt3 = 0;
    QString m_strSpareText2;
    qint32 m_nSpareInt4 = 0;
    QString m_strSpareText3;
    qint32 m_nSpareInt5 = 0;
    bool m_bSpareFlags2to5[4] = {};
    bool m_bSpareFlag6 = false;
    qint32 m_nColumn = 0;
    bool m_bSpareFlag7 = false;
    qint32 m_nSpareInt6 = 0;
    POINT m_ptLeft{0, 0};
    POINT m_ptRight{0, 0};
    RECT m_rcPlot;
    double m_dMinimum = kNoMinimum;
    double m_dMaximum = kNoMaximum;
    float m_fPixelsPerRow = 0.0f;
    RECT m_rcButtons[4];
    QImage m_strip;                 // the rendered plot
    COLORREF m_crSpare1 = 0x22272C;
    COLORREF m_crSpare2 = 0x22272C;
    COLORREF m_crText = 0xFFF8F8;
    COLORREF m_crSpare3 = 0xFFF8F8;
    COLORREF m_crBackground = 0x3F342E;
    double m_dSpare1 = 1000.0;
    double m_dSpare2 = 10.0;
    bool m_bSpareFlags8to11[4] = {true, false, true, false};
    RECT m_rcLabelStrip;
    RECT m_rcNameBox;
    RECT m_rcButtonRow;
    qint32 m_nDecimals = 0;
    RECT m_rcRange;
    double m_dRangeMin = 0.0;
    double m_dRangeMax = 0.0;
};

class CChartCSVBookmark : public CNode
{
public:
    CChartCSVBookmark() = default;

    // Marker, box, name and row label at x on the bar at y.
    void Place(qint32 x, qint32 barY);
    void CopyFrom(const CChartCSVBookmark& other);
    void Serialize(CArchive& ar);

    QString m_strName;
    qint32 m_nRow = 0;
    double m_dSpare = 0.0;
    POINT m_ptMarker{0, 0};
    RECT m_rcName;
    COLORREF m_crSpare = 0xB2AE62;
    quint8 m_nSpareFlag = 0;
    RECT m_rcBox;
    RECT m_rcRowLabel;
    qint32 m_nSpareInt = 0;
    POINT m_ptSpare{0, 0};
};

// The left, centre and right cursor on the bar. The centre follows the current row;
// left and right follow it until a user grabs one of them (independent).
struct TimelineCursors
{
    enum Hit : int { HIT_LEFT = 201, HIT_CENTRE = 202, HIT_RIGHT = 203 };

    void Clear() { *this = TimelineCursors{}; }
    void SetRowRange(qint32 first, qint32 last);
    void SetGeometry(qint32 left, qint32 y, qint32 right, qint32 y2);
    void SetPosition(qint32 row);
    void Relayout();
    int HitTest(qint32 x, qint32 y) const;
    // A row's x on the bar, and the row under an x (kept within the row range).
    qint32 XOfRow(qint32 row) const;
    qint32 RowAtX(qint32 x) const;
    // Moves a grabbed cursor (left or right) to the row; the left never passes the
    // right.
    void DragTo(int which, qint32 row);
    void Draw(QPainter& p) const;

    RECT rcCentre, rcLeft, rcRight;
    qint32 centreX = 0, centreY = 0;
    qint32 centreRow = 0, leftRow = 0, rightRow = 0;
    bool independent = false;
    qint32 firstRow = 0, lastRow = 0;
    qint32 pixelLeft = 0, pixelY = 0, pixelRight = 0, pixelY2 = 0;
    float pixelsPerRow = 0.0f;
    qint32 leftX = 0, leftY = 0;
    qint32 rightX = 0, rightY = 0;

private:
    void PlaceSides();
    void UpdatePixelsPerRow();
};
