#pragma once
// Comma-separated text file: one row of fields per line, one byte per character
// (Latin-1; characters above 255 are written as '?'), CR LF written, CR LF or LF read.
//
// A field that begins with a double quote is quoted: two double quotes in it stand
// for one, a single one closes it, and the character right after the closing quote
// is skipped whatever it is. Other fields run to the next comma. A comma at the end
// of a line adds no empty field.
//
// Damaged files: a line longer than MaxLineBytes is read to its end, but only its
// first MaxLineBytes bytes are kept (LastLineTruncated() tells), so one huge line
// costs bounded memory and the next line is read normally.

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

class CCSVFile
{
public:
    static constexpr qsizetype MaxLineBytes = 1 << 20;

    // Opens at once: write true creates or empties the file, write false opens an
    // existing file for reading. Throws CFileException when the file cannot be opened.
    // A file being written replaces the old one only when it is closed after a complete
    // write; if the object is destroyed while an exception unwinds, or a write failed,
    // the old file stays as it was.
    CCSVFile(const QString& path, bool write);
    ~CCSVFile();
    CCSVFile(const CCSVFile&) = delete;
    CCSVFile& operator=(const CCSVFile&) = delete;

    // Next line into fields (entries overwritten in place, surplus removed); an empty
    // line gives no fields. False at the end of the file, fields left unchanged.
    // Throws CFileException on a read error.
    bool ReadRow(QStringList& fields);
    // Whether the last field of the row read last was quoted: a quoted empty last
    // field is a field, where a trailing comma adds none.
    bool LastFieldQuoted() const { return m_bLastQuoted; }
    // Writes the fields as one line. Throws CFileException when the write fails.
    // With keepEmptyLast an empty last field is written quoted, so that it reads
    // back as a field of its own.
    void WriteRow(const QStringList& fields, bool keepEmptyLast = false);
    // Closes the file; a file being written is put in place now (throws when that fails).
    void Close();

    bool IsOpen() const;
    bool IsWriting() const { return m_writer != nullptr; }
    const QString& GetFilePath() const { return m_strPath; }
    bool LastLineTruncated() const { return m_bTruncated; }

    // The row rules on their own, for the code that writes rows to files of its own.
    // lastQuoted, when given, tells whether the last field was quoted.
    static void SplitRow(QStringView line, QStringList& fields, bool* lastQuoted = nullptr);
    // The fields of one row, quoted where needed, without a line end.
    static QString FormatRow(const QStringList& fields, bool keepEmptyLast = false);
    // FormatRow as bytes on disk, with CR LF when lineFeed is set.
    static QByteArray EncodeRow(const QStringList& fields, bool lineFeed = true, bool keepEmptyLast = false);
    // Reads one line from the device's position: its bytes without the line end
    // (CR LF or LF) into line, at most maxBytes of them kept, the rest skipped.
    // chunk is scratch space kept by the caller. Returns the bytes the line took
    // in the file, its end included (0 at the end of the file, -1 on a read error).
    // lineFeed tells whether a line feed ended it, length how long it was without
    // its end (before it was cut), each when given.
    static qint64 ReadLine(QIODevice& device, QByteArray& line, qsizetype maxBytes, QByteArray& chunk,
                           bool* lineFeed = nullptr, qint64* length = nullptr);

    // Opens a file for reading without ever waiting in the open: a named pipe with no
    // writer, a device or a folder is refused instead (refusal, when given, says why;
    // empty for a file that could not be opened at all). The descriptor, close-on-exec,
    // for QFile::open(int, ...), or -1.
    static int OpenRegularForReading(const QString& path, QString* refusal = nullptr);

private:
    bool ReadLineBytes(QByteArray& line);
    [[noreturn]] void ThrowWriteError(const QString& detail);

    QString m_strPath;
    std::unique_ptr<QFile> m_reader;
    std::unique_ptr<QSaveFile> m_writer;
    QByteArray m_chunk;
    bool m_bTruncated = false;
    bool m_bLastQuoted = false;
    bool m_bWriteFailed = false;
    int m_nUncaught = 0;
};
