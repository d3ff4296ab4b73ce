/*
 * Keeps the remotely placed rectangles in one owned list. Each public function here holds the lock
 * for its whole work, and those that alter the list step the generation count before letting go,
 * which tells the renderer to draw again.
 */
#include "display/DrawnObjectList.h"

#include "platform/Logging.h"

#include <limits>
#include <memory>

namespace {

// Coordinates come from the wire: sums saturate instead of overflowing.
qint32 AddClamped(qint32 a, qint32 b)
{
    // Summed in 64 bits, where two 32-bit values cannot overflow: 2147483640 + 100 gives
    // 2147483740, which is cut to 2147483647.
    const qint64 sum = qint64(a) + qint64(b);
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), sum, qint64(std::numeric_limits<qint32>::max())));
}

} // namespace

CDrawnObjectList::~CDrawnObjectList()
{
    DeleteDrawnObjects();
}

CDeviceDrawnObject* CDrawnObjectList::AddDrawnObject(qint32 id, qint32 x, qint32 y, qint32 width, qint32 height)
{
    std::lock_guard<std::mutex> lock(m_drawnLock);
    if (m_drawnObjects.GetCount() >= kMaxObjects) {
        if (!m_bDropping)
            qCDebug(lcDisplay) << "Drawn objects: list full at" << kMaxObjects << "- further shapes are dropped";
        m_bDropping = true;
        return nullptr;
    }
    m_bDropping = false;
    // The unique_ptr owns the object until the list holds it; release() comes last, so an
    // exception before that does not leak it.
    auto object = std::make_unique<CDeviceDrawnObject>();
    object->m_rect = RECT{x, y, AddClamped(x, width), AddClamped(y, height)};
    object->id = m_drawnObjects.IdOrDrawn(id);
    m_drawnObjects.AddTail(object.get());
    Changed();
    return object.release();
}

int CDrawnObjectList::MoveDrawnObject(qint32 id, qint32 dx, qint32 dy)
{
    if (id < 1)
        return 0;
    std::lock_guard<std::mutex> lock(m_drawnLock);
    auto* object = m_drawnObjects.FindAs<CDeviceDrawnObject>(id);
    if (!object)
        return 0;
    RECT& r = object->m_rect;
    // All four edges shift alike, so the size is kept unless an edge saturates.
    r = RECT{AddClamped(r.left, dx), AddClamped(r.top, dy), AddClamped(r.right, dx), AddClamped(r.bottom, dy)};
    Changed();
    return 1;
}

CDeviceDrawnObject* CDrawnObjectList::FindDrawnObject(qint32 id) const
{
    std::lock_guard<std::mutex> lock(m_drawnLock);
    return m_drawnObjects.FindAs<CDeviceDrawnObject>(id);
}

int CDrawnObjectList::GetDrawnObjectCount() const
{
    std::lock_guard<std::mutex> lock(m_drawnLock);
    return m_drawnObjects.GetCount();
}

void CDrawnObjectList::DeleteDrawnObjects()
{
    std::lock_guard<std::mutex> lock(m_drawnLock);
    m_drawnObjects.DeleteAll();
    Changed();
}
