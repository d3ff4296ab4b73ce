#pragma once
// Helpers for record tests: store a record, load one and see that it used
// every byte, and load every truncated copy of a record.

#include "platform/Archive.h"

#include <QByteArray>

template <typename T> QByteArray StoreRecord(T& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.Data();
}

// Loads the bytes into the object; returns how many bytes were left unread.
template <typename T> qint64 LoadRecord(T& object, const QByteArray& bytes)
{
    CArchive ar(bytes);
    object.Serialize(ar);
    return ar.BytesLeft();
}

// Calls load(prefix) for every proper prefix of the bytes (the empty one
// included); each must throw CArchiveException. Returns the first prefix
// length that loaded without an exception, or -1 when all threw.
template <typename Load> qint64 FirstCutThatLoads(const QByteArray& full, Load load)
{
    for (qint64 n = 0; n < full.size(); ++n) {
        try {
            load(full.left(n));
            return n;
        } catch (const CArchiveException&) {
        }
    }
    return -1;
}
