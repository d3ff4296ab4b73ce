#pragma once
// The drawn objects a remote peer places with the "shape" and "move" system
// commands. Receiver threads add and move them while the canvas walks the list,
// so one lock guards every access. The main frame's links own the list; the
// canvas renderer draws it.

#include "display/DeviceDrawnObject.h"
#include "model/NodeList.h"

#include <atomic>
#include <mutex>

class CDrawnObjectList
{
public:
    CDrawnObjectList() = default;
    ~CDrawnObjectList();
    CDrawnObjectList(const CDrawnObjectList&) = delete;
    CDrawnObjectList& operator=(const CDrawnObjectList&) = delete;

    // A peer may send "shape" for ever: past this many objects further ones are dropped.
    static constexpr int kMaxObjects = 1000;

    // Appends a rectangle (x, y, x + width, y + height) under the id, or under a new id
    // (1..31999, unique among the drawn objects) for id 0. Returns the object, or null
    // when the list is full (one trace line per burst of dropped objects).
    CDeviceDrawnObject* AddDrawnObject(qint32 id, qint32 x, qint32 y, qint32 width, qint32 height);
    // Moves the first object with the id (above 0) by (dx, dy): 1, else 0.
    int MoveDrawnObject(qint32 id, qint32 dx, qint32 dy);
    // The first object with the id, or null. The pointer stays valid on the
    // user-interface thread until the list is cleared.
    CDeviceDrawnObject* FindDrawnObject(qint32 id) const;
    int GetDrawnObjectCount() const;
    // Visits the drawn objects from the head under the list's lock: visit(object).
    template <typename Visit> void ForEachDrawnObject(Visit&& visit) const
    {
        std::lock_guard<std::mutex> lock(m_drawnLock);
        for (const CDeviceDrawnObject* object : m_drawnObjects.Items<CDeviceDrawnObject>())
            visit(*object);
    }
    void DeleteDrawnObjects();
    // Counts every change of the list (add, move, clear), from any thread: the
    // renderer draws the objects again when it moved on.
    quint32 Generation() const { return m_nGeneration.load(std::memory_order_relaxed); }

private:
    void Changed() { m_nGeneration.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<quint32> m_nGeneration{0};
    mutable std::mutex m_drawnLock;
    bool m_bDropping = false;   // a burst of dropped objects has been traced
    CNodeList m_drawnObjects;   // CDeviceDrawnObject, owned
};
