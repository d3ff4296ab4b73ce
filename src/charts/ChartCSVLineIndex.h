#pragma once
// The byte offset of the start of every line of a text file, 64-bit, kept small: the
// lines go in blocks of 64, each block keeps the offset of its first line, and every
// further line its distance from the line before as a number of 7 bits a byte (one
// byte a line for lines under 128 bytes). The distances fill pages of 1 MiB, so a
// growing index never copies what it holds. Finding a line decodes at most 63
// distances.

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

class CsvLineIndex
{
public:
    CsvLineIndex() = default;
    CsvLineIndex(CsvLineIndex&&) = default;
    CsvLineIndex& operator=(CsvLineIndex&&) = default;

    // Reads the device from its start to the size it has now. A line ends at a line
    // feed (CR LF or LF); a last line without one counts; an empty line counts. False
    // on a read error or when stop was set meanwhile (the index is then empty). The
    // bytes read so far go to progress after each piece, when given.
    bool Build(QIODevice& device, const std::atomic<bool>* stop = nullptr,
               const std::function<void(qint64)>& progress = {});
    void Clear();

    qint64 Count() const { return m_nCount; }
    // The offset of line i; -1 outside 0 to Count() - 1.
    qint64 Offset(qint64 i) const;
    // The size the device had when it was indexed.
    qint64 FileSize() const { return m_nFileSize; }
    // Bytes the index holds on the heap.
    qint64 MemoryBytes() const;

private:
    static constexpr int kBlockShift = 6;
    static constexpr qint64 kBlockMask = (qint64(1) << kBlockShift) - 1;
    static constexpr qint64 kPageBytes = qint64(1) << 20;
    // the most a block's distances take: 63 of at most 10 bytes
    static constexpr qint64 kMaxBlockBytes = 63 * 10;
    void Append(qint64 offset);

    std::vector<qint64> m_base;    // offset of each block's first line
    std::vector<qint64> m_start;   // where each block's distances begin: page * kPageBytes + byte
    std::vector<std::unique_ptr<quint8[]>> m_pages;
    qint64 m_nPageUsed = kPageBytes;   // bytes used of the last page
    qint64 m_nLast = 0;                // offset of the last line appended
    qint64 m_nCount = 0;
    qint64 m_nFileSize = 0;
};
