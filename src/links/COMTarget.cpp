/*
 * Stores and loads a serial target, hands texts to its bound port and computes what the canvas
 * draws for its panel. An output window's own text is copied into the send buffer and queued on
 * the port directly, while commands and window slots go through the CDataSender held by the base's
 * m_sender. The port pointer and the send buffer are used under the model lock. LayoutPanel must
 * run before RawRowLines, which places its lines from the row area that the layout remembers.
 */
#include "links/COMTarget.h"

#include "display/OutputWindow.h"
#include "links/DataSender.h"
#include "links/SerialPort.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <cstring>
#include <memory>

CCOMTarget::CCOMTarget()
{
    ClearSendBuffer();
}

CCOMTarget::~CCOMTarget() = default;

void CCOMTarget::Serialize(CArchive& ar)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (ar.IsStoring()) {
        ar << id << m_strName << m_strDescription;
        vx::SerializeRect(ar, m_rcPanel);
        // Only the port's id is stored, not the pointer; CCOMTargetsMgr::BindPorts finds the port
        // again after a load.
        ar << bool(m_bShowActivity) << m_nReserved1 << m_nReserved2 << m_nReserved3 << m_nPortId;
        vx::WriteCountedRecords<CUDPTargetCommand>(ar, m_commands);
        return;
    }

    // Held back until the whole record is read: if the archive throws halfway, the target keeps
    // its former id, though fields read before that are already replaced.
    const qint32 loadedId = ar.ReadInt();
    ar >> m_strName >> m_strDescription;
    vx::SerializeRect(ar, m_rcPanel);
    m_bShowActivity = ar.ReadBool();
    ar >> m_nReserved1 >> m_nReserved2 >> m_nReserved3 >> m_nPortId;
    const qint32 n = ar.ReadCount(kMaxCommands, CUDPTargetCommand::kMinRecordBytes, "COM target command");
    vx::ReadRecords<CUDPTargetCommand>(ar, n, [this](CUDPTargetCommand* command) {
        BuildCommandText(*command);
        m_commands.AddTail(command);
    });
    id = loadedId;
    ClearSendBuffer();
}

void CCOMTarget::SetPort(CSerialPort* port)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_pPort = port;
    // Id 0 means no port; BindPorts looks up ids from 1 on.
    m_nPortId = port ? port->id : 0;
}

QString CCOMTarget::PanelPortText() const
{
    vx::ModelLocker lock(vx::ModelLock());
    // A bound port whose device path is empty reads "(none)" too.
    return m_pPort && !m_pPort->m_strDevicePath.isEmpty() ? m_pPort->m_strDevicePath : QStringLiteral("(none)");
}

bool CCOMTarget::TransportOpen() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_pPort && m_pPort->IsOpen();
}

QString CCOMTarget::NotSendingReason() const
{
    // An empty reason means the port is open. A target without a port gives "the serial port
    // (none) is closed".
    if (TransportOpen())
        return QString();
    return QStringLiteral("the serial port %1 is closed").arg(PanelPortText());
}

void CCOMTarget::ClearSendBuffer()
{
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
}

int CCOMTarget::SendOutputWindowCommand(COutputWindow& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    ClearSendBuffer();
    QByteArray text = OutputWindowText(window);
    // One byte is kept for the terminator: a 600-byte text is cut to 511, and since the buffer was
    // just cleared, its last byte stays zero.
    if (text.size() > kSendBufferSize - 1) {
        vx::Trace(lcLinks, QStringLiteral("COM target %1: an output-window text of %2 bytes was cut to %3")
                               .arg(m_strName)
                               .arg(text.size())
                               .arg(kSendBufferSize - 1));
        text.truncate(kSendBufferSize - 1);
    }
    std::memcpy(m_sendBuffer, text.constData(), size_t(text.size()));
    // Only a text the port accepted is counted and shown in the ring.
    if (m_pPort && m_pPort->QueueSend(text, true)) {
        CountSent();
        if (m_bShowActivity)
            m_rawRows.AddOutgoing(COMMAND_CUSTOM, m_sendBuffer, int(text.size()), true);
    }
    // Done whether or not the port took the text, so a closed port does not leave the window
    // active.
    window.SetActive(false);
    return 0;
}

bool CCOMTarget::QueueSerialText(const char* text, int length)
{
    vx::ModelLocker lock(vx::ModelLock());
    // A negative length is refused because QByteArray would take it as a request to measure the
    // text up to its zero byte.
    if (!m_pPort || !text || length < 0)
        return false;
    // Length 600 hands over 512 bytes, so the caller's memory must hold the smaller of length and
    // 512. No byte is reserved for a terminator here, as the QByteArray carries its own size.
    if (!m_pPort->QueueSend(QByteArray(text, qMin(length, kSendBufferSize)), true))
        return false;
    CountSent();
    return true;
}

