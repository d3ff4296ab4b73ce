// The receiver's UDP mode: datagrams from the source's socket become beacons,
// thermal frames, system commands, text rows or binary records.
//
// Datagrams:
//   "$sn..."              beacon: the sender's address is traced, nothing else
//   "$t" id(int32 LE) 4800 cells   thermal frame for the thermal view of that camera
//   "$VHVL3,word,..."     system command (only from the source's own address when it names one)
//   text row              [prefix,] key, values...      (comma-delimited sources)
//   binary                header (the prefix bytes), then records from the first-record
//                         offset: id byte (signed), values as little-endian floats from the
//                         value offset, the next record a stride further (multi-sensor)
//
// While the source runs every datagram is handled; while it is paused or stopped the
// receiver still reads its socket and takes system commands, nothing else.

#include "display/DrawnObjectList.h"
#include "links/DataReceiver.h"
#include "links/FrameLinks.h"
#include "links/UDPSource.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/CSVFile.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/PageRelease.h"
#include "platform/UiServices.h"
#include "visuals/ThermalView.h"

#include <QHostAddress>
#include <QtEndian>
#include <cerrno>
#include <cstring>

namespace {

// A receive that waits this long with nothing arriving lets the rate fall to 0.
constexpr int kIdleReceiveMs = 500;
// A failing socket is retried after this pause (a stop still ends it at once).
constexpr int kErrorPauseMs = 10;
const QString kSystemCommandKey = QStringLiteral("$VHVL3");
const QString kLogFileName = QStringLiteral("VLWriteTest.csv");
constexpr qint32 kDataLogWindowKind = 10;

bool IsSystemCommand(const QStringList& fields)
{
    return !fields.isEmpty() && fields.first().compare(kSystemCommandKey, Qt::CaseInsensitive) == 0;
}

QString Dotted(quint32 address)
{
    return QHostAddress(address).toString();
}

// One system command on the user-interface thread, where the live state changes.
void RunSystemCommand(CFrameLinks& frame, const QStringList& fields)
{
    CSystem* system = frame.m_pSystem;
    const auto log = [](const QString& text) { vx::WriteOutput(vx::OUTPUT_DESIGN, text); };
    if (fields.size() < 2) {
        log(QStringLiteral("System Input (no command): %1").arg(fields.value(0)));
    } else {
        const QString& word = fields[1];
        log(QStringLiteral("System Cmd: %1").arg(word));
        const auto is = [&word](const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        const bool live = system && system->SimulationSenderRuns();
        if (is("start")) {
            if (live) {
                log(QStringLiteral("Sim is already running!"));
            } else {
                frame.Hooks().ToggleLiveSystem();
                log(QStringLiteral("Starting Sim"));
            }
        } else if (is("stop")) {
            if (live) {
                frame.Hooks().ToggleLiveSystem();
                log(QStringLiteral("Stopping Sim"));
            } else {
                log(QStringLiteral("Sim is already stopped!"));
            }
        } else if (is("sync")) {
            if (fields.size() < 3) {
                log(QStringLiteral("Synchronization word needed. Add a comma separated word after \"sync\""));
            } else if (system && system->CountInputWindowsOfKind(kDataLogWindowKind) > 0) {
                const int n = system->InsertDataMarker(fields[2]);
                log(QStringLiteral("%1 inserted into %2 active Data Logger component files...").arg(fields[2]).arg(n));
            } else {
                log(QStringLiteral("No data logger components to insert \"%1\" into!").arg(fields[2]));
            }
        } else if (is("action")) {
            frame.Hooks().Beep(700, 100);
        } else if (is("shape")) {
            if (fields.size() >= 8 && fields[2].compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
                const qint32 id = vx::ToInt(fields[3]);
                if (frame.m_drawnObjects.FindDrawnObject(id)) {
                    vx::Trace(lcLinks, QStringLiteral("Object with \"%1\" already exists. Ignored.").arg(id));
                    frame.Hooks().Beep(800, 10);
                } else {
                    frame.m_drawnObjects.AddDrawnObject(id, vx::ToInt(fields[4]), vx::ToInt(fields[5]), vx::ToInt(fields[6]),
                                                     vx::ToInt(fields[7]));
                }
            }
        } else if (is("move")) {
            if (fields.size() >= 5)
                frame.m_drawnObjects.MoveDrawnObject(vx::ToInt(fields[2]), vx::ToInt(fields[3]), vx::ToInt(fields[4]));
        }
        // "text" and unknown words: the line above only
    }
    // a burst of commands is drawn once per refresh period, not once each
    if (!system || !system->SimulationSenderRuns())
        frame.RequestRender();
}

} // namespace

CUDPSource* CDataReceiver::UdpSource() const
{
    return m_pSource && m_pSource->Kind() == SOURCE_UDP ? static_cast<CUDPSource*>(m_pSource) : nullptr;
}

CFrameLinks* CDataReceiver::MainFrame() const
{
    if (auto* frame = qobject_cast<CFrameLinks*>(m_pNotifyWnd))
        return frame;
    return qobject_cast<CFrameLinks*>(GetOwnerWindow());
}

void CDataReceiver::WakeUdp()
{
    if (CUDPSource* source = UdpSource())
        source->Socket().Wake();
}

int CDataReceiver::RunUdp()
{
    m_strLogFileName = kLogFileName;
    if (IsStopRequested())
        return 0;
    CUDPSource* source = UdpSource();
    if (!source) {
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("MSG 102: Receiver thread exiting, no UDP source parent."));
        return -1;
    }
    vx::UdpSocket& socket = source->Socket();
    // The buffers live only while the receiver runs; the backlog's pages are touched
    // only as far as a flood fills it.
    m_slots.resize(qsizetype(kReceiveBatch) * (kBufferSize + 1));
    m_backlog.resize(kBacklogBytes);
    m_queued.reserve(kBacklogDatagrams);
    bool inPass = false;
    bool failing = false;
    // without a window to notify the receiver does not run (rows would reach nobody)
    const auto passRunning = [&] {
        const bool running = IsRunning() && m_pNotifyWnd;
        if (running && !inPass)
            BeginPass(*source);
        else if (!running && inPass)
            m_logFile.close();
        inPass = running;
        return running;
    };
    m_nBacklogTouched = 0;
    m_nQueuedTouched = 0;
    m_nQuietPasses = 0;
    while (!IsStopRequested()) {
        TrimBacklogAfterBurst();
        m_queued.clear();
        m_nBacklogUsed = 0;
        const auto status = DrainSocket(socket, kIdleReceiveMs);
        if (IsStopRequested())
            break;

        switch (status) {
        case vx::UdpSocket::RecvStatus::Woken:
            passRunning();
            continue;
        case vx::UdpSocket::RecvStatus::Timeout:
            if (passRunning())
                source->UpdateRate(0);
            continue;
        case vx::UdpSocket::RecvStatus::Error:
            passRunning();
            if (!failing)
                vx::Trace(lcLinks, vx::Format("UDPReceiver: recvfrom in host failed with error: %d\n", socket.LastError()));
            failing = true;
            WaitForStart(kErrorPauseMs);   // no busy loop on a socket that keeps failing
            continue;
        case vx::UdpSocket::RecvStatus::Datagram:
            break;
        }
        failing = false;
        for (size_t next = 0; next < m_queued.size(); ++next) {
            if (IsStopRequested())
                break;
            // the socket is drained again every few rows, so that its own buffer stays
            // nearly empty while the backlog is handled
            if (next % kDrainEvery == kDrainEvery - 1)
                DrainSocket(socket, 0);
            const QueuedDatagram d = m_queued[next];
            const bool running = passRunning();
            if (d.truncated) {
                // longer than any datagram we handle: a cut one would be misread
                ++m_nOversize;
                vx::Trace(lcLinks, vx::Format("UDPReceiver: recvfrom in host failed with error: %d\n", EMSGSIZE));
                continue;
            }
            if (d.size == 0) {
                if (running)
                    source->UpdateRate(0);
                continue;
            }
            std::memcpy(m_buffer.data(), m_backlog.constData() + d.offset, size_t(d.size));
            m_buffer[d.size] = '\0';
            HandleDatagram(*source, d.size, d.fromAddress, d.fromPort, running);
        }
        // the rate takes the backlog's rows at once: one look at the clock, not one a row
        if (m_nBatchRows > 0) {
            source->UpdateRate(m_nBatchRows);
            m_nBatchRows = 0;
        }
    }
    m_logFile.close();
    m_slots = QByteArray();
    m_backlog = QByteArray();
    m_queued = {};
    return 0;
}

