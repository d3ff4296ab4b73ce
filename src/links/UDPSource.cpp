/*
 * Keeps one UDP port's settings, socket, receiver thread and panel in step. Loading or the
 * settings dialog fills in the address, port and decoding fields, CreateSocket makes a bound
 * socket from the port, and StartReceiverThread then prepares the thread that reads from it. A
 * receiver must end before its socket is replaced or closed, so CreateSocket and the destructor
 * both stop the thread first. The panel getters work out texts, images and rectangles from
 * m_rcPanel, the activity flag and the thread's state.
 */
#include "links/UDPSource.h"

#include "links/DataReceiver.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"

#include <QHostAddress>
#include <sys/socket.h>

namespace {

// Sane bounds for a template list read from a file: ids stay below 32000, and the
// smallest template record (id, three empty texts, three integers, no element) is 19 bytes.
constexpr qint32 kMaxSensorTemplates = 32000;
constexpr qint32 kMinSensorRecordBytes = 19;

// The raw list hangs directly under the panel at the panel's width. A panel whose bottom is 160
// gives rows from 160 to 1564, as kRowsHeight is 1404; a closed list gives an all-zero rectangle.
RECT RowsRectOf(const RECT& panel, bool open)
{
    return open ? RECT{panel.left, panel.bottom, panel.right, panel.bottom + CUDPSource::kRowsHeight} : RECT{};
}

} // namespace

CUDPSource::CUDPSource()
{
    m_logButton.Init(IMAGE_LOG_IDLE, IMAGE_LOG_BLINK_A, IMAGE_LOG_BLINK_B, 200.0, 16, 16, 24, 4);
}

CUDPSource::~CUDPSource()
{
    // the receiver blocks on the socket: it ends before the socket goes
    m_thread.StopThread();
    m_socket.Close();
}

void CUDPSource::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Held until the last template is written, so the count stored ahead of the templates
        // matches the number that follow it.
        vx::ModelLocker lock(vx::ModelLock());
        const qint32 count = m_sensors.GetCount();
        ar << qint32(id) << m_strName << m_strDescription << m_strIPAddress;
        vx::WriteRect(ar, m_rcPanel);
        ar << m_strPrefix << m_bSocketOptionSet << bool(m_bUsePrefix) << m_bBound << m_bCommaDelimited << m_bMultiSensor
           << bool(m_bKeyIsExternalId) << bool(m_bShowActivity);
        ar << m_nPort << m_nFirstRecordOffset << m_nRecordStride << m_nValueOffset << m_nPrefixLength;
        for (qint32 r : m_nReserved)
            ar << r;
        ar << count;
        for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
            item->Serialize(ar);
        return;
    }

    id = ar.ReadInt();
    ar >> m_strName >> m_strDescription >> m_strIPAddress;
    const RECT panel = vx::ReadRect(ar);
    m_rcPanel = panel;
    // Read into locals so that the lock is needed only for the short assignment below, not during
    // file reading. An exception up to that point leaves the current prefix settings untouched.
    QString prefix;
    bool usePrefix = false;
    bool keyIsExternalId = false;
    bool showActivity = true;
    ar >> prefix >> m_bSocketOptionSet >> usePrefix >> m_bBound >> m_bCommaDelimited >> m_bMultiSensor >> keyIsExternalId
        >> showActivity;
    qint32 prefixLength = 0;
    ar >> m_nPort >> m_nFirstRecordOffset >> m_nRecordStride >> m_nValueOffset >> prefixLength;
    for (qint32& r : m_nReserved)
        ar >> r;
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_bKeyIsExternalId = keyIsExternalId;
        m_bShowActivity = showActivity;
        // kept as stored; the header comparison of binary records bounds the length
        m_strPrefix = prefix;
        m_nPrefixLength = prefixLength;
        m_bUsePrefix = usePrefix;
    }
    // The stored text is kept even with the prefix switched off; only a prefix in use goes on to
    // SetPrefix.
    if (usePrefix)
        SetPrefix(prefix, prefixLength);

    const qint32 count = ar.ReadCount(kMaxSensorTemplates, kMinSensorRecordBytes, "sensor template");
    ReadSensorItems(ar, count);

    // Needs the address and port loaded above. BindSocket overwrites m_bSocketOptionSet and
    // m_bBound, so the flags from the file give way to the outcome of this set-up.
    CreateSocket(m_strIPAddress, m_nPort);
    // m_rcPanel was assigned directly, which leaves the record button and m_rcRows at their old
    // place; MovePanel brings them along.
    MovePanelTo(panel.left, panel.top);
}

