/*
 * Keeps a project's UDP sources and targets and exchanges checksummed text sentences with a
 * companion program over two sockets. ReadLinkConfig settles the address and send port,
 * CreateLinkSockets turns them into socket addresses, and UDP_BindSocket then binds the receiving
 * end and may watch it. A waiting datagram goes from the notifier through OnLinkSocketReadable to
 * the handler, which fetches it with ReceiveLinkMessage. Outgoing sentences get their checksum
 * first and leave through SendSentence, where a mutex guards the send socket and its address. On
 * shutdown, subscribers go first, then threads are stopped, and only afterwards are the records
 * deleted and the link sockets closed.
 */
#include "links/UDPManager.h"

#include "links/DataReceiver.h"
#include "links/DataSourceMgr.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/CSVFile.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <memory>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

namespace {

void WriteStdout(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// One line of the file, without its line end; only its first MaxConfigLine bytes are
// kept and the rest of a longer line is skipped. False at the end of the file.
bool ReadConfigLine(QFile& file, QByteArray& line)
{
    line.clear();
    // Tells an empty line (true, with nothing in it) from the end of the file (false). A last line
    // without a line feed still counts as a line.
    bool any = false;
    char c = 0;
    while (file.getChar(&c)) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < CUDPManager::MaxConfigLine)
            line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return any;
}

// The next line that is not a comment ("#" first).
bool ReadSettingLine(QFile& file, QByteArray& line)
{
    // Blank lines are not skipped: they are returned as settings, so a blank line ahead of the
    // address is itself taken for the address.
    while (ReadConfigLine(file, line)) {
        if (!line.startsWith('#'))
            return true;
    }
    return false;
}

// A dotted IPv4 address; 0.0.0.0 and 255.255.255.255 are no companion address.
bool ParseLinkAddress(const QByteArray& line, quint32& address)
{
    const QByteArray text = line.trimmed();
    in_addr in {};
    // inet_pton stops at a zero byte and would accept an address followed by one and further text,
    // so such a line is refused first.
    if (text.contains('\0') || ::inet_pton(AF_INET, text.constData(), &in) != 1)
        return false;
    const quint32 host = ntohl(in.s_addr);
    if (host == 0 || host == 0xFFFFFFFFu)
        return false;
    address = host;
    return true;
}

quint16 ToPort(qint32 port)
{
    // Bounded before the cast, which would otherwise wrap: 70000 would become port 4464.
    return quint16(qBound(0, port, 65535));
}

QString Dotted(quint32 address)
{
    return QHostAddress(address).toString();
}

// Each record gets the system model before it reads itself.
template <typename T> void LoadRecords(CArchive& ar, qint32 count, CSystem* system, CNodeList& list)
{
    vx::ReadSharedRecords<T>(ar, count, list, [system](T* object) { object->m_pSystem = system; });
}

} // namespace

int SplitCsvFields(QStringView text, QStringList& fields)
{
    CCSVFile::SplitRow(text, fields);
    return int(fields.size());
}

CUDPManager::CUDPManager() = default;

CUDPManager::~CUDPManager()
{
    Shutdown(true);
}

// Settings go by position: the first line that is not a comment is the address, the second the
// port. A missing line keeps the current value, while an unusable one is replaced by a fixed
// default.
void CUDPManager::ReadLinkConfig(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // the address and the ports stay as they are: the lines name the port really used
        WriteStdout(QStringLiteral("Could not find UDP configuration file. Switching to default config: 127.0.0.1:%1\n")
                        .arg(m_nSendPort)
                        .toLatin1()
                        .constData());
        vx::Trace(lcLinks, QStringLiteral("Could not retrieve port number from configuration file. Using default %1.\n")
                               .arg(m_nSendPort));
        return;
    }

    QByteArray line;
    if (!ReadSettingLine(file, line)) {
        WriteStdout("Could not retrieve IP address from configuration file. Using default 127.0.0.1.\n");
        return;
    }
    quint32 address = 0;
    if (ParseLinkAddress(line, address)) {
        m_ulLinkAddress = address;
    } else {
        WriteStdout("Invalid IP address retrieved from configuration file. Using default 127.0.0.1.\n");
        m_ulLinkAddress = DefaultLinkAddress;
    }

    if (!ReadSettingLine(file, line)) {
        // no port line: the send port stays as it is
        vx::Trace(lcLinks, QStringLiteral("Could not retrieve port number from configuration file. Using default %1.\n")
                               .arg(m_nSendPort));
        return;
    }
    const int port = vx::ToInt(line);
    if (port >= 1 && port <= 65535) {
        m_nSendPort = port;
    } else {
        // This differs from the port used when the line is missing: an out-of-range port selects
        // 27018, whereas a missing line leaves the member at its present value, initially 27020.
        m_nSendPort = FallbackSendPort;
        vx::Trace(lcLinks, QStringLiteral("Invalid port number retrieved from configuration file. Using default %1.\n")
                               .arg(m_nSendPort));
    }
    // the receive port is never taken from the file
}

