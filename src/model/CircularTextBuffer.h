#pragma once
// The newest 100 raw rows that passed through a source, target or data-scroll
// window, for its panel. Fixed slots, the oldest row overwritten. The slots are
// allocated with the first row: most rings of a project (a source that never
// receives, a project being loaded) never hold one. Until then every slot reads as a
// cleared one. A slot is a cell of 128 bytes (its fields and a row of up to
// kCellBytes), the ring's cells side by side; an index that gets a longer row gets a
// slot of the full kRowBytes, kept for it from then on. So a ring of short rows (a
// data-scroll window's values, most sources' rows) is 13 KB on four pages, which a
// row reaching dozens of rings finds in the cache, rather than a page a row.
//
// Locking: the ring has its own small mutex, or shares one with rings of its kind
// (the data-scroll windows share one, so that a row reaching all of them is written
// under one lock). Every add takes it; a reader either walks with ForEachNewest
// (which holds it) or holds Lock() around GetLatest and GetPrevious and whatever it
// reads from the slots. It is a leaf lock: take nothing else (not the model lock)
// while holding it. Writers may hold the model lock.

#include "model/NodeList.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <mutex>

class CCircularTextBuffer : public CNode
{
public:
    static constexpr int kRowCount = 100;
    static constexpr int kRowBytes = 14460;

    // The fields ahead of the bytes: a short row is written within one cache line.
    struct Slot
    {
        qint32 m_nKind = 0;              // 0 received; a command type or 2 for sent rows
        qint32 m_nLength = 0;            // bytes in use, 0..kRowBytes
        bool m_bMark = false;            // values distributed (CSV replay, serial parser)
        bool m_bText = false;            // a sent row is text rather than bytes
        qint32 m_nMarkWord = 0;          // values distributed (UDP receiver)
        char m_bytes[kRowBytes + 1];     // the row and a zero byte after it
    };

    // The longest row a slot's cell holds; a longer one goes into a slot of full size.
    static constexpr int kCellStride = 128;
    static constexpr int kCellBytes = kCellStride - int(offsetof(Slot, m_bytes)) - 1;

    // A ring with a mutex of its own, or one locked by the shared mutex given.
    explicit CCircularTextBuffer(std::mutex* sharedLock = nullptr);
    // The mutex the data-scroll windows' rings share.
    static std::mutex& ScrollRingsLock();
    ~CCircularTextBuffer() override;
    CCircularTextBuffer(const CCircularTextBuffer&) = delete;
    CCircularTextBuffer& operator=(const CCircularTextBuffer&) = delete;

    // Each add writes the slot at the write index and returns the new write index.
    // Rows longer than kRowBytes are cut (and traced); a negative length counts as 0.
    int AddEntry(qint32 kind, const char* bytes, int length, bool mark);
    int AddOutgoing(qint32 kind, const char* bytes, int length, bool textFlag);
    int AddRaw(qint32 markWord, const char* bytes, int length);
    // The text in Latin-1 (others become '?'), zero-terminated, converted straight
    // into the slot; kind and flags stay as the slot had them.
    int AddText(QStringView text);
    // AddText for a caller that holds Lock() already (several rings sharing a lock
    // are written under one).
    int AddTextLocked(QStringView text);

    // Hold Lock() around these and around reading the slots they return.
    // The slot written last (slot 0 of an empty ring) and its index.
    const Slot* GetLatest(int& index) const;
    // Steps the index back (0 to 99) and returns that slot while it holds a row
    // written so far, else null (also for an index outside 0..99).
    const Slot* GetPrevious(int& index) const;
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(*m_pLock); }
    // Asks the processor for the slot the next add writes (its fields and the start of
    // its bytes) without waiting; the caller holds Lock(). Nothing before the first row.
    void PrefetchWriteSlotLocked() const;
    // The mutex Lock() takes (the same for rings that share one).
    std::mutex& Mutex() const { return *m_pLock; }

    // Visits at most maxRows rows newest first, under the ring's lock: visit(slot, index).
    // Returns the number visited.
    template <typename Visit> int ForEachNewest(int maxRows, Visit&& visit) const
    {
        std::lock_guard<std::mutex> lock(*m_pLock);
        const qint64 rows = qMin<qint64>(qMin<qint64>(m_nCount, kRowCount), qMax(0, maxRows));
        int index = 0;
        const Slot* slot = rows > 0 ? GetLatest(index) : nullptr;
        int visited = 0;
        while (slot && visited < rows) {
            visit(*slot, index);
            ++visited;
            slot = GetPrevious(index);
        }
        return visited;
    }

    // Rows written since construction or the last clear.
    qint64 GetCount() const;
    int GetWriteIndex() const;
    void Clear();

private:
    // Null when the slots cannot be allocated: the row is dropped.
    Slot* BeginAdd(const char* bytes, int length);
    int Advance();

    // The slot at the write index for a row of `length` bytes (cut already): its cell
    // or its full-size slot, which takes over the fields the index held. The memory is
    // allocated with the first row; null (traced) when it cannot be had.
    Slot* WriteSlot(int length);
    // A row's length cut to kRowBytes, traced when it was longer.
    static int CutLength(qint64 length);
    // Copies the text into the slot at the write index in Latin-1; the caller holds
    // the lock. Null when the slots cannot be allocated.
    Slot* BeginAddText(QStringView text);

    mutable std::mutex m_ownLock;
    std::mutex* m_pLock;   // m_ownLock or the shared one

protected:   // reachable by tests that need a count beyond what they could write
    // The slot at the index; a cleared one while no row was written.
    const Slot& SlotAt(int index) const;

    // The cells, the full-size slots made so far and what each index reads.
    struct Storage;
    struct FreeStorage
    {
        void operator()(Storage* storage) const;
    };
    std::unique_ptr<Storage, FreeStorage> m_slots;
    // Bytes of the storage m_slots points to (the full-size slots are apart).
    static size_t StorageBytes();
    // Slots 0 up to this one have held a row since the memory was allocated (rows go
    // in order from slot 0); the others read as cleared ones.
    qint32 m_nSlotsStarted = 0;
    qint32 m_nWriteIndex = 0;
    qint64 m_nCount = 0;
    qint32 m_nLastIndex = 0;
};
