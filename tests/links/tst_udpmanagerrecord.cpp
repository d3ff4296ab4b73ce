/*
 * Checks the saved form of the UDP manager, written and read by the same Serialize: an archive
 * made without data is filled, one made from bytes is read. The record opens with two 32-bit
 * counts, targets before sources. A loaded source sets up its socket again, so the round trip
 * opens real ports. Damaged counts and records must end in an exception and leave no partial
 * source behind.
 */
#include "links/UDPManager.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"

#include <QtTest>

class TestUDPManagerRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyManagerIsTwoZeroCounts();
    void targetsThenSourcesRoundTrip();
    void damagedCountsThrowWithoutLeaking();
};

void TestUDPManagerRecord::emptyManagerIsTwoZeroCounts()
{
    CUDPManager manager;
    CArchive ar;
    manager.Serialize(ar);
    // Two counts of four bytes each and nothing else.
    QCOMPARE(ar.Data().toHex(), QByteArray("0000000000000000"));
}

void TestUDPManagerRecord::targetsThenSourcesRoundTrip()
{
    // Declared before the managers so that it is destroyed after them, as they and their sources
    // keep a pointer to it.
    CSystem system;
    CUDPManager manager;
    manager.m_pSystem = &system;
    auto* target = new CUDPTarget;
    target->id = 11;
    target->m_strName = QStringLiteral("Rig");
    target->m_strIPAddress = QStringLiteral("127.0.0.1");
    target->m_nPort = 40001;
    target->AddCommand(7, QStringLiteral("go"), QStringLiteral("GO"));
    // The list takes over the object, so there is no delete in the test.
    manager.m_targets.AddTail(target);
    for (int i = 1; i <= 2; ++i) {
        auto* source = new CUDPSource;
        source->id = 20 + i;
        source->m_strName = QStringLiteral("Bench%1").arg(i);
        source->m_nPort = 0;   // a loaded source binds its socket again: any free port
        // No socket is opened here. Both flags are set by hand because the reloaded source will
        // really have them, and the byte comparison at the end would fail if they differed.
        source->m_bSocketOptionSet = true;
        source->m_bBound = true;
        source->m_pSystem = &system;
        source->AddSensor(0, QStringLiteral("T%1").arg(i))->AddElement(0, QStringLiteral("val0"));
        manager.m_sources.AddTail(source);
    }
    CArchive out;
    manager.Serialize(out);
    // The low byte comes first: one target, two sources.
    QCOMPARE(out.Data().left(8).toHex(), QByteArray("0100000002000000"));

    CUDPManager loaded;
    loaded.m_pSystem = &system;
    CArchive in(out.Data());
    loaded.Serialize(in);
    QCOMPARE(in.BytesLeft(), 0);
    QCOMPARE(loaded.m_targets.GetCount(), 1);
    QCOMPARE(loaded.m_sources.GetCount(), 2);
    auto* t = loaded.m_targets.FirstAs<CUDPTarget>();
    QCOMPARE(t->m_strName, QStringLiteral("Rig"));
    QCOMPARE(t->GetCommandCount(), 1);
    // Index 1 must be the second source added, so the order survives the reload.
    auto* s = loaded.m_sources.AtAs<CUDPSource>(1);
    QCOMPARE(s->m_strName, QStringLiteral("Bench2"));
    QVERIFY(s->m_bBound);
    QCOMPARE(s->m_pSystem, &system);
    QCOMPARE(s->GetSensorItemCount(), 1);

    CArchive again;
    loaded.Serialize(again);
    QCOMPARE(again.Data(), out.Data());   // saved, reopened, saved again: the same bytes
}

void TestUDPManagerRecord::damagedCountsThrowWithoutLeaking()
{
    CUDPManager manager;
    // The target count reads as -1.
    CArchive negative(QByteArray::fromHex("ffffffff00000000"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, manager.Serialize(negative));
    // No targets, but 2147483647 sources, far more than the 64 bytes behind the count could hold.
    CArchive huge(QByteArray::fromHex("00000000ffffff7f") + QByteArray(64, '\0'));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, manager.Serialize(huge));
    // a count of one with a cut record: the half-read source is not kept
    CArchive cut(QByteArray::fromHex("0000000001000000" "05000000"));
    // The source record ends after its first four bytes, the id 5.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, manager.Serialize(cut));
    QCOMPARE(manager.m_sources.GetCount(), 0);
}

QTEST_GUILESS_MAIN(TestUDPManagerRecord)
#include "tst_udpmanagerrecord.moc"