int CUDPManager::CreateLinkSockets()
{
    // a socket made anew is neither bound nor watched
    StopNotifying();
    m_bReuseSet = false;
    m_bBound = false;

    // A failure to open either socket is only traced and the function still returns 0; IsLinkOpen
    // tells whether both exist.
    if (m_receiveSocket.Open())
        vx::Trace(lcLinks, QStringLiteral("Receiving socket for Brenvix feedback succeeded\n"));
    else
        vx::Trace(lcLinks, vx::Format("socket function failed with error = %d\n", m_receiveSocket.LastError()));

    {
        // Socket and address change under one lock, so a send from the simulation thread cannot
        // pair the new socket with the old address.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (!m_sendSocket.Open())
            vx::Trace(lcLinks, vx::Format("socket function failed with error = %d\n", m_sendSocket.LastError()));
        m_sendAddress = {AF_INET, ToPort(m_nSendPort), m_ulLinkAddress};
    }
    m_receiveAddress = {AF_INET, ToPort(m_nReceivePort), m_ulLinkAddress};

    vx::Trace(lcLinks, QStringLiteral("\n\n\n\n\nStarting with UDP send configuration: %1:%2\n")
                           .arg(Dotted(m_sendAddress.address)).arg(m_sendAddress.port));
    vx::Trace(lcLinks, QStringLiteral("Starting with UDP receive configuration: %1:%2\n")
                           .arg(Dotted(m_receiveAddress.address)).arg(m_receiveAddress.port));
    return 0;
}

bool CUDPManager::UDP_BindSocket(std::function<void()> onReadable)
{
    // Address reuse has to be set before the bind, since it affects how that bind is judged. When
    // this fails the bind is not attempted.
    if (!m_receiveSocket.SetReuseAddress()) {
        vx::Trace(lcLinks, QStringLiteral("\nUDPSender: *********** UDP_BindSocket setsockopt failed ***********\n"));
        m_bReuseSet = false;
        return false;
    }
    vx::Trace(lcLinks, QStringLiteral("\nUDPSender: *********** UDP_BindSocket setsockopt SUCCESS ***********\n"));
    m_bReuseSet = true;

    if (!m_receiveSocket.Bind(m_receiveAddress.port, m_receiveAddress.address)) {
        vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket bind failed ***********\n"));
        m_bBound = false;
        return false;
    }
    vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket bind SUCCESS ***********\n"));
    m_bBound = true;

    if (onReadable) {
        // Binding again with a handler replaces the earlier notifier and handler.
        StopNotifying();
        // the notifier belongs to the calling thread's event loop
        if (QAbstractEventDispatcher::instance()) {
            // A socket notifier works only in a thread with an event dispatcher. Without one, or
            // if the notifier is not valid, m_pNotifier stays empty and the branch below reports
            // it.
            m_pNotifier = std::make_unique<QSocketNotifier>(m_receiveSocket.Descriptor(), QSocketNotifier::Read);
            if (!m_pNotifier->isValid())
                m_pNotifier.reset();
        }
        if (m_pNotifier) {
            m_linkHandler = std::move(onReadable);
            // The notifier is also the context object, so the connection ends with it and the
            // lambda is not called after its deletion.
            QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                             [this] { OnLinkSocketReadable(); });
            vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket WSAAsyncSelect SUCCESS ***********\n"));
            m_bNotifying = true;
            ResetLinkRate();
        } else {
            vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket WSAAsyncSelect Failed ***********\n"));
            m_bNotifying = false;
        }
    }
    // True means bound, even when no notifier could be made; m_bNotifying tells whether datagrams
    // will be announced.
    return true;
}

