/*
 * Time requests go through one atomic pointer that starts at a static steady clock and can be
 * swapped at run time.
 */
#include "platform/Clock.h"

#include "platform/AutoResetEvent.h"

#include <chrono>
#include <thread>

namespace vx {
namespace {
SteadyClock g_steady;
std::atomic<IClock*> g_clock{&g_steady};
} // namespace

quint32 SteadyClock::TickMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

qint64 SteadyClock::HiResNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IClock::WaitUs(AutoResetEvent* /*event*/, qint64 us)
{
    // Rounds up so the sleep is not shorter than asked: 1000 us gives 1 ms, 1001 us gives 2.
    SleepMs((us + 999) / 1000);
    return false;
}

bool SteadyClock::WaitUs(AutoResetEvent* event, qint64 us)
{
    if (event)
        return event->WaitUs(us);
    if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    return false;
}

void SteadyClock::SleepMs(qint64 ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

IClock& Clock() { return *g_clock.load(); }

void SetClock(IClock* clock) { g_clock.store(clock ? clock : &g_steady); }

} // namespace vx
