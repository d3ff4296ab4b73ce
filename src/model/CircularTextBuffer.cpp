#include "model/CircularTextBuffer.h"

#include "platform/Logging.h"
#include "platform/TextFile.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

void ClearSlot(CCircularTextBuffer::Slot& slot)
{
    slot.m_nKind = 0;
    std::memset(slot.m_bytes, '0', CCircularTextBuffer::kRowBytes);
    slot.m_bytes[CCircularTextBuffer::kRowBytes] = 0;
    slot.m_nLength = 0;
    slot.m_bMark = false;
    slot.m_bText = false;
    slot.m_nMarkWord = 0;
}

// What every slot reads as before the first row.
const CCircularTextBuffer::Slot& ClearedSlot()
{
    static const CCircularTextBuffer::Slot cleared = [] {
        CCircularTextBuffer::Slot slot;
        ClearSlot(slot);
        return slot;
    }();
    return cleared;
}

} // namespace

CCircularTextBuffer::CCircularTextBuffer()
{
    Clear();
}

CCircularTextBuffer::~CCircularTextBuffer() = default;

void CCircularTextBuffer::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_slots.reset();
    m_nWriteIndex = 0;
    m_nLastIndex = 0;
    m_nCount = 0;
}

const CCircularTextBuffer::Slot& CCircularTextBuffer::SlotAt(int index) const
{
    return m_slots ? m_slots[index] : ClearedSlot();
}

// Copies the row into the slot at the write index; the caller holds the lock.
CCircularTextBuffer::Slot* CCircularTextBuffer::BeginAdd(const char* bytes, int length)
{
    if (!m_slots) {
        m_slots.reset(new (std::nothrow) Slot[kRowCount]);
        if (!m_slots) {
            vx::Trace(lcLinks, QStringLiteral("No memory for the raw rows; row dropped"));
            return nullptr;
        }
        for (int i = 0; i < kRowCount; ++i)
            ClearSlot(m_slots[i]);
    }
    if (length < 0 || !bytes)
        length = 0;
    if (length > kRowBytes) {
        vx::Trace(lcLinks, QStringLiteral("Raw row of %1 bytes cut to %2").arg(length).arg(kRowBytes));
        length = kRowBytes;
    }
    Slot& slot = m_slots[m_nWriteIndex];
    if (length > 0)
        std::memcpy(slot.m_bytes, bytes, size_t(length));
    slot.m_bytes[length] = 0;
    slot.m_nLength = length;
    return &slot;
}

int CCircularTextBuffer::Advance()
{
    m_nLastIndex = m_nWriteIndex;
    m_nWriteIndex = m_nWriteIndex == kRowCount - 1 ? 0 : m_nWriteIndex + 1;
    ++m_nCount;
    return m_nWriteIndex;
}

int CCircularTextBuffer::AddEntry(qint32 kind, const char* bytes, int length, bool mark)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Slot* slot = BeginAdd(bytes, length);
    if (!slot)
        return m_nWriteIndex;
    slot->m_nKind = kind;
    slot->m_bMark = mark;
    slot->m_nMarkWord = 0;
    return Advance();
}

int CCircularTextBuffer::AddOutgoing(qint32 kind, const char* bytes, int length, bool textFlag)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Slot* slot = BeginAdd(bytes, length);
    if (!slot)
        return m_nWriteIndex;
    slot->m_nKind = kind;
    slot->m_bText = textFlag;
    return Advance();
}

int CCircularTextBuffer::AddRaw(qint32 markWord, const char* bytes, int length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Slot* slot = BeginAdd(bytes, length);
    if (!slot)
        return m_nWriteIndex;
    slot->m_nKind = 0;
    slot->m_nMarkWord = markWord;
    return Advance();
}

int CCircularTextBuffer::AddText(const QString& text)
{
    // Converted before the lock: only the copy happens under it.
    const QByteArray bytes = vx::ToLatin1(text);
    std::lock_guard<std::mutex> lock(m_lock);
    // The length follows the text so that it never describes a previous, longer row.
    if (!BeginAdd(bytes.constData(), int(qMin<qsizetype>(bytes.size(), INT_MAX))))
        return m_nWriteIndex;
    return Advance();
}

const CCircularTextBuffer::Slot* CCircularTextBuffer::GetLatest(int& index) const
{
    index = m_nLastIndex;
    return &SlotAt(m_nLastIndex);
}

const CCircularTextBuffer::Slot* CCircularTextBuffer::GetPrevious(int& index) const
{
    if (index < 0 || index >= kRowCount)
        return nullptr;
    index = index == 0 ? kRowCount - 1 : index - 1;
    return index < m_nCount ? &SlotAt(index) : nullptr;
}

qint64 CCircularTextBuffer::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCount;
}

int CCircularTextBuffer::GetWriteIndex() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nWriteIndex;
}
