/*
 * Runs a serial port with one monitor thread that does both the sending and the receiving.
 * QueueSend puts texts in a queue and wakes the monitor, which writes them before it waits for
 * input; bytes read go to ReadIncoming, and event flags are gathered for the owner and handed over
 * by DeliverNotifications. m_portLock guards the device, while m_queueLock guards the send queue
 * and the failure text; where both are held, m_portLock is taken first. A port is opened with
 * OpenPort, then started with StartPortThread. ClosePort joins the monitor before it closes the
 * device.
 */
#include "links/SerialPort.h"

#include "model/ExtraInfoPackage.h"
#include "model/ModelLock.h"
#include "platform/Logging.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

namespace {

// The order in which one port event raises its messages.
constexpr int kMessageOrder[] = {WM_SERIAL_CTS,    WM_SERIAL_DSR,     WM_SERIAL_RXCHAR, WM_SERIAL_RXFLAG,
                                 WM_SERIAL_TXEMPTY, WM_SERIAL_ERR,     WM_SERIAL_RING};

// A message must lie 0 to 31 above 0x0400 to fit the mask; 0x0403, for example, gives bit value 8.
constexpr unsigned MessageBit(int message)
{
    return 1u << unsigned(message - 0x0400);
}

// Expects an upper-case letter, which OpenPort provides; any letter not listed counts as no
// parity.
quint8 ParityCode(char parity)
{
    switch (parity) {
    case 'O': return 1;
    case 'E': return 2;
    case 'M': return 3;
    case 'S': return 4;
    default: return 0;
    }
}

} // namespace

CSerialPort::CSerialPort()
{
    m_packages.AddTail(new CExtraInfoPackage);
}

CSerialPort::~CSerialPort()
{
    // the monitor walks the templates: it goes first, without the model lock
    ClosePort();
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_boundWindows.RemoveAll();
        m_selectedCommands.RemoveAll();
        m_commands.DeleteAll();
    }
    m_packages.DeleteAll();
}

// ---------------------------------------------------------------- opening and closing

void CSerialPort::StopMonitor()
{
    // Also true for a monitor that has ended by itself: its thread still has to be joined.
    if (!m_monitorThread.joinable())
        return;
    // The flag is set before the wake-up so that the woken loop sees it, and cleared after the
    // join so that the next monitor can run. The caller must not hold m_portLock: the monitor may
    // need it to finish, and the join would then never return.
    m_bShutdown = true;
    m_device.Wake();
    m_monitorThread.join();
    m_bShutdown = false;
    vx::Trace(lcLinks, QStringLiteral("Thread ended"));
}

void CSerialPort::SetFailure(const QString& text)
{
    // The monitor thread sets this text too, through DeviceGone, so it is written and read under
    // the lock.
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_strFailure = text;
}

QString CSerialPort::GetFailureText() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_strFailure;
}

void CSerialPort::LogFailure(const QString& text)
{
    SetFailure(text);
    vx::WriteOutput(vx::OUTPUT_DESIGN, text);
}

