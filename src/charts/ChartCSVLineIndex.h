#pragma once
// The byte offset of the start of every line of a text file, 64-bit. Kept compact:
// one 64-bit base per block of lines and a 32-bit distance from it per line; a file
// whose lines are so long that a block spans 4 GiB keeps full offsets instead.

#include <QtGlobal>
#include <vector>

class QIODevice;

class CsvLineIndex
{
public:
    // Reads the device from its start to the size it has now. A line ends at a line
    // feed (CR LF or LF); a last line without one counts; an empty line counts. False
    // on a read error (the index is then empty).
    bool Build(QIODevice& device);
    void Clear();

    qint64 Count() const { return m_nCount; }
    // The offset of line i; -1 outside 0 to Count() - 1.
    qint64 Offset(qint64 i) const;
    // The size the device had when it was indexed.
    qint64 FileSize() const { return m_nFileSize; }
    // Bytes the index holds on the heap.
    qint64 MemoryBytes() const;

private:
    static constexpr int kBlockShift = 12;   // 4096 lines share a base
    void Append(qint64 offset);

    std::vector<qint64> m_base;
    std::vector<quint32> m_delta;
    std::vector<qint64> m_full;   // used once a block spans 4 GiB
    bool m_bFull = false;
    qint64 m_nCount = 0;
    qint64 m_nFileSize = 0;
};
