#pragma once
// A serial data source: one tty device (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, a
// pty) with its monitor thread, which reads the device, hands the bytes to the
// stream parser, writes the queued command texts and tells the owner window about
// port events. The serial command target bound to the port sends through it.
//
// Threads: the user-interface thread opens, starts, suspends, resumes, closes and
// destroys the port; the target's sender thread and the user-interface thread queue
// texts; only the monitor thread reads, writes and parses. The monitor blocks in a
// wait on the device that queueing and stopping end; it is stopped by a flag, a
// wake-up and a join, never suspended or abandoned.
//
// Locks: the port lock (recursive) is held around each read and its hand-over to
// the parser and around each write of queued texts; it is taken before
// vx::ModelLock(), never while holding it. The queue has a lock of its own, so
// queueing never waits for the port lock. Never open, close or destroy a running
// port while holding vx::ModelLock(): the parser may be waiting for it.
//
// The stream parser (SerialPortParser.cpp) runs on the monitor thread. It reads the
// parser settings once per chunk and handles each complete message (template lookup,
// values, distribution) under vx::ModelLock(); the user-interface thread changes the
// settings, templates and subscriptions under the same lock, so every message is
// parsed with one consistent set of settings.
//
// The header of the messages is the source's prefix (m_bUsePrefix the header flag,
// m_strPrefix the header text, m_szPrefix its bytes, m_nPrefixLength the number of
// bytes a packet's header is compared on).

#include "links/DataSourceBase.h"
#include "platform/SerialDevice.h"
#include "platform/ThreadWake.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CArchive;
class COutputWindow;
class CSerialPort;
class CUDPTargetCommand;

// Port events for the owner window, numbered as the window messages they stand for.
constexpr int WM_SERIAL_CTS = 0x0400 + 2;
constexpr int WM_SERIAL_DSR = 0x0400 + 3;
constexpr int WM_SERIAL_ERR = 0x0400 + 4;
constexpr int WM_SERIAL_RING = 0x0400 + 5;
constexpr int WM_SERIAL_RXCHAR = 0x0400 + 7;
constexpr int WM_SERIAL_RXFLAG = 0x0400 + 8;
constexpr int WM_SERIAL_TXEMPTY = 0x0400 + 9;
// The frame records this one too (flag 9); no port raises it.
constexpr int WM_SERIAL_EXTRA = 0x0400 + 29;

// Implemented by the owner window given to OpenPort (the main frame). Calls arrive
// queued on the owner's thread, never from the monitor thread; the monitor never
// waits for them. Repeats of one kind raised before the owner got to them arrive as
// one call.
class ISerialPortEvents
{
public:
    virtual ~ISerialPortEvents() = default;
    virtual void OnSerialNotification(int message, CSerialPort* port) = 0;
};

// The device control settings as the wizard shows them.
struct SerialDcb
{
    qint32 BaudRate = 9600;
    quint8 ByteSize = 8;
    quint8 Parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    quint8 StopBits = 0;   // 0 one, 1 one and a half, 2 two
};

class CSerialPort : public CDataSourceBase
{
public:
    // Watched port events (the event mask).
    enum EventMask : int {
        EV_RXCHAR = 0x0001,
        EV_RXFLAG = 0x0002,
        EV_TXEMPTY = 0x0004,
        EV_CTS = 0x0008,
        EV_DSR = 0x0010,
        EV_ERR = 0x0080,
        EV_RING = 0x0100,
    };
    // What every caller watches.
    static constexpr int kDefaultEventMask = EV_CTS | EV_RXCHAR;
    static constexpr int kDefaultWriteBufferSize = 1024;
    static constexpr int kMaxWriteBufferSize = 64 * 1024;
    // Texts queued and not yet written; beyond this the oldest is dropped.
    static constexpr int kMaxQueuedTexts = 16;
    // Bytes taken from the device per read.
    static constexpr int kReadChunk = 4096;
    static constexpr int kNotificationFlagCount = 10;
    // One message is assembled in a buffer of this size: at most kMaxMessageBytes
    // bytes, and room for a terminating zero.
    static constexpr int kReceiveBufferSize = 1024;
    static constexpr int kMaxMessageBytes = kReceiveBufferSize - 1;
    // Bytes of a packet compared with the header, at most.
    static constexpr int kMaxHeaderBytes = 32;
    // The smallest port record the archive can hold (empty texts, no templates).
    static constexpr int kMinRecordBytes = 4 + 1 + 1 + 16 + 1 + 5 + 4 + 4 + 1 + 11 * 4;
    static constexpr qint32 kMaxListCount = 32000;
    // Fixed part of a write's time-out; the time the bytes take on the line is added twice.
    static constexpr int kWriteTimeoutMs = 100;

