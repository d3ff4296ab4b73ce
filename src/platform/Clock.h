#pragma once
// Time sources: a millisecond tick like the multimedia clock (wraps at 2^32),
// a high-resolution counter, and sleeping. Tests install a ManualClock to drive time.

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vx {

class AutoResetEvent;

class IClock
{
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick.
    virtual quint32 TickMs() = 0;
    // High-resolution counter in nanoseconds since an arbitrary start.
    virtual qint64 HiResNs() = 0;
    // Sleeps the calling thread (a manual clock advances instead).
    virtual void SleepMs(qint64 ms) = 0;
    // Sleeps up to us microseconds, woken early when the event (if any) is set; true
    // when it was. Unless a clock does better, whole milliseconds through SleepMs.
    virtual bool WaitUs(AutoResetEvent* event, qint64 us);
};

class SteadyClock : public IClock
{
public:
    quint32 TickMs() override;
    qint64 HiResNs() override;
    void SleepMs(qint64 ms) override;
    bool WaitUs(AutoResetEvent* event, qint64 us) override;
};

// Time stands still until a test advances it; sleeping advances it by the sleep.
class ManualClock : public IClock
{
public:
    explicit ManualClock(qint64 startNs = 0) : m_ns(startNs) {}
    quint32 TickMs() override { return quint32(m_ns.load() / 1000000); }
    qint64 HiResNs() override { return m_ns.load(); }
    void SleepMs(qint64 ms) override { if (ms > 0) m_ns += ms * 1000000; }
    void AdvanceMs(qint64 ms) { m_ns += ms * 1000000; }
    void AdvanceNs(qint64 ns) { m_ns += ns; }

private:
    std::atomic<qint64> m_ns;
};

// The clock in use (a SteadyClock unless a test installed another).
IClock& Clock();
// Installs a clock (null restores the steady clock). The caller keeps ownership.
void SetClock(IClock* clock);

inline quint32 TickMs() { return Clock().TickMs(); }
// Milliseconds from one tick kept as a number to a later one, right across the tick's wrap.
inline quint32 TicksBetween(double fromTick, double toTick)
{
    return quint32(qint64(toTick)) - quint32(qint64(fromTick));
}
// Milliseconds from a tick kept as a number until now, right across the tick's wrap.
inline quint32 TicksSince(double startTick) { return TicksBetween(startTick, TickMs()); }
inline void SleepMs(qint64 ms) { Clock().SleepMs(ms); }

// Elapsed time on the high-resolution counter.
class Stopwatch
{
public:
    Stopwatch() { Restart(); }
    void Restart() { m_start = Clock().HiResNs(); }
    qint64 ElapsedNs() const { return Clock().HiResNs() - m_start; }
    double ElapsedMs() const { return double(ElapsedNs()) / 1e6; }
    double ElapsedSeconds() const { return double(ElapsedNs()) / 1e9; }

private:
    qint64 m_start = 0;
};

} // namespace vx