void CUDPManager::OnLinkSocketReadable()
{
    if (!m_receiveSocket.IsOpen())
        return;
    // a copy: the handler may shut the link down and drop the stored one
    const std::function<void()> handler = m_linkHandler;
    // ReceiveLinkMessage raises this counter on entry, so a read that failed or was refused also
    // counts as an attempt by the handler.
    const quint64 before = m_nReceiveCalls;
    // Tells StopNotifying, should the handler reach it through Shutdown, that the notifier is in
    // the middle of its own signal and must not be deleted on the spot.
    m_bInNotification = true;
    if (handler)
        handler();
    m_bInNotification = false;

    // The socket is tested again because the handler may have closed it.
    if (m_nReceiveCalls == before && m_receiveSocket.IsOpen()) {
        // left unread, the datagram would wake us again and again
        vx::UdpSocket::Datagram d;
        if (m_receiveSocket.Receive(m_szText, TextSize, d, 0) == vx::UdpSocket::RecvStatus::Datagram)
            vx::Trace(lcLinks, QStringLiteral("Companion link: unread datagram of %1 bytes discarded").arg(d.size));
    }
}

void CUDPManager::StopNotifying()
{
    m_linkHandler = nullptr;
    m_bNotifying = false;
    if (!m_pNotifier)
        return;
    // Disabled first, so that it cannot fire again while a deferred deletion is pending. Releasing
    // it leaves m_pNotifier empty, and a new notifier can be made even before the old one is gone.
    m_pNotifier->setEnabled(false);
    if (m_bInNotification)
        m_pNotifier.release()->deleteLater();   // it is emitting right now
    else
        m_pNotifier.reset();
}

bool CUDPManager::ReceiveLinkMessage(QString& text, QString& keyword, QStringList& fields)
{
    ++m_nReceiveCalls;
    text.clear();
    keyword.clear();
    fields.clear();
    // The filler is the character '0', not a zero byte, so the buffer has no terminator to rely
    // on: the length of the text comes from d.size alone.
    std::memset(m_szText, '0', sizeof m_szText);

    vx::UdpSocket::Datagram d;
    const auto status = m_receiveSocket.Receive(m_szText, TextSize, d, 0);
    if (status != vx::UdpSocket::RecvStatus::Datagram) {
        const int error = status == vx::UdpSocket::RecvStatus::Timeout ? EWOULDBLOCK : m_receiveSocket.LastError();
        vx::Trace(lcLinks, vx::Format("UDPSender: recvfrom in host failed with error: %d\n", error));
        return false;
    }
    // Only the address is compared; the companion may send from any port. The test comes before
    // the size tests, so a foreign datagram is counted as foreign whatever its length.
    if (d.fromAddress != m_ulLinkAddress) {
        // only the companion may talk to us over the link
        ++m_nForeignDropped;
        vx::Trace(lcLinks, QStringLiteral("Companion link: datagram from %1:%2 dropped (not the companion address)")
                               .arg(Dotted(d.fromAddress)).arg(d.fromPort));
        return false;
    }
    if (d.truncated) {
        // longer than any sentence: refused whole, as a cut one would be misread
        vx::Trace(lcLinks, vx::Format("UDPSender: recvfrom in host failed with error: %d\n", EMSGSIZE));
        return false;
    }
    if (d.size == 0) {
        vx::Trace(lcLinks, vx::Format("UDPSender: recvfrom in host failed (0 bytes) with error: %d\n", 0));
        return false;
    }

    text = vx::FromLatin1(m_szText, d.size);
    // The empty datagram was turned away above, so there is a first character to look at. Without
    // a leading '$', 41 bytes are counted and refused, while 40 bytes go on to be split like a
    // sentence.
    if (text.at(0) != u'$' && d.size >= MinUnparsedSize) {
        CountLinkRate();
        return false;
    }

    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return true;   // no keyword; the dispatcher ignores it
    // The keyword keeps its '$'. In "$KEY,1,2*3f" the comma is at 4 and the asterisk at 8, so the
    // keyword is "$KEY" and the three characters from 5, "1,2", are split into two fields.
    keyword = text.left(comma);
    const qsizetype star = text.indexOf(u'*', comma + 1);
    // Without an asterisk the length is -1, which takes everything to the end of the text,
    // including a closing line feed.
    const QStringView fieldText = QStringView(text).mid(comma + 1, star < 0 ? -1 : star - comma - 1);
    SplitCsvFields(fieldText, fields);
    return true;
}

