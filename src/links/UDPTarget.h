#pragma once
// A UDP target: one destination address and port to which commands leave as
// UDP datagrams, sent by the target's sender thread (CDataSender) or directly for
// test sends. Owned by the UDP manager's target list.
//
// Threads: the sender thread sends under vx::ModelLock() during its passes; every
// send, the socket set-up and the send buffer are used under the same lock, so the
// user-interface thread's test sends and reconfiguration never overlap a pass.

#include "links/DataTargetBase.h"
#include "links/UDPManager.h"
#include "platform/UdpSocket.h"

#include <QString>
#include <QStringList>

class CArchive;

class CUDPTarget : public CDataTargetBase
{
public:
    static constexpr int kSendBufferSize = 1024;
    // The longest text sent: the send buffer keeps room for its terminating zero.
    static constexpr int kMaxTextBytes = kSendBufferSize - 1;
    // A dotted IPv4 address needs no more.
    static constexpr int kMaxAddressText = 15;
    static constexpr quint32 kNoAddress = 0xFFFFFFFFu;   // an address text that did not convert
    static constexpr qint32 kMaxCommands = 32000;

    // Family, port and address (host byte order) of the destination.
    using DestAddress = CUDPManager::LinkAddress;

    CUDPTarget();
    // Stops the sender first (it uses the socket), then the base unbinds the windows
    // and deletes the commands.
    ~CUDPTarget() override;

    int Kind() const override { return TARGET_UDP; }

    // The record; loading composes every command again (in list order, counting the
    // sequence) and sets the socket up. Throws CArchiveException.
    void Serialize(CArchive& ar);

    // Converts and stores the address text and port, opens an unbound UDP socket
    // and zeroes the send buffer. An address that does not convert makes every
    // send fail.
    void CreateSocket(const QString& address, int port);
    void CloseSocket();
    QString GetIPAddress() const;
    int GetPort() const { return m_nPort; }
    int UdpPort() const override { return m_nPort; }

    // The command's output buffer, up to its first zero byte, as one datagram:
    // 1 sent, 0 failed (traced).
    int SendCommandMessage(CUDPTargetCommand& command);
    int SendCommand(CUDPTargetCommand& command) override { return SendCommandMessage(command); }
    // The window's own text (a slider: "%s,%.*f" with its value in single
    // precision) as one datagram; kept in the ring when sent; the window made
    // inactive either way. Returns 0.
    int SendOutputWindowCommand(COutputWindow& window) override;
    // The canvas's test send: with a sender and the window's action 1 or 2, the
    // window's command (text, values or custom) at once as a 509-byte datagram. Returns 0.
    int DoOutputWindowAction(COutputWindow& window);

    // Raw bytes to the destination; the bytes sent or -1 (errno in *error).
    qint64 SendDatagram(const char* data, qint64 size, int* error = nullptr);
    // The text through the send buffer (cut at kMaxTextBytes) at its length.
    qint64 SendText(const QByteArray& text, int* error = nullptr);
    qint64 SendText(const char* text, qint64 size, int* error = nullptr);

    // The panel names the destination port.
    QString PanelPortText() const override { return QString::number(m_nPort); }

    vx::UdpSocket m_socket;
    DestAddress m_destAddress;
    qint32 m_nPort = 0;
    quint32 m_ulAddress = kNoAddress;   // host byte order
    QString m_strIPAddress;
    char m_sendBuffer[kSendBufferSize];
    qint32 m_nReserved[3] = {0, 0, 0};
};
