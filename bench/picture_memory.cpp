// Decoded picture memory. "graphics": a project's eight picture graphics, each named
// by a PNG of its own of 8,192 x 8,192 pixels (one bit a pixel, about 8 KB) and
// placed at 320 x 240, read back from their records as a project read does: the time
// it takes and the peak resident memory; then the same eight at their natural size,
// where the picture budget lets one in. "gif" and "bmp": the same eight as GIFs (about
// 50 KB each) or 8-bit RLE BMPs (about 0.8 MB each), kinds whose readers have no
// scaled decode; then one such file named by 32 graphics of 32 sizes. "map": a map's
// world picture of 14,000 x 14,000 pixels: how long the call takes, when the picture
// arrives, the longest hold of the user-interface thread meanwhile and the peak
// memory; "map-gif" and "map-bmp" the same picture as GIF or BMP, and "map-switch" a
// BMP world of 8,000 x 8,000 chosen, another chosen while it decodes, then the map
// closed while that one decodes: how long each call holds the user-interface thread.
// Usage: bench_picture_memory graphics|gif|bmp|map|map-gif|map-bmp|map-switch (one a
// run: the peak is the process's).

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
#include <QThread>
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

// Two colours: a stripe every 512 rows and a mark every 512 columns, moved by the seed.
bool MarkAt(int x, int y, int seed)
{
    return y % 512 == (seed * 97) % 512 || x % 512 == (seed * 31) % 512;
}