    CSerialPort();
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    int Kind() const override { return SOURCE_SERIAL; }
    // A serial source is paused and resumed through its monitor's running flag;
    // its data reset does nothing.
    // Resuming a port whose device went away opens the device again first (the
    // user's way back: Run, or the source pane's "Receive").
    int ResumeReceiving() override;
    int PauseReceiving() override { return SuspendMonitor(); }
    bool IsReceiving() const override { return m_bRunning.load(); }
    int ResetData() override { return 0; }
    // The external id of a serial template is its id.
    CUDPSourceSensorItem* AddSensor(qint32 id, const QString& name) override;
    // Moves the panel (x below 20 puts it at 0) and lays its parts out.
    void MovePanel(qint32 x, qint32 y) override;
    void LayoutPanel();

    // The name a new serial source gets: "Serial " and its device.
    static QString DefaultName(const QString& devicePath);

    // The record (storing or loading). A loaded port is not open; its first package
    // gives back the packet length and the device path. Throws CArchiveException.
    void Serialize(CArchive& ar);

    // Template and command lists (user-interface thread).
    // Appends a copy of each of the other port's templates (definitions only, no
    // subscribers), carrying this port's id. The copies keep their template ids, so
    // that windows and charts bound by id find them again after a save.
    void CopySensorsFrom(const CSerialPort& other);
    // Unbinds the windows using the command, takes it out of both lists and deletes it.
    int DeleteCommand(CUDPTargetCommand* command);
    // Every bound window whose command is this one loses its target and command
    // binding and leaves the bound-window list.
    int UnbindCommand(CUDPTargetCommand* command);
    // Empties the selections and the bound-window list; deletes every template (with
    // its subscribers) and every command. Windows are not told: callers unbind first.
    void ClearLists();

    // Opens and configures the device (ending a running monitor first): raw bytes at
    // the given line settings, DTR and RTS raised, no flow control. A device that does
    // not open or cannot be configured leaves the port closed: false, the reason in
    // GetFailureText() and a line in the activity log. Modem lines that the device
    // lacks (a pty) are no failure.
    bool OpenPort(QObject* owner, const QString& devicePath, int baud, char parity, int dataBits, int stopBits,
                  int eventMask = kDefaultEventMask, int writeBufferSize = kDefaultWriteBufferSize);
    // Sets the running flag and starts the monitor thread (or lets a suspended one go
    // on). 1, or 0 with the running flag clear when the port is not open or no thread
    // could be made.
    int StartPortThread();
    // The monitor goes on waiting, reading and dropping what arrives (nothing is
    // parsed, nothing written) until ResumeMonitor. Both return 1.
    int SuspendMonitor();
    int ResumeMonitor();
    // Ends the monitor, drops queued texts, closes the device and clears the state flags.
    void ClosePort();

    // Queues one text (Latin-1 bytes, up to a zero byte) for the monitor to write,
    // with a line feed when asked. A text longer than the write buffer (less the line
    // feed) is cut; with kMaxQueuedTexts waiting, the oldest is dropped. Both are
    // traced. False (nothing queued) when the port is not open. Any thread.
    bool QueueSend(const QByteArray& text, bool appendLineFeed);
    bool QueueSend(const QString& text, bool appendLineFeed);

    void GetDcb(SerialDcb& dcb) const { dcb = m_dcb; }

    // State, for the panel: the device is held; it was configured; the monitor is
    // meant to run and exists; a monitor thread exists and has not ended.
    bool IsOpen() const { return m_bOpen.load(); }
    bool IsConfigured() const { return m_bConfigured.load(); }
    bool IsRunning() const { return m_bRunning.load() && m_nThreadAlive.load() != 0; }
    bool IsThreadAlive() const { return m_nThreadAlive.load() != 0; }
    // The device went away while the port was open; cleared when it opens again.
    bool DeviceWentAway() const { return m_bDeviceGone.load(); }
    // Opens the device that went away again, with the settings it had, and starts the
    // monitor. False (with a line in the activity log) when it is still missing.
    bool ReopenDevice();
    // Why the port is not open (open or configuration failure, vanished device); empty otherwise.
    QString GetFailureText() const;
    // Bytes read and dropped while the monitor was suspended.
    qint64 GetDroppedByteCount() const { return m_nDroppedBytes.load(); }

    // Notification flags (user-interface thread): the owner sets one when it gets its message.
    quint8 GetNotificationFlag(int index) const;
    // The flag a message sets, or -1 for none.
    static int NotificationFlagIndex(int message);
    void RecordNotification(int message);
    // The canvas clears them once it has drawn the panel's lamps.
    void ClearNotificationFlags();