void CDataReceiver::TrimBacklogAfterBurst()
{
    m_nBacklogTouched = std::max(m_nBacklogTouched, m_nBacklogUsed);
    m_nQueuedTouched = std::max(m_nQueuedTouched, m_queued.size());
    if (m_nBacklogUsed > kBacklogKeepBytes || m_queued.size() > kQueuedKeep) {
        m_nQuietPasses = 0;   // still in a burst: its pages are wanted again at once
        return;
    }
    if (m_nBacklogTouched <= kBacklogKeepBytes && m_nQueuedTouched <= kQueuedKeep)
        return;
    if (++m_nQuietPasses < kQuietPassesBeforeTrim)
        return;
    if (m_nBacklogTouched > kBacklogKeepBytes)
        vx::ReleasePages(m_backlog.data() + kBacklogKeepBytes, size_t(m_nBacklogTouched - kBacklogKeepBytes));
    if (m_nQueuedTouched > kQueuedKeep)
        vx::ReleasePages(m_queued.data() + kQueuedKeep, (m_nQueuedTouched - kQueuedKeep) * sizeof(QueuedDatagram));
    m_nBacklogTouched = std::min(m_nBacklogTouched, kBacklogKeepBytes);
    m_nQueuedTouched = std::min(m_nQueuedTouched, kQueuedKeep);
    m_nQuietPasses = 0;
}

