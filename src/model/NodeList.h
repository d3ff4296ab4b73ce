#pragma once
// Every model object carries a CNode (its integer id) and lives in a CNodeList,
// our own doubly linked pointer list. Owning lists delete their objects when
// emptied; selection and member lists only refer to them.

#include <QtGlobal>
#include <iterator>

class CNode
{
public:
    CNode() = default;
    virtual ~CNode() = default;   // lets one list type delete every kind of object

    qint32 id = 0;         // 0: no id; drawn ids are 1..31999
    qint32 m_nWord2 = 0;   // second word, carried but never read by the list
};

class CNodeList
{
public:
    struct Node
    {
        Node* prev = nullptr;
        Node* next = nullptr;
        CNode* object = nullptr;
    };

    CNodeList() = default;
    ~CNodeList();   // frees the nodes only; owners call DeleteAll first
    CNodeList(const CNodeList&) = delete;
    CNodeList& operator=(const CNodeList&) = delete;

    int GetCount() const { return m_count; }
    // Counts every change of the chain (added, removed, emptied): a walk kept as an
    // array elsewhere is still the list's while this has not moved.
    quint64 Changes() const { return m_changes; }
    bool IsEmpty() const { return m_count == 0; }
    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }
    CNode* First() const { return m_head ? m_head->object : nullptr; }
    CNode* Last() const { return m_tail ? m_tail->object : nullptr; }

    // Appends; a null object adds nothing. Returns the count.
    int AddTail(CNode* object);
    // Appends unless the object, or one with its id, is already in the list (a
    // selection holds each object once). Returns whether it was appended.
    bool AddTailOnce(CNode* object);
    // Deletes every object and frees every node. Returns how many nodes there were.
    int DeleteAll();
    int DeleteAllPlain() { return DeleteAll(); }
    // Frees every node, leaving the objects alone. Returns how many nodes there were.
    int RemoveAll();
    // First object from the head with this id; null for ids of 0 or below.
    CNode* FindById(qint32 id) const;
    CNode* FindByNodeId(qint32 id) const { return FindById(id); }
    // Unlinks one node: the one holding this very object, else the first with the same id.
    // The object is not deleted. Returns the count afterwards.
    int Remove(CNode* object);
    // Unlinks the node holding this very object (if any) and deletes the object.
    int RemoveAndDelete(CNode* object);
    // Brings the object to the tail (drawn last); appends it when absent.
    bool MoveToTail(CNode* object);
    // Draws an id 1..bound-1 that no object of the list has.
    qint32 GetUniqueRandomId(int bound = 32000) const;
    // The id a new object of the list gets when asked for `id`: 0 draws one, any
    // other id is kept.
    qint32 IdOrDrawn(qint32 id, int bound = 32000) const { return id != 0 ? id : GetUniqueRandomId(bound); }
    bool Contains(const CNode* object) const;
    CNode* GetAt(int index) const;
    int IndexOf(const CNode* object) const;

    // Walks objects from head to tail. The next node is taken before an object is
    // visited, so the visit may remove or delete it; null objects are skipped.
    template <typename T> class Range
    {
    public:
        class iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T*;
            using difference_type = std::ptrdiff_t;
            using pointer = T**;
            using reference = T*;
            explicit iterator(Node* n) : m_cur(n) { Settle(); }
            T* operator*() const { return static_cast<T*>(m_cur->object); }
            iterator& operator++()
            {
                m_cur = m_next;
                Settle();
                return *this;
            }
            bool operator==(const iterator& o) const { return m_cur == o.m_cur; }
            bool operator!=(const iterator& o) const { return m_cur != o.m_cur; }

        private:
            void Settle()
            {
                while (m_cur && !m_cur->object)
                    m_cur = m_cur->next;
                m_next = m_cur ? m_cur->next : nullptr;
            }
            Node* m_cur;
            Node* m_next = nullptr;
        };
        explicit Range(Node* head) : m_head(head) {}
        iterator begin() const { return iterator(m_head); }
        iterator end() const { return iterator(nullptr); }

    private:
        Node* m_head;
    };

    // for (CUDPGauge* g : list.Items<CUDPGauge>()) ...
    template <typename T> Range<T> Items() const { return Range<T>(m_head); }
    template <typename T> T* FindAs(qint32 id) const { return static_cast<T*>(FindById(id)); }
    template <typename T> T* FirstAs() const { return static_cast<T*>(First()); }
    template <typename T> T* AtAs(int index) const { return static_cast<T*>(GetAt(index)); }

private:
    void Unlink(Node* node);

    int m_count = 0;
    quint64 m_changes = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};
