#pragma once
// One-byte text: wire text and the text files we read and write hold Latin-1
// (code points 0..255 as the same byte, anything else as '?'). Files are
// written with CR LF line ends and read with CR LF or LF.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <memory>

namespace vx {

QByteArray ToLatin1(QStringView text);
QString FromLatin1(const char* data, qsizetype size);
inline QString FromLatin1(const QByteArray& bytes) { return FromLatin1(bytes.constData(), bytes.size()); }
// Latin-1 bytes as they go into a text file: each '\n' becomes CR LF.
QByteArray ToLatin1Lines(QStringView text);

// Writes every byte to an unbuffered file, going on after a short write. On a failure
// false, with the system's reason (e.g. "No space left on device") in reason.
bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString& reason);

class TextFileReader
{
public:
    TextFileReader() = default;
    explicit TextFileReader(const QString& path) { Open(path); }
    bool Open(const QString& path);
    bool IsOpen() const { return m_file.isOpen(); }
    void Close() { m_file.close(); }
    // Reads the next line without its end; false at the end of the file (nothing read).
    // A last line without a line feed is returned like the others.
    bool ReadLine(QString& line);
    // The same on bytes, for callers that split before converting.
    bool ReadLineBytes(QByteArray& line);
    qint64 Pos() const { return m_file.pos(); }
    bool Seek(qint64 pos) { return m_file.seek(pos); }
    bool AtEnd() const { return m_file.atEnd(); }
    QFile& File() { return m_file; }

private:
    QFile m_file;
};

class TextFileWriter
{
public:
    enum Mode { Truncate, Append };
    TextFileWriter() = default;
    bool Open(const QString& path, Mode mode = Truncate);
    bool IsOpen() const { return m_file.isOpen(); }
    // Writes the text; each '\n' becomes CR LF. Returns false when the write failed.
    bool WriteString(QStringView text);
    bool Flush() { return m_file.flush(); }
    void Close() { m_file.close(); }
    QString ErrorString() const { return m_file.errorString(); }

private:
    QFile m_file;
};

} // namespace vx
