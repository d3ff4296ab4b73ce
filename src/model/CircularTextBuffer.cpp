#include "model/CircularTextBuffer.h"

#include "platform/Logging.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

// A slot's fields, not its bytes.
void CopyFields(const CCircularTextBuffer::Slot& from, CCircularTextBuffer::Slot& to)
{
    to.m_nKind = from.m_nKind;
    to.m_nLength = from.m_nLength;
    to.m_bMark = from.m_bMark;
    to.m_bText = from.m_bText;
    to.m_nMarkWord = from.m_nMarkWord;
}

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

struct CCircularTextBuffer::Storage
{
    // Slot i's cell: a Slot's fields and the first kCellBytes + 1 of its bytes.
    alignas(64) unsigned char cells[kRowCount][kCellStride];
    Slot* full[kRowCount] = {};   // made when the index first gets a long row
    Slot* at[kRowCount] = {};     // what the index reads: its cell or its full slot

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage()
    {
        for (Slot* slot : full)
            ::operator delete(slot);
    }

    // Only the fields and the bytes a row of up to kCellBytes uses are ever reached
    // through it, and those lie within the cell.
    Slot* Cell(int index) { return reinterpret_cast<Slot*>(cells[index]); }
};

static_assert(CCircularTextBuffer::kCellBytes >= 64, "a value text or a short row fits a cell");
static_assert(alignof(CCircularTextBuffer::Slot) <= 64, "the cells keep a slot's alignment");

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
    return m_slots && index >= 0 && index < m_nSlotsStarted ? *m_slots->at[index] : ClearedSlot();
}

void CCircularTextBuffer::PrefetchWriteSlotLocked() const
{
    if (m_slots && m_nWriteIndex < m_nSlotsStarted)
        __builtin_prefetch(m_slots->at[m_nWriteIndex], 1);
}

size_t CCircularTextBuffer::StorageBytes()
{
    return sizeof(Storage);
}

// Copies the row into the slot at the write index; the caller holds the lock.
CCircularTextBuffer::Slot* CCircularTextBuffer::BeginAdd(const char* bytes, int length)
{
    if (length < 0 || !bytes)
        length = 0;
    length = CutLength(length);
    Slot* written = WriteSlot(length);
    if (!written)
        return nullptr;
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

CCircularTextBuffer::Slot* CCircularTextBuffer::WriteSlot(int length)
{
    if (!m_slots) {
        m_slots.reset(new (std::nothrow) Storage);
        m_nSlotsStarted = 0;
        if (!m_slots) {
            vx::Trace(lcLinks, QStringLiteral("No memory for the raw rows; row dropped"));
            return nullptr;
        }
    }
    Storage& storage = *m_slots;
    // a slot that never held a row starts as a cleared one (its fields); only its
    // bytes up to a row's zero byte are ever read, so the rest of them is not filled
    for (; m_nSlotsStarted <= m_nWriteIndex; ++m_nSlotsStarted) {
        Slot* cell = storage.Cell(m_nSlotsStarted);
        CopyFields(ClearedSlot(), *cell);
        storage.at[m_nSlotsStarted] = cell;
    }
    const int index = m_nWriteIndex;
    Slot* slot = storage.at[index];
    Slot* wanted = length <= kCellBytes ? storage.Cell(index) : storage.full[index];
    if (!wanted) {
        void* memory = ::operator new(sizeof(Slot), std::nothrow);
        if (!memory) {
            vx::Trace(lcLinks, QStringLiteral("No memory for a long raw row; row dropped"));
            return nullptr;
        }
        wanted = storage.full[index] = ::new (memory) Slot;
    }
    if (wanted != slot) {
        // the index keeps its kind and flags whichever memory holds its row
        CopyFields(*slot, *wanted);
        storage.at[index] = wanted;
    }
    return wanted;
}

void CCircularTextBuffer::FreeStorage::operator()(Storage* storage) const
{
    delete storage;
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
    // the length follows the text so that it never describes a previous, longer row
    const int length = CutLength(text.size());
    Slot* slot = WriteSlot(length);
    if (!slot)
        return nullptr;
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
