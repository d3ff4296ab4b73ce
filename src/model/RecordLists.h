#pragma once
// Reading and writing lists of records: each record is created with its
// defaults, reads itself and is then handed to its list. A record that fails
// to read is deleted here; the ones read before it stay with their list.

#include "model/ModelLock.h"
#include "model/NodeList.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"

#include <memory>

namespace vx {

// Reads count records of T and hands each to append (which takes ownership);
// prepare sees each new record before it reads itself.
template <typename T, typename Append, typename Prepare = void (*)(T*)>
void ReadRecords(CArchive& ar, qint32 count, Append append, Prepare prepare = [](T*) {})
{
    for (qint32 i = 0; i < count; ++i) {
        auto object = std::make_unique<T>();
        prepare(object.get());
        object->Serialize(ar);
        append(object.get());
        object.release();
    }
}

template <typename T> void ReadRecords(CArchive& ar, qint32 count, CNodeList& list)
{
    ReadRecords<T>(ar, count, [&list](T* object) { list.AddTail(object); });
}

// Records that worker threads may walk: each is prepared (given what it needs
// before it reads itself) and joins the list under the model lock once read.
template <typename T, typename Prepare>
void ReadSharedRecords(CArchive& ar, qint32 count, CNodeList& list, Prepare prepare)
{
    ReadRecords<T>(
        ar, count,
        [&list](T* object) {
            ModelLocker lock(ModelLock());
            list.AddTail(object);
        },
        prepare);
}

template <typename T> void WriteRecords(CArchive& ar, const CNodeList& list)
{
    for (T* object : list.Items<T>())
        object->Serialize(ar);
}

// The int32 count of a list followed by its records.
template <typename T> void WriteCountedRecords(CArchive& ar, const CNodeList& list)
{
    ar << qint32(list.GetCount());
    WriteRecords<T>(ar, list);
}

template <typename T>
void ReadCountedRecords(CArchive& ar, CNodeList& list, qint32 cap, qint32 minBytesEach, const char* what)
{
    ReadRecords<T>(ar, ar.ReadCount(cap, minBytesEach, what), list);
}

// A rectangle as 16 raw bytes (left, top, right, bottom, little-endian), either way.
inline void SerializeRect(CArchive& ar, RECT& rc)
{
    if (ar.IsStoring())
        WriteRect(ar, rc);
    else
        rc = ReadRect(ar);
}

// A point as 8 raw bytes (x, y, little-endian), either way; a short read throws
// the end-of-file exception.
inline void SerializePoint(CArchive& ar, POINT& pt)
{
    if (ar.IsStoring()) {
        ar << pt.x << pt.y;
        return;
    }
    unsigned char raw[8];
    ar.Read(raw, 8);
    const auto le = [&raw](int at) {
        return qint32(quint32(raw[at]) | quint32(raw[at + 1]) << 8 | quint32(raw[at + 2]) << 16
                      | quint32(raw[at + 3]) << 24);
    };
    pt = POINT{le(0), le(4)};
}

} // namespace vx
