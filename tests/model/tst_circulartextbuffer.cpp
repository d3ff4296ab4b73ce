// The raw-row ring and the small panel records.

#include "links/PanelBlinkButton.h"
#include "links/SerialAutoParseRecord.h"
#include "model/CircularTextBuffer.h"
#include "platform/Clock.h"
#include "platform/PageRelease.h"

#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

using Slot = CCircularTextBuffer::Slot;
constexpr int kRowBytes = CCircularTextBuffer::kRowBytes;
constexpr int kRowCount = CCircularTextBuffer::kRowCount;

// Gives the tests a count they could not write row by row.
struct Ring : CCircularTextBuffer
{
    void SetCount(qint64 count) { m_nCount = count; }
    const Slot& At(int index) const { return SlotAt(index); }
    bool HoldsSlots() const { return m_slots != nullptr; }
    size_t ResidentSlotBytes() const { return vx::ResidentBytesIn(m_slots.get(), StorageBytes()); }
};

std::unique_ptr<Ring> NewRing() { return std::make_unique<Ring>(); }

QByteArray Bytes(const Slot& slot) { return QByteArray(slot.m_bytes, slot.m_nLength); }

bool IsPristine(const Slot& slot)
{
    return slot.m_nKind == 0 && slot.m_nLength == 0 && !slot.m_bMark && !slot.m_bText && slot.m_nMarkWord == 0
        && std::count(slot.m_bytes, slot.m_bytes + kRowBytes, '0') == kRowBytes && slot.m_bytes[kRowBytes] == 0;
}

// Slot indexes newest first, as the panels walk them, at most steps of them.
QList<int> Walk(const CCircularTextBuffer& ring, int steps)
{
    auto lock = ring.Lock();
    QList<int> out;
    int index = 0;
    const Slot* slot = ring.GetLatest(index);
    while (slot && out.size() < steps) {
        out << index;
        slot = ring.GetPrevious(index);
    }
    return out;
}

void AddRows(CCircularTextBuffer& ring, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray row = QByteArray::number(i);
        ring.AddEntry(0, row.constData(), int(row.size()), false);
    }
}

} // namespace

class TestCircularTextBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyRing();
    void walkAfterFewRows();
    void wrapAround();
    void countIsSixtyFourBit();
    void addsSetTheirOwnFields();
    void overLongRowsAreCut();
    void textRows();
    void clear();
    void shortRowsTouchLittleMemory();
    void shortAndLongRowsAtOneIndex_data();
    void shortAndLongRowsAtOneIndex();
    void previousOutsideTheRing();

    void blinkButton();
    void autoParseRecord();
};

void TestCircularTextBuffer::emptyRing()
{
    auto ring = NewRing();
    QCOMPARE(ring->GetCount(), qint64(0));
    QCOMPARE(ring->GetWriteIndex(), 0);
    QCOMPARE(ring->id, 0);
    int index = -5;
    {
        auto lock = ring->Lock();
        const Slot* latest = ring->GetLatest(index);
        QCOMPARE(index, 0);
        QVERIFY(IsPristine(*latest));
        QCOMPARE(ring->GetPrevious(index), nullptr);
    }
    // every slot: the digit 0 over its whole length, a zero byte after it, no marks
    for (int i = 0; i < CCircularTextBuffer::kRowCount; ++i)
        QVERIFY(IsPristine(ring->At(i)));
    QCOMPARE(ring->ForEachNewest(100, [](const Slot&, int) { QFAIL("no rows yet"); }), 0);
    QVERIFY(!ring->HoldsSlots());   // the slots come with the first row
    ring->AddEntry(0, "a", 1, false);
    QVERIFY(ring->HoldsSlots());
    for (int i = 1; i < CCircularTextBuffer::kRowCount; ++i)
        QVERIFY(IsPristine(ring->At(i)));
}

