#pragma once
// The helper of a thermal chart: the grid of a thermal camera's latest frame.
// Frames are routed to the newest thermal chart whose camera id they carry.
//
// A frame datagram: "$t", the camera id (int32, little-endian), then 80 x 60
// one-byte cells, row by row (4806 bytes in all).
//
// Threads: the receiver thread of a UDP source stores frames holding
// vx::ModelLock(); the user-interface thread reads them under the same lock.

#include "charts/ChartHelper.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QtGlobal>
#include <memory>

// One bin of a frame's histogram.
struct ThermalBin
{
    qint32 m_nIndex = 0;
    qint32 m_nValue = 0;   // the bin's temperature
    qint32 m_nCount = 0;
    bool m_bHighlighted = false;
    RECT m_rect;           // in the colour bar
    COLORREF m_crColor = 0xFFFFFF;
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

    CThermalView() = default;

    // Takes the cells of a frame datagram (the bytes after the 6-byte head); cells the
    // datagram does not reach count as 0. By mode: the byte, the byte plus 50, or the
    // byte with the histogram counted (when there is one). Returns 0.
    int SetFrame(const char* datagram, qsizetype size);
    // Stores the socket address of the frame's sender (family, port and address in
    // network order, zero padding), as the receiver does before SetFrame.
    void SetFrameSender(quint32 address, quint16 port);

    qint32 m_nCameraId = 1;
    qint32 m_nMode = THERMAL_HISTOGRAM;
    qint32 m_frameValues[kCells] = {};          // row-major: value k is row k / 80, column k % 80
    std::unique_ptr<ThermalBin[]> m_pHistogram;  // kBins bins once made
    qint32 m_nLargestBinCount = 0;
    quint8 m_frameSender[kSenderBytes] = {};
};