namespace {

// Writes the two checksum digits and the line feed after the asterisk at star.
void WriteChecksum(char* text, qsizetype star)
{
    // Starts at 1 to leave out the '$' and stops before the asterisk. For "$AB*" it is 0x41 ^ 0x42
    // = 0x03, giving "$AB*03" and a line feed. The caller must provide star + 4 bytes; nothing is
    // checked here.
    quint8 sum = 0;
    for (qsizetype i = 1; i < star; ++i)
        sum ^= quint8(text[i]);
    static const char digits[] = "0123456789abcdef";
    text[star + 1] = digits[sum >> 4];
    text[star + 2] = digits[sum & 0x0F];
    text[star + 3] = '\n';
}

void TraceNoChecksumPosition()
{
    vx::Trace(lcLinks, QStringLiteral("DataSender Msg: CheckSum position not found\n"));
}

} // namespace

bool CUDPManager::AppendChecksum(QByteArray& text)
{
    const qsizetype star = text.indexOf('*');
    if (star < 0) {
        TraceNoChecksumPosition();
        return false;
    }
    // Grows or cuts the text to end just after the line feed. The pointer for writing is taken
    // after this, as resizing may move the data.
    text.resize(star + 4);
    WriteChecksum(text.data(), star);
    return true;
}

int CUDPManager::AppendChecksum(char* text, int length, int capacity)
{
    const void* found = length > 0 ? std::memchr(text, '*', size_t(length)) : nullptr;
    if (!found) {
        TraceNoChecksumPosition();
        return -1;
    }
    const int star = int(static_cast<const char*>(found) - text);
    // Two digits and the line feed follow the asterisk. With it at index 60 a capacity of 64 is
    // just enough; with 63 the result is -1 and the buffer is untouched.
    if (star + 4 > capacity)
        return -1;
    WriteChecksum(text, star);
    return star + 4;
}

qint64 CUDPManager::SendSentence(const QByteArray& sentence, int* error)
{
    return SendSentence(sentence.constData(), sentence.size(), error);
}

qint64 CUDPManager::SendSentence(const char* sentence, qint64 size, int* error)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    const qint64 sent = m_sendSocket.SendTo(sentence, size, m_sendAddress.address, m_sendAddress.port);
    // The error is read before the lock is released, as another thread's send on the same socket
    // could replace it.
    if (error)
        *error = sent < 0 ? m_sendSocket.LastError() : 0;
    return sent;
}

qint64 CUDPManager::SendFixed(const char* keyword, const char* sentText, const char* failedText, bool announce)
{
    // "%f" prints six decimals, giving "$BVX_QUERYINOUT,0.000000*" for that keyword. The closing
    // asterisk is the one AppendChecksum looks for, so its result needs no test.
    QByteArray text = "$" + QByteArray(keyword) + vx::ToLatin1(vx::Format(",%f*", 0.0));
    AppendChecksum(text);
    if (announce)
        vx::Trace(lcLinks, QStringLiteral("UDPSender: About to send message: \"%1\" (%2 bytes) [item: %3]\n")
                               .arg(vx::FromLatin1(text)).arg(text.size()).arg(0));
    int error = 0;
    const qint64 sent = SendSentence(text, &error);
    if (sent >= 0)
        vx::Trace(lcLinks, sentText ? QString::fromLatin1(sentText)
                                    : QStringLiteral("winsock sendto successfully sent $%1 message\n").arg(QLatin1String(keyword)));
    else
        vx::Trace(lcLinks, failedText ? QString::fromLatin1(failedText).arg(error)
                                      : QStringLiteral("winsock sendto failed when sending $%1 message with error: %2\n")
                                            .arg(QLatin1String(keyword)).arg(error));
    return sent;
}

