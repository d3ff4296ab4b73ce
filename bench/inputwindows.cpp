// Draws 200 input windows of mixed kinds (dials, bars, stacks, pitch/roll,
// extended attitude, 3-D orientation, data scroll) into a canvas-sized image,
// feeding every window a new value each frame as the distribution would.
// Prints the mean frame time, the mean time of presenting the finished image
// alone (one copy of the buffer) and their ratio.

#include "display/GaugeCanvas.h"
#include "display/UDPGauge.h"
#include "model/CircularTextBuffer.h"
#include "model/ModelLock.h"
#include "model/NodeList.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWindows = 200;
constexpr int kFrames = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct KindRow
{
    qint32 kind;
    qint32 subKind;
};
// Each row is one kind and sub-kind pair, and kind 7 appears twice because its two sub-kinds are
// built and timed apart. Build cycles through the table, so 200 windows over 8 rows gives 25
// windows per pair.
constexpr KindRow kKinds[] = {{0, 1}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {7, 1}, {8, 0}, {5, 0}};

void Build(CNodeList& windows)
{
    for (int i = 0; i < kWindows; ++i) {
        const KindRow& row = kKinds[i % std::size(kKinds)];
        auto* w = new CUDPGauge;
        w->id = i + 1;
        w->m_nKind = row.kind;
        w->m_nSubKind = row.subKind;
        w->m_nFaceStyle = 1;
        // The grid has 20 columns of 96 and 10 rows of 108, which fills 1920 by 1080 exactly.
        // Window 199 lands at x = 19 * 96 = 1824 and y = 9 * 108 = 972. A change to kWindows,
        // kWidth or kHeight needs these numbers changed too.
        const int x = (i % 20) * 96;
        const int y = (i / 20) * 108;
        w->m_rcWindow = RECT{x, y, x + 90, y + 100};
        w->MoveTo(x, y);
        w->m_dMin = 0.0;
        w->m_dMax = 100.0;
        w->m_dRange = 100.0;
        w->CreateOwnedObjects();
        if (row.kind == INPUTWIN_STACK)
            for (int e = 0; e < 5; ++e)
                w->AddStackItem(e);
        windows.AddTail(w);
    }
}

void Feed(CNodeList& windows, int frame)
{
    // Held for the whole pass and released on return, before the callers start their timers, so
    // neither feeding nor locking is in the measured time.
    std::lock_guard lock(CUDPGauge::ValueLock());
    for (CUDPGauge* w : windows.Items<CUDPGauge>()) {
        // Swings between 0 and 100, the range Build sets. Adding the id shifts the phase, so the
        // windows show different values in the same frame.
        const double v = 50.0 + 50.0 * std::sin(frame * 0.1 + w->id);
        w->m_dValue = v;
        w->m_dRoll = v - 50.0;
        for (CGaugeChannelBinding& b : w->m_Bindings)
            b.m_dValue = v;
        for (CStackItem* row : w->m_StackItems.Items<CStackItem>())
            row->m_dValue = v;
        // Windows without a scroll buffer are skipped; the others gain one line of text per call.
        if (w->m_pScrollBuffer)
            w->m_pScrollBuffer->AddText(QStringLiteral("row %1,%2").arg(frame).arg(v, 0, 'f', 3));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    CNodeList windows;
    Build(windows);
    QImage canvasImage(kWidth, kHeight, QImage::Format_RGB32);
    QImage presented(kWidth, kHeight, QImage::Format_RGB32);
    CGaugeCanvas canvas;

    QElapsedTimer timer;
    qint64 drawNs = 0;
    qint64 presentNs = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Feed(windows, frame);
        timer.start();
        canvasImage.fill(Qt::white);
        {
            // The inner block ends the painter before the clock is read, so its teardown is
            // counted and canvasImage is free to be copied below.
            QPainter p(&canvasImage);
            for (CUDPGauge* w : windows.Items<CUDPGauge>())
                w->Draw(p, &canvas, false, 0, 0);
        }
        drawNs += timer.nsecsElapsed();
        timer.start();
        {
            QPainter p(&presented);
            p.drawImage(0, 0, canvasImage);
        }
        presentNs += timer.nsecsElapsed();
    }
    // Total nanoseconds to mean milliseconds: 400,000,000 ns over 200 frames gives 2 ms.
    const double drawMs = double(drawNs) / kFrames / 1e6;
    const double presentMs = double(presentNs) / kFrames / 1e6;
    std::printf("input windows: %d of %zu kinds, %d frames at %dx%d\n", kWindows, std::size(kKinds), kFrames, kWidth,
                kHeight);
    std::printf("live frame (fill, draw every window): %.3f ms\n", drawMs);
    std::printf("present alone (one copy of the buffer): %.3f ms\n", presentMs);
    // Prints 0.0 instead of dividing by a zero present time.
    std::printf("ratio: %.1f\n", presentMs > 0 ? drawMs / presentMs : 0.0);
    // where the time goes: each kind alone
    for (const KindRow& row : kKinds) {
        // Starts again for each table row. The image is not cleared in this pass, so these figures
        // leave out the fill that the live frame includes.
        qint64 ns = 0;
        for (int frame = 0; frame < 20; ++frame) {
            Feed(windows, frame);
            timer.start();
            QPainter p(&canvasImage);
            for (CUDPGauge* w : windows.Items<CUDPGauge>())
                if (w->m_nKind == row.kind && w->m_nSubKind == row.subKind)
                    w->Draw(p, &canvas, false, 0, 0);
            ns += timer.nsecsElapsed();
        }
        std::printf("  kind %d.%d: %.3f ms per frame\n", int(row.kind), int(row.subKind), double(ns) / 20 / 1e6);
    }
    windows.DeleteAll();
    return 0;
}