bool CSerialPort::OpenPort(QObject* owner, const QString& devicePath, int baud, char parity, int dataBits,
                           int stopBits, int eventMask, int writeBufferSize)
{
    // Joins any running monitor, so the settings below change while no monitor is reading them. It
    // must come before m_portLock is taken, since the join could otherwise wait for a monitor that
    // waits for the lock.
    ClosePort();
    SetFailure(QString());

    m_pOwner = owner;
    // The lower bound of 2 leaves room for one byte of text beside a line feed.
    m_nWriteBufferSize = qBound(2, writeBufferSize, kMaxWriteBufferSize);
    m_nEventMask = eventMask;
    m_strDevicePath = devicePath;

    std::lock_guard<std::recursive_mutex> lock(m_portLock);
    if (devicePath.isEmpty() || !m_device.Open(devicePath)) {
        LogFailure(QStringLiteral("Serial port %1 could not be opened: %2")
                       .arg(devicePath.isEmpty() ? QStringLiteral("(no device)") : devicePath,
                            devicePath.isEmpty() ? QStringLiteral("no device was chosen") : m_device.ErrorText()));
        return false;
    }

    const char upperParity = char(QChar::fromLatin1(parity).toUpper().toLatin1());
    m_cParity = upperParity;
    m_nDataBits = dataBits;
    m_nBaudRate = baud;
    m_nStopBits = stopBits;
    m_rateStats.SetCapacity(RollingStats::kRateWindows);

    if (!m_device.Configure(baud, upperParity, dataBits, stopBits)) {
        LogFailure(QStringLiteral("Serial port %1 could not be configured: %2").arg(devicePath, m_device.ErrorText()));
        // m_bOpen is still false from ClosePort, so closing the device here is enough to undo the
        // opening.
        m_device.Close();
        return false;
    }
    UpdateDcb();
    // A device without modem lines remains usable, so a failure here is traced and the opening
    // goes on.
    if (!m_device.RaiseModemLines())
        vx::Trace(lcLinks, QStringLiteral("Serial port %1: no modem lines to raise (%2)")
                               .arg(devicePath, vx::SerialDevice::DescribeError(m_device.LastError())));
    m_device.Purge();
    m_bOpen = true;
    m_bConfigured = true;
    // Cleared on success alone: after a failed reopening the flag stays set, and ResumeReceiving
    // tries again next time.
    m_bDeviceGone = false;
    return true;
}

bool CSerialPort::ReopenDevice()
{
    // OpenPort takes the path by reference and assigns m_strDevicePath itself, so it is given a
    // copy.
    const QString path = m_strDevicePath;
    if (!OpenPort(m_pOwner, path, m_nBaudRate, m_cParity, m_nDataBits, m_nStopBits, m_nEventMask,
                  m_nWriteBufferSize.load()))
        return false;
    if (StartPortThread() != 1)
        return false;
    vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Serial port %1 is open again.").arg(path));
    return true;
}

int CSerialPort::ResumeReceiving()
{
    // Reopens a port that was lost through DeviceGone; otherwise the call just lifts a suspension.
    if (m_bDeviceGone.load() && !m_bOpen.load())
        return ReopenDevice() ? 1 : 0;
    return ResumeMonitor();
}

void CSerialPort::UpdateDcb()
{
    m_dcb.BaudRate = m_nBaudRate;
    m_dcb.ByteSize = quint8(m_nDataBits);
    m_dcb.Parity = ParityCode(m_cParity);
    // Stop bits are stored as a code, not a count: two give 2, and any other setting gives 0.
    m_dcb.StopBits = m_nStopBits == 2 ? 2 : 0;
}

void CSerialPort::ClosePort()
{
    // The monitor is joined before the locks below are taken, because it uses both of them.
    StopMonitor();
    m_nThreadAlive = 0;
    m_bRunning = false;
    m_bConfigured = false;
    m_bOpen = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Texts not yet sent are discarded, so they do not go out after the next opening.
        m_writeQueue.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(m_portLock);
    m_device.Close();
}

// ---------------------------------------------------------------- the monitor thread

int CSerialPort::StartPortThread()
{
    if (!m_bOpen) {
        m_bRunning = false;
        vx::Trace(lcLinks, QStringLiteral("Serial port %1 is not open: no monitor thread").arg(m_strDevicePath));
        return 0;
    }
    // A live monitor is kept and merely set running again; the wake-up makes it look at the send
    // queue at once.
    if (m_nThreadAlive) {
        m_bRunning = true;
        m_device.Wake();
        return 1;
    }
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_monitorThread.joinable())
        m_monitorThread.join();   // a monitor that ended by itself
    // The monitor's messages use this copy of the path, not the member that OpenPort changes.
    m_strMonitorPath = m_strDevicePath;
    m_bShutdown = false;
    m_bRunning = true;
    // Set before the thread starts: a monitor that ends at once writes 0 here, and setting 1
    // afterwards would cover that up.
    m_nThreadAlive = 1;
    try {
        m_monitorThread = std::thread(&CSerialPort::PortMonitorThread, this);
    } catch (const std::system_error&) {
        m_nThreadAlive = 0;
        m_bRunning = false;
        return 0;
    }
    return 1;
}