void CCOMTarget::StopSending()
{
    // Returns without waiting; StopThread has to follow before the target may be deleted.
    m_sender.RequestStop();
}

// ---------------------------------------------------------------- panel

QStringList CCOMTarget::PanelHintLines()
{
    // The second line is the base's own; value(1) gives an empty string should the base have fewer
    // than two.
    return {QStringLiteral("Outgoing Raw Serial Commands Will Scroll Here..."),
            CDataTargetBase::PanelHintLines().value(1)};
}

CCOMTarget::PanelLayout CCOMTarget::LayoutPanel()
{
    PanelLayout p;
    const RECT& rc = m_rcPanel;
    p.panel = rc;
    if (m_bSelected)
        p.marker = RECT{rc.left - 8, rc.top, rc.left - 2, rc.bottom};
    p.titleBand = RECT{rc.left, rc.top, rc.right, rc.top + kTitleHeight};
    p.title = PanelTitle();
    p.statusLine = RECT{rc.left + 4, rc.top + kTitleHeight, rc.right, rc.top + 2 * kTitleHeight};
    p.status = PanelStatus();
    p.senderImage = PanelActivityImage();
    p.senderImageAt = QPoint(rc.left + 4, rc.top + 4);
    p.rowsImage = PanelRowsImage();
    p.rowsImageAt = QPoint(rc.right - 18, rc.top + 4);
    if (m_bShowActivity) {
        p.rows = RECT{rc.left, rc.bottom, rc.right, rc.bottom + kRowsHeight};
        p.showHints = m_rawRows.GetCount() == 0;
        // Inset by 30 at both ends, then moved down 64: rows from 100 to 1504 give hints from 194
        // to 1538, centred 64 pixels below the middle of the rows.
        p.hintRect = RECT{p.rows.left, p.rows.top + 30 + 64, p.rows.right, p.rows.bottom - 30 + 64};
    }
    // Stored also when the list is closed, as an empty rectangle, so no old row area survives.
    m_rcRows = p.rows;
    return p;
}

QList<CCOMTarget::RowLine> CCOMTarget::RawRowLines() const
{
    QList<RowLine> lines;
    RECT rect{m_rcRows.left + 6, m_rcRows.top + 6, m_rcRows.right - 6, m_rcRows.top + 6 + kRowHeight};
    m_rawRows.ForEachNewest(CCircularTextBuffer::kRowCount, [&](const CCircularTextBuffer::Slot& slot, int) {
        RowLine line;
        line.rect = rect;
        // Keeps the reads below inside the slot's bytes whatever length it holds.
        const int length = qBound(0, int(slot.m_nLength), CCircularTextBuffer::kRowBytes);
        // Text stops at its first zero byte. Binary rows keep their zeros and show at most 50
        // bytes, which at 7 pixels each take 350.
        if (slot.m_nKind == 1 && slot.m_bText) {
            line.text = vx::FromLatin1(slot.m_bytes, qsizetype(strnlen(slot.m_bytes, size_t(length))));
        } else if (slot.m_nKind == 1) {
            line.text = vx::FromLatin1(slot.m_bytes, qMin(length, kMaxRowBytesShown));
            line.perChar = true;
        } else {
            // The count is the slot's whole length though the text ends at its first zero: a
            // 512-byte slot holding "ON" reads "512 chars: ON".
            line.text = QStringLiteral("%1 chars: %2")
                            .arg(QString::number(length),
                                 vx::FromLatin1(slot.m_bytes, qsizetype(strnlen(slot.m_bytes, size_t(length)))));
        }
        lines.append(line);
        rect.Offset(0, kRowHeight);
    });
    return lines;
}

// ---------------------------------------------------------------- sender

int CCOMTarget::SendWindowCommand(COutputWindow* window, int slot)
{
    // Null without a thread, and also when the thread object is not a CDataSender.
    auto* sender = dynamic_cast<CDataSender*>(m_sender.GetThread());
    if (!sender || !window)
        return 0;
    sender->SendWindowCommandCOM(*window, slot);
    return 1;
}

int CCOMTarget::SendCommand(CUDPTargetCommand* command, COutputWindow* window)
{
    auto* sender = dynamic_cast<CDataSender*>(m_sender.GetThread());
    if (!sender)
        return 0;
    return sender->SendCommandCOM(command, window, CDataSender::kSerialBytes) ? 1 : 0;
}