void TestCircularTextBuffer::walkAfterFewRows()
{
    auto ring = NewRing();
    AddRows(*ring, 3);
    QCOMPARE(ring->GetCount(), qint64(3));
    QCOMPARE(ring->GetWriteIndex(), 3);
    QCOMPARE(Walk(*ring, 200), QList<int>({2, 1, 0}));
    QStringList rows;
    ring->ForEachNewest(100, [&](const Slot& s, int) { rows << QString::fromLatin1(Bytes(s)); });
    QCOMPARE(rows, QStringList({"2", "1", "0"}));
}

void TestCircularTextBuffer::wrapAround()
{
    auto ring = NewRing();
    AddRows(*ring, 100);
    QList<int> walk = Walk(*ring, 100);
    QCOMPARE(walk.first(), 99);   // exactly 100 adds: the latest is the last slot
    QCOMPARE(walk.last(), 0);
    QCOMPARE(ring->GetWriteIndex(), 0);

    AddRows(*ring, 1);   // the 101st overwrites slot 0
    QCOMPARE(ring->GetCount(), qint64(101));
    QCOMPARE(ring->GetWriteIndex(), 1);
    walk = Walk(*ring, 250);   // never ends by itself once full
    QCOMPARE(walk.size(), 250);
    QCOMPARE(walk.mid(0, 4), QList<int>({0, 99, 98, 97}));
    QCOMPARE(walk[100], 0);    // back at the latest after 100 steps
    {
        auto lock = ring->Lock();
        int index = 0;
        QCOMPARE(Bytes(*ring->GetLatest(index)), QByteArray("0"));   // row 100, numbered from 0
        QCOMPARE(Bytes(*ring->GetPrevious(index)), QByteArray("99"));
    }
    // the panels stop at 100 rows, newest first
    QList<int> visited;
    QCOMPARE(ring->ForEachNewest(1000, [&](const Slot&, int i) { visited << i; }), 100);
    QCOMPARE(visited.first(), 0);
    QCOMPARE(visited.last(), 1);

    AddRows(*ring, 199);   // 300 rows: slot 99 latest again
    QCOMPARE(Walk(*ring, 1).first(), 99);
    QCOMPARE(ring->GetWriteIndex(), 0);
}

void TestCircularTextBuffer::countIsSixtyFourBit()
{
    auto ring = NewRing();
    ring->SetCount(std::numeric_limits<qint32>::max());
    AddRows(*ring, 1);
    QCOMPARE(ring->GetCount(), qint64(1) << 31);
    ring->SetCount((qint64(1) << 32) - 1);
    AddRows(*ring, 2);
    QCOMPARE(ring->GetCount(), (qint64(1) << 32) + 1);   // never wraps back
    QCOMPARE(Walk(*ring, 150).size(), 150);               // every slot counts as written
    QCOMPARE(ring->ForEachNewest(100, [](const Slot&, int) {}), 100);
}

