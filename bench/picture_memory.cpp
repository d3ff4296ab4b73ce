// Decoded picture memory. "graphics": a project's eight picture graphics, each named
// by a PNG of its own of 8,192 x 8,192 pixels (one bit a pixel, about 8 KB) and
// placed at 320 x 240, read back from their records as a project read does: the time
// it takes and the peak resident memory; then the same eight at their natural size,
// where the picture budget lets one in. "map": a map's world picture of 14,000 x
// 14,000 pixels: how long the call takes, when the picture arrives, the longest hold
// of the user-interface thread meanwhile and the peak memory.
// Usage: bench_picture_memory graphics|map (one a run: the peak is the process's).

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/PictureFile.h"
#include "platform/Archive.h"
#include "visuals/ChartMap.h"

#include "UiHold.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A one-bit picture with a few marks of its own, so each file is another picture.
QString WriteMonoPng(const QString& path, int side, int seed)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    QPainter p(&image);
    p.setPen(Qt::color1);
    for (int k = 0; k < 16; ++k)
        p.drawLine(0, (seed * 97 + k * 512) % side, side - 1, (seed * 31 + k * 512) % side);
    p.end();
    image.save(path, "PNG");
    return path;
}

int Graphics(const QTemporaryDir& dir)
{
    std::vector<QString> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(WriteMonoPng(dir.filePath(QStringLiteral("pic%1.png").arg(i)), 8192, i));
    std::printf("eight PNG files of 8,192 x 8,192, %lld bytes each\n", static_cast<long long>(QFile(files[0]).size()));
    for (const QSize place : {QSize(320, 240), QSize(8192, 8192)}) {
        std::vector<QByteArray> records;
        for (int i = 0; i < 8; ++i) {
            CGraphic g;
            g.m_nKind = GRAPHIC_IMAGE;
            g.m_strImagePath = files[size_t(i)];
            g.m_strImageName = QStringLiteral("pic%1").arg(i);
            g.m_strImageExt = QStringLiteral("png");
            g.SetBounds(RECT{0, 0, place.width(), place.height()});
            CArchive ar;
            g.Serialize(ar);
            records.push_back(ar.Data());
        }
        const double before = PeakMB();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = ThreadCpuNs();
        std::vector<std::unique_ptr<CGraphic>> read;
        int shown = 0;
        for (const QByteArray& bytes : records) {
            auto g = std::make_unique<CGraphic>();
            CArchive ar(bytes);
            g->Serialize(ar);
            shown += g->m_image.isNull() ? 0 : 1;
            read.push_back(std::move(g));
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMs = double(ThreadCpuNs() - cpu) / 1e6;
        std::printf("placed at %d x %d: read in %.0f ms (%.0f ms of processor), %d of 8 shown, %.1f MB of pictures "
                    "held; resident %.1f MB, peak %.1f MB (%.1f MB before)\n",
                    place.width(), place.height(), ms, cpuMs, shown, double(vx::PictureBytesHeld()) / (1024.0 * 1024.0),
                    ResidentMB(), PeakMB(), before);
        vx::ReportPicturesOverBudget();
    }
    return 0;
}

int Map(QGuiApplication& app, const QTemporaryDir& dir)
{
    const QString file = WriteMonoPng(dir.filePath(QStringLiteral("world.png")), 14000, 3);
    std::printf("world picture of 14,000 x 14,000, %lld bytes\n", static_cast<long long>(QFile(file).size()));
    CChart chart;
    const RECT rc{0, 0, 1000, 700};
    auto* map = static_cast<CChartMap*>(CreateMapHelper(chart, rc));
    chart.SetKind(CHART_MAP);
    const double before = PeakMB();
    UiHoldWatch watch;
    watch.Start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        watch.Tick();
        if (!map->IsLoadingWorld())
            app.quit();
    });
    tick.start();
    watch.Mark();
    const bool taken = map->SetWorldImage(file);
    const double callMs = watch.Ms();
    app.exec();
    watch.Finish();
    std::printf("call %.1f ms (%s); picture of %d x %d arrived after %.2f s; longest hold of the user-interface "
                "thread %.1f ms between two ticks (its own work %.1f ms); resident %.1f MB, peak %.1f MB (%.1f MB "
                "before)\n",
                callMs, taken ? "taken" : "refused", map->m_worldPicture.width(), map->m_worldPicture.height(),
                watch.Ms() / 1e3, watch.LongestGapMs(), watch.LongestCpuMs(), ResidentMB(), PeakMB(), before);
    return map->m_worldPicture.isNull() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray("graphics");
    return what == "map" ? Map(app, dir) : Graphics(dir);
}
