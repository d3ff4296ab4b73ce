#pragma once
// The reserved runs of the CSV timeline's records: written as zeros, false and
// empty texts, read and ignored.

#include "platform/Archive.h"

namespace timelinerecord {

inline void Reserved(CArchive& ar, int ints, int doubles, int bools, int strings)
{
    if (ar.IsStoring()) {
        for (int i = 0; i < ints; ++i)
            ar << qint32(0);
        for (int i = 0; i < doubles; ++i)
            ar << 0.0;
        for (int i = 0; i < bools; ++i)
            ar << false;
        for (int i = 0; i < strings; ++i)
            ar << QString();
        return;
    }
    for (int i = 0; i < ints; ++i)
        ar.ReadInt();
    for (int i = 0; i < doubles; ++i)
        ar.ReadDouble();
    for (int i = 0; i < bools; ++i)
        ar.ReadBool();
    for (int i = 0; i < strings; ++i)
        ar.ReadString();
}

} // namespace timelinerecord