vx::UdpSocket::RecvStatus CDataReceiver::DrainSocket(vx::UdpSocket& socket, int timeoutMs)
{
    constexpr qint64 kSlotBytes = kBufferSize + 1;
    char* slots[kReceiveBatch];
    for (int i = 0; i < kReceiveBatch; ++i)
        slots[i] = m_slots.data() + i * kSlotBytes;
    vx::UdpSocket::Datagram infos[kReceiveBatch];
    for (;;) {
        const bool empty = m_queued.empty();
        // a full backlog is handled before more is read
        if (qsizetype(m_queued.size()) + kReceiveBatch > kBacklogDatagrams
            || m_nBacklogUsed + kReceiveBatch * kSlotBytes > kBacklogBytes)
            return vx::UdpSocket::RecvStatus::Datagram;
        int count = 0;
        const auto status = socket.ReceiveMany(slots, kBufferSize, infos, kReceiveBatch, count, empty ? timeoutMs : 0);
        if (status != vx::UdpSocket::RecvStatus::Datagram) {
            if (empty)
                return status;
            // behind datagrams already drained: those are handled first; a wake is seen
            // by the handling's own look at the running and stop flags
            if (status == vx::UdpSocket::RecvStatus::Error)
                vx::Trace(lcLinks, vx::Format("UDPReceiver: recvfrom in host failed with error: %d\n", socket.LastError()));
            return vx::UdpSocket::RecvStatus::Datagram;
        }
        for (int i = 0; i < count; ++i) {
            const vx::UdpSocket::Datagram& info = infos[i];
            const qint64 size = info.truncated ? 0 : info.size;
            std::memcpy(m_backlog.data() + m_nBacklogUsed, slots[i], size_t(size));
            m_queued.push_back({m_nBacklogUsed, size, info.fromAddress, info.fromPort, info.truncated});
            m_nBacklogUsed += size;
        }
        // a short batch emptied the socket
        if (count < kReceiveBatch || IsStopRequested())
            return vx::UdpSocket::RecvStatus::Datagram;
    }
}

