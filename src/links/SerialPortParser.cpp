// The serial stream parser: turns the bytes of a serial port into messages (text
// lines or byte-positioned packets), matches each to a sensor template and hands
// its values to the template's subscribers. Runs on the port's monitor thread.

#include "links/SerialPort.h"

#include "links/UDPManager.h"
#include "model/ExtraInfoPackage.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <cstring>

namespace {

constexpr char kLineFeed = '\n';
constexpr char kDollar = '$';

// A 16-bit packet value in the unit the device scales it to.
float ScaledValue(qint16 raw)
{
    // Full scale 32767 becomes 10.0, so 16384 gives about 5.0002 and the lowest raw value, -32768,
    // falls just below -10. The sum is done in double and narrowed once at the end.
    return float(double(raw) * 10.0 / 32767.0);
}

qint16 ReadInt16(const char* p)
{
    // Low byte first. The cast to quint8 keeps a negative char from being sign-extended over the
    // high byte: the bytes FF 7F give 0x7FFF, 32767.
    const quint16 v = quint16(quint8(p[0])) | quint16(quint16(quint8(p[1])) << 8);
    return qint16(v);
}

float ReadFloat(const char* p)
{
    // Low byte first again, whatever the byte order of the machine; the bits are then copied into
    // the float unchanged. The bytes 00 00 80 3F give 1.0.
    quint32 bits = quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString ValueText(float v)
{
    return vx::Format("%0.3f", double(v));
}

} // namespace

void CSerialPort::SetHeader(const QString& text, int length)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_strPrefix = text;
    m_nPrefixLength = length;   // kept as given; the parser bounds it where it reads
    const QByteArray bytes = vx::ToLatin1(text);
    static_assert(sizeof(m_szPrefix) >= size_t(kMaxHeaderBytes));
    std::memset(m_szPrefix, 0, sizeof(m_szPrefix));
    // The copy stops at the shorter of text and bounded length, but packets are compared over the
    // whole bounded length. "AB" with length 4 is stored as A, B and two zero bytes, and a packet
    // must begin with all four. "ABCD" with length 2 compares only "AB", while the sensor is still
    // looked up by the full text.
    std::memcpy(m_szPrefix, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), qBound(0, length, kMaxHeaderBytes))));
    m_bUsePrefix = true;
}

int CSerialPort::CompareHeader(const QString& text) const
{
    // Zero means equal. Case is ignored here and for text lines, whereas HandlePacket compares the
    // header bytes exactly.
    return text.compare(m_strPrefix, Qt::CaseInsensitive);
}

void CSerialPort::SetPacketLength(qint32 length)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_nPacketLength = length;
    if (auto* package = m_packages.FirstAs<CExtraInfoPackage>())
        package->m_nValues[0] = length;
}

// Copies the settings under the model lock, so that framing can run without it and a change made
// meanwhile cannot mix old and new values. The header length is bounded here, which lets the later
// memcpy and memcmp use it unchecked.
CSerialPort::ParseSettings CSerialPort::SnapshotParseSettings() const
{
    vx::ModelLocker lock(vx::ModelLock());
    ParseSettings s;
    s.textMode = m_bTextMode;
    s.useHeader = m_bUsePrefix;
    s.headerText = m_strPrefix;
    s.headerLength = qBound(0, int(m_nPrefixLength), kMaxHeaderBytes);
    std::memcpy(s.headerBytes, m_szPrefix, size_t(s.headerLength));
    s.valueOffset = m_nValueOffset;
    s.valueWidth = m_nValueWidth;
    s.valuesPerPacket = m_nValuesPerPacket;
    s.packetLength = m_nPacketLength;
    return s;
}

