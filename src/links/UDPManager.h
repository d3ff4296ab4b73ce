#pragma once
// The UDP manager: owner of the project's UDP sources and targets, and the
// companion link, two UDP sockets through which we exchange text sentences with
// the companion program Brenvix (normally on this machine).
//
// A sentence is one datagram: "$KEYWORD,field,field*cc\n", where cc is the XOR of
// every byte after the '$' up to the '*' as two lower-case hex digits.
//
// Threads: configuration, binding, receiving, the fixed sends and Shutdown run on
// the user-interface thread. SendSentence may also be called from the simulation
// sender thread; each caller forms its sentence in a buffer of its own. The link
// sockets are closed only after that thread has been stopped.

#include "model/NodeList.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <mutex>

class CArchive;
class CSystem;
class QObject;
class CUDPSource;
class CUDPTarget;
class QSocketNotifier;

class CUDPManager
{
public:
    static constexpr int DefaultReceivePort = 27019;
    static constexpr int DefaultSendPort = 27020;
    // The send port after an invalid port line in "udp.conf".
    static constexpr int FallbackSendPort = 27018;
    static constexpr quint32 DefaultLinkAddress = 0x7F000001;   // 127.0.0.1
    static constexpr int TextSize = 1024;
    // Longest line of "udp.conf" that is looked at; the rest of a longer line is skipped.
    static constexpr int MaxConfigLine = 255;
    // A datagram not beginning with '$' and at least this long is counted, never parsed.
    static constexpr int MinUnparsedSize = 41;
    static constexpr quint32 LinkRateWindowMs = 2000;

    // Family, port and address of one end of the link (host byte order).
    struct LinkAddress
    {
        quint16 family = 0;
        quint16 port = 0;
        quint32 address = 0;
    };

    CUDPManager();
    ~CUDPManager();   // Shutdown with the link sockets closed
    CUDPManager(const CUDPManager&) = delete;
    CUDPManager& operator=(const CUDPManager&) = delete;

    // Reads the companion's address and send port from "udp.conf" in the current
    // directory (tests pass a path). A missing file, a missing line or a bad value
    // leaves or restores defaults; messages go to standard output and the trace.
    void ReadLinkConfig(const QString& path = QStringLiteral("udp.conf"));

    // Creates both link sockets and fills both addresses from the link address and
    // the ports as they are now. Returns 0.
    int CreateLinkSockets();
    // Sets address reuse on the receive socket and binds it to the link address and
    // the receive port. With a handler, a notifier on the calling (user-interface)
    // thread calls it once for each datagram waiting on the receive socket; the
    // handler is the companion message dispatcher, which reads the datagram with
    // ReceiveLinkMessage. A notification the handler leaves unread is discarded, so
    // the notifier never spins. The handler must not destroy the manager.
    bool UDP_BindSocket(std::function<void()> onReadable = {});

    // Reads one datagram from the receive socket into text; a parsed sentence also
    // gives its keyword (the text before the first comma, empty without one) and its
    // fields (after the first comma, up to the asterisk, split like a CSV row). False
    // when nothing was read, the read failed, the datagram came from any address but
    // the companion's (dropped and counted), or it was a long text not beginning with
    // '$' (counted in the link rate). The checksum is not checked.
    bool ReceiveLinkMessage(QString& text, QString& keyword, QStringList& fields);

    // Appends the checksum, after the first asterisk, and a line feed; anything after
    // that asterisk is replaced. False, text unchanged, when there is no asterisk.
    static bool AppendChecksum(QByteArray& text);
    // The same in place, on the first length bytes of a buffer of capacity bytes:
    // the new length, or -1 without an asterisk or without room for the three bytes.
    static int AppendChecksum(char* text, int length, int capacity);

    // The fixed sentences "$KEYWORD,0.000000*cc\n". Each returns the bytes sent or -1.
    qint64 SendQueryPresent();
    qint64 SendQueryInOut();
    qint64 SendQueryInputs();
    qint64 SendQueryOutputs();
    qint64 SendSenderStopping();
    qint64 SendSenderStartSim();
    // Sends a finished sentence (checksum included) to the companion. Any thread.
    // Returns the bytes sent or -1, with the error code in *error when asked.
    qint64 SendSentence(const QByteArray& sentence, int* error = nullptr);
    qint64 SendSentence(const char* sentence, qint64 size, int* error = nullptr);

