/*
 * Converts between UTF-16 text and Latin-1 bytes, and reads and writes files in that form. The
 * reader cuts a line out as bytes and converts it afterwards; the writer converts the whole text
 * first and hands it over in one write. Neither opens its file in Qt's text mode, so line ends are
 * handled by the code here alone.
 */
#include "platform/TextFile.h"

namespace vx {

QByteArray ToLatin1(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    // Works on UTF-16 units, so a character stored as a surrogate pair becomes two '?', and the
    // result has as many bytes as the text has units.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        dst[i] = c <= 0xFF ? char(c) : '?';
    }
    return out;
}

QString FromLatin1(const char* data, qsizetype size)
{
    return QString::fromLatin1(data, size);
}

QByteArray ToLatin1Lines(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out.append("\r\n", 2);
        else
            out.append(u <= 0xFF ? char(u) : '?');
    }
    return out;
}

bool TextFileReader::Open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
}

bool TextFileReader::ReadLineBytes(QByteArray& line)
{
    line.clear();
    if (!m_file.isOpen() || m_file.atEnd())
        return false;
    line = m_file.readLine();
    // Takes off one LF and then one CR: "ab\r\n" gives "ab", while "ab\r\r\n" keeps a CR.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool TextFileReader::ReadLine(QString& line)
{
    QByteArray bytes;
    const bool ok = ReadLineBytes(bytes);
    line = QString::fromLatin1(bytes);
    return ok;
}

bool TextFileWriter::Open(const QString& path, Mode mode)
{
    m_file.close();
    m_file.setFileName(path);
    QIODevice::OpenMode flags = QIODevice::WriteOnly;
    flags |= mode == Append ? QIODevice::Append : QIODevice::Truncate;
    return m_file.open(flags);
}

bool TextFileWriter::WriteString(QStringView text)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray out = ToLatin1Lines(text);
    // Compared with the converted size, as "a\nb" is 3 units but 4 bytes.
    return m_file.write(out) == out.size();
}

bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString& reason)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        // Zero counts as a failure too; otherwise the loop would never end.
        if (n <= 0) {
            reason = file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QStringLiteral("Only %1 of %2 bytes could be written; the disk may be full.")
                               .arg(written)
                               .arg(bytes.size());
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace vx