void CSerialPort::ReadIncoming(const char* data, qsizetype size)
{
    if (m_incomingTap)
        m_incomingTap(data, size);
    // Taken once for the whole chunk: a changed setting takes effect with the next chunk. An
    // unfinished message stays in m_receiveBuffer from one call to the next.
    const ParseSettings s = SnapshotParseSettings();
    if (s.textMode != m_bLastTextMode) {
        // bytes held under the other framing mean nothing under this one
        m_nReceiveCount = 0;
        m_bDiscarding = false;
        m_bLastTextMode = s.textMode;
    }
    for (qsizetype i = 0; i < size; ++i)
        if (FrameByte(s, data[i]))
            HandleMessage(s);
}

// Adds one byte to the message being collected and returns true when that byte completes it. In
// text mode the closing line feed is not stored; in a dollar message it is, and it counts towards
// the length.
bool CSerialPort::FrameByte(const ParseSettings& s, char c)
{
    if (m_bDiscarding) {
        // the rest of an overlong line or dollar message
        if (c == kLineFeed)
            m_bDiscarding = false;
        return false;
    }
    if (s.textMode) {
        if (c == kLineFeed)
            return m_nReceiveCount > 0;   // a line feed alone is no message
        if (m_nReceiveCount >= kMaxMessageBytes) {
            Overflow(s, c);
            return false;
        }
        m_receiveBuffer[m_nReceiveCount++] = c;
        return false;
    }

    // Tested before storing, so the count can reach kMaxMessageBytes but not pass it.
    // HandleMessage then writes a zero byte at that index, so the buffer needs one byte beyond the
    // limit.
    if (m_nReceiveCount >= kMaxMessageBytes) {
        Overflow(s, c);
        return false;
    }
    m_receiveBuffer[m_nReceiveCount++] = c;
    // Only the first byte decides the framing: after a '$' the message runs to the line feed and
    // the packet length is not consulted here.
    if (m_receiveBuffer[0] == kDollar)
        return c == kLineFeed;
    // With a packet length of 20 the twentieth byte completes the packet. A length of zero or less
    // completes one at every byte.
    return m_nReceiveCount >= s.packetLength;
}

void CSerialPort::Overflow(const ParseSettings& s, char c)
{
    const bool lineFramed = s.textMode || m_receiveBuffer[0] == kDollar;
    ++m_nOverflows;
    if (lineFramed) {
        vx::Trace(lcLinks, QStringLiteral("Serial port %1: a message of more than %2 bytes without a line feed was dropped")
                               .arg(m_strMonitorPath)
                               .arg(kMaxMessageBytes));
        // If the byte that did not fit is itself the line feed, the message has already ended;
        // discarding from here would swallow the next one.
        m_bDiscarding = c != kLineFeed;
    } else {
        vx::Trace(lcLinks, QStringLiteral("Serial port %1: packet length %2 does not fit the %3-byte buffer; bytes dropped")
                               .arg(m_strMonitorPath)
                               .arg(s.packetLength)
                               .arg(kMaxMessageBytes));
    }
    m_nReceiveCount = 0;
}

void CSerialPort::HandleMessage(const ParseSettings& s)
{
    // Counted before any matching, so the rate includes messages that no template takes.
    UpdateRate(1);
    m_receiveBuffer[m_nReceiveCount] = '\0';
    if (s.textMode)
        HandleTextLine(s);
    else
        HandlePacket(s);
    if (m_bShowActivity)
        m_rawRows.AddEntry(0, m_receiveBuffer, m_nReceiveCount, false);
    // Cleared last, because the handlers and the raw row still read the buffer up to this count.
    m_nReceiveCount = 0;
}