qint64 CUDPManager::SendQueryPresent() { return SendFixed("BVX_QUERYPRESENT"); }
qint64 CUDPManager::SendQueryInOut() { return SendFixed("BVX_QUERYINOUT"); }
qint64 CUDPManager::SendQueryInputs() { return SendFixed("BVX_QUERYINPUTS"); }
qint64 CUDPManager::SendQueryOutputs() { return SendFixed("BVX_QUERYOUTPUTS"); }

qint64 CUDPManager::SendSenderStopping()
{
    return SendFixed("VHSENDER_STOPPING", "winsock sendto successfully sent $VHSENDER_STOPPING message\n",
                     "winsock sendto failed when sending stop message with error: %1\n");
}

qint64 CUDPManager::SendSenderStartSim()
{
    return SendFixed("VHSENDER_STARTSIM", "UDPSender: winsock host sendto successfully sent $VHSENDER_STARTSIM message\n",
                     "UDPSender: winsock sendto failed when sending stop message with error: %1\n", true);
}

// The rate is the count since the window began, brought up to date at each call: 10 sentences in
// 500 ms give 20.0. From 2000 ms on, the next call starts a new window. Nothing lowers the rate
// between calls, so it keeps its last value when the link falls silent.
void CUDPManager::CountLinkRate()
{
    ++m_nLinkCount;
    // A start of 4294967000 and a present tick of 200 give 496 ms. The start is kept as a double,
    // which holds any 32-bit tick exactly, so the cast back loses nothing.
    const quint32 now = vx::TickMs();
    // the tick wraps at 2^32: the difference of the two ticks is right across the wrap
    const quint32 elapsed = now - quint32(m_dLinkWindowStart);
    // Two calls within the same millisecond would divide by zero; the count is kept and enters the
    // next result.
    if (elapsed > 0)
        m_dLinkRate = double(m_nLinkCount) * 1000.0 / double(elapsed);
    if (elapsed >= LinkRateWindowMs) {
        m_nLinkCount = 0;
        m_dLinkWindowStart = now;
    }
}

void CUDPManager::ResetLinkRate()
{
    m_nLinkCount = 0;
    // The window must begin now: measured from an old start, the first sentences would be spread
    // over the idle time and show a rate near zero.
    m_dLinkWindowStart = vx::TickMs();
    m_dLinkRate = 0.0;
}

void CUDPManager::Shutdown(bool closeLinkSockets)
{
    vx::Trace(lcLinks, QStringLiteral("Finished sending. Closing socket.\n"));
    {
        // Subscribers go first, so that receivers still running have nobody left to deliver to.
        // The lock ends with this block because the stops below wait for threads, and a thread
        // waiting for the lock could not finish.
        vx::ModelLocker lock(vx::ModelLock());
        for (CUDPSource* source : m_sources.Items<CUDPSource>())
            for (CUDPSourceSensorItem* item : source->m_sensors.Items<CUDPSourceSensorItem>())
                item->m_subscribers.DeleteAll();
    }
    StopAllTargets();
    StopAllSources();
    // Only now, with their threads stopped, can the records be deleted.
    m_targets.DeleteAll();
    m_sources.DeleteAll();
    if (closeLinkSockets) {
        StopNotifying();
        {
            // Waits for a send in progress, so the socket is not closed under it.
            std::lock_guard<std::mutex> lock(m_sendMutex);
            m_sendSocket.Close();
        }
        m_receiveSocket.Close();
        m_bReuseSet = false;
        m_bNotifying = false;
        m_bBound = false;
    }
    vx::Trace(lcLinks, QStringLiteral("Exiting.\n"));
}

