// A CSV timeline with two dataset strips bound to a generated file of empty lines
// (64 MiB by default: 67 M lines): the peak resident memory, how long until the
// index and both strips are read, and the longest time the user-interface thread was
// held meanwhile (the longest gap between the ticks of a 1 ms timer on it, which
// also draws the timeline every 20 ms, the binding call itself included).
// Usage: bench_timeline_memory [megabytes]; the file is made in a temporary folder.

#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "links/CSVSource.h"
#include "links/FrameLinks.h"
#include "model/System.h"

#include "UiHold.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr qint32 kSourceId = 5;

bool WriteEmptyLines(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, '\n');
    for (qint64 written = 0; written < bytes; written += block.size())
        if (file.write(block.constData(), qMin<qint64>(block.size(), bytes - written)) < 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 64;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    if (!WriteEmptyLines(path, megabytes << 20)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    CFrameLinks frame;
    CSystem system;
    auto source = std::make_unique<CCSVSource>();
    source->id = kSourceId;
    source->m_strName = QStringLiteral("CSVSource1");
    source->m_pSystem = &system;
    source->m_pMainFrame = &frame;
    source->m_bUseTimeColumn = false;
    source->SetFile(path, QStringLiteral("empty.csv"));
    frame.m_dataSourceMgr.AddSource(kSourceId, SOURCE_CSV, source.get());
    const RECT rc{0, 0, 1200, 400};
    CChart chart;
    chart.id = 2;
    chart.SetKind(CHART_CSVTIMELINE);
    auto* timeline = static_cast<CChartCSVTimeline*>(chart.CreateCSVTimeline(rc));
    chart.m_rcBitmap = rc;
    timeline->LayoutIn(rc);
    timeline->AddDataSet(QStringLiteral("first"), 1);
    timeline->AddDataSet(QStringLiteral("second"), 2);
    QImage picture(rc.Width(), rc.Height(), QImage::Format_RGB32);

    const double residentBefore = ResidentMB();
    const double peakBefore = PeakMB();
    UiHoldWatch watch;
    watch.Start();
    qint64 lastDraw = 0;
    int draws = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = watch.Tick();
        if (now - lastDraw > 20'000'000) {
            QPainter p(&picture);
            timeline->DrawInto(p);
            lastDraw = now;
            ++draws;
        }
        if (!timeline->IsLoading())
            app.quit();
    });
    tick.start();
    watch.Mark();
    timeline->BindSource(kSourceId);
    const double bindMs = watch.Ms();
    app.exec();
    const double doneSeconds = watch.Ms() / 1e3;
    watch.Finish();

    const auto* first = timeline->m_datasets.FirstAs<CChartCSVDataSet>();
    std::printf("file: %lld MiB, %lld lines; two strips of %zu slots each\n", static_cast<long long>(megabytes),
                static_cast<long long>(timeline->LineIndex().Count()), first ? first->m_values.size() : size_t(0));
    std::printf("bind call: %.1f ms; index and strips read after %.2f s; %d draws meanwhile\n", bindMs, doneSeconds,
                draws);
    std::printf("longest hold of the user-interface thread: %.1f ms between two ticks, of which its own work %.1f ms\n",
                watch.LongestGapMs(), watch.LongestCpuMs());
    std::printf("index: %.1f MB (%.2f bytes a line)\n", timeline->LineIndex().MemoryBytes() / 1e6,
                double(timeline->LineIndex().MemoryBytes()) / qMax<qint64>(1, timeline->LineIndex().Count()));
    std::printf("resident: %.1f MB before binding, %.1f MB after; peak %.1f MB before, %.1f MB after\n",
                residentBefore, ResidentMB(), peakBefore, PeakMB());
    return timeline->LineIndex().Count() > 0 ? 0 : 1;
}