int CUDPSource::CreateSocket(const QString& address, int port)
{
    if (m_thread.GetThread())
        m_thread.StopThread();
    m_strIPAddress = address;
    m_nPort = port;
    if (m_socket.Open()) {
        // A refusal is only traced: the source still works with the system's buffer size, but has
        // less room for bursts.
        if (m_socket.SetReceiveBufferSize(kReceiveBufferBytes) < 0)
            vx::Trace(lcLinks, vx::Format("CUDPSource: receive buffer not enlarged, error %d", m_socket.LastError()));
    }
    // Address 0 binds to every local interface. The address text is not used for binding; it
    // serves AcceptsCommandsFrom as the permitted sender.
    m_localAddress = LocalAddress{quint16(AF_INET), quint16(port), 0};
    vx::Trace(lcLinks, QStringLiteral("\nCUDPSource %1 Starting with UDP send configuration: %2:%3\n")
                           .arg(m_strName, QHostAddress(m_localAddress.address).toString())
                           .arg(port));
    BindSocket();
    m_rateStats.SetCapacity(RollingStats::kRateWindows);
    return 0;
}

int CUDPSource::BindSocket()
{
    // Address reuse has to be set before the bind to have an effect on it. If it fails, no bind is
    // tried and both flags end up false.
    if (!m_socket.SetReuseAddress()) {
        vx::Trace(lcLinks, QStringLiteral("\nUDPSender: *********** UDP_BindSocket setsockopt failed ***********\n"));
        m_bSocketOptionSet = false;
        m_bBound = false;
        return 0;
    }
    m_bSocketOptionSet = true;
    vx::Trace(lcLinks, QStringLiteral("\nUDPSender: *********** UDP_BindSocket setsockopt SUCCESS ***********\n"));
    // a port outside 0..65535 (a damaged file) is not bound at all rather than wrapped
    const bool portValid = m_nPort >= 0 && m_nPort <= 65535;
    if (!portValid || !m_socket.Bind(quint16(m_nPort), m_localAddress.address)) {
        vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket bind failed ***********\n"));
        m_bBound = false;
        return 0;
    }
    vx::Trace(lcLinks, QStringLiteral("UDPSender: *********** UDP_BindSocket bind SUCCESS ***********\n"));
    m_bBound = true;
    // The rate measurement starts afresh with the new binding, so datagrams counted on an earlier
    // socket do not enter the first window.
    m_nRateCount = 0;
    m_dRateWindowStart = double(vx::TickMs());
    m_dMessagesPerSecond = 0.0;
    return 0;
}

void CUDPSource::CloseSocket()
{
    m_socket.Close();
}

int CUDPSource::CopySettingsFrom(const CUDPSource& other)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_strName = other.m_strName;
    m_strDescription = other.m_strDescription;
    m_strIPAddress = other.m_strIPAddress;
    // Passes the whole text's length; the assignment of m_nPrefixLength further down then has the
    // last word, so the copy ends with the other source's length even where that differs from the
    // text's.
    SetPrefix(other.m_strPrefix, int(other.m_strPrefix.size()));
    m_bSocketOptionSet = other.m_bSocketOptionSet;
    m_bUsePrefix = bool(other.m_bUsePrefix);
    m_bBound = other.m_bBound;
    m_bCommaDelimited = other.m_bCommaDelimited;
    m_bMultiSensor = other.m_bMultiSensor;
    m_bKeyIsExternalId = bool(other.m_bKeyIsExternalId);
    m_nPort = other.m_nPort;
    m_nFirstRecordOffset = other.m_nFirstRecordOffset;
    m_nRecordStride = other.m_nRecordStride;
    m_nValueOffset = other.m_nValueOffset;
    m_nPrefixLength = other.m_nPrefixLength;
    return 0;
}

void CUDPSource::MovePanel(qint32 x, qint32 y)
{
    // The base goes first because it updates m_rcPanel, from which the button and the rows are
    // then placed.
    CDataSourceBase::MovePanel(x, y);
    m_logButton.MoveTo(m_rcPanel.left, m_rcPanel.top);
    m_rcRows = RowsRectOf(m_rcPanel, m_bShowActivity);
}

void CUDPSource::SetShowActivity(bool show)
{
    CDataSourceBase::SetShowActivity(show);
    m_rcRows = RowsRectOf(m_rcPanel, show);
}

int CUDPSource::StartReceiverThread(QObject* owner, QObject* notifyWindow)
{
    if (!notifyWindow)
        notifyWindow = m_pMainFrame ? static_cast<QObject*>(m_pMainFrame) : owner;
    auto* receiver = new CDataReceiver;
    receiver->SetThreadName(QStringLiteral("UDP receiver of %1").arg(m_strName));
    receiver->SetNotifyWindow(notifyWindow);
    receiver->SetOwnerWindow(owner);
    receiver->SetMode(RECEIVER_UDP);
    receiver->SetParent(this);
    // An existing start event is kept for a further launch. It must be there before Launch, since
    // the new thread is held back until m_thread.Start().
    if (!m_thread.GetStartEvent())
        m_thread.CreateStartEvent();
    if (!m_thread.Launch(receiver))
        vx::Trace(lcLinks, QStringLiteral("CUDPSource %1: the receiver thread could not be started").arg(m_strName));
    return 0;
}

