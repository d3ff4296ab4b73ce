// Text rows (a keyword and 10 values) over loopback: first to a bare receive loop,
// then to a UDP source with one template and one subscribed input window. Prints
// the rows per second each takes at full speed, their ratio, and the rows each
// loses at a steady 50,000 rows per second.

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
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kBurstRows = 200000;
constexpr int kPacedRows = 150000;
constexpr int kPacedRate = 50000;
const QByteArray kRow = "TEMP,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5";

struct Result
{
    qint64 received = 0;
    double seconds = 0.0;
    double RowsPerSecond() const { return seconds > 0 ? double(received) / seconds : 0.0; }
};

constexpr int kBurstSenders = 3;   // at full speed several senders keep the receiver busy

// Sends count rows to the port, as fast as possible or paced at rate rows per second.
void SendRowsFrom(quint16 port, int count, int rate)
{
    vx::UdpSocket sender;
    sender.Open();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (rate > 0 && i % 50 == 0) {
            const auto due = start + std::chrono::microseconds(qint64(i) * 1000000 / rate);
            while (std::chrono::steady_clock::now() < due)
                std::this_thread::yield();
        }
        while (sender.SendTo(kRow.constData(), kRow.size(), 0x7F000001, port) < 0)
            std::this_thread::yield();   // the loopback queue is full for a moment
    }
}

void SendRows(quint16 port, int count, int rate)
{
    if (rate > 0) {
        SendRowsFrom(port, count, rate);
        return;
    }
    std::vector<std::thread> senders;
    for (int i = 0; i < kBurstSenders; ++i)
        senders.emplace_back(SendRowsFrom, port, count / kBurstSenders, 0);
    for (std::thread& t : senders)
        t.join();
}

// Waits until count() stops growing for a while (or reaches expected); the time runs
// from the first row to the last one seen.
Result Collect(const std::function<qint64()>& count, qint64 expected)
{
    Result r;
    QElapsedTimer clock;
    // the watching thread sleeps between looks, so that it takes no core from the receiver
    while (count() == 0)
        QThread::usleep(200);
    clock.start();
    qint64 last = -1;
    qint64 lastChange = 0;
    for (;;) {
        QThread::usleep(500);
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
    return r;
}

Result RunBare(int rows, int rate)
{
    vx::UdpSocket socket;
    socket.Open();
    socket.SetReceiveBufferSize(CUDPSource::kReceiveBufferBytes);
    socket.Bind(0, 0);
    const quint16 port = socket.LocalPort();
    std::atomic<qint64> received{0};
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        QByteArray buffer(CDataReceiver::kBufferSize + 1, '\0');
        vx::UdpSocket::Datagram d;
        while (!stop) {
            if (socket.Receive(buffer.data(), CDataReceiver::kBufferSize, d, 100) == vx::UdpSocket::RecvStatus::Datagram)
                ++received;
        }
    });
    std::thread sender(SendRows, port, rows, rate);
    const Result r = Collect([&] { return received.load(); }, rows);
    sender.join();
    stop = true;
    socket.Wake();
    receiver.join();
    return r;
}

Result RunSource(int rows, int rate)
{
    CMainFrameCore frame;
    CSystem system;
    frame.m_pSystem = &system;
    auto sourceOwned = std::make_unique<CUDPSource>();
    CUDPSource& source = *sourceOwned;
    source.id = 1;
    source.m_strName = QStringLiteral("bench");
    source.m_pSystem = &system;
    source.m_pMainFrame = &frame;
    source.m_bCommaDelimited = true;
    source.CreateSocket(QStringLiteral("127.0.0.1"), 0);
    CUDPSourceSensorItem* item = source.AddSensor(0, QStringLiteral("TEMP"));
    item->m_strExtName = QStringLiteral("TEMP");
    for (int i = 0; i < 10; ++i)
        item->AddElement(i, QStringLiteral("v%1").arg(i));
    auto* window = new CUDPGauge;
    window->m_nKind = INPUTWIN_VALUE;
    window->id = 1;
    {
        vx::ModelLocker lock(vx::ModelLock());
        system.m_listInputWindows.AddTail(window);
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 3, window, true);
    }
    source.StartReceiverThread(&frame);
    source.m_thread.Start();
    std::thread sender(SendRows, source.Socket().LocalPort(), rows, rate);
    const Result r = Collect([&] { return qint64(item->m_nReceivedRows.load()); }, rows);
    sender.join();
    source.m_thread.StopThread();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("row: \"%s\" (%lld bytes)\n", kRow.constData(), static_cast<long long>(kRow.size()));

    const Result bare = RunBare(kBurstRows, 0);
    const Result source = RunSource(kBurstRows, 0);
    std::printf("full speed, %d rows sent by %d threads (the rows lost show the receiver is the bottleneck):\n", kBurstRows, kBurstSenders);
    std::printf("  bare receive loop: %10.0f rows/s (%lld received)\n", bare.RowsPerSecond(),
                static_cast<long long>(bare.received));
    std::printf("  UDP source:        %10.0f rows/s (%lld received)\n", source.RowsPerSecond(),
                static_cast<long long>(source.received));
    std::printf("  ratio bare/source: %10.2f\n", source.RowsPerSecond() > 0 ? bare.RowsPerSecond() / source.RowsPerSecond() : 0.0);

    const Result barePaced = RunBare(kPacedRows, kPacedRate);
    const Result sourcePaced = RunSource(kPacedRows, kPacedRate);
    std::printf("paced at %d rows/s, %d rows sent:\n", kPacedRate, kPacedRows);
    std::printf("  bare receive loop: %lld lost\n", static_cast<long long>(kPacedRows - barePaced.received));
    std::printf("  UDP source:        %lld lost\n", static_cast<long long>(kPacedRows - sourcePaced.received));
    return sourcePaced.received == kPacedRows ? 0 : 1;
}
