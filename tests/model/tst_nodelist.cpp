/*
 * Exercises CNodeList, a linked list whose nodes point to CNode objects that the caller may or may
 * not hand over. Some operations drop only the nodes, others also delete the objects, and the Item
 * type counts live instances to tell the two apart. Tests that put local objects in a list take
 * them out with Remove or RemoveAll, while heap objects end in one of the deleting calls. The
 * remaining tests cover lookup by id, walking during deletion and the choice of unused random ids.
 */
#include "model/NodeList.h"
#include "platform/Random.h"

#include <QtTest>

namespace {
// Counts live objects so deletions are visible.
struct Item : CNode
{
    static int alive;
    explicit Item(int i) { id = i; ++alive; }
    ~Item() override { --alive; }
};
int Item::alive = 0;

// Lists the ids from head to tail, so one comparison checks both content and order.
QList<int> Ids(const CNodeList& list)
{
    QList<int> out;
    for (Item* it : list.Items<Item>())
        out << it->id;
    return out;
}
} // namespace

class TestNodeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each test function, so objects left behind by a failed test do not
    // distort the next count.
    void init() { Item::alive = 0; }
    void addTailAndNull();
    void addTailOnce();
    void findById();
    void removeMatchesPointerThenId();
    void removeAndDeleteOfAbsentObjectDeletesIt();
    void duplicateIdsNeverLeaveDanglingNodes();
    void moveToTail();
    void emptyingOperations();
    void walkMayDeleteTheVisitedObject();
    void uniqueRandomIdStaysInRange();
    void uniqueRandomIdOnAFullRange();
};

void TestNodeList::addTailAndNull()
{
    CNodeList list;
    QCOMPARE(list.AddTail(new Item(1)), 1);
    // A null object is ignored and the unchanged count is returned.
    QCOMPARE(list.AddTail(nullptr), 1);
    QCOMPARE(list.AddTail(new Item(2)), 2);
    QCOMPARE(Ids(list), QList<int>({1, 2}));
    QCOMPARE(list.DeleteAll(), 2);
    QCOMPARE(Item::alive, 0);
}

void TestNodeList::addTailOnce()
{
    CNodeList list;
    Item unnamed(0);
    Item a(4);
    Item sameId(4);
    QVERIFY(list.AddTailOnce(&unnamed));
    QVERIFY(!list.AddTailOnce(&unnamed));   // no id: told apart by address
    QVERIFY(list.AddTailOnce(&a));
    QVERIFY(!list.AddTailOnce(&a));
    QVERIFY(!list.AddTailOnce(&sameId));    // its id is taken
    QVERIFY(!list.AddTailOnce(nullptr));
    QCOMPARE(list.GetCount(), 2);
    QCOMPARE(list.GetAt(1), &a);
    // The items are locals, so they may only be unlinked; a deleting call would free stack memory.
    list.RemoveAll();
}

void TestNodeList::findById()
{
    CNodeList list;
    auto* zero = new Item(0);
    auto* first = new Item(5);
    auto* second = new Item(5);
    list.AddTail(zero);
    list.AddTail(first);
    list.AddTail(second);
    // An item with id 0 is in the list, yet 0 is not found: zero and negative ids count as no id.
    QCOMPARE(list.FindById(0), nullptr);
    QCOMPARE(list.FindById(-1), nullptr);
    QCOMPARE(list.FindById(5), first);       // the one nearer the head
    QCOMPARE(list.FindById(6), nullptr);
    QCOMPARE(list.FindAs<Item>(5), first);
    list.DeleteAll();
}

void TestNodeList::removeMatchesPointerThenId()
{
    CNodeList list;
    Item a(1), b(2), c(3);
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    // Remove returns the number of nodes left, which stays 3 for null.
    QCOMPARE(list.Remove(nullptr), 3);
    QCOMPARE(list.Remove(&b), 2);
    QCOMPARE(Ids(list), QList<int>({1, 3}));
    Item lookalike(3);   // not in the list, same id as c: c's node goes
    QCOMPARE(list.Remove(&lookalike), 1);
    QCOMPARE(Ids(list), QList<int>({1}));
    // With a single node left, head and tail must be the same object; removing it must clear both
    // ends.
    QCOMPARE(list.Head(), list.Tail());
    list.Remove(&a);
    QVERIFY(list.IsEmpty());
    QCOMPARE(list.Head(), nullptr);
    QCOMPARE(list.Tail(), nullptr);
}

void TestNodeList::removeAndDeleteOfAbsentObjectDeletesIt()
{
    CNodeList list;
    list.AddTail(new Item(1));
    // The new item is in no list and its id matches nothing, so the count stays 1, but the object
    // is still deleted and one live item remains.
    QCOMPARE(list.RemoveAndDelete(new Item(9)), 1);
    QCOMPARE(Item::alive, 1);
    QCOMPARE(list.RemoveAndDelete(nullptr), 1);
    list.DeleteAll();
}

