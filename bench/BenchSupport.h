#pragma once
// Helpers the benchmark programs share: a thread's own processor time, the threads of
// this process, and a loopback sender of text rows, as fast as it can or paced.

#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

constexpr quint32 kLoopback = 0x7F000001;
constexpr int kSendBatch = 50;   // rows per sendmmsg call, and per pacing step

// Processor time of one thread of this process in seconds, from the scheduler's own
// count (nanoseconds); the tick-based stat file when that is missing; -1 when neither
// can be read.
inline double ThreadCpuSeconds(qint64 tid)
{
    QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return double(ns) / 1e9;
    }
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

inline QSet<qint64> ThreadIds()
{
    QSet<qint64> ids;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(name.toLongLong());
    return ids;
}

inline double CpuOf(const QSet<qint64>& tids)
{
    double total = 0.0;
    for (qint64 tid : tids)
        total += qMax(0.0, ThreadCpuSeconds(tid));
    return total;
}

// Resident memory of this process in bytes.
inline qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Bytes the allocator has handed out and not yet taken back (the heap in use),
// whatever of it the resident figure shows.
inline qint64 HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// Sends count copies of row to the loopback port in batches, as fast as possible
// (rate 0) or paced at rate rows per second. Returns the seconds it took. A socket
// that keeps refusing ends the sending 30 s after the rows were due.
inline double SendRowsFrom(quint16 port, const QByteArray& row, qint64 count, int rate)
{
    vx::UdpSocket sender;
    sender.Open();
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(kLoopback);
    iovec iov {const_cast<char*>(row.constData()), size_t(row.size())};
    mmsghdr messages[kSendBatch] = {};
    for (mmsghdr& m : messages) {
        m.msg_hdr.msg_name = &to;
        m.msg_hdr.msg_namelen = sizeof to;
        m.msg_hdr.msg_iov = &iov;
        m.msg_hdr.msg_iovlen = 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto giveUp = start + std::chrono::seconds(30 + (rate > 0 ? count / rate : 0));
    qint64 sent = 0;
    while (sent < count && std::chrono::steady_clock::now() < giveUp) {
        if (rate > 0) {
            const auto due = start + std::chrono::nanoseconds(sent * 1000000000LL / rate);
            // asleep until the batch is due: the sender stands for another machine, and a
            // loop of yields would take one of the cores the panel is measured on
            std::this_thread::sleep_until(due);
        }
        const int n = ::sendmmsg(sender.Descriptor(), messages, unsigned(qMin<qint64>(kSendBatch, count - sent)), 0);
        if (n > 0)
            sent += n;
        else
            std::this_thread::yield();   // the loopback queue is full for a moment
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A UDP source of text rows on a free loopback port, in the frame and system model,
// with one template of `elements` elements whose ID text is `key`.
inline std::unique_ptr<CUDPSource> TextSource(CMainFrameCore& frame, CSystem& system, const QString& key, int elements,
                                              CUDPSourceSensorItem** item)
{
    frame.m_pSystem = &system;
    auto source = std::make_unique<CUDPSource>();
    source->id = 1;
    source->m_strName = key.toLower();
    source->m_pSystem = &system;
    source->m_pMainFrame = &frame;
    source->m_bCommaDelimited = true;
    source->CreateSocket(QStringLiteral("127.0.0.1"), 0);
    *item = source->AddSensor(0, key);
    (*item)->m_strExtName = key;
    for (int i = 0; i < elements; ++i)
        (*item)->AddElement(i, QStringLiteral("v%1").arg(i));
    return source;
}

// Launches and releases the source's receiver; the threads it added.
inline QSet<qint64> StartReceiver(CUDPSource& source, CMainFrameCore& frame)
{
    const QSet<qint64> before = ThreadIds();
    source.StartReceiverThread(&frame);
    source.m_thread.Start();
    return ThreadIds() - before;
}

} // namespace bench