// A GIF of two colours, LZW-coded as GIF encoders do (codes grow from 3 to 12 bits,
// a clear code when the table is full).
QString WriteGif(const QString& path, int side, int seed)
{
    QByteArray out("GIF89a");
    const auto u16 = [&out](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(side);
    u16(side);
    out.append(char(0x81)).append('\0').append('\0');             // a table of 4 colours
    out.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00", 12));
    out.append(char(0x2C));
    u16(0);
    u16(0);
    u16(side);
    u16(side);
    out.append('\0').append(char(2));                              // minimum code size 2
    QByteArray data;
    quint32 bits = 0;
    int nBits = 0;
    int width = 3, limit = 8, next = 6;
    const auto emit = [&](int code) {
        bits |= quint32(code) << nBits;
        nBits += width;
        while (nBits >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            nBits -= 8;
        }
        if (next >= limit && code <= 4095 && width < 12)
            limit = 1 << ++width;
    };
    std::vector<int> table(4096 * 4, 0);
    emit(4);
    int prefix = MarkAt(0, 0, seed) ? 1 : 0;
    for (int y = 0; y < side; ++y)
        for (int x = y == 0 ? 1 : 0; x < side; ++x) {
            const int c = MarkAt(x, y, seed) ? 1 : 0;
            int& entry = table[size_t(prefix) * 4 + size_t(c)];
            if (entry != 0) {
                prefix = entry;
                continue;
            }
            emit(prefix);
            if (next >= 4095) {
                emit(4);
                std::fill(table.begin(), table.end(), 0);
                width = 3;
                limit = 8;
                next = 6;
            } else {
                entry = next++;
            }
            prefix = c;
        }
    emit(prefix);
    emit(5);
    if (nBits > 0)
        data.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(char(0x3B));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        std::printf("could not write %s\n", qPrintable(path));
    return path;
}

// An 8-bit RLE BMP of two colours: each row runs of up to 255 pixels.
QString WriteRleBmp(const QString& path, int side, int seed)
{
    QByteArray pixels;
    for (int y = side - 1; y >= 0; --y) {   // bottom-up
        for (int x = 0; x < side;) {
            const int c = MarkAt(x, y, seed) ? 1 : 0;
            int run = 1;
            while (x + run < side && run < 255 && (MarkAt(x + run, y, seed) ? 1 : 0) == c)
                ++run;
            pixels.append(char(run)).append(char(c));
            x += run;
        }
        pixels.append('\0').append('\0');   // end of the row
    }
    pixels.append('\0').append(char(1));     // end of the picture
    QByteArray out;
    const auto u16 = [&out](quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](quint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
    const quint32 offset = 14 + 40 + 2 * 4;
    out.append("BM");
    u32(offset + quint32(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(side));
    u32(quint32(side));
    u16(1);
    u16(8);
    u32(1);   // RLE8
    u32(quint32(pixels.size()));
    u32(2835);
    u32(2835);
    u32(2);
    u32(2);
    out.append(QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8));
    out.append(pixels);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        std::printf("could not write %s\n", qPrintable(path));
    return path;
}

QString WritePicture(const QString& path, const QByteArray& kind, int side, int seed)
{
    if (kind == "gif")
        return WriteGif(path, side, seed);
    if (kind == "bmp")
        return WriteRleBmp(path, side, seed);
    return WriteMonoPng(path, side, seed);
}

QByteArray GraphicRecord(const QString& file, const QString& name, const QString& extension, QSize place)
{
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    g.m_strImagePath = file;
    g.m_strImageName = name;
    g.m_strImageExt = extension;
    g.SetBounds(RECT{0, 0, place.width(), place.height()});
    CArchive ar;
    g.Serialize(ar);
    return ar.Data();
}

// Reads the graphics back as a project read does; prints the figures.
void ReadGraphics(const std::vector<QByteArray>& records, const QString& what)
{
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
    std::printf("%s: read in %.0f ms (%.0f ms of processor), %d of %zu shown, %.1f MB of pictures held; resident "
                "%.1f MB, peak %.1f MB (%.1f MB before)\n",
                qPrintable(what), ms, cpuMs, shown, records.size(), double(vx::PictureBytesHeld()) / (1024.0 * 1024.0),
                ResidentMB(), PeakMB(), before);
    QCoreApplication::processEvents();
    vx::ReportPicturesOverBudget();
}

int WholeDecodes(const QTemporaryDir& dir, const QByteArray& kind)
{
    const QString ext = QString::fromLatin1(kind);
    std::vector<QString> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(WritePicture(dir.filePath(QStringLiteral("pic%1.%2").arg(i).arg(ext)), kind, 8192, i));
    const QSize header = vx::PictureSize(files[0]);
    std::printf("eight %s files of %d x %d, %lld bytes each\n", kind.toUpper().constData(), header.width(),
                header.height(), static_cast<long long>(QFile(files[0]).size()));
    std::vector<QByteArray> records;
    for (int i = 0; i < 8; ++i)
        records.push_back(GraphicRecord(files[size_t(i)], QStringLiteral("pic%1").arg(i), ext, QSize(320, 240)));
    ReadGraphics(records, QStringLiteral("eight placed at 320 x 240"));
    records.clear();
    for (int i = 0; i < 32; ++i)
        records.push_back(GraphicRecord(files[0], QStringLiteral("pic0"), ext, QSize(64 + 16 * i, 48 + 12 * i)));
    ReadGraphics(records, QStringLiteral("one named by 32 graphics of 32 sizes"));
    return 0;
}

int Graphics(const QTemporaryDir& dir)
{
    std::vector<QString> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(WriteMonoPng(dir.filePath(QStringLiteral("pic%1.png").arg(i)), 8192, i));
    std::printf("eight PNG files of 8,192 x 8,192, %lld bytes each\n", static_cast<long long>(QFile(files[0]).size()));
    for (const QSize place : {QSize(320, 240), QSize(8192, 8192)}) {
        std::vector<QByteArray> records;
        for (int i = 0; i < 8; ++i)
            records.push_back(GraphicRecord(files[size_t(i)], QStringLiteral("pic%1").arg(i), QStringLiteral("png"), place));
        ReadGraphics(records, QStringLiteral("placed at %1 x %2").arg(place.width()).arg(place.height()));
    }
    return 0;
}

// A BMP world chosen, another chosen while it decodes, then the map closed while that
// one decodes: how long each call takes on the user-interface thread.
int MapSwitch(const QTemporaryDir& dir)
{
    const QString first = WriteRleBmp(dir.filePath(QStringLiteral("first.bmp")), 8000, 1);
    const QString second = WriteRleBmp(dir.filePath(QStringLiteral("second.bmp")), 8000, 2);
    const double before = PeakMB();
    auto chart = std::make_unique<CChart>();
    auto* map = static_cast<CChartMap*>(CreateMapHelper(*chart, RECT{0, 0, 1000, 700}));
    chart->SetKind(CHART_MAP);
    QElapsedTimer timer;
    timer.start();
    map->SetWorldImage(first);
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(100);
    timer.start();
    map->SetWorldImage(second);
    const double secondMs = double(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(100);
    timer.start();
    chart.reset();
    const double closeMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("two BMP worlds of 8,000 x 8,000: first chosen in %.1f ms, the second chosen during its decode in "
                "%.1f ms, the map closed during that one's decode in %.1f ms; resident %.1f MB, peak %.1f MB (%.1f "
                "MB before)\n",
                firstMs, secondMs, closeMs, ResidentMB(), PeakMB(), before);
    return 0;
}

int Map(QGuiApplication& app, const QTemporaryDir& dir, const QByteArray& kind)
{
    const QString file = WritePicture(dir.filePath(QStringLiteral("world.") + QString::fromLatin1(kind)), kind, 14000, 3);
    std::printf("world picture of 14,000 x 14,000 (%s), %lld bytes\n", kind.toUpper().constData(),
                static_cast<long long>(QFile(file).size()));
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
    if (taken)
        app.exec();
    watch.Finish();
    std::printf("call %.1f ms (%s); picture of %d x %d arrived after %.2f s; longest hold of the user-interface "
                "thread %.1f ms between two ticks (its own work %.1f ms); resident %.1f MB, peak %.1f MB (%.1f MB "
                "before)\n",
                callMs, taken ? "taken" : "refused", map->m_worldPicture.width(), map->m_worldPicture.height(),
                watch.Ms() / 1e3, watch.LongestGapMs(), watch.LongestCpuMs(), ResidentMB(), PeakMB(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray("graphics");
    if (what == "map-switch")
        return MapSwitch(dir);
    if (what.startsWith("map"))
        return Map(app, dir, what == "map" ? QByteArray("png") : what.mid(4));
    if (what == "gif" || what == "bmp")
        return WholeDecodes(dir, what);
    return Graphics(dir);
}