void TestNodeList::duplicateIdsNeverLeaveDanglingNodes()
{
    // a damaged project can hold two objects with one id
    CNodeList list;
    auto* first = new Item(7);
    auto* second = new Item(7);
    list.AddTail(first);
    list.AddTail(second);
    // The pointer has to be matched before the id. Matching id 7 first would unlink the node of
    // the first item and leave a node pointing to the deleted second one.
    QCOMPARE(list.RemoveAndDelete(second), 1);
    QCOMPARE(list.First(), first);
    QCOMPARE(Item::alive, 1);
    list.AddTail(second = new Item(7));
    QCOMPARE(list.Remove(second), 1);   // its own node, not the first one's
    QCOMPARE(list.First(), first);
    delete second;
    list.DeleteAll();
    QCOMPARE(Item::alive, 0);
}

void TestNodeList::moveToTail()
{
    CNodeList list;
    Item a(1), b(2), c(3), outsider(4), tailTwin(3);
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    QVERIFY(!list.MoveToTail(nullptr));
    QVERIFY(list.MoveToTail(&a));
    QCOMPARE(Ids(list), QList<int>({2, 3, 1}));
    QVERIFY(list.MoveToTail(&a));   // already at the tail
    QCOMPARE(Ids(list), QList<int>({2, 3, 1}));
    // An object that is not in the list is appended, and the call still reports success.
    QVERIFY(list.MoveToTail(&outsider));
    QCOMPARE(Ids(list), QList<int>({2, 3, 1, 4}));
    list.RemoveAll();
    list.AddTail(&c);
    QVERIFY(list.MoveToTail(&tailTwin));   // same id as the tail: nothing changes
    QCOMPARE(list.GetCount(), 1);
    QCOMPARE(list.First(), &c);
    list.RemoveAll();
}

void TestNodeList::emptyingOperations()
{
    CNodeList list;
    QCOMPARE(list.DeleteAll(), 0);
    QCOMPARE(list.RemoveAll(), 0);
    Item kept(1);
    list.AddTail(&kept);
    QCOMPARE(list.RemoveAll(), 1);
    QCOMPARE(Item::alive, 1);   // only the nodes went
    list.AddTail(new Item(2));
    list.AddTail(new Item(3));
    // The kept item was unlinked before, so the two deletions take the live count from 3 to 1.
    QCOMPARE(list.DeleteAllPlain(), 2);
    QCOMPARE(Item::alive, 1);
    QCOMPARE(list.GetCount(), 0);
}

void TestNodeList::walkMayDeleteTheVisitedObject()
{
    CNodeList list;
    for (int i = 1; i <= 5; ++i)
        list.AddTail(new Item(i));
    // The body frees the visited node, so the walk must not depend on that node to move on. Items
    // 1, 3 and 5 go, which covers the head, the middle and the tail.
    for (Item* it : list.Items<Item>())
        if (it->id % 2 == 1)
            list.RemoveAndDelete(it);
    QCOMPARE(Ids(list), QList<int>({2, 4}));
    // IndexOf is the inverse of GetAt, and both count from zero.
    QCOMPARE(list.IndexOf(list.GetAt(1)), 1);
    list.DeleteAll();
}

void TestNodeList::uniqueRandomIdStaysInRange()
{
    CNodeList list;
    vx::SRand(7);
    for (int i = 0; i < 3000; ++i) {
        const qint32 id = list.GetUniqueRandomId(32000);
        // The limit is exclusive: 32000 allows ids 1 to 31999, and 0 stays reserved for no id.
        QVERIFY(id >= 1 && id <= 31999);
        QVERIFY(!list.FindById(id));
        // Adding the item makes its id taken for the following draws.
        list.AddTail(new Item(id));
    }
    // a list that uses almost every id of a small range still finds the free one
    CNodeList small;
    for (int i = 1; i <= 9; ++i)
        if (i != 5)
            small.AddTail(new Item(i));
    // The limit 10 allows 1 to 9, of which 5 alone is free, so the result does not depend on the
    // random draws.
    QCOMPARE(small.GetUniqueRandomId(10), 5);
    small.DeleteAll();
    list.DeleteAll();
}

void TestNodeList::uniqueRandomIdOnAFullRange()
{
    // every id taken: the search ends with 0 after one walk instead of blocking for
    // 100,000 draws of a linear lookup each; one freed id is found
    CNodeList list;
    for (int i = 1; i < 32000; ++i)
        list.AddTail(new Item(i));
    // The loop took all 31999 ids, and 0 cannot be mistaken for a usable one.
    QCOMPARE(list.GetUniqueRandomId(32000), 0);
    list.RemoveAndDelete(list.FindById(12345));
    QCOMPARE(list.GetUniqueRandomId(32000), 12345);
    list.DeleteAll();
}

QTEST_GUILESS_MAIN(TestNodeList)
#include "tst_nodelist.moc"
