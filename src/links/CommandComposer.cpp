#include "links/CommandComposer.h"

#include "model/ModelLock.h"
#include "model/UDPTargetCommand.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <charconv>
#include <cstring>

namespace {

QString Quoted(const QString& item, bool quote)
{
    return quote ? QLatin1Char('"') + item + QLatin1Char('"') : item;
}

// An integer ID embedded as one character: its low 8 bits, as the Latin-1 character
// of that byte, so the text converts back to the very byte that is placed.
QChar IdChar(int value)
{
    return QChar(char16_t(quint8(value)));
}

// Bytes placed while the text grows; nothing goes past the message limit.
struct BytePlacer
{
    char* buffer;
    int n = 0;
    bool cut = false;

    void Put(char byte)
    {
        if (n < kMaxCommandMessageBytes)
            buffer[n] = byte;
        else
            cut = true;
        ++n;
    }
};

} // namespace

int ComposeCommandText(CUDPTargetCommand& c, qint32& sequenceCounter)
{
    vx::ModelLocker lock(vx::ModelLock());

    sequenceCounter = qint32(quint32(sequenceCounter) + 1u);   // wraps instead of overflowing
    const qint32 sequence = sequenceCounter;

    c.ClearOutput();
    BytePlacer out{c.m_outputBuffer};
    QString text;

    const bool appended = c.m_bUseSequence && !c.m_bSequenceStandsAlone;
    auto appendedAt = [&](int item) { return appended && c.m_nSequenceItem == item; };
    // built only where it is joined to an item: most commands carry no sequence
    const auto sequenceField = [&] {
        return (c.m_bSequenceHasChars ? c.m_strSequenceChars : QString()) + QString::number(sequence);
    };
    // Beyond the buffer padding only gets cut, so a damaged count cannot make it grow without end.
    const int padPrefix = qBound(0, c.m_nPadAfterPrefix, CUDPTargetCommand::kOutputBufferSize);
    const int padId = qBound(0, c.m_nPadAfterExternalId, CUDPTargetCommand::kOutputBufferSize);

    if (c.m_bUsePrefix && !c.m_strPrefix.isEmpty()) {
        QString prefix = c.m_strPrefix;
        if (prefix.size() > kMaxCommandPrefixBytes) {
            vx::Trace(lcLinks, QStringLiteral("Command prefix of %1 characters cut to %2")
                                   .arg(prefix.size())
                                   .arg(kMaxCommandPrefixBytes));
            prefix.truncate(kMaxCommandPrefixBytes);
        }
        if (appendedAt(SEQUENCE_PREFIX)) {
            text += Quoted(prefix, c.m_bQuotePrefix) + sequenceField();
        } else if (c.m_bQuotePrefix) {
            text += Quoted(prefix, true);
        } else {
            text += prefix;
            for (QChar ch : prefix) {
                if (ch.unicode() <= 0xFF)   // a character without a Latin-1 byte places nothing
                    out.Put(char(ch.unicode()));
            }
        }
        for (int i = 0; i < padPrefix; ++i) {
            text += QLatin1Char('0');
            out.Put('0');
        }
        if (c.m_bCommaSeparated) {
            text += QLatin1Char(',');
            out.Put(',');
        }
    }

    if (c.m_bUseExternalId) {
        const int value = vx::ToInt(c.m_strExternalId);
        if (appendedAt(SEQUENCE_COMMAND_ID)) {
            const QString item = c.m_bExternalIdAsChar ? QString(IdChar(value)) : c.m_strExternalId;
            text += Quoted(item, c.m_bQuoteExternalId) + sequenceField();
        } else if (c.m_bExternalIdAsChar) {
            text += Quoted(QString(IdChar(value)), c.m_bQuoteExternalId);
            out.Put(char(quint8(value)));
        } else {
            text += Quoted(c.m_strExternalId, c.m_bQuoteExternalId);
        }
        if (c.m_bCommaSeparated) {
            text += QLatin1Char(',');
        } else {
            for (int i = 0; i < padId; ++i) {
                text += QLatin1Char('0');
                out.Put('0');
            }
        }
    }

    if (c.m_bUseSequence && c.m_bSequenceStandsAlone) {
        // The characters stay in front even when the switch for them is off.
        text += c.m_strSequenceChars + QString::number(sequence);
        if (c.m_bCommaSeparated)
            text += QLatin1Char(',');
    }

    const QChar endChar(char16_t(c.m_nEndChar));
    if (c.m_nCommandType == COMMAND_TEXT) {
        if (appendedAt(SEQUENCE_COMMAND_TEXT))
            text += c.m_strText + sequenceField() + endChar;
        else
            text += c.m_strText + endChar;
    } else if (c.m_nCommandType == COMMAND_VALUES && c.m_bCommaSeparated) {
        const int count = qBound(0, c.m_nValueCount, CUDPTargetCommand::kElementCount);
        // composed for every row that feeds the command: "%0.4f" on the stack, as printf
        // writes it in the C locale
        QString values;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                values += QLatin1Char(',');
            char number[64];
            const auto r = std::to_chars(number, number + sizeof number, double(c.m_elements[i].m_fValue),
                                         std::chars_format::fixed, 4);
            values += QLatin1StringView(number, r.ec == std::errc() ? r.ptr - number : 0);
        }
        c.m_strText = values;
        text += values + endChar;
    } else if (c.m_nCommandType == COMMAND_VALUES) {
        // Byte positioning: the placed bytes, then the eight floats; the sender adds the end character.
        c.m_strText.clear();
        const quint8* staged = c.PlaceValueBytes(out.n);
        for (int i = 0; i < CUDPTargetCommand::kValueBytes; ++i)
            out.Put(char(staged[i]));
        int length = out.n;
        if (out.cut) {
            vx::Trace(lcLinks, QStringLiteral("Command message of %1 bytes cut to %2")
                                   .arg(out.n)
                                   .arg(kMaxCommandMessageBytes));
            length = kMaxCommandMessageBytes;
        }
        c.m_nComposedLength = length;
        c.m_strComposed = vx::FromLatin1(c.m_outputBuffer, qsizetype(strnlen(c.m_outputBuffer, size_t(length))));
        return length;
    }

    c.m_strComposed = text;
    // A sender puts the end character at the composed length: it has to stay inside the buffer.
    c.m_nComposedLength = int(qMin<qsizetype>(text.size(), kMaxCommandMessageBytes));

    // The text replaces the placed bytes, up to its first zero character; the rest stays zero.
    qsizetype end = text.indexOf(QChar(u'\0'));
    if (end < 0)
        end = text.size();
    const QByteArray bytes = vx::ToLatin1(QStringView(text).left(end));
    int written = int(qMin<qsizetype>(bytes.size(), kMaxCommandMessageBytes));
    if (bytes.size() > kMaxCommandMessageBytes) {
        vx::Trace(lcLinks, QStringLiteral("Command text of %1 bytes cut to %2")
                               .arg(bytes.size())
                               .arg(kMaxCommandMessageBytes));
    }
    std::memset(c.m_outputBuffer, 0, sizeof c.m_outputBuffer);
    std::memcpy(c.m_outputBuffer, bytes.constData(), size_t(written));
    return written;
}
