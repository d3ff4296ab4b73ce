/*
 * Maps line numbers of a text file to byte offsets, and back to a seekable position, without
 * keeping the text. Build scans the device in chunks for line feeds and passes each line start to
 * Append, which needs ascending offsets because it stores distances from the line before. Offset
 * reverses this: it starts at the block's base and adds up distances. Append moves a write
 * position through the last page, and m_start remembers where each block began.
 */
#include "charts/ChartCSVLineIndex.h"

#include <QIODevice>
#include <cstring>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

} // namespace

void CsvLineIndex::Clear()
{
    m_base = {};
    m_start = {};
    m_pages = decltype(m_pages)();
    // Counting the absent page as full makes the first Append allocate one.
    m_nPageUsed = kPageBytes;
    m_nLast = 0;
    m_nCount = 0;
    m_nFileSize = 0;
}

void CsvLineIndex::Append(qint64 offset)
{
    if ((m_nCount & kBlockMask) == 0) {
        // a block's distances never straddle two pages
        if (m_nPageUsed + kMaxBlockBytes > kPageBytes) {
            m_pages.push_back(std::make_unique_for_overwrite<quint8[]>(size_t(kPageBytes)));
            m_nPageUsed = 0;
        }
        m_base.push_back(offset);
        m_start.push_back(qint64(m_pages.size() - 1) * kPageBytes + m_nPageUsed);
    } else {
        // The low 7 bits go first, and the high bit says that more follow. A distance of 300
        // (0x12C) becomes 0xAC, 0x02.
        quint64 distance = quint64(offset - m_nLast);
        quint8* const page = m_pages.back().get();
        qint64 at = m_nPageUsed;
        while (distance >= 0x80) {
            page[at++] = quint8(distance | 0x80);
            distance >>= 7;
        }
        page[at++] = quint8(distance);
        m_nPageUsed = at;
    }
    m_nLast = offset;
    ++m_nCount;
}

qint64 CsvLineIndex::Offset(qint64 i) const
{
    if (i < 0 || i >= m_nCount)
        return -1;
    const size_t block = size_t(i >> kBlockShift);
    qint64 offset = m_base[block];
    const qint64 start = m_start[block];
    const quint8* at = m_pages[size_t(start / kPageBytes)].get() + start % kPageBytes;
    for (qint64 k = i & kBlockMask; k > 0; --k) {
        quint64 distance = 0;
        int shift = 0;
        quint8 byte = 0;
        do {
            byte = *at++;
            distance |= quint64(byte & 0x7F) << shift;
            shift += 7;
        } while (byte & 0x80);
        offset += qint64(distance);
    }
    return offset;
}

qint64 CsvLineIndex::MemoryBytes() const
{
    return qint64(m_pages.size()) * kPageBytes
           + qint64(m_base.capacity() * sizeof(qint64) + m_start.capacity() * sizeof(qint64)
                    + m_pages.capacity() * sizeof(m_pages[0]));
}

bool CsvLineIndex::Build(QIODevice& device, const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    Clear();
    if (!device.isOpen() || !device.seek(0))
        return false;
    const qint64 size = device.size();
    m_nFileSize = size;
    if (size <= 0)
        return true;
    QByteArray chunk(int(kChunkBytes), Qt::Uninitialized);
    qint64 position = 0;
    Append(0);
    while (position < size) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            Clear();
            return false;
        }
        const qint64 want = qMin(kChunkBytes, size - position);
        const qint64 got = device.read(chunk.data(), want);
        if (got < 0) {
            Clear();
            return false;
        }
        if (got == 0)
            break;   // the file shrank meanwhile
        const char* begin = chunk.constData();
        const char* end = begin + got;
        for (const char* at = begin; at < end;) {
            const void* hit = std::memchr(at, '\n', size_t(end - at));
            if (!hit)
                break;
            const char* feed = static_cast<const char*>(hit);
            const qint64 next = position + (feed - begin) + 1;
            // A line feed as the last byte starts no further line: "a\nb\n" has 4 bytes and gives
            // the offsets 0 and 2, not 4.
            if (next < size)
                Append(next);
            at = feed + 1;
        }
        position += got;
        if (progress)
            progress(position);
    }
    // This is less than the size taken at the start when reading ended early.
    m_nFileSize = position;
    return true;
}
