/*
 * Places a scroll bar's thumb and moves the shared parts of several records to and from an
 * archive. The values carry no names here, so loading must consume the very sequence that storing
 * wrote, slot by slot. Values without a member go out as zero, false or empty and are read back
 * just to advance the archive.
 */
#include "visuals/ScaledFamily.h"

#include "platform/Archive.h"

namespace vx {

// The bottom is measured from the already truncated top. On a track from 48 to 298 with 50 rows, a
// row takes 5 pixels, so first = 10 and visible = 12 give 98 to 158.
void PlaceScrollThumb(RECT& thumb, const RECT& track, int first, int visible, int count)
{
    const float perItem = float(track.Height()) / float(count);
    thumb.top = qint32(float(first) * perItem + float(track.top));
    thumb.bottom = qint32(float(visible) * perItem + float(thumb.top));
}

} // namespace vx

void ScaledExtensionBlock::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (qint32 v : I)
            ar << v;
        for (qint32 v : F)
            ar << v;
        for (double v : D)
            ar << v;
        for (int k = 0; k < kSlots; ++k)
            ar << QString();
        return;
    }
    for (qint32& v : I)
        ar >> v;
    for (qint32& v : F)
        ar >> v;
    for (double& v : D)
        ar >> v;
    for (int k = 0; k < kSlots; ++k)
        ar.ReadString();
}

void SerializeReservedTail(CArchive& ar, qint32* firstInt, bool* firstBool)
{
    if (ar.IsStoring()) {
        ar << (firstInt ? *firstInt : 0);
        for (int k = 1; k < 5; ++k)
            ar << qint32(0);
        for (int k = 0; k < 5; ++k)
            ar << 0.0;
        ar << qint32(0);
        ar << (firstBool ? *firstBool : false);
        for (int k = 1; k < 5; ++k)
            ar << false;
        return;
    }
    // Read into a local first, so the archive moves past the value even when the caller passes
    // null.
    const qint32 first = ar.ReadInt();
    if (firstInt)
        *firstInt = first;
    for (int k = 1; k < 5; ++k)
        ar.ReadInt();
    for (int k = 0; k < 5; ++k)
        ar.ReadDouble();
    ar.ReadInt();
    const bool flag = ar.ReadBool();
    if (firstBool)
        *firstBool = flag;
    for (int k = 1; k < 5; ++k)
        ar.ReadBool();
}

CScaledMapEPC::~CScaledMapEPC()
{
    for (CNodeList& list : m_aRunLists)
        list.DeleteAll();
}

void CScaledMapEPC::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strEpc << qint32(0) << false << qint32(0) << 0.0;
        return;
    }
    ar >> id >> m_strEpc;
    ar.ReadInt();
    ar.ReadBool();
    ar.ReadInt();
    ar.ReadDouble();
}
