#pragma once
// A serial device (a tty: /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, a pty) for a
// worker thread: non-blocking reads and writes, and a wait on the device that
// another thread can end with Wake(). No Qt event loop involved.
//
// Threads: one thread reads, writes and waits; any thread may call Wake().
// Open, Configure and Close only while no other thread uses the device.

#include "platform/WakeablePoll.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <sys/types.h>

namespace vx {

class SerialDevice
{
public:
    enum class WaitStatus { Ready, Woken, HangUp, Timeout, Error };
    enum ModemLine : int { LineCts = 0x1, LineDsr = 0x2, LineRing = 0x4, LineCarrier = 0x8 };

    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens the device for reading and writing, exclusively (a second opener gets
    // EBUSY), without making it the controlling terminal. Closes an open one first.
    bool Open(const QString& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Raw mode at the given line settings: parity 'N', 'O', 'E', 'M' or 'S' (either
    // case), 5..8 data bits, 1 or 2 stop bits, any positive baud rate. Flow control
    // off in both directions (no XON/XOFF, no CTS/RTS handshake), modem control
    // lines ignored. On failure, ErrorText() says which setting and why.
    bool Configure(int baud, char parity, int dataBits, int stopBits);
    // Raises DTR and RTS. Fails on devices without modem lines (a pty); callers
    // treat that as harmless.
    bool RaiseModemLines();
    // The modem status as ModemLine bits; false when the device has none.
    bool ModemStatus(int& lines);
    // Discards what was received and not read, and what was written and not sent.
    bool Purge();

    // Bytes read (> 0), 0 when nothing is waiting, -1 on an error or hang-up
    // (LastError(); 0 when the device reported end of file).
    qint64 Read(char* buffer, qint64 capacity);
    // Bytes taken (may be fewer than size), 0 when the device takes nothing now, -1 on an error.
    qint64 Write(const char* data, qint64 size);

    // Waits until the device can be read (or, with forWrite, written), Wake() is
    // called, or the time-out passes (< 0: none). A Wake() made before the call
    // is not lost. HangUp: the device went away (a pulled adapter, a closed pty master);
    // LastError() is then 0.
    WaitStatus Wait(bool forWrite, const Deadline& deadline);
    WaitStatus Wait(bool forWrite, int timeoutMs = -1) { return Wait(forWrite, Deadline(timeoutMs)); }
    // Ends a Wait (or the next one); any thread.
    void Wake();

    // errno of the last failed call, and a text for the user naming the reason.
    int LastError() const { return m_lastError.load(); }
    QString ErrorText() const { return m_strError; }
    // The system's text for an errno value, with a hint for the usual cases
    // (permission: membership of the "dialout" group).
    static QString DescribeError(int error);
    // Whether errno means that the device is gone rather than a single failed call.
    static bool IsDeviceGone(int error);

private:
    bool Fail(const QString& what);

    int m_fd = -1;
    WakeablePoll m_wake;
    std::atomic<int> m_lastError{0};
    QString m_strError;
};

} // namespace vx