void TestCircularTextBuffer::addsSetTheirOwnFields()
{
    auto ring = NewRing();
    const char row[] = "abc";
    ring->AddEntry(5, row, 3, true);
    ring->AddOutgoing(1, row, 3, true);
    ring->AddRaw(9, row, 3);
    auto lock = ring->Lock();
    int index = 0;
    const Slot* raw = ring->GetLatest(index);
    QCOMPARE(raw->m_nKind, 0);
    QCOMPARE(raw->m_nMarkWord, 9);
    QVERIFY(!raw->m_bMark && !raw->m_bText);
    const Slot* out = ring->GetPrevious(index);
    QCOMPARE(out->m_nKind, 1);
    QVERIFY(out->m_bText && !out->m_bMark);
    const Slot* entry = ring->GetPrevious(index);
    QCOMPARE(entry->m_nKind, 5);
    QVERIFY(entry->m_bMark && !entry->m_bText);
    QCOMPARE(entry->m_nMarkWord, 0);
    QCOMPARE(Bytes(*entry), QByteArray("abc"));
    QCOMPARE(entry->m_bytes[3], '\0');
    lock.unlock();

    // Around the ring the same slots get new rows: an add keeps what it does not set.
    AddRows(*ring, 97);
    ring->AddRaw(0, row, 2);        // slot 0: keeps the mark of the entry before
    ring->AddOutgoing(2, row, 1, false);   // slot 1: keeps its marks
    ring->AddEntry(0, row, 0, false);      // slot 2: clears the mark word
    lock.lock();
    ring->GetLatest(index);
    QCOMPARE(index, 2);
    const Slot* slot2 = ring->GetLatest(index);
    QCOMPARE(slot2->m_nMarkWord, 0);
    QCOMPARE(slot2->m_nLength, 0);
    QCOMPARE(slot2->m_bytes[0], '\0');
    const Slot* slot1 = ring->GetPrevious(index);
    QVERIFY(!slot1->m_bText);
    QCOMPARE(slot1->m_nKind, 2);
    const Slot* slot0 = ring->GetPrevious(index);
    QVERIFY(slot0->m_bMark);
    QCOMPARE(Bytes(*slot0), QByteArray("ab"));
}

void TestCircularTextBuffer::overLongRowsAreCut()
{
    auto ring = NewRing();
    const QByteArray full(kRowBytes, 'x');
    ring->AddEntry(0, full.constData(), int(full.size()), false);
    const QByteArray tooLong(kRowBytes + 5000, 'y');
    ring->AddOutgoing(1, tooLong.constData(), int(tooLong.size()), true);
    ring->AddRaw(0, nullptr, 10);          // no bytes: an empty row
    ring->AddRaw(0, full.constData(), -3); // negative length: an empty row

    auto lock = ring->Lock();
    int index = 0;
    const Slot* latest = ring->GetLatest(index);
    QCOMPARE(latest->m_nLength, 0);
    QCOMPARE(latest->m_bytes[0], '\0');
    QCOMPARE(ring->GetPrevious(index)->m_nLength, 0);
    const Slot* cut = ring->GetPrevious(index);
    QCOMPARE(cut->m_nLength, kRowBytes);
    QCOMPARE(Bytes(*cut), QByteArray(kRowBytes, 'y'));
    QCOMPARE(cut->m_bytes[kRowBytes], '\0');
    const Slot* whole = ring->GetPrevious(index);
    QCOMPARE(whole->m_nLength, kRowBytes);
    QCOMPARE(Bytes(*whole), full);
    QCOMPARE(whole->m_bytes[kRowBytes], '\0');
    lock.unlock();
    QVERIFY(IsPristine(ring->At(4)));   // nothing written past a row
}

void TestCircularTextBuffer::textRows()
{
    auto ring = NewRing();
    ring->AddOutgoing(2, "previous row", 12, true);
    for (int i = 0; i < 99; ++i)
        ring->AddText(QStringLiteral("x"));
    // Back at slot 0: a shorter text ends at its own zero byte; kind and flags stay.
    QCOMPARE(ring->AddText(QString::fromUtf8("12,5 \xC3\xA9\xE2\x82\xAC")), 1);   // e-acute in Latin-1, euro not
    const QString huge(kRowBytes + 100, QLatin1Char('t'));
    QCOMPARE(ring->AddText(huge), 2);

    auto lock = ring->Lock();
    int index = 0;
    const Slot* cut = ring->GetLatest(index);
    QCOMPARE(index, 1);
    QCOMPARE(cut->m_nLength, kRowBytes);
    QCOMPARE(cut->m_bytes[kRowBytes], '\0');
    const Slot* text = ring->GetPrevious(index);
    QCOMPARE(QByteArray(text->m_bytes), QByteArray("12,5 \xE9?"));
    QCOMPARE(text->m_nLength, 7);
    QCOMPARE(text->m_nKind, 2);
    QVERIFY(text->m_bText);
}

