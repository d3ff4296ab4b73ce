/*
 * Sends texts and command buffers as UDP datagrams to one IPv4 destination. CreateSocket converts
 * the address text and port into m_destAddress, and SendDatagram checks that result before each
 * send, so a bad setting shows up as a failed send and not as an error at set-up. SendText goes
 * through the shared m_sendBuffer, while SendCommandMessage sends from the command's own buffer.
 * These methods take vx::ModelLock() and call one another while holding it, so the lock must allow
 * re-entry by the same thread.
 */
#include "links/UDPTarget.h"

#include "display/OutputWindow.h"
#include "links/DataSender.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QHostAddress>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace {

// A dotted IPv4 address, host byte order; kNoAddress when the text is none.
quint32 ConvertAddress(const QString& text)
{
    // Measured before trimming, so surrounding spaces count towards the 15 characters.
    if (text.size() > CUDPTarget::kMaxAddressText)
        return CUDPTarget::kNoAddress;
    const QByteArray bytes = vx::ToLatin1(text.trimmed());
    in_addr in {};
    if (bytes.contains('\0') || ::inet_pton(AF_INET, bytes.constData(), &in) != 1)
        return CUDPTarget::kNoAddress;
    return ntohl(in.s_addr);
}

} // namespace

CUDPTarget::CUDPTarget()
{
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
}

CUDPTarget::~CUDPTarget()
{
    // the sender uses the socket and the send buffer, which go before the base's destructor runs
    StopThread();
}

void CUDPTarget::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::ModelLocker lock(vx::ModelLock());
        ar << qint32(id) << m_strName << m_strDescription << m_strIPAddress << m_nPort;
        vx::SerializeRect(ar, m_rcPanel);
        ar << bool(m_bShowActivity) << m_nReserved[0] << m_nReserved[1] << m_nReserved[2];
        vx::WriteCountedRecords<CUDPTargetCommand>(ar, m_commands);
        return;
    }

    m_bSelected = false;
    // Kept aside until the commands have been read; if reading throws, id still has its former
    // value.
    const qint32 loadedId = ar.ReadInt();
    m_strName = ar.ReadString();
    m_strDescription = ar.ReadString();
    m_strIPAddress = ar.ReadString();
    m_nPort = ar.ReadInt();
    vx::SerializeRect(ar, m_rcPanel);
    m_bShowActivity = ar.ReadBool();
    for (qint32& reserved : m_nReserved)
        reserved = ar.ReadInt();
    const qint32 count = ar.ReadCount(kMaxCommands, CUDPTargetCommand::kMinRecordBytes, "commands");
    vx::Trace(lcLinks, QStringLiteral("Loading UDP Data Target: %1, ID: %2, with %3 commands\n")
                           .arg(m_strName).arg(loadedId).arg(count));
    vx::ReadRecords<CUDPTargetCommand>(ar, count, [this](CUDPTargetCommand* command) {
        BuildCommandText(*command);
        AddCommand(command);
    });
    id = loadedId;
    // m_ulAddress and m_destAddress are not part of the record; they are derived again here from
    // the loaded text and port.
    CreateSocket(m_strIPAddress, m_nPort);
}

void CUDPTarget::CreateSocket(const QString& address, int port)
{
    // Covers the whole change, so no send can pair the new address with the old port or socket.
    vx::ModelLocker lock(vx::ModelLock());
    m_strIPAddress = address;
    m_nPort = port;
    m_ulAddress = ConvertAddress(address);
    m_socket.Open();
    // a port outside 1..65535 is kept as typed and makes every send fail
    m_destAddress = {AF_INET, quint16(port >= 1 && port <= 65535 ? port : 0), m_ulAddress};
    vx::Trace(lcLinks, QStringLiteral("\nCUDPTarget %1 Starting with UDP send configuration: %2:%3\n")
                           .arg(m_strName, QHostAddress(m_ulAddress).toString())
                           .arg(port));
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
}