int CSerialPort::SuspendMonitor()
{
    // The thread stays alive: incoming bytes are still read but counted as dropped, and queued
    // texts wait for the resume.
    m_bRunning = false;
    return 1;
}

int CSerialPort::ResumeMonitor()
{
    // A port without a live monitor does not claim to run.
    if (m_nThreadAlive) {
        m_bRunning = true;
        m_device.Wake();   // texts queued meanwhile go out now
    }
    return 1;
}

int CSerialPort::PortMonitorThread(CSerialPort* port)
{
    const int code = port->MonitorLoop();
    // The thread remains joinable after this; StartPortThread or StopMonitor joins it later.
    port->m_nThreadAlive = 0;
    return code;
}

bool CSerialPort::HasQueuedText()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return !m_writeQueue.empty();
}

int CSerialPort::MonitorLoop()
{
    char buffer[kReadChunk];
    while (!m_bShutdown.load()) {
        // Sending comes before waiting, so texts queued before the wait are not held up until
        // input arrives. While suspended, the queue is left as it is.
        if (m_bRunning.load() && HasQueuedText()) {
            if (!SendQueued()) {
                DeviceGone(m_device.LastError());
                return 100;
            }
            continue;
        }
        // Waits without m_portLock, so other threads can use the port while the line is quiet.
        const vx::SerialDevice::WaitStatus status = m_device.Wait(false);
        if (status == vx::SerialDevice::WaitStatus::Woken || status == vx::SerialDevice::WaitStatus::Timeout)
            continue;
        if (status != vx::SerialDevice::WaitStatus::Ready) {
            DeviceGone(m_device.LastError());
            return 100;
        }
        // Held until the chunk has been handled. The mutex is recursive, which lets DeviceGone
        // lock it again on the failure path below.
        std::lock_guard<std::recursive_mutex> lock(m_portLock);
        const qint64 n = m_device.Read(buffer, sizeof buffer);
        if (n == 0)
            continue;
        if (n < 0) {
            // any read failure of a device that said it was readable ends the monitor,
            // so that a broken device cannot make it spin
            DeviceGone(m_device.LastError());
            return 100;
        }
        // The bytes are read even while suspended; left in the device, they would make the next
        // wait return at once, over and over.
        if (!m_bRunning.load()) {
            m_nDroppedBytes += n;
            continue;
        }
        RaiseNotifications();
        // Without EV_RXCHAR in the mask the chunk is discarded here, and m_nDroppedBytes does not
        // count it.
        if (m_nEventMask & EV_RXCHAR)
            ReadIncoming(buffer, qsizetype(n));
    }
    return 0;
}

// Runs on the monitor thread, so it cannot join that thread; it closes the device and resets the
// state, and its callers then leave the loop.
void CSerialPort::DeviceGone(int error)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_portLock);
        m_device.Close();
    }
    m_bOpen = false;
    m_bConfigured = false;
    m_bRunning = false;
    // Together with the cleared m_bOpen this lets ResumeReceiving open the device again.
    m_bDeviceGone = true;
    qsizetype dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        dropped = qsizetype(m_writeQueue.size());
        m_writeQueue.clear();
    }
    if (dropped > 0)
        vx::Trace(lcLinks, QStringLiteral("Serial port %1: %2 queued texts dropped").arg(m_strMonitorPath).arg(dropped));
    const QString reason = error == 0 ? QStringLiteral("the line was hung up") : vx::SerialDevice::DescribeError(error);
    LogFailure(QStringLiteral("Serial port %1 was closed: the device went away (%2). When it is back, press Run or "
                              "the source's \"Receive\" to open it again.")
                   .arg(m_strMonitorPath, reason));
}

