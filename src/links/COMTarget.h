#pragma once
// A serial command target: the commands of one serial port's device. Its sender
// thread polls the output windows bound to it and hands due commands to the port,
// which writes them with a line feed. Created with its serial source, owned by the
// COM-target manager, shown as a panel in the right column of the canvas.
//
// Threads: the sender thread and the user-interface thread (the output-window
// dialogs' tests) both send; both hold vx::ModelLock() around a send, as around
// every change of the commands, windows and port binding.

#include "links/DataTargetBase.h"

#include <QList>
#include <QPoint>
#include <QString>

class CArchive;
class COutputWindow;
class CSerialPort;
class CUDPTargetCommand;

class CCOMTarget : public CDataTargetBase
{
public:
    static constexpr int kSendBufferSize = 512;
    // The smallest record: id, two empty texts, the panel, a flag, four int32 and the count.
    static constexpr int kMinRecordBytes = 4 + 1 + 1 + 16 + 1 + 4 * 4 + 4;
    static constexpr qint32 kMaxCommands = 32000;

    CCOMTarget();
    ~CCOMTarget() override;

    int Kind() const override { return TARGET_COM; }
    qint32 GetPortId() const override { return m_nPortId; }
    // The registry's immediate send (the command builder's "Test"): the command's
    // 512-byte hand-over to the port, as a press sends it. 1 sent, 0 not.
    int SendCommand(CUDPTargetCommand& command) override { return SendCommand(&command, nullptr); }

    // The record (storing or loading). Loaded commands are composed at once, in list
    // order; the port binding is restored by the caller from m_nPortId. Throws
    // CArchiveException.
    void Serialize(CArchive& ar);

    // Binds the target to a port (or to none) and takes its id.
    void SetPort(CSerialPort* port);
    CSerialPort* GetPort() const { return m_pPort; }
    // The bound port's device, for the panel; "(none)" without a port.
    QString PanelPortText() const override;
    // Sends go out only through an open port.
    bool TransportOpen() const override;
    QString NotSendingReason() const override;

    void ClearSendBuffer();
    // Queues the output window's own text (a slider's text and value) on the port
    // with a line feed, keeps it in the ring while the panel is open and clears the
    // window's active state. Returns 0.
    int SendOutputWindowCommand(COutputWindow& window) override;
    // Hands the text (up to length bytes and its first zero byte) to the port, which
    // appends a line feed. False without an open port.
    bool QueueSerialText(const char* text, int length) override;

    // The sender thread is the base's (StartSenderThread, Start, StopThread) in serial mode.
    // A running sender is asked to stop (it ends at its next pass).
    void StopSending();
    // The sender's serial sends, on the calling thread: a window's slot, or a command
    // as its 512-byte hand-over. 0 without a sender, else 1.
    int SendWindowCommand(COutputWindow* window, int slot);
    int SendCommand(CUDPTargetCommand* command, COutputWindow* window);

    // What the canvas draws for the panel.
    struct PanelLayout
    {
        RECT marker;            // selection bar; empty when not selected
        RECT panel;
        RECT titleBand;         // horizontal gradient kTitleLeftColor -> kPanelColor
        QString title;          // centred in the title band
        RECT statusLine;        // left aligned, 4 pixels in
        QString status;
        int senderImage = kImageSenderIdle;
        QPoint senderImageAt;
        int rowsImage = kImageRowsClosed;
        QPoint rowsImageAt;
        RECT rows;              // the raw-row area; empty when hidden
        bool showHints = false; // the ring never held a row: PanelHintLines()
        RECT hintRect;          // first hint centred here; the second 24 pixels lower
    };
    // The two lines an empty raw-row list shows: a serial target sends no UDP.
    static QStringList PanelHintLines();
    // One line of the raw-row list, newest first.
    struct RowLine
    {
        RECT rect;
        QString text;
        bool perChar = false;   // draw text's characters one by one, kCharPitch apart
    };
    // Panel colours (0x00BBGGRR) and geometry.
    static constexpr quint32 kMarkerColor = 0xC69D6E;
    static constexpr quint32 kPanelColor = 0x3F342E;
    static constexpr quint32 kTitleLeftColor = 0x9F9693;
    static constexpr quint32 kRowsColor = 0x9F9693;
    static constexpr int kTitleHeight = 20;
    static constexpr int kRowsHeight = 1404;
    static constexpr int kRowHeight = 14;
    static constexpr int kCharPitch = 7;
    static constexpr int kMaxRowBytesShown = 50;

    // Lays the panel out (and remembers the raw-row area in m_rcRows).
    PanelLayout LayoutPanel();
    QList<RowLine> RawRowLines() const;

    CSerialPort* m_pPort = nullptr;   // not owned
    char m_sendBuffer[kSendBufferSize];
    qint32 m_nPortId = 0;
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nReserved3 = 0;
    quint8 m_bPanelFlag = 0;
};
