/*
 * Drives a tty through its raw descriptor. Open claims the device, Configure puts it in raw mode,
 * and from then on Read and Write return at once while Wait does the sleeping, until the device is
 * ready or Wake ends it. Failures leave their errno in m_lastError; only Open and Configure also
 * set the error text, through Fail. Reads and writes that succeed do not clear an older error, so
 * the value means something only right after a failure.
 */
#include "platform/SerialDevice.h"

// termios2 (any baud rate) comes from the kernel's headers, which clash with <termios.h>:
// this file uses the kernel's definitions only.
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vx {
namespace {

struct BaudCode
{
    int rate;
    unsigned code;
};

// Rates with a code of their own; every other rate goes through BOTHER.
constexpr BaudCode kBaudCodes[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

unsigned BaudToCode(int rate)
{
    for (const BaudCode& b : kBaudCodes)
        if (b.rate == rate)
            return b.code;
    // Makes the kernel take the rate from c_ispeed and c_ospeed instead; 250000, for example, has
    // no entry in the table.
    return BOTHER;
}

// Kept apart from 0 as well as -1, because Read must tell "nothing waiting" from the 0 that marks
// end of file.
constexpr qint64 kWouldBlock = -2;

// One read or write, repeated when interrupted: what it returned, kWouldBlock, or -1
// with the errno in lastError. A template: the call per read allocates nothing.
template <typename Call> qint64 Transfer(Call call, std::atomic<int>& lastError)
{
    for (;;) {
        const ssize_t n = call();
        if (n >= 0)
            return n;
        // A signal arrived before any byte was moved, so repeating the call loses and duplicates
        // nothing.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kWouldBlock;
        lastError = errno;
        return -1;
    }
}

} // namespace

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice()
{
    Close();
}

bool SerialDevice::Fail(const QString& what)
{
    // Saved first, since the string work below may change errno.
    const int err = errno;
    m_lastError = err;
    m_strError = what.isEmpty() ? DescribeError(err) : what + QStringLiteral(": ") + DescribeError(err);
    return false;
}

QString SerialDevice::DescribeError(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM)
        text += QStringLiteral(" (serial devices are usually open to members of the \"dialout\" group only)");
    else if (error == EBUSY)
        text += QStringLiteral(" (another program or source uses the port)");
    return text;
}

bool SerialDevice::IsDeviceGone(int error)
{
    // 0 counts as gone because Read stores it at end of file and Wait stores it on a hang-up.
    return error == 0 || error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE;
}

bool SerialDevice::Open(const QString& path)
{
    Close();
    m_strError.clear();
    if (!m_wake.IsValid()) {
        // No system call has failed here, so errno is set by hand for Fail to pick up.
        errno = EMFILE;
        return Fail(QStringLiteral("no wake-up descriptor"));
    }
    const QByteArray name = path.toLocal8Bit();
    int fd;
    do {
        // O_NONBLOCK also keeps open itself from waiting for a carrier signal, and it is what lets
        // Read and Write return at once later.
        fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(QString());
    // Exclusive use: the lock holds between processes and for root too; TIOCEXCL also
    // turns away programs that do not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken before close, which may overwrite errno. A lock held elsewhere is reported as
        // EBUSY, so that DescribeError adds its hint about the port being in use.
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        errno = err;
        return Fail(QString());
    }
    // A path that is no tty still opens; Configure is where it is turned down.
    if (::isatty(fd))
        ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    m_lastError = 0;
    return true;
}

void SerialDevice::Close()
{
    // Makes repeated calls harmless: Open calls this first and the destructor calls it again.
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);   // also releases the lock
    // The system may hand the same number to the next file opened, so it must not be used or
    // closed again.
    m_fd = -1;
}