void CSerialPort::SetIncomingTap(IncomingTap tap)
{
    // The monitor holds this lock throughout ReadIncoming, so another thread cannot exchange the
    // tap in the middle of a chunk.
    std::lock_guard<std::recursive_mutex> lock(m_portLock);
    m_incomingTap = std::move(tap);
}

// ---------------------------------------------------------------- writing

bool CSerialPort::QueueSend(const QString& text, bool appendLineFeed)
{
    return QueueSend(vx::ToLatin1(text), appendLineFeed);
}

bool CSerialPort::QueueSend(const QByteArray& text, bool appendLineFeed)
{
    if (!m_bOpen)
        return false;
    QByteArray bytes = text;
    // The text ends at its first zero byte, as a C string would.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // The line feed counts towards the limit: with a buffer size of 10, a text of 12 bytes is cut
    // to 9 and the line feed makes 10.
    const qsizetype room = m_nWriteBufferSize.load() - (appendLineFeed ? 1 : 0);
    if (bytes.size() > room) {
        vx::Trace(lcLinks, QStringLiteral("Serial port: a text of %1 bytes was cut to %2").arg(bytes.size()).arg(room));
        bytes.truncate(room);
    }
    if (appendLineFeed)
        bytes.append('\n');
    bool droppedOldest = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // A full queue gives up its oldest text, so the newest is accepted and the caller never
        // waits.
        if (int(m_writeQueue.size()) >= kMaxQueuedTexts) {
            m_writeQueue.pop_front();
            droppedOldest = true;
        }
        m_writeQueue.push_back(std::move(bytes));
    }
    if (droppedOldest)
        vx::Trace(lcLinks, QStringLiteral("Serial port: send queue full, the oldest text was dropped"));
    m_device.Wake();
    // True means that the text was queued, perhaps shortened; whether it gets written is not known
    // yet.
    return true;
}

bool CSerialPort::SendQueued()
{
    std::lock_guard<std::recursive_mutex> lock(m_portLock);
    while (!m_bShutdown.load()) {
        QByteArray text;
        {
            // Held just long enough to take one text, so QueueSend is not blocked during a slow
            // write.
            std::lock_guard<std::mutex> queueLock(m_queueLock);
            if (m_writeQueue.empty())
                return true;
            text = std::move(m_writeQueue.front());
            m_writeQueue.pop_front();
        }
        // A text that failed or timed out is given up and the next one is tried; a lost device
        // alone ends the sending with false.
        if (WriteAll(text) == WriteResult::Gone)
            return false;
    }
    return true;
}

CSerialPort::WriteResult CSerialPort::WriteAll(const QByteArray& text)
{
    // about 11 bit times per byte on the line, allowed twice over
    const double lineMs = m_nBaudRate > 0 ? double(text.size()) * 11.0 * 1000.0 / double(m_nBaudRate) : 0.0;
    // At 9600 baud, 960 bytes take 1100 ms, so 2200 ms are added to the fixed timeout. The cap of
    // one hour keeps the conversion to int within range.
    const vx::Deadline deadline(kWriteTimeoutMs + int(qMin(2.0 * lineMs, 3600000.0)));
    qint64 done = 0;
    while (done < text.size()) {
        const qint64 n = m_device.Write(text.constData() + done, text.size() - done);
        // A write may take part of the text; the loop goes on from the first byte not yet written.
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0) {
            const int error = m_device.LastError();
            if (vx::SerialDevice::IsDeviceGone(error))
                return WriteResult::Gone;
            vx::Trace(lcLinks, QStringLiteral("WriteFile dwError: %1 ...").arg(error));
            return WriteResult::Failed;
        }
        if (deadline.Passed()) {
            vx::Trace(lcLinks, QStringLiteral("WriteFile dwError: %1 ...").arg(ETIMEDOUT));
            return WriteResult::Failed;
        }
        switch (m_device.Wait(true, deadline)) {
        case vx::SerialDevice::WaitStatus::Ready:
        // After a timeout the write is tried once more, and the deadline check above then ends it
        // if nothing went out.
        case vx::SerialDevice::WaitStatus::Timeout:
            break;
        case vx::SerialDevice::WaitStatus::Woken:
            // QueueSend wakes the device as well, so a wake-up ends this write only when a
            // shutdown was asked for.
            if (m_bShutdown.load())
                return WriteResult::Failed;
            break;
        case vx::SerialDevice::WaitStatus::HangUp:
        case vx::SerialDevice::WaitStatus::Error:
            return WriteResult::Gone;
        }
    }
    return WriteResult::Written;
}