void CDataReceiver::BeginPass(const CUDPSource& source)
{
    m_logFile.close();
    if (!source.m_bLogRows)
        return;
    // a pass starts its row log afresh
    m_logFile.setFileName(m_strLogFileName);
    if (!m_logFile.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        vx::Trace(lcLinks, QStringLiteral("UDPReceiver: row log %1 could not be created").arg(m_strLogFileName));
}

void CDataReceiver::HandleDatagram(CUDPSource& source, qint64 size, quint32 fromAddress, quint16 fromPort, bool running)
{
    const char* data = m_buffer.constData();
    if (running) {
        if (size >= 3 && data[0] == '$' && data[1] == 's' && data[2] == 'n') {
            vx::Trace(lcLinks, QStringLiteral("Beacon Sender's IPv4 address is: %1\n").arg(Dotted(fromAddress)));
            return;
        }
        if (size >= 2 && data[0] == '$' && data[1] == 't') {
            HandleThermalFrame(source, size, fromAddress, fromPort);
            return;
        }
    }

    // the text ends at the first zero byte, as a C string does
    AssignLatin1(m_strText, data, qsizetype(strnlen(data, size_t(size))));
    SplitCsvLine(m_strText, m_fields);
    if (IsSystemCommand(m_fields)) {
        HandleCommandDatagram(source, size, fromAddress, running);
        return;
    }
    if (!running || m_fields.isEmpty())
        return;

    ++m_nRowCount;
    ++m_nBatchRows;
    bool commaDelimited = false;
    bool distributed = false;
    bool activity = false;
    {
        vx::ModelLocker lock(vx::ModelLock());
        commaDelimited = source.m_bCommaDelimited;
        if (commaDelimited)
            distributed = MatchTextRow(source);
        else
            activity = DecodeBinaryRecords(source, size);
    }
    // the row log is written outside the lock
    if (commaDelimited)
        UpdateRowLog(source);
    if (activity) {
        if (CFrameLinks* frame = MainFrame())
            frame->PostSensorActivity();
    }
    if (source.m_bShowActivity)
        source.m_rawRows.AddRaw(distributed ? 1 : 0, data, int(size));
}

void CDataReceiver::HandleThermalFrame(CUDPSource& source, qint64 size, quint32 fromAddress, quint16 fromPort)
{
    const char* data = m_buffer.constData();
    // bytes the datagram does not reach count as 0
    uchar id[4] = {};
    std::memcpy(id, data + 2, size_t(qBound(qint64(0), size - 2, qint64(4))));
    const qint32 camera = qFromLittleEndian<qint32>(id);
    {
        vx::ModelLocker lock(vx::ModelLock());
        CThermalView* view = source.m_pSystem ? CThermalView::FindByCamera(*source.m_pSystem, camera) : nullptr;
        if (view) {
            view->SetFrameSender(fromAddress, fromPort);
            view->SetFrame(data, size);
        }
    }
    // a frame is the source's activity as a row is (the rate shows it), though not a row
    ++m_nBatchRows;
    if (source.m_bShowActivity)
        source.m_rawRows.AddRaw(0, data, int(size));
}

void CDataReceiver::HandleCommandDatagram(CUDPSource& source, qint64 size, quint32 fromAddress, bool running)
{
    if (!source.AcceptsCommandsFrom(fromAddress)) {
        ++m_nForeignCommands;
        vx::Trace(lcLinks, QStringLiteral("UDPReceiver: system command from %1 dropped (not the source's address)")
                               .arg(Dotted(fromAddress)));
        return;
    }
    HandleSystemCommand(m_fields);
    if (running && source.m_bShowActivity)
        source.m_rawRows.AddRaw(0, m_buffer.constData(), int(size));
}

int CDataReceiver::HandleSystemCommand(const QStringList& fields)
{
    CFrameLinks* frame = MainFrame();
    if (!frame)
        return 0;
    // The user-interface thread gets strings of its own: were it to share the reused
    // field list, the receiver's next split would free strings that thread had read,
    // having checked the shared counts with relaxed loads only. The frame bounds the
    // commands that wait.
    QStringList copy;
    copy.reserve(fields.size());
    for (const QString& field : fields)
        copy << QString(field.constData(), field.size());
    frame->PostCommand([frame, copy = std::move(copy)] { RunSystemCommand(*frame, copy); });
    CUDPSource* source = UdpSource();
    if (source && source->m_bShowActivity) {
        const char* data = m_buffer.constData();
        source->m_rawRows.AddRaw(0, data, int(strnlen(data, size_t(kBufferSize))));
    }
    return 0;
}

bool CDataReceiver::MatchTextRow(CUDPSource& source)
{
    const bool usePrefix = source.m_bUsePrefix;
    if (usePrefix && m_fields.first().compare(source.m_strPrefix, Qt::CaseInsensitive) != 0)
        return false;
    const bool integerIds = source.m_bKeyIsExternalId;
    // integer keys follow the prefix; a text key is always field 0
    const int keyIndex = integerIds && usePrefix ? 1 : 0;
    if (keyIndex >= m_fields.size())
        return false;
    const QString& key = m_fields[keyIndex];
    CUDPSourceSensorItem* item = nullptr;
    if (integerIds) {
        if (const int value = vx::ToInt(key); value != 0)
            item = source.FindSensorByExternalId(value);
    }
    if (!item)
        item = source.FindSensorByName(key);
    return item && source.HandleMatchedRow(*item, m_fields, keyIndex + 1);
}

bool CDataReceiver::DecodeBinaryRecords(CUDPSource& source, qint64 size)
{
    if (!source.m_bUsePrefix)
        return false;
    const char* data = m_buffer.constData();
    char header[CDataSourceBase::kPrefixBytes] = {};
    const int length = qBound(0, source.m_nPrefixLength, CDataSourceBase::kMaxPrefixLength);
    std::memcpy(header, data, size_t(qMin<qint64>(size, length)));
    if (std::strncmp(header, source.m_szPrefix, sizeof header) != 0)
        return false;

    const qint64 stride = source.m_nRecordStride;
    const qint64 valueOffset = source.m_nValueOffset;
    qint64 position = source.m_nFirstRecordOffset;
    if (position < 0 || valueOffset < 0) {
        ++m_nDroppedRecords;   // a damaged setting: nothing is read
        return true;
    }
    while (position < size) {
        const auto recordId = qint8(data[position]);
        if (CUDPSourceSensorItem* item = source.FindSensorByExternalId(recordId)) {
            const int count = qBound(0, item->m_nElementCount, CUDPSourceSensorItem::kMaxElements);
            const qint64 valuesAt = position + valueOffset;
            if (valuesAt + 4 * qint64(count) > size) {
                ++m_nDroppedRecords;   // its values would lie beyond the datagram
            } else {
                // without subscribers the row is only counted: the values are not read
                if (!item->m_subscribers.IsEmpty()) {
                    m_values.resize(count);
                    for (int i = 0; i < count; ++i) {
                        const float v = qFromLittleEndian<float>(data + valuesAt + 4 * i);
                        item->m_elements[i].m_fValue = v;
                        m_values[i] = QString::number(double(v), 'f', 6);
                    }
                }
                source.HandleMatchedRow(*item, m_values, 0);
            }
        }
        if (!source.m_bMultiSensor || stride <= 0)
            break;
        position += stride;
    }
    return true;
}

void CDataReceiver::UpdateRowLog(const CUDPSource& source)
{
    if (!source.m_bLogRows) {
        if (m_logFile.isOpen())
            m_logFile.close();
        return;
    }
    if (!m_logFile.isOpen()) {
        // opened, not created: the file of this pass is made when the pass begins
        m_logFile.setFileName(m_strLogFileName);
        if (!m_logFile.exists() || !m_logFile.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
            return;
    }
    WriteLogRow(m_logFile, m_fields);
}

void CDataReceiver::WriteLogRow(QFile& file, const QStringList& fields)
{
    const QByteArray row = CCSVFile::EncodeRow(fields, true);
    if (file.write(row) != row.size())
        vx::Trace(lcLinks, QStringLiteral("UDPReceiver: row log write failed: %1").arg(file.errorString()));
}
