#pragma once
// Helpers for tests that fill model lists by hand.

#include "model/NodeList.h"

// Appends a new component of the kind with an id drawn against the list.
template <typename T> T* AddComponent(CNodeList& list, qint32 kind)
{
    auto* object = new T;
    object->id = list.GetUniqueRandomId(32000);
    object->m_nKind = kind;
    list.AddTail(object);
    return object;
}

// Stands in for an object of a class the test cannot make; never dereferenced.
template <typename T> T* Fake(int n)
{
    static char storage[16][8];
    return reinterpret_cast<T*>(storage[n & 15]);
}
