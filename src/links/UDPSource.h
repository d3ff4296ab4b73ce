#pragma once
// A UDP source: one local UDP port on which a device or program sends its sensor
// data, as comma-delimited text rows or byte-positioned binary records. It holds
// the decoding settings its receiver thread reads (DataReceiverUdp.cpp), its
// socket, its record button and its panel on the canvas; templates, prefix, ring,
// rate and thread come from CDataSourceBase.
//
// A binary record is, by default, one signed id byte, three skipped bytes and
// eight little-endian floats: stride 36, values at offset 4 from the id byte.
//
// Threads: the user-interface thread changes settings and templates holding
// vx::ModelLock(); the receiver handles each datagram under the same lock. The
// socket is set up, and closed, only while no receiver runs.

#include "links/DataSourceBase.h"
#include "links/PanelBlinkButton.h"
#include "platform/Color.h"
#include "platform/UdpSocket.h"

#include <QPoint>
#include <QString>
#include <atomic>

class CArchive;
class CDataReceiver;
class CFrameLinks;
class QObject;

class CUDPSource : public CDataSourceBase
{
public:
    // Asked of the system so that a burst waits in the socket while the receiver is busy.
    static constexpr int kReceiveBufferBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultRecordStride = 36;
    static constexpr int kDefaultValueOffset = 4;
    static constexpr int kReservedCount = 3;

    // Panel geometry and colours (0x00BBGGRR).
    static constexpr int kTitleHeight = 20;
    static constexpr int kRowsHeight = 1404;     // the open raw list below the panel
    static constexpr int kRowPitch = 14;
    static constexpr COLORREF kSelectionColor = vx::Rgb(110, 157, 198);
    static constexpr COLORREF kPanelColor = vx::Rgb(46, 52, 63);
    static constexpr COLORREF kTitleGradientLeft = vx::Rgb(147, 150, 159);
    static constexpr COLORREF kRowsColor = vx::Rgb(176, 180, 190);
    // Canvas image-list indexes.
    enum PanelImage : int {
        IMAGE_LOG_BLINK_A = 42,
        IMAGE_LOG_BLINK_B = 40,
        IMAGE_LOG_IDLE = 101,
        IMAGE_STOPPED = 48,
        IMAGE_RUNNING = 50,
        IMAGE_LIST_CLOSED = 61,
        IMAGE_LIST_OPEN = 62,
    };
    enum PanelState { PANEL_OFF, PANEL_PAUSED, PANEL_ON };

    // Where the painter puts each part of the panel (panel coordinates of the canvas).
    struct PanelLayout
    {
        bool selected = false;
        RECT selectionBar;    // 2 px right of the panel, 6 px wide, while selected
        RECT panel;
        RECT titleStrip;      // gradient, title centred
        RECT infoStrip;       // id left, sensor count centred, status right
        QPoint activityImage;
        QPoint listImage;
        RECT rows;            // empty while the list is closed
        RECT hintArea;        // the empty list's two centred hint lines
    };

    // The address the socket is bound to: family, port and address (host order).
    struct LocalAddress
    {
        quint16 family = 0;
        quint16 port = 0;
        quint32 address = 0;
    };

    CUDPSource();
    // Stops the receiver and closes the socket; the base deletes the templates.
    ~CUDPSource() override;

    int Kind() const override { return SOURCE_UDP; }

    // The source's record: settings, panel, prefix, templates. Loading sets the socket
    // up again and moves the panel to its loaded corner. Throws CArchiveException.
    void Serialize(CArchive& ar);

    // Stores the address text and port and makes a new IPv4 socket bound to any local
    // address on the port (a running receiver is stopped first). Returns 0.
    int CreateSocket(const QString& address, int port);
    // Address reuse, then bind; m_bSocketOptionSet and m_bBound tell the outcome. Returns 0.
    int BindSocket();
    // Closes the socket (only with no receiver running).
    void CloseSocket();
    vx::UdpSocket& Socket() { return m_socket; }

    // Takes the settings of the configuration dialog's working copy; the socket stays
    // as it is until it is set up again. Returns 0.
    int CopySettingsFrom(const CUDPSource& other);

    // Moves the panel (x below 20 gives 0) and the record button with it.
    void MovePanel(qint32 x, qint32 y) override;
    void MovePanelTo(qint32 x, qint32 y) { MovePanel(x, y); }
    // The raw list below the panel opens and closes with the flag.
    void SetShowActivity(bool show) override;

    // Creates the receiver (UDP mode, this source as parent, the owner; notified: the
    // window given, else m_pMainFrame, else the owner) and launches it through
    // m_thread, to be released by m_thread.Start(). Returns 0.
    int StartReceiverThread(QObject* owner, QObject* notifyWindow = nullptr);
    // Asks the receiver to stop and wakes it; StopThread then joins it.
    void StopReceiving();
    CDataReceiver* GetReceiver() const;

    // The record button: a click toggles the row log and the blinking.
    bool HitTestLogButton(QPoint point) const { return m_logButton.HitTest(point); }
    void ToggleLogRows();

    // Whether a system command from this sender is taken: any sender while the address
    // text is empty or "0.0.0.0", else only the address it names.
    bool AcceptsCommandsFrom(quint32 address) const;

    // Panel parts for the painter.
    PanelState GetPanelState() const;
    QString GetTitleText() const;          // "%s  Port: %d"
    QString GetIdText() const;             // "ID: %d"
    QString GetSensorCountText() const;    // "[%d sensors]"
    QString GetStatusText() const;         // "[ON] %0.1f dg/sec", "[PAUSED] ...", "[OFF] ..."
    int GetActivityImage() const;
    int GetListImage() const;
    PanelLayout GetPanelLayout() const;
    static QString EmptyListHint(int line);   // the two lines of an empty raw list

    CFrameLinks* m_pMainFrame = nullptr;   // gets WM_SENSOR_ACTIVITY; set before the receiver starts
    vx::UdpSocket m_socket;
    LocalAddress m_localAddress;
    qint32 m_nPort = 0;
    QString m_strIPAddress;
    bool m_bSocketOptionSet = false;
    bool m_bBound = false;
    bool m_bCommaDelimited = false;      // text rows; else binary records
    qint32 m_nFirstRecordOffset = 0;
    bool m_bMultiSensor = false;         // binary records follow one another
    qint32 m_nRecordStride = 0;
    qint32 m_nValueOffset = 0;           // from the record's id byte
    qint32 m_nReserved[kReservedCount] = {};
    std::atomic<bool> m_bLogRows{false};   // the receiver writes text rows to "VLWriteTest.csv"
    PanelBlinkButton m_logButton;
};