    // Counts one link sentence in the link rate (the dispatcher calls it for every
    // sentence it reads).
    void CountLinkRate();
    void ResetLinkRate();

    // The templates of every source lose their subscribers, every target and source
    // is stopped and deleted; with the flag set the link sockets are closed as well.
    void Shutdown(bool closeLinkSockets);

    // True when the port is free for a new UDP source or target: not the link's
    // receive port 27019, no UDP source listens on it and no UDP target sends to it.
    bool IsPortFree(int port) const;
    // True when no UDP target but the one given sends to the port.
    bool IsTargetPortFree(int port, const CUDPTarget* target) const;
    CUDPTarget* FindTargetById(qint32 id) const;
    // Every running sender is asked to stop; then each target's sender is joined and
    // released and its socket closed. Returns 0. Never under the model lock.
    int StopAllTargets();

    // Gives every source and its templates the system model, then creates, launches
    // and releases each source's receiver (owner and notified window: the owner).
    // Returns the number started.
    int StartSourceReceivers(CSystem* system, QObject* owner);
    // Stops and joins every source's receiver, then closes its socket. Returns 0.
    // Never under the model lock.
    int StopAllSources();
    CUDPSource* FindSourceById(qint32 id) const;
    // A display component is being deleted: every source drops the subscribers that
    // feed it, then its own binding is cleared by kind (31, 70, 72).
    void RemoveConsumer(CNode* consumer, qint32 kind);

    // The record: the target and source counts, then every target and every source.
    // Loading appends; each source gets the manager's system model before it reads.
    void Serialize(CArchive& ar);
    static constexpr qint32 kMaxListEntries = 32000;

    // The port the receive socket is bound to (the chosen one when bound to port 0).
    quint16 GetReceiveLocalPort() const { return m_receiveSocket.LocalPort(); }
    bool IsLinkOpen() const { return m_receiveSocket.IsOpen() && m_sendSocket.IsOpen(); }

    // Link rate (the status overlay shows m_dLinkRate).
    qint32 m_nLinkCount = 0;
    double m_dLinkWindowStart = 0.0;   // ms of vx::TickMs
    double m_dLinkRate = 0.0;          // sentences per second

    // Set before CreateLinkSockets; UDP_BindSocket and the sends use the addresses
    // CreateLinkSockets made from them.
    qint32 m_nReceivePort = DefaultReceivePort;
    qint32 m_nSendPort = DefaultSendPort;
    quint32 m_ulLinkAddress = DefaultLinkAddress;   // host byte order

    CNodeList m_targets;   // CUDPTarget, owned
    CNodeList m_sources;   // CUDPSource, owned

    LinkAddress m_sendAddress;
    LinkAddress m_receiveAddress;

    char m_szText[TextSize] = {};   // the last received datagram
    qint32 m_nTextSize = TextSize;

    bool m_bReuseSet = false;
    bool m_bBound = false;
    bool m_bNotifying = false;
    bool m_bSendSensorData = true;      // shown by "Send Sensor Data to Brenvix"
    bool m_bReceiveSensorData = true;   // shown by "Receive Sensor Data"

    // Datagrams dropped because they did not come from the companion's address.
    qint64 m_nForeignDropped = 0;

    CSystem* m_pSystem = nullptr;   // set by the document; handed to loaded UDP sources

private:
    // "$keyword,0.000000*cc\n"; the traces name the keyword unless given (%1: the error).
    qint64 SendFixed(const char* keyword, const char* sentText = nullptr, const char* failedText = nullptr,
                     bool announce = false);
    void OnLinkSocketReadable();
    void StopNotifying();

    vx::UdpSocket m_sendSocket;
    vx::UdpSocket m_receiveSocket;
    std::mutex m_sendMutex;   // the send socket and address against closing and re-creating

    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::function<void()> m_linkHandler;
    quint64 m_nReceiveCalls = 0;   // ReceiveLinkMessage calls, to see what a handler read
    bool m_bInNotification = false;
};

// Splits a sentence's field text by the rule of CSV rows; returns the field count.
int SplitCsvFields(QStringView text, QStringList& fields);
