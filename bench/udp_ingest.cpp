// Text rows (a keyword and 10 values) over loopback, received by a plain blocking
// recvfrom loop, by a blocking recvmmsg loop (the source reads in batches too) and by
// a UDP source with one template and one subscribed input window, in the same run:
//   - at full speed (three senders): the rows per second each takes;
//   - paced at 10k, 50k, 100k and 200k rows per second: the rows each loses and the
//     receiving thread's own CPU time as a share of one core.
// The 200k run is made three times. Ends with the goals: the source takes at least
// half the plain loop's rows per second, loses no more rows at 200k rows per second
// for 10 s than the recvmmsg loop of the same run (in each of the three), and needs at
// most 20 % of a core at 50k rows per second (exit code 0 when all hold).
//
// Every wait ends on a deadline: a receiver that no row reaches, a lost end datagram
// or a sender that cannot send stop the run instead of hanging it.

#include "BenchSupport.h"

#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataReceiver.h"
#include "links/UDPSource.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UdpSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBurstRows = 300000;
constexpr int kBurstSenders = 3;   // at full speed several senders keep the receiver busy
// A receive waits this long at most before it looks whether the run has ended.
constexpr int kReceiveTimeoutMs = 100;
// The first row is waited for this long at most.
constexpr qint64 kFirstRowWaitNs = 10'000'000'000LL;
const QByteArray kRow = "TEMP,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5";

struct PacedRun
{
    int rate;
    double seconds;
};
const PacedRun kPacedRuns[] = {{10000, 3.0}, {50000, 3.0}, {100000, 3.0}, {200000, 10.0}, {200000, 10.0}, {200000, 10.0}};

struct Result
{
    qint64 sent = 0;
    qint64 received = 0;
    double seconds = 0.0;      // first row to last row seen (full speed)
    double sendSeconds = 0.0;  // the sender's time (paced)
    double cpuSeconds = 0.0;   // the receiving thread's CPU time
    double RowsPerSecond() const { return seconds > 0 ? double(received) / seconds : 0.0; }
    double CorePercent() const { return sendSeconds > 0 ? 100.0 * cpuSeconds / sendSeconds : 0.0; }
};

using bench::CpuOf;
using bench::kLoopback;
using bench::kSendBatch;
using bench::ThreadCpuSeconds;
using bench::ThreadIds;

double SendRows(quint16 port, qint64 count, int rate)
{
    if (rate > 0)
        return bench::SendRowsFrom(port, kRow, count, rate);
    std::vector<std::thread> senders;
    for (int i = 0; i < kBurstSenders; ++i)
        senders.emplace_back([=] { bench::SendRowsFrom(port, kRow, count / kBurstSenders, 0); });
    for (std::thread& t : senders)
        t.join();
    return 0.0;
}

// Waits until count() stops growing for half a second (or reaches expected); the
// time runs from the first row to the last one seen.
void Collect(const std::function<qint64()>& count, qint64 expected, Result& r)
{
    QElapsedTimer clock;
    clock.start();
    // the watching thread sleeps between looks, so that it takes no core from the receiver
    while (count() == 0 && clock.nsecsElapsed() < kFirstRowWaitNs)
        QThread::usleep(200);
    clock.start();
    qint64 last = -1;
    qint64 lastChange = 0;
    for (;;) {
        QThread::usleep(1000);
        const qint64 n = count();
        if (n != last) {
            last = n;
            lastChange = clock.nsecsElapsed();
        }
        if (n >= expected || clock.nsecsElapsed() - lastChange > 500000000LL)
            break;
    }
    r.received = last;
    r.seconds = double(lastChange) / 1e9;
}

// A receiver under test: Start gives the port, Received the rows so far, Stop ends it.
struct Receiver
{
    virtual ~Receiver() = default;
    virtual quint16 Start() = 0;
    virtual qint64 Received() const = 0;
    virtual double CpuSeconds() const = 0;
    virtual void Stop() = 0;
};

