#include "platform/CSVFile.h"

#include "platform/FileException.h"
#include "platform/Logging.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 ChunkBytes = 64 * 1024;
}

CCSVFile::CCSVFile(const QString& path, bool write) : m_strPath(path), m_nUncaught(std::uncaught_exceptions())
{
    if (write) {
        m_writer = std::make_unique<QSaveFile>(path);
        // a folder we may not create files in still lets us rewrite a file we may write
        m_writer->setDirectWriteFallback(true);
        if (!m_writer->open(QIODevice::WriteOnly)) {
            const QString detail = m_writer->errorString();
            m_writer.reset();
            throw CFileException(CFileException::accessDenied, path, detail);
        }
    } else {
        m_reader = std::make_unique<QFile>(path);
        if (!m_reader->open(QIODevice::ReadOnly)) {
            const QString detail = m_reader->errorString();
            const bool exists = QFileInfo::exists(path);
            m_reader.reset();
            throw CFileException(exists ? CFileException::accessDenied : CFileException::fileNotFound, path, detail);
        }
    }
}

CCSVFile::~CCSVFile()
{
    if (!m_writer)
        return;
    // an exception on its way out means the caller did not finish the file: keep the old one
    if (m_bWriteFailed || std::uncaught_exceptions() > m_nUncaught)
        return;   // the unfinished copy is discarded with the QSaveFile
    if (!m_writer->commit())
        vx::Trace(lcLinks, QStringLiteral("CSV file: could not write %1: %2").arg(m_strPath, m_writer->errorString()));
}

bool CCSVFile::IsOpen() const
{
    return (m_reader && m_reader->isOpen()) || (m_writer && m_writer->isOpen());
}

void CCSVFile::Close()
{
    m_reader.reset();
    if (auto writer = std::move(m_writer); writer && !m_bWriteFailed && !writer->commit())
        throw CFileException(CFileException::writeError, m_strPath, writer->errorString());
}

void CCSVFile::ThrowWriteError(const QString& detail)
{
    m_bWriteFailed = true;
    throw CFileException(CFileException::writeError, m_strPath, detail);
}

qint64 CCSVFile::ReadLine(QIODevice& device, QByteArray& line, qsizetype maxBytes, QByteArray& chunk,
                          bool* lineFeedOut, qint64* lengthOut)
{
    line.resize(0);   // keeps its storage for the next line
    if (lineFeedOut)
        *lineFeedOut = false;
    if (chunk.size() != ChunkBytes)
        chunk.resize(ChunkBytes);

    qint64 total = 0;          // bytes of the line in the file, its end included
    char last = 0;             // the last byte read and the one before it,
    char beforeLast = 0;       // to see the CR of a CR LF that fell beyond the kept part
    bool lineFeed = false;
    for (;;) {
        const qint64 n = device.readLine(chunk.data(), ChunkBytes);
        if (n < 0) {
            const auto* file = qobject_cast<const QFileDevice*>(&device);
            if (file && file->error() != QFileDevice::NoError)
                return -1;
            break;
        }
        if (n == 0)
            break;
        if (line.size() < maxBytes)
            line.append(chunk.constData(), qMin<qint64>(n, maxBytes - line.size()));
        beforeLast = n >= 2 ? chunk[n - 2] : last;
        last = chunk[n - 1];
        total += n;
        if (last == '\n') {
            lineFeed = true;
            break;
        }
    }
    qint64 length = total;
    if (lineFeed) {
        --length;
        if (beforeLast == '\r' && length > 0)
            --length;
    }
    if (length < line.size())
        line.truncate(length);
    if (lineFeedOut)
        *lineFeedOut = lineFeed;
    if (lengthOut)
        *lengthOut = length;
    return total;
}

bool CCSVFile::ReadLineBytes(QByteArray& line)
{
    m_bTruncated = false;
    if (!m_reader || !m_reader->isOpen()) {
        line.clear();
        return false;
    }
    qint64 length = 0;
    const qint64 total = ReadLine(*m_reader, line, MaxLineBytes, m_chunk, nullptr, &length);
    if (total < 0)
        throw CFileException(CFileException::readError, m_strPath, m_reader->errorString());
    if (total == 0)
        return false;
    if (length > MaxLineBytes) {
        m_bTruncated = true;
        vx::Trace(lcLinks, QStringLiteral("CSV file: a line of %1 bytes in %2 was cut to %3 bytes")
                               .arg(length).arg(m_strPath).arg(MaxLineBytes));
    }
    return true;
}

bool CCSVFile::ReadRow(QStringList& fields)
{
    QByteArray bytes;
    if (!ReadLineBytes(bytes))
        return false;
    SplitRow(vx::FromLatin1(bytes), fields, &m_bLastQuoted);
    return true;
}

void CCSVFile::SplitRow(QStringView line, QStringList& fields, bool* lastQuoted)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    qsizetype k = 0;
    if (lastQuoted)
        *lastQuoted = false;
    while (i < n) {
        if (lastQuoted)
            *lastQuoted = line[i] == u'"';
        // each field is written over the string already at its place, so a list
        // split row after row keeps its strings' storage instead of allocating anew
        if (k == fields.size())
            fields.append(QString());
        QString& field = fields[k];
        if (line[i] == u'"') {
            field.resize(0);
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // copy the run up to the next quote in one go
                qsizetype j = i;
                while (j < n && line[j] != u'"')
                    ++j;
                field.append(line.mid(i, j - i));
                i = j;
            }
            if (closed)
                ++i;   // the separator after the closing quote, whatever it is
        } else {
            qsizetype j = line.indexOf(u',', i);
            if (j < 0)
                j = n;
            field.setUnicode(line.constData() + i, j - i);
            i = j + 1;
        }
        ++k;
    }
    fields.erase(fields.begin() + k, fields.end());
}

QString CCSVFile::FormatRow(const QStringList& fields, bool keepEmptyLast)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        if (i > 0)
            out.append(u',');
        const bool emptyLast = keepEmptyLast && f.isEmpty() && i == fields.size() - 1;
        if (f.contains(u',') || f.contains(u'"') || emptyLast) {
            out.append(u'"');
            for (QChar c : f) {
                if (c == u'"')
                    out.append(u'"');
                out.append(c);
            }
            out.append(u'"');
        } else {
            out.append(f);
        }
    }
    return out;
}

QByteArray CCSVFile::EncodeRow(const QStringList& fields, bool lineFeed, bool keepEmptyLast)
{
    QByteArray bytes = vx::ToLatin1Lines(FormatRow(fields, keepEmptyLast));
    if (lineFeed)
        bytes.append("\r\n", 2);
    return bytes;
}

void CCSVFile::WriteRow(const QStringList& fields, bool keepEmptyLast)
{
    if (!m_writer || !m_writer->isOpen())
        throw CFileException(CFileException::writeError, m_strPath, QStringLiteral("not open for writing"));
    if (m_bWriteFailed)
        ThrowWriteError(QStringLiteral("an earlier write failed"));
    const QByteArray bytes = EncodeRow(fields, true, keepEmptyLast);
    if (m_writer->write(bytes) != bytes.size())
        ThrowWriteError(m_writer->errorString());
}

int CCSVFile::OpenRegularForReading(const QString& path, QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (path.isEmpty())
        return -1;
    // O_NONBLOCK: the open of a named pipe returns at once instead of waiting for a writer
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (refusal)
            *refusal = QStringLiteral("it is not a regular file");
        return -1;
    }
    // reads of a regular file never wait for data; the flag is dropped for QFile's sake
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