// ---------------------------------------------------------------- notifications

void CSerialPort::RaiseNotifications()
{
    const int mask = m_nEventMask;
    int lines = 0;
    if (mask & (EV_CTS | EV_DSR))
        m_device.ModemStatus(lines);   // a device without modem lines shows them off
    unsigned bits = 0;
    // CTS and DSR need the mask and the line to be on; the events below follow from the mask
    // alone, once per chunk read.
    if ((mask & EV_CTS) && (lines & vx::SerialDevice::LineCts))
        bits |= MessageBit(WM_SERIAL_CTS);
    if ((mask & EV_DSR) && (lines & vx::SerialDevice::LineDsr))
        bits |= MessageBit(WM_SERIAL_DSR);
    if (mask & EV_RXCHAR)
        bits |= MessageBit(WM_SERIAL_RXCHAR);
    if (mask & EV_RXFLAG)
        bits |= MessageBit(WM_SERIAL_RXFLAG);
    if (mask & EV_TXEMPTY)
        bits |= MessageBit(WM_SERIAL_TXEMPTY);
    if (mask & EV_ERR)
        bits |= MessageBit(WM_SERIAL_ERR);
    if (mask & EV_RING)
        bits |= MessageBit(WM_SERIAL_RING);
    if (bits)
        PostNotification(bits);
}

void CSerialPort::PostNotification(unsigned bits)
{
    // One queued call at a time: the flags are sticky, so a burst of reads needs no more.
    if (m_pendingNotify.fetch_or(bits) == 0)
        m_notifier.Signal();
}

void CSerialPort::DeliverNotifications()
{
    // The flags are taken and cleared before the calls, so an event raised during delivery finds 0
    // and signals again.
    const unsigned bits = m_pendingNotify.exchange(0);
    // With no owner, or one that does not implement the interface, the cast gives null and the
    // flags just taken are dropped.
    auto* sink = dynamic_cast<ISerialPortEvents*>(m_pOwner.data());
    if (!sink)
        return;
    // Messages go out in the order of the table, whatever the order of their bits or of their
    // arrival.
    for (int message : kMessageOrder)
        if (bits & MessageBit(message))
            sink->OnSerialNotification(message, this);
}

// Maps a message to its place in m_notifyFlags; indices 0, 2 and 5 belong to no message here.
int CSerialPort::NotificationFlagIndex(int message)
{
    switch (message) {
    case WM_SERIAL_CTS: return 1;
    case WM_SERIAL_ERR: return 3;
    case WM_SERIAL_RING: return 4;
    case WM_SERIAL_RXCHAR: return 6;
    case WM_SERIAL_RXFLAG: return 7;
    case WM_SERIAL_TXEMPTY: return 8;
    case WM_SERIAL_EXTRA: return 9;
    default: return -1;   // WM_SERIAL_DSR has no flag
    }
}

void CSerialPort::RecordNotification(int message)
{
    const int index = NotificationFlagIndex(message);
    // A flag stays set until ClearNotificationFlags; repeated messages are not counted.
    if (index >= 0)
        m_notifyFlags[index] = 1;
}

void CSerialPort::ClearNotificationFlags()
{
    std::fill(std::begin(m_notifyFlags), std::end(m_notifyFlags), quint8(0));
}

quint8 CSerialPort::GetNotificationFlag(int index) const
{
    // An index out of range, such as the -1 from NotificationFlagIndex, reads as not set.
    return index >= 0 && index < kNotificationFlagCount ? m_notifyFlags[index] : 0;
}