bool SerialDevice::Configure(int baud, char parity, int dataBits, int stopBits)
{
    if (m_fd < 0) {
        errno = EBADF;
        return Fail(QString());
    }
    // The current settings are read and then altered, so whatever is not changed below keeps its
    // value. Nothing reaches the device before TCSETS2, so a rejected argument leaves the line as
    // it was.
    termios2 tio {};
    if (::ioctl(m_fd, TCGETS2, &tio) != 0)
        return Fail(errno == ENOTTY || errno == EINVAL ? QStringLiteral("not a serial device") : QString());

    // A bad argument sets no errno of its own; EINVAL gives Fail a reason to append to the
    // setting's name.
    auto reject = [this](const QString& what) {
        errno = EINVAL;
        return Fail(what);
    };
    if (baud <= 0)
        return reject(QStringLiteral("baud rate %1").arg(baud));
    tcflag_t size = 0;
    switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return reject(QStringLiteral("%1 data bits").arg(dataBits));
    }
    if (stopBits != 1 && stopBits != 2)
        return reject(QStringLiteral("%1 stop bits").arg(stopBits));
    tcflag_t parityBits = 0;
    switch (parity) {
    case 'N': case 'n': parityBits = 0; break;
    case 'O': case 'o': parityBits = PARENB | PARODD; break;
    case 'E': case 'e': parityBits = PARENB; break;
    // CMSPAR makes the parity bit constant: with PARODD it is 1 (mark), without it 0 (space).
    case 'M': case 'm': parityBits = PARENB | PARODD | CMSPAR; break;
    case 'S': case 's': parityBits = PARENB | CMSPAR; break;
    default: return reject(QStringLiteral("parity '%1'").arg(QChar::fromLatin1(parity)));
    }

    // Raw bytes both ways: no line editing, echo, signals or translation, no software flow control.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IUCLC);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Every field set below is cleared first, or old bits would mix with the new ones: CS5 is
    // zero, so a leftover CS8 would survive it. The speed code sits in c_cflag twice, with the
    // input rate shifted by IBSHIFT.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CREAD | CLOCAL | size | parityBits | (stopBits == 2 ? CSTOPB : 0);
    const unsigned code = BaudToCode(baud);
    tio.c_cflag |= code | (code << IBSHIFT);
    tio.c_ispeed = speed_t(baud);
    tio.c_ospeed = speed_t(baud);
    // With VMIN and VTIME both 0, a read on an empty queue would return 0, which Read takes for a
    // hang-up. With VMIN 1 the non-blocking read fails with EAGAIN instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(m_fd, TCSETS2, &tio) != 0)
        return Fail(QStringLiteral("the line settings %1 %2 %3 %4 were refused")
                        .arg(baud).arg(QChar::fromLatin1(parity)).arg(dataBits).arg(stopBits));
    m_lastError = 0;
    return true;
}

bool SerialDevice::RaiseModemLines()
{
    const int lines = TIOCM_DTR | TIOCM_RTS;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCMBIS, &lines) != 0) {
        // On a closed device the ioctl is skipped and errno would be stale, so EBADF is stored
        // instead.
        m_lastError = m_fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool SerialDevice::ModemStatus(int& lines)
{
    lines = 0;
    int status = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCMGET, &status) != 0) {
        m_lastError = m_fd < 0 ? EBADF : errno;
        return false;
    }
    // Translates the kernel's bits into ModemLine values: CTS and carrier together give 0x1 | 0x8
    // = 9.
    if (status & TIOCM_CTS)
        lines |= LineCts;
    if (status & TIOCM_DSR)
        lines |= LineDsr;
    if (status & TIOCM_RNG)
        lines |= LineRing;
    if (status & TIOCM_CAR)
        lines |= LineCarrier;
    return true;
}

bool SerialDevice::Purge()
{
    if (m_fd < 0 || ::ioctl(m_fd, TCFLSH, TCIOFLUSH) != 0) {
        m_lastError = m_fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

qint64 SerialDevice::Read(char* buffer, qint64 capacity)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return -1;
    }
    // Must return before the read: a zero-byte read gives 0, which would pass for end of file
    // below.
    if (capacity <= 0)
        return 0;
    const qint64 n = Transfer([&] { return ::read(m_fd, buffer, size_t(capacity)); }, m_lastError);
    if (n == 0) {
        // a raw tty reads end of file only once it was hung up
        m_lastError = 0;
        return -1;
    }
    return n == kWouldBlock ? 0 : n;
}

qint64 SerialDevice::Write(const char* data, qint64 size)
{
    if (m_fd < 0 || size < 0) {
        m_lastError = EBADF;
        return -1;
    }
    const qint64 n = Transfer([&] { return ::write(m_fd, data, size_t(size)); }, m_lastError);
    // A short count is passed on as it is. If 300 of 512 bytes were taken, the caller has to offer
    // the other 212 again.
    return n == kWouldBlock ? 0 : n;
}

SerialDevice::WaitStatus SerialDevice::Wait(bool forWrite, const Deadline& deadline)
{
    short revents = 0;
    int error = 0;
    // Woken and Timeout leave m_lastError untouched; the other unsuccessful outcomes set it.
    switch (m_wake.Wait(m_fd, forWrite ? POLLOUT : POLLIN, deadline, revents, error)) {
    case WakeablePoll::Status::Woken:
        return WaitStatus::Woken;
    case WakeablePoll::Status::Timeout:
        return WaitStatus::Timeout;
    case WakeablePoll::Status::Error:
        m_lastError = error;
        return WaitStatus::Error;
    case WakeablePoll::Status::Ready:
        break;
    }
    // The descriptor is not an open one, which is a failed call rather than a hang-up.
    if (revents & POLLNVAL) {
        m_lastError = EBADF;
        return WaitStatus::Error;
    }
    // A hang-up that comes with readable (or writable) bytes is left to the read
    // (or write), which then finds the end itself.
    if ((revents & (POLLHUP | POLLERR)) && !(revents & (POLLIN | POLLOUT))) {
        // Overwrites any older errno, so that IsDeviceGone(LastError()) holds after a hang-up.
        m_lastError = 0;
        return WaitStatus::HangUp;
    }
    return WaitStatus::Ready;
}

void SerialDevice::Wake()
{
    // Touches neither m_fd nor the error state, which the thread in Wait may be using at that
    // moment.
    m_wake.Wake();
}

} // namespace vx