    // The stream parser's entry: every chunk read while running, in order, on the
    // monitor thread with the port lock held. The chunk is framed byte by byte; each
    // complete message is matched and distributed, counted in the message rate and,
    // while the terminal is shown, kept in the raw-row ring.
    void ReadIncoming(const char* data, qsizetype size);
    // Header: the text, its Latin-1 bytes cut to length (0..32) and the header flag on.
    void SetHeader(const QString& text, int length);
    // 0 when the text is the header text, ignoring case.
    int CompareHeader(const QString& text) const;
    // Sets the packet length and the first package's first integer, which stores it.
    void SetPacketLength(qint32 length);
    // Messages dropped because they did not fit the receive buffer.
    qint64 GetOverflowCount() const { return m_nOverflows.load(); }
    // Sees every chunk before the parser (tests, raw traces). Any thread.
    using IncomingTap = std::function<void(const char* data, qsizetype size)>;
    void SetIncomingTap(IncomingTap tap);

    // Settings with which the port was last opened.
    qint32 m_nBaudRate = 9600;
    char m_cParity = 'N';
    qint32 m_nDataBits = 8;
    qint32 m_nStopBits = 1;
    // CExtraInfoPackage records (owning); the constructor puts one in. The first one's
    // first text carries the device path in the project file.
    CNodeList m_packages;
    // The port number kept by the project file, and the device the port opens.
    qint32 m_nPortNumber = 0;
    QString m_strDevicePath;

    // Parser settings (change them under vx::ModelLock()).
    bool m_bTextMode = true;          // comma-delimited lines; else byte-positioned packets
    bool m_bMultiSensor = false;      // stored, no effect on parsing
    qint32 m_nValueOffset = 0;        // byte position of a packet's first value
    qint32 m_nValueWidth = 0;         // 2: signed 16-bit values; else 4-byte floats
    qint32 m_nValuesPerPacket = 0;
    qint32 m_nPacketLength = 0;       // bytes that complete a packet (0 or less: every byte)
    qint32 m_nReserved[3] = {};       // archived, read by nothing

    // Commands of the port (owned), their selection and the windows bound to them.
    CNodeList m_commands;
    CNodeList m_selectedCommands;
    CNodeList m_boundWindows;
    RECT m_rcAutoParse;               // the panel's auto-parse box

private:
    // The parser settings one chunk is parsed with.
    struct ParseSettings
    {
        bool textMode = true;
        bool useHeader = false;
        QString headerText;
        char headerBytes[kMaxHeaderBytes] = {};
        int headerLength = 0;     // bytes of headerBytes compared
        qint32 valueOffset = 0;
        qint32 valueWidth = 0;
        qint32 valuesPerPacket = 0;
        qint32 packetLength = 0;
    };
    ParseSettings SnapshotParseSettings() const;
    // Adds one byte to the message; true when the message is complete.
    bool FrameByte(const ParseSettings& s, char c);
    void Overflow(const ParseSettings& s, char c);
    void HandleMessage(const ParseSettings& s);
    void HandleTextLine(const ParseSettings& s);
    void HandlePacket(const ParseSettings& s);
    // Reads the device settings into the structure the wizard shows.
    void UpdateDcb();

    static int PortMonitorThread(CSerialPort* port);
    int MonitorLoop();
    // Writes every queued text; false once the device is gone.
    bool SendQueued();
    enum class WriteResult { Written, Failed, Gone };
    WriteResult WriteAll(const QByteArray& text);
    void RaiseNotifications();
    void PostNotification(unsigned bits);
    void DeliverNotifications();
    void DeviceGone(int error);
    void StopMonitor();
    void SetFailure(const QString& text);
    void LogFailure(const QString& text);
    bool HasQueuedText();

    mutable std::recursive_mutex m_portLock;
    vx::SerialDevice m_device;
    std::thread m_monitorThread;
    std::atomic<int> m_nThreadAlive{0};
    std::atomic<bool> m_bShutdown{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bConfigured{false};
    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bDeviceGone{false};
    std::atomic<qint64> m_nDroppedBytes{0};
    int m_nEventMask = kDefaultEventMask;
    QString m_strMonitorPath;   // the device the running monitor serves

    mutable std::mutex m_queueLock;   // the queue and the failure text
    std::deque<QByteArray> m_writeQueue;
    std::atomic<int> m_nWriteBufferSize{kDefaultWriteBufferSize};
    QString m_strFailure;

    SerialDcb m_dcb;
    IncomingTap m_incomingTap;

    // Notifications run on the thread that made the port; one still pending when the
    // port goes is discarded with it.
    vx::ThreadWake m_notifier{[this] { DeliverNotifications(); }};
    QPointer<QObject> m_pOwner;
    std::atomic<unsigned> m_pendingNotify{0};
    quint8 m_notifyFlags[kNotificationFlagCount] = {};

    // Parser state (monitor thread only).
    char m_receiveBuffer[kReceiveBufferSize] = {};
    qint32 m_nReceiveCount = 0;
    bool m_bDiscarding = false;       // skipping an overlong message up to its line feed
    bool m_bLastTextMode = true;      // framing of the held bytes
    QStringList m_fields;             // the message's fields or values, reused
    std::atomic<qint64> m_nOverflows{0};
};
