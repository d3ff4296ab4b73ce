#pragma once
// One field list for both directions of a record: each value is written when
// the archive stores and read back when it loads, so the two orders can never
// drift apart.

#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

namespace vx {

template <typename T> void ExchangeOne(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

inline void ExchangeOne(CArchive& ar, RECT& rect)
{
    SerializeRect(ar, rect);
}

template <typename... T> void Exchange(CArchive& ar, T&... values)
{
    (ExchangeOne(ar, values), ...);
}

} // namespace vx
