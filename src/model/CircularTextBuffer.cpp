#include "model/CircularTextBuffer.h"

#include "platform/Logging.h"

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

CCircularTextBuffer::CCircularTextBuffer(std::mutex* sharedLock) : m_pLock(sharedLock ? sharedLock : &m_ownLock)
{
    Clear();
}

std::mutex& CCircularTextBuffer::ScrollRingsLock()
{
    static std::mutex lock;
    return lock;
}

CCircularTextBuffer::~CCircularTextBuffer() = default;

void CCircularTextBuffer::Clear()
{
    std::lock_guard<std::mutex> lock(*m_pLock);
    m_slots.reset();
    m_nWriteIndex = 0;
    m_nLastIndex = 0;
    m_nCount = 0;
}

const CCircularTextBuffer::Slot& CCircularTextBuffer::SlotAt(int index) const
{
    return m_slots && index < m_nSlotsStarted ? m_slots[index] : ClearedSlot();
}

// Copies the row into the slot at the write index; the caller holds the lock.
CCircularTextBuffer::Slot* CCircularTextBuffer::BeginAdd(const char* bytes, int length)
{
    Slot* written = WriteSlot();
    if (!written)
        return nullptr;
    if (length < 0 || !bytes)
        length = 0;
    length = CutLength(length);
    Slot& slot = *written;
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
    std::lock_guard<std::mutex> lock(*m_pLock);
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
    std::lock_guard<std::mutex> lock(*m_pLock);
    Slot* slot = BeginAdd(bytes, length);
    if (!slot)
        return m_nWriteIndex;
    slot->m_nKind = kind;
    slot->m_bText = textFlag;
    return Advance();
}

int CCircularTextBuffer::AddRaw(qint32 markWord, const char* bytes, int length)
{
    std::lock_guard<std::mutex> lock(*m_pLock);
    Slot* slot = BeginAdd(bytes, length);
    if (!slot)
        return m_nWriteIndex;
    slot->m_nKind = 0;
    slot->m_nMarkWord = markWord;
    return Advance();
}

CCircularTextBuffer::Slot* CCircularTextBuffer::WriteSlot()
{
    if (!m_slots) {
        // the memory only: each slot's pages are touched when its first row comes
        m_slots.reset(static_cast<Slot*>(::operator new(sizeof(Slot) * kRowCount, std::nothrow)));
        m_nSlotsStarted = 0;
        if (!m_slots) {
            vx::Trace(lcLinks, QStringLiteral("No memory for the raw rows; row dropped"));
            return nullptr;
        }
    }
    // a slot that never held a row starts as a cleared one; only its bytes up to a
    // row's zero byte are ever read, so the rest of them is not filled
    for (; m_nSlotsStarted <= m_nWriteIndex; ++m_nSlotsStarted)
        ::new (static_cast<void*>(&m_slots[m_nSlotsStarted])) Slot;
    return &m_slots[m_nWriteIndex];
}

void CCircularTextBuffer::FreeSlots::operator()(Slot* slots) const
{
    ::operator delete(slots);
}

int CCircularTextBuffer::CutLength(qint64 length)
{
    if (length <= kRowBytes)
        return int(length);
    vx::Trace(lcLinks, QStringLiteral("Raw row of %1 bytes cut to %2").arg(length).arg(kRowBytes));
    return kRowBytes;
}

CCircularTextBuffer::Slot* CCircularTextBuffer::BeginAddText(QStringView text)
{
    Slot* slot = WriteSlot();
    if (!slot)
        return nullptr;
    // the length follows the text so that it never describes a previous, longer row
    const int length = CutLength(text.size());
    const QChar* from = text.data();
    for (int i = 0; i < length; ++i) {
        const char16_t c = from[i].unicode();
        slot->m_bytes[i] = c <= 0xFF ? char(c) : '?';
    }
    slot->m_bytes[length] = 0;
    slot->m_nLength = length;
    return slot;
}

int CCircularTextBuffer::AddText(QStringView text)
{
    std::lock_guard<std::mutex> lock(*m_pLock);
    return AddTextLocked(text);
}

int CCircularTextBuffer::AddTextLocked(QStringView text)
{
    if (!BeginAddText(text))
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
    std::lock_guard<std::mutex> lock(*m_pLock);
    return m_nCount;
}

int CCircularTextBuffer::GetWriteIndex() const
{
    std::lock_guard<std::mutex> lock(*m_pLock);
    return m_nWriteIndex;
}
