// The dynamic map with a path of 5,000 coordinates and 200 objects on it, on a chart
// of 1000 x 700 over a world picture of 4000 x 3000. Medians of wall time:
// - a live frame: the objects advanced one 30 ms tick, the cached picture copied and
//   the objects drawn over it;
// - one drag step moving the whole path by a pixel (new corridor, new ring, the
//   moved path drawn over the kept scene) followed by its frame;
// - one drag step panning the world (its part of the kept scene copied), with its frame.

#include "charts/Chart.h"
#include "visuals/ChartMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCoords = 5000;
constexpr int kObjects = 200;

CbvxlinkView* StandInView()
{
    static char token;
    return reinterpret_cast<CbvxlinkView*>(&token);
}

double MedianMs(int runs, const std::function<void()>& step)
{
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        step();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    QImage world(4000, 3000, QImage::Format_RGB32);
    world.fill(QColor(200, 200, 190));
    {
        QPainter p(&world);
        p.setPen(QColor(90, 90, 90));
        for (int x = 0; x < 4000; x += 100)
            p.drawLine(x, 0, x, 3000);
        for (int y = 0; y < 3000; y += 100)
            p.drawLine(0, y, 4000, y);
    }
    const QString picture = dir.filePath(QStringLiteral("world.png"));
    world.save(picture);

    CChart chart;
    const RECT rc{0, 0, 1000, 700};
    auto* map = static_cast<CChartMap*>(CreateMapHelper(chart, rc));
    chart.SetKind(CHART_MAP);
    chart.Create(StandInView(), nullptr, rc);
    map->SetWorldImage(picture);
    map->WaitForWorldPicture();

    // an oval track around the world's centre, the view zoomed out to show all of it
    auto* path = new CChartMapPath;
    path->id = 1;
    path->m_strName = QStringLiteral("Track");
    for (int i = 0; i < kCoords; ++i) {
        const double a = 2.0 * M_PI * i / kCoords;
        path->AddCoord(i + 1, float(2000 + 1700 * std::cos(a)), float(1500 + 1200 * std::sin(a)), QString(), 0, 4);
    }
    path->m_bShowCoordIds = path->m_bShowCoordPositions = false;
    map->m_paths.AddTail(path);
    path->UpdateGeometry();
    map->UpdateCoordinatePositions();
    path->m_fLength = 2000.0f;
    path->LoadObjects(kObjects, 101, 0.0);
    map->ZoomToPath(path);
    std::printf("path: %d coordinates, ring %d positions, %d objects, scale %.3f\n", kCoords, path->RingCount(),
                kObjects, double(map->m_fScaleWorld));

    QImage canvas(1200, 900, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const auto frame = [&] {
        QPainter p(&canvas);
        chart.DrawStaticOn(p, 0, 0);
        chart.DrawDynamicOn(p, 0, 0);
    };
    frame();

    double t = 0.0;
    const double live = MedianMs(200, [&] {
        t += 30.0;
        map->AdvancePathObjects(t);
        frame();
    });

    // press on the track (a coordinate's canvas position) and drag it a pixel at a time
    const auto* first = path->m_coords.FirstAs<CChartMapCoord>();
    QPoint at(first->m_nCanvasX - 1, first->m_nCanvasY);
    map->OnMouseDown(at, 0x1);
    // a press on a coordinate selects it; drag the whole path instead
    path->ClearSelectedCoords();
    const double drag = MedianMs(50, [&] {
        at += QPoint(1, 0);
        map->OnMouseMove(at, 0x1);
        frame();
    });
    map->OnMouseUp(at, 0);

    map->ClearAllSelections();
    QPoint background(20 + 30, 40);
    map->OnMouseDown(background, 0x1);
    map->ClearAllSelections();
    const double pan = MedianMs(50, [&] {
        background += QPoint(0, 1);
        map->OnMouseMove(background, 0x1);
        frame();
    });
    map->OnMouseUp(background, 0);

    std::printf("live frame (objects advanced and drawn): median %.3f ms\n", live);
    std::printf("drag step moving the path (corridor, ring, path drawn, frame): median %.3f ms\n", drag);
    std::printf("drag step panning the world (scene copied, frame): median %.3f ms\n", pan);
    return 0;
}
