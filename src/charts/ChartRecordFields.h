#pragma once
// Fields of the chart records and their helpers' records, read or written by the
// archive's direction.

#include "platform/Archive.h"
#include "platform/Color.h"

namespace vx {

template <typename T> void SerializeField(CArchive& ar, T& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

inline void SerializeColour(CArchive& ar, COLORREF& c)
{
    if (ar.IsStoring())
        ar << qint32(c);
    else
        c = COLORREF(ar.ReadInt());
}

} // namespace vx
