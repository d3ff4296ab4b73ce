#pragma once

// What the memory benches watch on the user-interface thread while work goes on
// elsewhere: the longest gap between the ticks of a timer on it, and how much of that
// gap was its own work. On a busy machine a gap also counts the time other processes
// had the core; the thread's processor time only the work it did.

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

inline qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

inline double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct UiHoldWatch
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;

    void Start() { clock.start(); }
    // The work to watch starts now.
    void Mark()
    {
        lastTick = clock.nsecsElapsed();
        lastCpu = ThreadCpuNs();
    }
    // A tick of the timer; the time since Start in ns.
    qint64 Tick()
    {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        longestGap = std::max(longestGap, now - lastTick);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastTick = now;
        lastCpu = cpu;
        return now;
    }
    // The last stretch, after the timer's last tick.
    void Finish() { longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick); }
    double Ms() const { return double(clock.nsecsElapsed()) / 1e6; }
    double LongestGapMs() const { return double(longestGap) / 1e6; }
    double LongestCpuMs() const { return double(longestCpu) / 1e6; }
};
