#include "model/NodeList.h"

#include "platform/Random.h"

#include <vector>

CNodeList::~CNodeList()
{
    RemoveAll();
}

int CNodeList::AddTail(CNode* object)
{
    if (!object)
        return m_count;
    Node* node = new Node;
    node->object = object;
    node->prev = m_tail;
    ++m_changes;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    return ++m_count;
}

bool CNodeList::AddTailOnce(CNode* object)
{
    if (!object || FindById(object->id) || Contains(object))
        return false;
    AddTail(object);
    return true;
}

int CNodeList::DeleteAll()
{
    const int n = m_count;
    // Detach the chain first so that destructors that look at this list see it empty.
    Node* node = m_head;
    m_head = m_tail = nullptr;
    m_count = 0;
    ++m_changes;
    while (node) {
        Node* next = node->next;
        delete node->object;
        delete node;
        node = next;
    }
    return n;
}

int CNodeList::RemoveAll()
{
    const int n = m_count;
    Node* node = m_head;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    ++m_changes;
    return n;
}

CNode* CNodeList::FindById(qint32 id) const
{
    if (id <= 0)
        return nullptr;
    for (Node* n = m_head; n; n = n->next)
        if (n->object && n->object->id == id)
            return n->object;
    return nullptr;
}

void CNodeList::Unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    delete node;
    --m_count;
    ++m_changes;
}

int CNodeList::Remove(CNode* object)
{
    if (!object)
        return m_count;
    // The node of this very object wins over an earlier one that merely shares its id,
    // so a list with duplicate ids never keeps a node of an object removed elsewhere.
    for (Node* n = m_head; n; n = n->next) {
        if (n->object == object) {
            Unlink(n);
            return m_count;
        }
    }
    for (Node* n = m_head; n; n = n->next) {
        if (n->object && n->object->id == object->id) {
            Unlink(n);
            break;
        }
    }
    return m_count;
}

int CNodeList::RemoveAndDelete(CNode* object)
{
    if (!object)
        return m_count;
    // Only the object's own node goes: unlinking another object that shares the id
    // would leave that object owned by nobody.
    for (Node* n = m_head; n; n = n->next) {
        if (n->object == object) {
            Unlink(n);
            break;
        }
    }
    delete object;
    return m_count;
}

bool CNodeList::MoveToTail(CNode* object)
{
    if (!object)
        return false;
    if (m_tail && m_tail->object && m_tail->object->id == object->id)
        return true;
    Remove(object);
    AddTail(object);
    return true;
}

qint32 CNodeList::GetUniqueRandomId(int bound) const
{
    if (bound < 2)
        bound = 2;
    // A few random draws find a free id at once unless the list crowds the range;
    // then one pass marks the used ids, so a full list costs one walk, not minutes.
    constexpr int kRandomDraws = 64;
    for (int attempt = 0; attempt < kRandomDraws; ++attempt) {
        const qint32 candidate = qint32(double(vx::Rand()) * (1.0 / 32768.0) * double(bound - 1) + 1.0);
        if (!FindById(candidate))
            return candidate;
    }
    std::vector<bool> used(size_t(bound), false);
    for (Node* n = m_head; n; n = n->next)
        if (n->object && n->object->id > 0 && n->object->id < bound)
            used[size_t(n->object->id)] = true;
    for (qint32 candidate = 1; candidate < bound; ++candidate)
        if (!used[size_t(candidate)])
            return candidate;
    return 0;
}

bool CNodeList::Contains(const CNode* object) const
{
    for (Node* n = m_head; n; n = n->next)
        if (n->object == object)
            return true;
    return false;
}

CNode* CNodeList::GetAt(int index) const
{
    if (index < 0)
        return nullptr;
    Node* n = m_head;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->object : nullptr;
}

int CNodeList::IndexOf(const CNode* object) const
{
    int i = 0;
    for (Node* n = m_head; n; n = n->next, ++i)
        if (n->object == object)
            return i;
    return -1;
}
