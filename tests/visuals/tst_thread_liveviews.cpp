// The IMU gesture view and the thermal view fed through a real UDP source on
// loopback, its receiver thread distributing the rows and handing over the frames:
// accelerometer rows move the gesture bars and a swing shows "Fling Left"; a
// thermal frame of a known pattern is drawn with its palette colours at the
// computed cells.

#include "ChartTesting.h"
#include "PixelTesting.h"
#include "UdpSourceTesting.h"
#include "charts/Chart.h"
#include "platform/Clock.h"
#include "visuals/ChartIMUGestures.h"
#include "visuals/ThermalView.h"

#include <QPainter>
#include <QtTest>

using namespace charttest;

namespace {

constexpr int kThreadLiveViewsWait = 20000;
constexpr COLORREF kCanvas = 0xC8C8C8;

QImage OnCanvas(CChart& chart)
{
    QImage canvas(chart.m_rcChart.right + 20, chart.m_rcChart.bottom + 20, QImage::Format_RGB32);
    canvas.fill(vx::ToQColor(kCanvas));
    QPainter p(&canvas);
    chart.DrawStaticOn(p, 0, 0);
    chart.DrawDynamicOn(p, 0, 0);
    return canvas;
}

// Adds the chart to the rig's model as the view's component factory does.
void Place(UdpSourceRig& rig, CChart* chart, qint32 id)
{
    vx::ModelLocker lock(vx::ModelLock());
    chart->id = id;
    rig.system.m_listCharts.AddTail(chart);
}

QByteArray ThermalFrame(qint32 camera, int (*byteAt)(int column, int row))
{
    QByteArray d("$t");
    d.append(reinterpret_cast<const char*>(&camera), 4);
    for (int r = 0; r < CThermalView::kRows; ++r)
        for (int c = 0; c < CThermalView::kColumns; ++c)
            d.append(char(byteAt(c, r)));
    return d;
}

int Pattern(int c, int r)
{
    return (c * 5 + r * 3) % 256;
}

} // namespace

class TestThreadLiveViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accelerometerRowsMoveBarsAndFlingLeft();
    void thermalFrameIsDrawnAtItsCells();
};

void TestThreadLiveViews::accelerometerRowsMoveBarsAndFlingLeft()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    CUDPSourceSensorItem* accel = rig.AddTemplate(QStringLiteral("ACC"), 1, 4);

    auto* chart = new CChart;
    chart->SetKind(CHART_IMUGESTURES);
    const RECT rc{20, 20, 532, 420};
    auto* imu = static_cast<CChartIMUGestures*>(chart->CreateIMUGestures(rc));
    chart->Create(StandInView(), &rig.system, rc);
    imu->SetWindowLengths(1, 1, 1);
    // the previous gesture lies well before now
    imu->m_dLastGestureTime = double(vx::TickMs()) - 1000.0;
    Place(rig, chart, 40);
    {
        vx::ModelLocker lock(vx::ModelLock());
        // x, y and z from element 1 on, as "Start x index at 1" sets them
        accel->Subscribe(SUBSCRIBER_CHART, chart->id, 1, chart, true)->m_nChannel = 0;
    }
    QVERIFY(rig.Start());

    const auto gesture = [&] {
        std::lock_guard lock(chart->TraceLock());
        return imu->m_strGesture;
    };
    const auto samples = [&] {
        std::lock_guard lock(chart->TraceLock());
        return imu->m_windows[0].Count();
    };
    // chart 400 high: baseline 360, 320 px for -40 .. 40; ax's bar is 150..165
    const int x = rc.left + 150 + 8;
    const auto markerAt = [&](float ax) { return rc.top + int(360 - (ax + 40.0f) / 80.0f * 320.0f); };

    QVERIFY(rig.Send("ACC,0,-9,0,0"));
    QVERIFY(QTest::qWaitFor([&] { return samples() == 1; }, kThreadLiveViewsWait));
    QImage picture = OnCanvas(*chart);
    QCOMPARE(At(picture, x, markerAt(-9.0f)), COLORREF(0x0000FF));
    QCOMPARE(At(picture, x, markerAt(9.0f)), kCanvas);
    QVERIFY(gesture().isEmpty());

    QVERIFY(rig.Send("ACC,0,9,0,0"));
    QVERIFY(QTest::qWaitFor([&] { return samples() == 2; }, kThreadLiveViewsWait));
    QCOMPARE(gesture(), QStringLiteral("Fling Left"));
    picture = OnCanvas(*chart);
    // the marker moved up to 9, the band spans -9 .. 9 (its last row just above -9's place)
    QCOMPARE(At(picture, x, markerAt(9.0f)), COLORREF(0x0000FF));
    QCOMPARE(At(picture, x, markerAt(-9.0f) - 2), COLORREF(0xEAEAEA));
    // the gesture box under the mode box, in the fling's colour
    QCOMPARE(At(picture, rc.left + 9, rc.top + 267), COLORREF(0x66FFFF));
}

void TestThreadLiveViews::thermalFrameIsDrawnAtItsCells()
{
    UdpSourceRig rig;
    auto* chart = new CChart;
    chart->SetKind(CHART_THERMAL);
    const RECT rc{30, 40, 870, 640};
    auto* view = static_cast<CThermalView*>(chart->CreateThermalView(rc));
    chart->Create(StandInView(), &rig.system, rc);
    Place(rig, chart, 41);
    QVERIFY(rig.Start());

    QVERIFY(rig.Send(ThermalFrame(1, Pattern)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            vx::ModelLocker lock(vx::ModelLock());
            return view->m_frameValues[CThermalView::kCells - 1] == Pattern(79, 59);
        },
        kThreadLiveViewsWait));
    QVERIFY(chart->TakeChanged());
    const QImage picture = OnCanvas(*chart);
    for (const QPoint& cell : {QPoint(0, 0), QPoint(79, 59), QPoint(40, 30), QPoint(7, 51), QPoint(63, 2)}) {
        const QPoint at(rc.left + 10 + cell.x() * 8 + 4, rc.top + 28 + cell.y() * 8 + 4);
        QCOMPARE(At(picture, at.x(), at.y()), view->PaletteColour(Pattern(cell.x(), cell.y())));
    }
    // a frame for another camera is not this view's
    QVERIFY(rig.Send(ThermalFrame(2, [](int, int) { return 255; })));
    QVERIFY(rig.Send(ThermalFrame(1, [](int, int) { return 7; })));
    QVERIFY(QTest::qWaitFor(
        [&] {
            vx::ModelLocker lock(vx::ModelLock());
            return view->m_frameValues[0] == 7;
        },
        kThreadLiveViewsWait));
    vx::ModelLocker lock(vx::ModelLock());
    QCOMPARE(view->m_pHistogram[7].m_nCount, CThermalView::kCells);
    QCOMPARE(view->m_pHistogram[255].m_nCount, 0);
}

QTEST_MAIN(TestThreadLiveViews)
#include "tst_thread_liveviews.moc"
