// The CSV timeline's line index over a generated 1 GB file: how long building the
// index takes and how much memory it holds, against a plain read of the same file in
// the same run (the read goes first, so both find the file in the page cache alike).
// Usage: bench_timeline_index [megabytes] (default 1024); the file is made in a
// temporary folder and removed at the end.

#include "charts/ChartCSVLineIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Rows like a recorder writes them: a key, a time and five values, about 50 bytes.
bool Generate(const QString& path, qint64 bytes, qint64& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    rows = 0;
    qint64 written = 0;
    while (written < bytes) {
        block.clear();
        for (int i = 0; i < 20000; ++i, ++rows)
            block += "FLT," + QByteArray::number(rows * 10) + ",60.4,60.5,182.3,40.1," + QByteArray::number(rows % 977)
                     + "\r\n";
        if (file.write(block) != block.size())
            return false;
        written += block.size();
    }
    return true;
}

// This thread's own processor time: on a busy machine the wall clock also counts the
// time other processes had the core.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

qint64 PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    qint64 rows = 0;
    if (!Generate(path, megabytes << 20, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const qint64 size = file.size();

    // a plain read of the whole file in 1 MiB pieces
    QElapsedTimer timer;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    timer.start();
    double cpu = CpuSeconds();
    qint64 total = 0;
    for (qint64 got; (got = file.read(chunk.data(), chunk.size())) > 0;)
        total += got;
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    const double readCpu = CpuSeconds() - cpu;

    const qint64 before = PeakKiB();
    CsvLineIndex index;
    timer.restart();
    cpu = CpuSeconds();
    const bool built = index.Build(file);
    const double indexSeconds = timer.nsecsElapsed() / 1e9;
    const double indexCpu = CpuSeconds() - cpu;

    std::printf("file: %.1f MB, %lld rows\n", size / 1e6, static_cast<long long>(rows));
    std::printf("plain read:  %.3f s (%.3f s of processor), %.0f MB/s, %lld bytes\n", readSeconds, readCpu,
                size / 1e6 / readSeconds, static_cast<long long>(total));
    std::printf("index build: %.3f s (%.3f s of processor), %.0f MB/s, %s, %lld lines\n", indexSeconds, indexCpu,
                size / 1e6 / indexSeconds, built ? "ok" : "failed", static_cast<long long>(index.Count()));
    std::printf("index memory: %.1f MB (%.2f bytes a line); peak resident %.1f MB before, %.1f MB after\n",
                index.MemoryBytes() / 1e6, double(index.MemoryBytes()) / qMax<qint64>(1, index.Count()),
                before / 1024.0, PeakKiB() / 1024.0);
    return built && index.Count() == rows ? 0 : 1;
}