void TestCircularTextBuffer::clear()
{
    auto ring = NewRing();
    AddRows(*ring, 150);
    ring->Clear();
    QVERIFY(!ring->HoldsSlots());
    QCOMPARE(ring->GetCount(), qint64(0));
    QCOMPARE(ring->GetWriteIndex(), 0);
    QCOMPARE(Walk(*ring, 10), QList<int>({0}));   // the empty latest slot only
    QCOMPARE(ring->ForEachNewest(100, [](const Slot&, int) {}), 0);
    auto lock = ring->Lock();
    int index = 0;
    QVERIFY(IsPristine(*ring->GetLatest(index)));
    index = 51;
    QVERIFY(ring->GetPrevious(index) == nullptr);
    lock.unlock();
    for (int i = 0; i < CCircularTextBuffer::kRowCount; ++i)
        QVERIFY(IsPristine(ring->At(i)));
    // rows after a clear start on cleared slots again
    ring->AddEntry(3, "bc", 2, true);
    QCOMPARE(Walk(*ring, 10), QList<int>({0}));
    QCOMPARE(Bytes(ring->At(0)), QByteArray("bc"));
    QVERIFY(IsPristine(ring->At(1)));
}

void TestCircularTextBuffer::shortRowsTouchLittleMemory()
{
    // a data-scroll window's short rows, round the ring and a half: about a page a
    // slot is in memory, not the 1.4 MB the slots could hold (a page more where a
    // slot's start shares a page with the one before)
    auto ring = NewRing();
    AddRows(*ring, kRowCount * 3 / 2);
    QVERIFY(ring->ResidentSlotBytes() <= size_t(2 * kRowCount) * 4096);
    QCOMPARE(Walk(*ring, 3), QList<int>({49, 48, 47}));
    QCOMPARE(Bytes(ring->At(49)), QByteArray("149"));
    QCOMPARE(Bytes(ring->At(50)), QByteArray("50"));
}

void TestCircularTextBuffer::shortAndLongRowsAtOneIndex_data()
{
    // slot 0 takes rows of these lengths on successive turns of the ring: a row up to
    // kCellBytes goes in the slot's cell, a longer one in its full-size slot
    QTest::addColumn<QList<int>>("lengths");
    const int cell = CCircularTextBuffer::kCellBytes;
    QTest::newRow("cell, then full") << QList<int>{3, cell + 1};
    QTest::newRow("full, then cell") << QList<int>{kRowBytes, cell};
    QTest::newRow("back and forth") << QList<int>{cell, cell + 1, 1, 5000, 0, kRowBytes + 10};
}

void TestCircularTextBuffer::shortAndLongRowsAtOneIndex()
{
    QFETCH(QList<int>, lengths);
    auto ring = NewRing();
    // the first row sets kind and flags that the adds after it keep, whatever memory
    // holds the row
    ring->AddOutgoing(4, "x", 1, true);
    AddRows(*ring, kRowCount - 1);
    for (qsizetype turn = 0; turn < lengths.size(); ++turn) {
        const char fill = char('a' + turn);
        const QByteArray row(lengths[turn], fill);
        if (turn % 2 == 0)
            ring->AddRaw(7, row.constData(), int(row.size()));
        else
            ring->AddText(QString::fromLatin1(row));
        const QByteArray kept = row.left(kRowBytes);
        {
            auto lock = ring->Lock();
            int index = 0;
            const Slot* slot = ring->GetLatest(index);
            QCOMPARE(index, 0);
            QCOMPARE(Bytes(*slot), kept);
            QCOMPARE(slot->m_bytes[kept.size()], '\0');
            QCOMPARE(slot->m_nKind, 0);
            QVERIFY(slot->m_bText);
            QCOMPARE(slot->m_nMarkWord, 7);
            // the row before it (AddRows' last, at slot 99) is untouched
            QCOMPARE(Bytes(*ring->GetPrevious(index)), QByteArray::number(kRowCount - 2));
        }
        AddRows(*ring, kRowCount - 1);   // round to slot 0 again, its neighbours short
    }
}