// The floor: one blocking recvfrom per datagram, nothing else.
struct PlainLoop : Receiver
{
    vx::UdpSocket socket;
    std::thread thread;
    std::atomic<qint64> received{0};
    std::atomic<qint64> tid{0};
    std::atomic<bool> stop{false};

    quint16 Start() override
    {
        socket.Open();
        socket.SetReceiveBufferSize(CUDPSource::kReceiveBufferBytes);
        socket.Bind(0, kLoopback);
        // a blocked receive returns now and then, so that the end of the run is seen
        // even when the empty datagram that ends it is lost
        const timeval timeout{0, kReceiveTimeoutMs * 1000};
        ::setsockopt(socket.Descriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        thread = std::thread([this] {
            tid = gettid();
            Loop();
        });
        while (tid == 0)
            std::this_thread::yield();
        return socket.LocalPort();
    }
    // Counts datagrams until the empty one that ends the run, or the stop flag.
    virtual void Loop()
    {
        std::vector<char> buffer(CDataReceiver::kBufferSize + 1);
        while (!stop.load(std::memory_order_relaxed)) {
            const ssize_t n = ::recvfrom(socket.Descriptor(), buffer.data(), CDataReceiver::kBufferSize, 0, nullptr, nullptr);
            if (n == 0)
                break;
            if (n > 0)
                received.fetch_add(1, std::memory_order_relaxed);
        }
    }
    qint64 Received() const override { return received.load(); }
    double CpuSeconds() const override { return ThreadCpuSeconds(tid); }
    void Stop() override
    {
        stop = true;
        vx::UdpSocket stopper;
        stopper.Open();
        stopper.SendTo("", 0, kLoopback, socket.LocalPort());   // ends the wait at once when it arrives
        thread.join();
    }
};

// Batches as the source reads them, nothing else.
struct BatchLoop : PlainLoop
{
    void Loop() override
    {
        constexpr int batch = 16;
        std::vector<char> buffers(size_t(batch) * (CDataReceiver::kBufferSize + 1));
        iovec iov[batch];
        mmsghdr messages[batch] = {};
        for (int i = 0; i < batch; ++i) {
            iov[i] = {buffers.data() + size_t(i) * (CDataReceiver::kBufferSize + 1), size_t(CDataReceiver::kBufferSize)};
            messages[i].msg_hdr.msg_iov = &iov[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        while (!stop.load(std::memory_order_relaxed)) {
            const int n = ::recvmmsg(socket.Descriptor(), messages, batch, MSG_WAITFORONE, nullptr);
            bool end = false;
            for (int i = 0; i < n; ++i)
                end = end || messages[i].msg_len == 0;
            if (n > 0)
                received.fetch_add(n - int(end), std::memory_order_relaxed);
            if (end)
                break;
        }
    }
};

// A UDP source with its receiver thread, as a project sets it up.
struct SourcePath : Receiver
{
    CMainFrameCore frame;
    CSystem system;
    std::unique_ptr<CUDPSource> source;
    CUDPSourceSensorItem* item = nullptr;
    QSet<qint64> tids;

    quint16 Start() override
    {
        source = bench::TextSource(frame, system, QStringLiteral("TEMP"), 10, &item);
        auto* window = new CUDPGauge;
        window->m_nKind = INPUTWIN_VALUE;
        window->id = 1;
        {
            vx::ModelLocker lock(vx::ModelLock());
            system.m_listInputWindows.AddTail(window);
            item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 3, window, true);
        }
        tids = bench::StartReceiver(*source, frame);   // the receiver (and nothing else that works)
        return source->Socket().LocalPort();
    }
    qint64 Received() const override { return qint64(item->m_nReceivedRows.load()); }
    double CpuSeconds() const override { return CpuOf(tids); }
    void Stop() override { source->m_thread.StopThread(); }
};

Result Run(Receiver& receiver, qint64 rows, int rate)
{
    Result r;
    r.sent = rows;
    const quint16 port = receiver.Start();
    const double cpuBefore = receiver.CpuSeconds();
    std::thread sender([&] { r.sendSeconds = SendRows(port, rows, rate); });
    Collect([&] { return receiver.Received(); }, rows, r);
    sender.join();
    r.cpuSeconds = receiver.CpuSeconds() - cpuBefore;
    receiver.Stop();
    return r;
}

template <class T>
Result RunFresh(qint64 rows, int rate)
{
    T receiver;
    return Run(receiver, rows, rate);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("row: \"%s\" (%lld bytes), loopback, %d rows per send call\n", kRow.constData(),
                static_cast<long long>(kRow.size()), kSendBatch);
    if (argc == 4 && QByteArray(argv[1]) == "--source") {
        // one paced run of the source alone, e.g. under a profiler: --source <rows/s> <seconds>
        const int rate = qMax(1, QByteArray(argv[2]).toInt());
        const double seconds = qBound(0.1, QByteArray(argv[3]).toDouble(), 600.0);
        const auto rows = qint64(rate * seconds);
        const Result s = RunFresh<SourcePath>(rows, rate);
        std::printf("source at %d rows/s for %.1f s: %lld lost, %.1f %% of a core\n", rate, seconds,
                    static_cast<long long>(rows - s.received), s.CorePercent());
        return s.received == rows ? 0 : 1;
    }

    const qint64 burst = kBurstRows / kBurstSenders * kBurstSenders;
    const Result plain = RunFresh<PlainLoop>(burst, 0);
    const Result batch = RunFresh<BatchLoop>(burst, 0);
    const Result source = RunFresh<SourcePath>(burst, 0);
    const double ratio = plain.RowsPerSecond() > 0 ? source.RowsPerSecond() / plain.RowsPerSecond() : 0.0;
    std::printf("full speed, %lld rows sent by %d threads (rows lost show the receiver is the bottleneck):\n",
                static_cast<long long>(burst), kBurstSenders);
    std::printf("  plain recvfrom loop: %10.0f rows/s (%lld received)\n", plain.RowsPerSecond(),
                static_cast<long long>(plain.received));
    std::printf("  plain recvmmsg loop: %10.0f rows/s (%lld received)\n", batch.RowsPerSecond(),
                static_cast<long long>(batch.received));
    std::printf("  UDP source:          %10.0f rows/s (%lld received)\n", source.RowsPerSecond(),
                static_cast<long long>(source.received));
    std::printf("  source / plain:      %10.2f\n", ratio);

    std::printf("paced (receiving thread's CPU as %% of one core over the sending time):\n");
    std::printf("  %9s %5s | %-20s | %-20s | %-20s\n", "rows/s", "s", "recvfrom: lost, CPU", "recvmmsg: lost, CPU",
                "source: lost, CPU");
    bool lossless200k = true;   // in every 200k run: no more lost than the recvmmsg loop
    double cpuAt50k = 100.0;
    for (const PacedRun& run : kPacedRuns) {
        const auto rows = qint64(run.rate * run.seconds);
        const Result p = RunFresh<PlainLoop>(rows, run.rate);
        const Result m = RunFresh<BatchLoop>(rows, run.rate);
        const Result s = RunFresh<SourcePath>(rows, run.rate);
        const auto cell = [rows](const Result& r) {
            std::printf(" | %7lld %10.1f %%", static_cast<long long>(rows - r.received), r.CorePercent());
        };
        std::printf("  %9d %5.1f", run.rate, run.seconds);
        cell(p);
        cell(m);
        cell(s);
        std::printf("   (sent in %.2f s)\n", s.sendSeconds);
        if (run.rate == 200000)
            lossless200k = lossless200k && s.received >= m.received;
        if (run.rate == 50000)
            cpuAt50k = s.CorePercent();
    }

    const bool fast = ratio >= 0.5;
    const bool light = cpuAt50k <= 20.0;
    std::printf("goals: source >= 1/2 plain rate: %s; at 200k/s for 10 s no more lost than recvmmsg (3 runs): %s; <= 20 %% core at 50k/s: %s\n",
                fast ? "met" : "MISSED", lossless200k ? "met" : "MISSED", light ? "met" : "MISSED");
    return fast && lossless200k && light ? 0 : 1;
}
