#pragma once
// The marks of the drawing split that every element on the canvas carries (charts
// keep the same four calls of their own). The renderer keeps a cached picture of
// what does not move and draws what moves over it:
// - InvalidateStatic: a setting, the size, the look or a font changed; the picture
//   is made anew on the next frame (and the element is drawn again).
// - MarkChanged: a value or a state the drawing shows changed; the element is drawn
//   again on the next live frame. Any thread; one relaxed atomic store, no lock.
// A new element starts with both marks set.

#include <atomic>

class CElementMarks
{
public:
    CElementMarks() = default;
    CElementMarks(const CElementMarks&) : CElementMarks() {}
    CElementMarks& operator=(const CElementMarks&)
    {
        InvalidateStatic();
        return *this;
    }

    void InvalidateStatic()
    {
        m_bStaticStale.store(true, std::memory_order_relaxed);
        MarkChanged();
    }
    void MarkChanged() { m_bChanged.store(true, std::memory_order_relaxed); }
    bool IsStaticStale() const { return m_bStaticStale.load(std::memory_order_relaxed); }
    // The renderer made the picture anew.
    void ClearStaticStale() { m_bStaticStale.store(false, std::memory_order_relaxed); }
    // Whether the element changed since the last call, which clears the mark.
    bool TakeChanged() { return m_bChanged.exchange(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_bChanged{true};
    std::atomic<bool> m_bStaticStale{true};
};