void CSerialPort::HandleTextLine(const ParseSettings& s)
{
    // the text ends at the first zero byte, as a C string would
    const QString line = vx::FromLatin1(m_receiveBuffer, qsizetype(strnlen(m_receiveBuffer, size_t(m_nReceiveCount))));
    if (SplitCsvFields(line, m_fields) == 0)
        return;
    // With a header, "HDR,7,1.5" has its key in field 1 and its values from field 2; without one,
    // "7,1.5" has the key in field 0 and values from field 1.
    const int keyPos = s.useHeader ? 1 : 0;
    if (s.useHeader && m_fields[0].compare(s.headerText, Qt::CaseInsensitive) != 0)
        return;
    if (m_fields.size() <= keyPos)
        return;

    // Held from the lookup until the row is handled, so that code changing the model under the
    // same lock cannot remove the template in between. The splitting and header test above need no
    // model and stay outside it.
    vx::ModelLocker lock(vx::ModelLock());
    CUDPSourceSensorItem* item = m_bKeyIsExternalId ? FindSensorByExternalId(vx::ToInt(m_fields[keyPos]))
                                                    : FindSensorByName(m_fields[keyPos]);
    if (item)
        HandleMatchedRow(*item, m_fields, keyPos + 1);
}

void CSerialPort::HandlePacket(const ParseSettings& s)
{
    const char* buffer = m_receiveBuffer;
    const int count = m_nReceiveCount;
    QStringList& values = m_fields;
    // The list is reused between messages; without clearing, fields of an earlier one would be
    // delivered as values.
    values.clear();
    vx::ModelLocker lock(vx::ModelLock());

    if (s.useHeader) {
        const int n = s.headerLength;
        if (count < n || std::memcmp(buffer, s.headerBytes, size_t(n)) != 0)
            return;
        CUDPSourceSensorItem* item = FindSensorByName(s.headerText);
        if (!item)
            return;
        if (!item->m_subscribers.IsEmpty()) {
            // two 16-bit values, delivered scaled like the values of other packets
            const bool tracing = lcLinks().isDebugEnabled();
            for (int k = 0; k < 2; ++k) {
                // Computed in 64 bits so that a large offset cannot overflow. With offset 6 and 9
                // bytes received, the first value takes bytes 6 and 7; the second would need bytes
                // 8 and 9, so only one is delivered.
                const qint64 pos = qint64(s.valueOffset) + 2 * k;
                if (pos < 0 || pos + 2 > count)
                    break;
                const float v = ScaledValue(ReadInt16(buffer + pos));
                if (tracing)
                    vx::Trace(lcLinks, vx::Format("%d: [ %0.2f mv ]\n", k, double(v)));
                values.append(ValueText(v));
            }
        }
        HandleMatchedRow(*item, values, 0);
        return;
    }

    if (auto* package = m_packages.FirstAs<CExtraInfoPackage>(); package && package->m_nValues[1] != 2)
        package->m_nValues[1] = 2;
    if (count < s.packetLength)
        return;   // a dollar message that ended early
    // The key is at most the first two bytes and ends early at a zero byte: 'A', '1' gives "A1",
    // and 'A', 0 gives "A".
    const QString key = vx::FromLatin1(buffer, qsizetype(strnlen(buffer, size_t(qMin(count, 2)))));
    CUDPSourceSensorItem* item = FindSensorByName(key);
    if (!item)
        return;
    if (!item->m_subscribers.IsEmpty()) {
        // only values wholly inside the message, and at most one per element
        const int width = s.valueWidth == 2 ? 2 : 4;
        const int wanted = qBound(0, int(s.valuesPerPacket), CUDPSourceSensorItem::kMaxElements);
        // With offset 2, width 4, three values wanted and 12 bytes received, the values at 2 and 6
        // fit; the one at 10 would end at 14, so two are delivered. Any width other than 2 is read
        // as a 4-byte float.
        for (int k = 0; k < wanted; ++k) {
            const qint64 pos = qint64(s.valueOffset) + qint64(width) * k;
            if (pos < 0 || pos + width > count)
                break;
            values.append(ValueText(width == 2 ? ScaledValue(ReadInt16(buffer + pos)) : ReadFloat(buffer + pos)));
        }
    }
    // Called even without subscribers, then with an empty list: only the formatting of values is
    // saved.
    HandleMatchedRow(*item, values, 0);
}