void CUDPTarget::CloseSocket()
{
    vx::ModelLocker lock(vx::ModelLock());
    m_socket.Close();
}

QString CUDPTarget::GetIPAddress() const
{
    // The copy is made under the lock because CreateSocket may replace the string from another
    // thread.
    vx::ModelLocker lock(vx::ModelLock());
    return m_strIPAddress;
}

qint64 CUDPTarget::SendDatagram(const char* data, qint64 size, int* error)
{
    vx::ModelLocker lock(vx::ModelLock());
    int code = 0;
    // Stays -1 when a check below refuses the send. The code is then EBADF for a closed socket or
    // EDESTADDRREQ for an unusable destination; a successful send reports 0 and is the only case
    // counted.
    qint64 sent = -1;
    if (!m_socket.IsOpen())
        code = EBADF;
    else if (m_destAddress.port == 0 || m_destAddress.address == kNoAddress)
        code = EDESTADDRREQ;
    else if ((sent = m_socket.SendTo(data, size, m_destAddress.address, m_destAddress.port)) < 0)
        code = m_socket.LastError();
    else
        CountSent();
    if (error)
        *error = code;
    return sent;
}

qint64 CUDPTarget::SendText(const QByteArray& text, int* error)
{
    return SendText(text.constData(), text.size(), error);
}

qint64 CUDPTarget::SendText(const char* text, qint64 size, int* error)
{
    // Held from filling the buffer to sending it, so another text cannot overwrite it in between.
    vx::ModelLocker lock(vx::ModelLock());
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    // A negative size becomes 0 and 2000 becomes 1023, which leaves the last byte of the cleared
    // buffer zero. The caller can tell a cut text from the returned length.
    const int n = int(qBound(qint64(0), size, qint64(kMaxTextBytes)));
    std::memcpy(m_sendBuffer, text, size_t(n));
    return SendDatagram(m_sendBuffer, n, error);
}

int CUDPTarget::SendCommandMessage(CUDPTargetCommand& command)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Bounded by the buffer's size, so a completely filled buffer without a zero byte is sent
    // whole.
    const qint64 n = qint64(strnlen(command.m_outputBuffer, sizeof command.m_outputBuffer));
    int error = 0;
    if (SendDatagram(command.m_outputBuffer, n, &error) < 0) {
        vx::Trace(lcLinks, vx::Format("\n*************\n************\nUDPTarget: winsock SendCommandMessage failed with "
                                      "error: %d\n*************\n************\n",
                                      error));
        return 0;
    }
    return 1;
}

int CUDPTarget::SendOutputWindowCommand(COutputWindow& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    const QByteArray bytes = OutputWindowText(window);
    const qint64 sent = SendText(bytes);
    // m_sendBuffer still holds this text, because the lock has been kept since SendText filled it.
    // A failed send leaves no row.
    if (sent >= 0 && m_bShowActivity)
        m_rawRows.AddOutgoing(COMMAND_CUSTOM, m_sendBuffer, int(sent), true);
    window.SetActive(false);
    return 0;
}

int CUDPTarget::DoOutputWindowAction(COutputWindow& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Gives null both without a thread and for a thread of another type; nothing is sent then.
    auto* sender = dynamic_cast<CDataSender*>(m_sender.GetThread());
    if (!sender || (window.m_nAction != 1 && window.m_nAction != 2))
        return 0;
    vx::Trace(lcLinks, QStringLiteral("pUDPTarget OUTPUTWIN_ACTION_COMMAND\n"));
    CUDPTargetCommand* command = window.GetCommand(0);
    // A range test: it depends on the command types from COMMAND_TEXT to COMMAND_CUSTOM having
    // adjoining values.
    if (command && command->m_nCommandType >= COMMAND_TEXT && command->m_nCommandType <= COMMAND_CUSTOM)
        sender->SendCommandUDP(command, &window, CDataSender::kDatagramBytes);
    return 0;
}