bool CUDPManager::IsPortFree(int port) const
{
    if (port == DefaultReceivePort)
        return false;
    for (const CUDPSource* source : m_sources.Items<CUDPSource>())
        if (source->m_nPort == port)
            return false;
    // The null target excludes none: a new source or target has no entry of its own to overlook.
    return IsTargetPortFree(port, nullptr);
}

int CUDPManager::StartSourceReceivers(CSystem* system, QObject* owner)
{
    int started = 0;
    for (CUDPSource* source : m_sources.Items<CUDPSource>()) {
        // The system model is set and the start event made before the thread is launched; Start
        // comes last.
        source->SetSystem(system);
        source->m_thread.CreateStartEvent();
        // a loaded source has no main frame of its own: the owner, the main window, is notified
        source->StartReceiverThread(owner, owner);
        source->m_thread.Start();
        ++started;
    }
    return started;
}

int CUDPManager::StopAllSources()
{
    for (CUDPSource* source : m_sources.Items<CUDPSource>()) {
        // A source without a receiver is left entirely alone, its socket included.
        if (!source->GetReceiver())
            continue;
        // the receiver is woken and joined before its socket goes
        source->StopReceiving();
        source->m_thread.StopThread();
        source->CloseSocket();
    }
    return 0;
}

CUDPSource* CUDPManager::FindSourceById(qint32 id) const
{
    // Ids of zero or less stand for no source and give null without a search; FindTargetById
    // follows the same rule.
    return id > 0 ? m_sources.FindAs<CUDPSource>(id) : nullptr;
}

void CUDPManager::RemoveConsumer(CNode* consumer, qint32 kind)
{
    if (!consumer)
        return;
    // One lock spans both steps. The serial parser hands on its rows under this lock too, so none
    // of them can arrive while the consumer is only half detached.
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPSource* source : m_sources.Items<CUDPSource>())
        source->RemoveSubscribersOf(kind, consumer);
    CDataSourceMgr::DetachConsumer(consumer, kind);
}

bool CUDPManager::IsTargetPortFree(int port, const CUDPTarget* target) const
{
    vx::ModelLocker lock(vx::ModelLock());
    // A target already in the list passes itself, so that keeping its own port is not reported as
    // a clash.
    for (const CUDPTarget* t : m_targets.Items<CUDPTarget>())
        if (t != target && t->m_nPort == port)
            return false;
    return true;
}

CUDPTarget* CUDPManager::FindTargetById(qint32 id) const
{
    return id > 0 ? m_targets.FindAs<CUDPTarget>(id) : nullptr;
}

int CUDPManager::StopAllTargets()
{
    // all are asked first, so that they wind down together
    for (CUDPTarget* target : m_targets.Items<CUDPTarget>())
        target->m_sender.RequestStop();
    // joined before the socket closes: a sender's pass may be sending on it
    for (CUDPTarget* target : m_targets.Items<CUDPTarget>()) {
        target->StopThread();
        target->CloseSocket();
    }
    return 0;
}

void CUDPManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::ModelLocker lock(vx::ModelLock());
        // Both counts come before the first record, targets ahead of sources. The loading half
        // below depends on exactly this order.
        ar << qint32(m_targets.GetCount()) << qint32(m_sources.GetCount());
        for (CUDPTarget* target : m_targets.Items<CUDPTarget>())
            target->Serialize(ar);
        for (CUDPSource* source : m_sources.Items<CUDPSource>())
            source->Serialize(ar);
        return;
    }
    // a record is at least its id, four empty strings and a few flags: 8 bytes is a safe floor
    const qint32 targets = ar.ReadInt();
    const qint32 sources = ar.ReadInt();
    // Both counts are checked before any record is read or added to the lists.
    ar.CheckCount(targets, kMaxListEntries, 8, "UDP target");
    ar.CheckCount(sources, kMaxListEntries, 8, "UDP source");
    LoadRecords<CUDPTarget>(ar, targets, m_pSystem, m_targets);
    LoadRecords<CUDPSource>(ar, sources, m_pSystem, m_sources);
}