void CUDPSource::StopReceiving()
{
    if (CMyThread* thread = m_thread.GetThread()) {
        // The request comes before the wake-up, so that a receiver roused from its wait already
        // finds it. Nothing is joined here, and the caller does not block.
        thread->RequestStop();
        thread->Wake();
    }
}

CDataReceiver* CUDPSource::GetReceiver() const
{
    // The cast relies on StartReceiverThread launching nothing but a CDataReceiver into m_thread.
    // Without a thread the result is null.
    return static_cast<CDataReceiver*>(m_thread.GetThread());
}

void CUDPSource::ToggleLogRows()
{
    // Flag and button both take this one value, so the blinking shows the state just set.
    const bool on = !m_bLogRows;
    m_bLogRows = on;
    m_logButton.SetBlinking(on);
}

bool CUDPSource::AcceptsCommandsFrom(quint32 address) const
{
    QString text;
    {
        // Only the copy needs the lock; parsing works on the local text.
        vx::ModelLocker lock(vx::ModelLock());
        text = m_strIPAddress.trimmed();
    }
    if (text.isEmpty())
        return true;
    QHostAddress named;
    bool ok = false;
    const quint32 v = named.setAddress(text) ? named.toIPv4Address(&ok) : 0;
    if (!ok)
        return false;   // not an address we can check a sender against
    return v == 0 || v == address;
}

CUDPSource::PanelState CUDPSource::GetPanelState() const
{
    const CMyThread* thread = m_thread.GetThread();
    if (!thread || thread->HasEnded())
        return PANEL_OFF;
    if (thread->IsRunning())
        return PANEL_ON;
    // A paused thread that has been asked to stop is on its way out and shows as off, not as
    // paused.
    if (thread->IsPaused() && !thread->IsStopRequested())
        return PANEL_PAUSED;
    return PANEL_OFF;
}

QString CUDPSource::GetTitleText() const
{
    return QStringLiteral("%1  Port: %2").arg(m_strName).arg(m_nPort);
}

QString CUDPSource::GetIdText() const
{
    return QStringLiteral("ID: %1").arg(id);
}

QString CUDPSource::GetSensorCountText() const
{
    return QStringLiteral("[%1 sensors]").arg(GetSensorItemCount());
}

QString CUDPSource::GetStatusText() const
{
    // The state is fetched once, so label and rate describe the same moment even if the thread
    // changes meanwhile.
    const PanelState state = GetPanelState();
    const double rate = ShownRate(state == PANEL_ON);
    switch (state) {
    case PANEL_ON: return vx::Format("[ON] %0.1f dg/sec", rate);
    case PANEL_PAUSED: return vx::Format("[PAUSED] %0.1f dg/sec", rate);
    default: return vx::Format("[OFF] %0.1f dg/sec", rate);
    }
}

int CUDPSource::GetActivityImage() const
{
    return GetPanelState() == PANEL_ON ? IMAGE_RUNNING : IMAGE_STOPPED;
}

int CUDPSource::GetListImage() const
{
    return m_bShowActivity ? IMAGE_LIST_OPEN : IMAGE_LIST_CLOSED;
}

CUDPSource::PanelLayout CUDPSource::GetPanelLayout() const
{
    PanelLayout p;
    const RECT& r = m_rcPanel;
    p.selected = m_bSelected;
    p.selectionBar = RECT{r.right + 2, r.top, r.right + 8, r.bottom};
    p.panel = r;
    p.titleStrip = RECT{r.left, r.top, r.right, r.top + kTitleHeight};
    p.infoStrip = RECT{r.left + 4, r.top + kTitleHeight, r.right - 4, r.top + 2 * kTitleHeight};
    p.activityImage = QPoint(r.right - 18, r.top + 4);
    p.listImage = QPoint(r.left + 4, r.top + 4);
    p.rows = RowsRectOf(r, m_bShowActivity);
    // The hint area is the list inset by 30 at top and bottom, then moved down by 64. With rows
    // from 160 to 1564 it spans 254 to 1598, which puts its centre 64 below that of the list.
    if (m_bShowActivity)
        p.hintArea = RECT{p.rows.left, p.rows.top + 30 + 64, p.rows.right, p.rows.bottom - 30 + 64};
    return p;
}

QString CUDPSource::EmptyListHint(int line)
{
    return line == 0 ? QStringLiteral("Incoming raw UDP messages will scroll here...")
                     : QStringLiteral("Double click top bar to open or close...");
}