void TestCircularTextBuffer::previousOutsideTheRing()
{
    auto ring = NewRing();
    AddRows(*ring, 120);
    auto lock = ring->Lock();
    int index = -1;
    QCOMPARE(ring->GetPrevious(index), nullptr);
    QCOMPARE(index, -1);
    index = 100;
    QCOMPARE(ring->GetPrevious(index), nullptr);
    index = 0;
    QVERIFY(ring->GetPrevious(index) != nullptr);
    QCOMPARE(index, 99);
}

void TestCircularTextBuffer::blinkButton()
{
    vx::ManualClock clock(qint64(1000) * 1000000);
    vx::SetClock(&clock);
    PanelBlinkButton button;
    QCOMPARE(button.m_dPeriodMs, 100.0);
    button.Init(101, 42, 40, 200.0, 16, 16, 24, 4);
    QVERIFY(!button.m_bPlaced);
    button.MoveTo(10, 20);
    QVERIFY(button.m_bPlaced);
    QVERIFY(button.HitTest(QPoint(34, 24)));
    QVERIFY(button.HitTest(QPoint(49, 39)));
    QVERIFY(!button.HitTest(QPoint(50, 39)));
    QVERIFY(!button.HitTest(QPoint(33, 30)));
    button.m_nWidth = 99;   // later moves keep the placed size
    button.MoveTo(0, 0);
    QCOMPARE(QList<int>({button.m_nLeft, button.m_nTop, button.m_nRight, button.m_nBottom}),
             QList<int>({24, 4, 40, 20}));

    QCOMPARE(button.CurrentImage(), 101);
    button.SetBlinking(true);
    QCOMPARE(button.CurrentImage(), 40);   // the period has long passed: first flip
    clock.AdvanceMs(199);
    QCOMPARE(button.CurrentImage(), 40);
    clock.AdvanceMs(1);
    QCOMPARE(button.CurrentImage(), 42);
    button.SetBlinking(false);
    QCOMPARE(button.CurrentImage(), 101);

    // Drawn at its top-left, transparent where the image is.
    QImage canvas(64, 32, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QList<QImage> images(102, QImage());
    images[101] = QImage(16, 16, QImage::Format_ARGB32);
    images[101].fill(Qt::transparent);
    images[101].setPixelColor(0, 0, Qt::red);
    {
        QPainter painter(&canvas);
        button.Draw(images, painter);
        button.m_nImageStill = 500;   // no such image: nothing drawn
        button.Draw(images, painter);
    }
    QCOMPARE(canvas.pixelColor(24, 4), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(25, 5), QColor(Qt::white));
    vx::SetClock(nullptr);
}

void TestCircularTextBuffer::autoParseRecord()
{
    SerialAutoParseRecord record;
    QCOMPARE(record.m_typeNames, QStringList({"float", "int", "uint", "bool", "", "str"}));
    QCOMPARE(record.m_entries[0].m_strName, QStringLiteral("0"));
    QCOMPARE(record.m_entries[99].m_strName, QStringLiteral("99"));
    for (const auto& e : record.m_entries) {
        QVERIFY(vx::RedOf(e.m_color) >= 100 && vx::RedOf(e.m_color) <= 220);
        QVERIFY(vx::GreenOf(e.m_color) >= 100 && vx::GreenOf(e.m_color) <= 220);
        QVERIFY(vx::BlueOf(e.m_color) >= 50);
    }
    QCOMPARE(record.m_colorBack, vx::Rgb(83, 98, 103));
    QCOMPARE(record.m_colorGrid, vx::Rgb(119, 136, 153));
}

QTEST_GUILESS_MAIN(TestCircularTextBuffer)
#include "tst_circulartextbuffer.moc"
