#include "charts/ChartCSVLineIndex.h"

#include <QIODevice>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

} // namespace

void CsvLineIndex::Clear()
{
    m_base = {};
    m_delta = {};
    m_full = {};
    m_bFull = false;
    m_nCount = 0;
    m_nFileSize = 0;
}

void CsvLineIndex::Append(qint64 offset)
{
    if (!m_bFull) {
        if ((m_nCount & ((qint64(1) << kBlockShift) - 1)) == 0)
            m_base.push_back(offset);
        const qint64 distance = offset - m_base.back();
        if (distance <= qint64(std::numeric_limits<quint32>::max())) {
            m_delta.push_back(quint32(distance));
            ++m_nCount;
            return;
        }
        // lines this long are rare: full offsets from here on
        m_full.reserve(size_t(m_nCount) + 1);
        for (qint64 i = 0; i < m_nCount; ++i)
            m_full.push_back(Offset(i));
        m_base = {};
        m_delta = {};
        m_bFull = true;
    }
    m_full.push_back(offset);
    ++m_nCount;
}

qint64 CsvLineIndex::Offset(qint64 i) const
{
    if (i < 0 || i >= m_nCount)
        return -1;
    if (m_bFull)
        return m_full[size_t(i)];
    return m_base[size_t(i >> kBlockShift)] + qint64(m_delta[size_t(i)]);
}

qint64 CsvLineIndex::MemoryBytes() const
{
    return qint64(m_base.capacity() * sizeof(qint64) + m_delta.capacity() * sizeof(quint32)
                  + m_full.capacity() * sizeof(qint64));
}

bool CsvLineIndex::Build(QIODevice& device)
{
    Clear();
    if (!device.isOpen() || !device.seek(0))
        return false;
    const qint64 size = device.size();
    m_nFileSize = size;
    if (size <= 0)
        return true;
    // a rough guess of the line count saves regrowing the arrays
    m_delta.reserve(size_t(qMin<qint64>(size / 32 + 16, qint64(1) << 26)));
    QByteArray chunk(int(kChunkBytes), Qt::Uninitialized);
    qint64 position = 0;
    Append(0);
    while (position < size) {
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
            if (next < size)
                Append(next);
            at = feed + 1;
        }
        position += got;
    }
    m_nFileSize = position;
    return true;
}
