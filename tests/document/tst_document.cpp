/*
 * Checks how a project document is created, opened, saved, replaced and closed, mostly by
 * comparing saved files byte for byte with layouts written out by hand. The helpers compose those
 * layouts record by record in file order: system model, managers, tabs, counts, reserved fields,
 * view settings. A test writes such bytes or builds a project in a DocFixture, calls the
 * document's own open, save, new or close, then looks at the frame's lists, the file on disk and
 * the fixture's recorded messages. Answers to prompts and file choosers are queued in the fixture
 * before the call that will ask for them.
 */
#include "ByteBuilder.h"
#include "FileTesting.h"
#include "ProjectTesting.h"
#include "PtyPair.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSender.h"
#include "model/ExtraInfoPackage.h"
#include "platform/Archive.h"
#include "platform/UdpSocket.h"

#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace projecttest;

// Qt Test runs the private slots in the order they are declared. A slot named after another with
// _data added is not a test itself: it supplies the rows for its namesake, which then runs once
// per row. Every test makes its own DocFixture, so none relies on what an earlier one left behind.
class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimalProjectBytes();
    void versionZeroFile();
    void versionZeroIsStoredAsEleven();
    void fileWithoutTabsGetsMainView();
    void tabViewSettingsGoByOwnerId();
    void reservedFieldsAreIgnoredAndWrittenEmpty();
    void projectRoundTripsAndRunsAfterLoad();
    void truncatedProjectNeverOpens();
    void damagedProjectsFailCleanly();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void unusedStoredFieldsSurviveASave();
    void extremePanelRectanglesAreHeld();
    void emptyTemplatesCostLittleMemory();
    void missingFileKeepsTheProject();
    void failedSaveKeepsThePreviousFile();
    void diskFullKeepsThePreviousFile();
    void cancelledPromptStopsNothing();
    void newKeepsNameDescriptionAndSettings();
    void promptYesAsksForANameAndSaves();
    void saveAsAsksBeforeReplacingAFile();
    void startSystemGreetsTheCompanion();
    void closeClosesTheLinkSocketsNewDoesNot();
};

namespace {

// The ten reserved strings: empty, in the Unicode form.
QByteArray ReservedStrings()
{
    // One empty string takes four bytes here, the three-byte marker FF FE FF and a length of 0, so
    // the ten take 40 bytes. Tests look for this run of bytes in saved files as a whole.
    return QByteArray::fromHex("fffeff00").repeated(10);
}

// A tab's view settings with the defaults, owner id and grid spacing given.
ByteBuilder ExtraData(qint32 owner, qint32 gridSpacing = 12)
{
    // The record comes to 60 bytes: 18 for owner, two flags, spacing and scroll, 13 for each
    // reserved group, 8 for two empty strings and 8 for the last two numbers. Only the owner and
    // the grid spacing vary, because the tests tell records apart by these two.
    ByteBuilder b;
    b.i32(owner).b(true).b(false).i32(gridSpacing).i32(0).i32(0);   // grid, spacing, scroll
    b.i32(0).b(false).i32(0).i32(0);                                 // reserved A
    b.i32(0).b(false).i32(0).i32(0);                                 // reserved B
    b.str({}).str({}).i32(0).i32(0);
    return b;
}

// The system model's record of an empty model, and the empty managers after it.
ByteBuilder EmptySystem(qint32 version, const QString& name)
{
    // The name sits right after the version and two flags, at byte 6. The rows of
    // malformedFilesAreRefused_data replace the name in place, so its form here must match the
    // pattern they search for.
    ByteBuilder b;
    b.i32(version).b(false).b(false).str(name).str({});
    b.i32(0).i32(0).i32(0).i32(0).i32(0);   // windows, outputs, graphics, charts, groups
    b.i32(0);                               // graphics record
    // The catalogue exists only from version 300 on. The version 0 and version 11 layouts go
    // straight from the graphics record to the managers, and writing it for them would shift
    // everything that follows by 16 bytes.
    if (version >= 300)
        b.i32(0).str({}).str({}).i32(0);    // sensor catalogue
    return b;
}

ByteBuilder EmptyManagers()
{
    // The order is that of the file, with targets before sources for UDP. A version 0 file ends
    // after the first two of these counts, so the tests for it write those two by hand instead of
    // calling this.
    ByteBuilder b;
    b.i32(0).i32(0);   // UDP targets, UDP sources
    b.i32(0);          // serial ports
    b.i32(0);          // CSV sources
    b.i32(0);          // COM targets
    return b;
}

// The tab list, counts, reserved fields and view settings of a one-tab project.
ByteBuilder OneTabTail()
{
    ByteBuilder b;
    b.i32(1).i32(0).str(QStringLiteral("Main View")).i32(0xFFFFFF);
    // The third number is the count of view settings records that follow the reserved strings,
    // here 1 for the single ExtraData below. It has to agree with the records written: a file
    // without tabs has 0 there, and the file in tabViewSettingsGoByOwnerId has 4 for its four
    // records.
    b.i32(0).i32(0).i32(1).i32(0).i32(0).i32(0).bytes(ReservedStrings());
    b.bytes(ExtraData(0));
    return b;
}

// A UDP source record without templates on any free port (as loading sets its flags).
ByteBuilder UdpSourceRecord(qint32 id, const RECT& panel, const QString& prefix, bool usePrefix, qint32 prefixLength)
{
    // The flags are fixed at values that come back unchanged after loading and saving, since
    // unusedStoredFieldsSurviveASave compares the whole file. The prefix, the flag for using it
    // and its length are separate arguments so that a test can store a length that does not fit
    // the text.
    ByteBuilder b;
    b.i32(id).str(QStringLiteral("U%1").arg(id)).str({}).str({});
    b.i32(panel.left).i32(panel.top).i32(panel.right).i32(panel.bottom);
    b.str(prefix).b(true).b(usePrefix).b(true).b(true).b(false).b(false).b(true);
    b.i32(0).i32(0).i32(0).i32(0).i32(prefixLength);   // port, offsets, stride, prefix length
    // The template count must stay the last four bytes of the record.
    // emptyTemplatesCostLittleMemory cuts off exactly these four bytes and writes its own count
    // and templates in their place.
    b.i32(0).i32(0).i32(0).i32(0);                     // reserved, no templates
    return b;
}

// A serial port record without templates on a device that does not exist.
ByteBuilder SerialPortRecord(qint32 id, const RECT& panel, const QString& header, bool useHeader, qint32 headerLength)
{
    // The device name carries the id, so two records in one project never name the same device.
    // The header length is stored on its own, apart from the header text, and may therefore
    // disagree with it when the header is off.
    ByteBuilder b;
    b.i32(id).str(QStringLiteral("S%1").arg(id)).str({});
    b.i32(panel.left).i32(panel.top).i32(panel.right).i32(panel.bottom);
    b.str(header).b(useHeader).b(true).b(false).b(false).b(true);
    b.i32(3).i32(9600).u8('N').i32(8).i32(1);
    b.i32(0).i32(0).i32(0).i32(headerLength).i32(0).i32(0);
    b.i32(1).i32(0).i32(0);   // one package, reserved, no templates
    b.i32(0).str(QStringLiteral("/nonexistent-vistrel/ttyVX%1").arg(id)).b(false).b(false);
    for (int i = 0; i < CExtraInfoPackage::kValueCount; ++i)
        b.i32(0);
    b.f64(0).f64(0).zeros(8).zeros(16).str({}).str({}).str({});
    return b;
}

// A CSV source record without templates over a file that does not exist.
ByteBuilder CsvSourceRecord(qint32 id, const RECT& panel, qint32 sampleRate, qint32 timeColumn = -1)
{
    // A negative time column means that no column is used. The default of -1 is the form a save
    // writes, so a record built with it comes back byte for byte, while any other negative value
    // comes back as -1.
    ByteBuilder b;
    b.i32(id).str(QStringLiteral("C%1").arg(id)).str({});
    b.str(QStringLiteral("/nonexistent-vistrel/c.csv")).str(QStringLiteral("c.csv"));
    b.i32(panel.left).i32(panel.top).i32(panel.right).i32(panel.bottom);
    b.str({}).b(false).b(false).b(false).b(false).b(true).b(false).b(false);
    b.i32(sampleRate).i32(0).i32(0).i32(0).i32(0).i32(timeColumn).i32(0).i32(0);
    b.i32(0);
    return b;
}

// A project of these UDP, serial and CSV source records and one tab.
QByteArray SourcesProject(const QList<QByteArray>& udp, const QList<QByteArray>& serial, const QList<QByteArray>& csv)
{
    ByteBuilder b;
    b.bytes(EmptySystem(300, QStringLiteral("P")));
    // The first zero is the count of UDP targets, which precedes the sources in the file. Each
    // list is written as its count followed by its records, and the count is taken from the list
    // so that the two cannot disagree.
    b.i32(0).i32(qint32(udp.size()));
    for (const QByteArray& r : udp)
        b.bytes(r);
    b.i32(qint32(serial.size()));
    for (const QByteArray& r : serial)
        b.bytes(r);
    b.i32(qint32(csv.size()));
    for (const QByteArray& r : csv)
        b.bytes(r);
    b.i32(0);   // COM targets
    return b.bytes(OneTabTail());
}

QString DocumentSavePath(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromLatin1(name));
}

// Every source, target, registry entry, window and tab of the frame, as counts.
QString Contents(const DocFixture& f)
{
    // The registry counts should equal the sums of the lists before them. For a full project, 2
    // UDP, 2 serial and 1 CSV source give 5 registered sources, and 2 UDP and 3 COM targets give 5
    // registered targets. An entry left in a registry after its owner was emptied shows up as a
    // mismatch in this one string.
    const CMainFrameCore& fr = f.frame;
    return QStringLiteral("udp %1/%2 serial %3 csv %4 com %5 reg %6/%7 tabs %8")
        .arg(fr.m_udpManager.m_sources.GetCount())
        .arg(fr.m_udpManager.m_targets.GetCount())
        .arg(fr.m_serialPortMgr.GetCount())
        .arg(fr.m_csvSourceMgr.GetCount())
        .arg(fr.m_comTargetsMgr.GetCount())
        .arg(fr.m_dataSourceMgr.GetCount())
        .arg(fr.m_dataTargetMgr.GetCount())
        .arg(fr.m_displayTabMgr.m_tabs.GetCount());
}

// The empty project a failed load leaves: nothing but "Main View".
void VerifyEmptyMainViewProject(const DocFixture& f)
{
    // A failing QCOMPARE in here returns from this helper only. The test is marked as failed, but
    // the caller carries on with its next statement, so nothing after a call may rely on these
    // checks having passed.
    QCOMPARE(Contents(f), QStringLiteral("udp 0/0 serial 0 csv 0 com 0 reg 0/0 tabs 1"));
    const CDisplayTab* tab = f.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
    QCOMPARE(tab->id, 0);
    QCOMPARE(tab->m_strName, QStringLiteral("Main View"));
    // A refused file must not become the document's path, or the next plain save would overwrite
    // it with an empty project. The clear modified flag also means that the next open in a loop is
    // not held up by a save prompt.
    QCOMPARE(f.doc->GetPathName(), QString());
    QVERIFY(!f.doc->IsModified());
}

// The smallest project with one of every kind, saved to the path; its bytes. Its
// sources name no port and no device that any damage to one byte could make real.
QByteArray SaveSmallProject(const QTemporaryDir& dir, const QString& path)
{
    // The fixture lives only for this call, so callers get bytes that no running project is still
    // tied to. A failed save gives an empty array.
    DocFixture f;
    BuildProject(f, kUnbindablePort, DocumentSavePath(dir, "none.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX1"),
                 SmallProject());
    return f.doc->OnSaveDocument(path) ? FileBytes(path) : QByteArray();
}

} // namespace

void TestDocument::minimalProjectBytes()
{
    QTemporaryDir dir;
    DocFixture f;
    QVERIFY(f.doc->OnNewDocument());
    const QString path = DocumentSavePath(dir, "minimal.bvxl");
    QVERIFY(f.doc->OnSaveDocument(path));

    // The expected bytes are written out from the layout and not taken from an earlier save, so a
    // change to the format fails here even if loading and saving still agree with each other. Both
    // sides are compared as hex to keep a failure readable.
    ByteBuilder expected;
    expected.bytes(EmptySystem(300, QStringLiteral("Untitled"))).bytes(EmptyManagers());
    expected.i32(1).i32(0).str(QStringLiteral("Main View")).i32(0xFFFFFF);   // the tab
    expected.i32(0).i32(0).i32(1).i32(0).i32(0).i32(0);   // current tab, G, T, reserved
    expected.bytes(ReservedStrings());
    expected.bytes(ExtraData(0));
    QCOMPARE(FileBytes(path).toHex(), expected.data().toHex());

    // reopened and saved again: the same bytes
    DocFixture g;
    QVERIFY(g.doc->OnOpenDocument(path));
    QCOMPARE(g.doc->GetPathName(), path);
    QCOMPARE(g.doc->GetTitle(), QStringLiteral("minimal.bvxl"));
    QVERIFY(g.doc->OnSaveDocument(DocumentSavePath(dir, "again.bvxl")));
    QCOMPARE(FileBytes(DocumentSavePath(dir, "again.bvxl")), expected.data());
}

void TestDocument::versionZeroFile()
{
    // an old file: the system model at version 0 and the UDP manager, nothing after
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "old.bvxl");
    // The two zeros are the counts of UDP targets and UDP sources, and the file ends there. At
    // version 0 this is a complete project, while a version 300 file that stops at the same place
    // must be refused.
    QVERIFY(WriteFile(path, ByteBuilder().bytes(EmptySystem(0, QStringLiteral("Old"))).i32(0).i32(0)));
    DocFixture f;
    // An old file stores no tab, so loading makes one. The colour is set before the open to show
    // that the new tab takes it from the document and not from a fixed default.
    f.doc->m_crCanvasBackground = 0x00AABBCC;
    QVERIFY(f.doc->OnOpenDocument(path));
    QCOMPARE(f.ui.Messages().size(), 0);
    QCOMPARE(f.doc->System().m_strName, QStringLiteral("Old"));
    QCOMPARE(f.doc->System().GetVersion(), 300);   // raised by the start
    const CDisplayTab* tab = f.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
    QCOMPARE(f.frame.m_displayTabMgr.m_tabs.GetCount(), 1);
    QCOMPARE(tab->id, 0);
    QCOMPARE(tab->m_crBackground, COLORREF(0x00AABBCC));   // the canvas's colour

    // saved again it has the full layout
    QVERIFY(f.doc->OnSaveDocument(DocumentSavePath(dir, "new.bvxl")));
    const QByteArray saved = FileBytes(DocumentSavePath(dir, "new.bvxl"));
    QVERIFY(saved.startsWith(EmptySystem(300, QStringLiteral("Old")).data() + EmptyManagers().data()));
    QVERIFY(saved.contains(ReservedStrings()));
}

void TestDocument::versionZeroIsStoredAsEleven()
{
    DocFixture f;
    f.doc->System().SetVersion(0);
    CArchive ar;
    // Serialize is called directly, without an open or a new project first, because starting the
    // system raises the version to 300 and would hide the change from 0. The first four bytes are
    // the version with the low byte first, so 11 reads as 0b000000. Saving also changes the
    // version held in memory.
    f.doc->Serialize(ar);
    QCOMPARE(ar.Data().left(4).toHex(), QByteArray("0b000000"));
    QCOMPARE(f.doc->System().GetVersion(), 11);
    // version 11 has no catalogue; everything after the UDP manager is written
    QVERIFY(ar.Data().startsWith(EmptySystem(11, QStringLiteral("Untitled")).data() + EmptyManagers().data()));
}

void TestDocument::fileWithoutTabsGetsMainView()
{
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "notab.bvxl");
    ByteBuilder b;
    b.bytes(EmptySystem(300, QStringLiteral("P"))).bytes(EmptyManagers());
    b.i32(0);                                              // no tab
    // With no tab there is no view settings record either, so the third count is 0 and the file
    // ends with the reserved strings. The tab made in its place has the grey checked below, not
    // the white that a new project's tab gets.
    b.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).bytes(ReservedStrings());
    QVERIFY(WriteFile(path, b));
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(path));
    QCOMPARE(f.frame.m_displayTabMgr.m_tabs.GetCount(), 1);
    const CDisplayTab* tab = f.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
    QCOMPARE(tab->id, 0);
    QCOMPARE(tab->m_strName, QStringLiteral("Main View"));
    QCOMPARE(tab->m_crBackground, COLORREF(0xD2D2D2));
}

void TestDocument::tabViewSettingsGoByOwnerId()
{
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "owners.bvxl");
    ByteBuilder b;
    b.bytes(EmptySystem(300, QStringLiteral("P"))).bytes(EmptyManagers());
    // Two tabs with ids 5 and 9, neither of them 0, so a record with owner 0 can match a tab only
    // through the rule for the first tab. The count of 4 below is larger than the number of tabs
    // on purpose: the surplus records must be read past without spoiling the load.
    b.i32(2).i32(5).str(QStringLiteral("A")).i32(1).i32(9).str(QStringLiteral("B")).i32(2);
    b.i32(9).i32(0).i32(4).i32(0).i32(0).i32(0).bytes(ReservedStrings());
    b.bytes(ExtraData(0, 30));    // owner 0: the first tab, whatever its id
    b.bytes(ExtraData(9, 40));
    b.bytes(ExtraData(77, 50));   // no such tab: dropped
    b.bytes(ExtraData(-3, 60));   // negative: no tab
    QVERIFY(WriteFile(path, b));
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(path));
    const CDisplayTabMgr& tabs = f.frame.m_displayTabMgr;
    QCOMPARE(tabs.m_tabs.GetCount(), 2);
    QCOMPARE(tabs.m_nCurrentTabId, 9);
    QCOMPARE(tabs.m_tabs.FindAs<CDisplayTab>(5)->m_extraData.m_nGridSpacing, 30);
    QCOMPARE(tabs.m_tabs.FindAs<CDisplayTab>(9)->m_extraData.m_nGridSpacing, 40);
    // saved again: one record per tab, each stamped with its tab's id
    QVERIFY(f.doc->OnSaveDocument(DocumentSavePath(dir, "again.bvxl")));
    QVERIFY(FileBytes(DocumentSavePath(dir, "again.bvxl")).endsWith(ExtraData(5, 30).data() + ExtraData(9, 40).data()));
}

void TestDocument::reservedFieldsAreIgnoredAndWrittenEmpty()
{
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "reserved.bvxl");
    ByteBuilder b;
    b.bytes(EmptySystem(300, QStringLiteral("P"))).bytes(EmptyManagers());
    b.i32(1).i32(0).str(QStringLiteral("Main View")).i32(0xFFFFFF);
    // 7, -8 and 9 stand where a save writes three zeros. The numbers before them are the current
    // tab and the two counts, which do matter, so the expected run further down keeps them and has
    // zeros only for the reserved three.
    b.i32(0).i32(0).i32(1).i32(7).i32(-8).i32(9);
    for (int i = 0; i < 10; ++i)
        b.str(QStringLiteral("junk %1").arg(i));
    b.bytes(ExtraData(0));
    QVERIFY(WriteFile(path, b));
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(path));
    QVERIFY(f.doc->OnSaveDocument(DocumentSavePath(dir, "again.bvxl")));
    const QByteArray saved = FileBytes(DocumentSavePath(dir, "again.bvxl"));
    QVERIFY(saved.contains(ByteBuilder().i32(0).i32(0).i32(1).i32(0).i32(0).i32(0).bytes(ReservedStrings()).data()));
    QVERIFY(!saved.contains("j\0u\0n\0k"));
}

void TestDocument::projectRoundTripsAndRunsAfterLoad()
{
    QTemporaryDir dir;
    PtyPair pty;
    QVERIFY(pty.Open());
    const QString csv = DocumentSavePath(dir, "replay.csv");
    QVERIFY(WriteFile(csv, "$T0,1,2\r\n$T0,3,4\r\n"));
    const QString path = DocumentSavePath(dir, "full.bvxl");
    {
        // The first fixture ends with this block, before the file is opened, so everything found
        // running in the second one was started from the file. Port 0 lets each UDP source bind to
        // any free port, which keeps the test independent of what else runs on the machine.
        DocFixture f;
        BuildProject(f, 0, csv, pty.SlavePath());
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    DocFixture g;
    QVERIFY(g.doc->OnOpenDocument(path));
    QCOMPARE(g.ui.Messages().size(), 0);
    QCOMPARE(Contents(g), QStringLiteral("udp 2/2 serial 2 csv 1 com 3 reg 5/5 tabs 2"));
    CMainFrameCore& fr = g.frame;
    // registered in order: UDP, serial, CSV; UDP targets, COM targets
    QCOMPARE(fr.m_dataSourceMgr.m_entries.AtAs<CDataSourceVL>(2)->m_nKind, qint32(SOURCE_SERIAL));
    // Entries 0 and 1 are the UDP sources, 2 and 3 the serial ports, and 4 is the CSV source with
    // id 301. Checking positions 2 and 4 is enough to notice two groups registered in the wrong
    // order.
    QCOMPARE(fr.m_dataSourceMgr.m_entries.AtAs<CDataSourceVL>(4)->id, 301);
    QCOMPARE(g.hooks.m_pShownSource, fr.FindDataSource(101));
    QCOMPARE(g.hooks.m_pShownTarget, fr.FindDataTarget(201));
    // everything loaded runs: receivers, the port on the pty, the replay, the senders
    for (CUDPSource* s : fr.m_udpManager.m_sources.Items<CUDPSource>())
        QVERIFY(s->GetReceiver() && s->m_bBound);
    QVERIFY(fr.m_serialPortMgr.FindPortById(401)->IsOpen());
    QVERIFY(!fr.m_serialPortMgr.FindPortById(402)->IsOpen());
    QVERIFY(fr.m_csvSourceMgr.FindById(301)->GetReceiver());
    for (CUDPTarget* t : fr.m_udpManager.m_targets.Items<CUDPTarget>()) {
        QVERIFY(t->m_sender.GetThread());
        QCOMPARE(t->m_pSystem, &g.doc->System());
    }
    auto* com1 = fr.m_comTargetsMgr.m_targets.AtAs<CCOMTarget>(0);
    auto* com2 = fr.m_comTargetsMgr.m_targets.AtAs<CCOMTarget>(1);
    QCOMPARE(com1->GetPort(), fr.m_serialPortMgr.FindPortById(401));
    QVERIFY(com1->m_sender.GetThread());
    QVERIFY(static_cast<CDataSender*>(com1->m_sender.GetThread())->IsSerialMode());
    QCOMPARE(com2->GetPort(), fr.m_serialPortMgr.FindPortById(402));   // closed: its device is missing
    QVERIFY(com2->m_sender.GetThread());
    auto* com3 = fr.m_comTargetsMgr.m_targets.AtAs<CCOMTarget>(2);
    QCOMPARE(com3->GetPort(), nullptr);   // no such port: no sender
    QCOMPARE(com3->m_sender.GetThread(), nullptr);
    // The target keeps the id of a port that does not exist. Clearing it on load would change the
    // project at the next save, and the byte comparison below would fail.
    QCOMPARE(com3->m_nPortId, 499);
    const CDisplayTabMgr& tabs = fr.m_displayTabMgr;
    QCOMPARE(tabs.m_nCurrentTabId, 77);
    QCOMPARE(tabs.m_tabs.FindAs<CDisplayTab>(77)->m_extraData.m_nGridSpacing, 20);
    QCOMPARE(g.doc->System().m_strDescription, QStringLiteral("two rigs"));

    // saved, reopened, saved again: the same bytes
    QVERIFY(g.doc->OnSaveDocument(DocumentSavePath(dir, "again.bvxl")));
    QCOMPARE(FileBytes(DocumentSavePath(dir, "again.bvxl")), FileBytes(path));
    // and the file opened stays as it was
    QVERIFY(g.doc->OnOpenDocument(path));
    QVERIFY(g.doc->OnSaveDocument(DocumentSavePath(dir, "third.bvxl")));
    QCOMPARE(FileBytes(DocumentSavePath(dir, "third.bvxl")), FileBytes(path));
}

void TestDocument::truncatedProjectNeverOpens()
{
    QTemporaryDir dir;
    const QString full = DocumentSavePath(dir, "full.bvxl");
    const QByteArray bytes = SaveSmallProject(dir, full);
    QVERIFY(bytes.size() > 500);
    DocFixture f;
    const QString path = DocumentSavePath(dir, "cut.bvxl");
    // Every length from 0 to one byte short of the whole is tried, so the empty file and cuts
    // inside a record, between records and in the middle of a string are all covered. The same
    // document is used throughout, so each refusal must also leave it fit for the next open.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QByteArray cut = bytes.left(n);
        QVERIFY(WriteFile(path, cut));
        f.ui.Clear();
        if (f.doc->OnOpenDocument(path))
            QFAIL(qPrintable(QStringLiteral("a cut at %1 of %2 bytes opened").arg(n).arg(bytes.size())));
        // The messages were cleared before the open, so exactly one means that a cut file is
        // reported once and not again by each level that fails. The comparison at the end of the
        // loop shows that the refused file itself was not rewritten.
        const QList<ShownMessage> messages = f.ui.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.contains(path));
        VerifyEmptyMainViewProject(f);
        QCOMPARE(FileBytes(path), cut);
    }
    // Opening the uncut file last shows that the refusals came from the cuts and that the document
    // still works after hundreds of failed loads.
    QVERIFY(f.doc->OnOpenDocument(full));
}

void TestDocument::damagedProjectsFailCleanly()
{
    QTemporaryDir dir;
    const QString full = DocumentSavePath(dir, "full.bvxl");
    const QByteArray bytes = SaveSmallProject(dir, full);
    DocFixture f;
    f.doc->System().m_strName = QStringLiteral("Kept");
    const QString path = DocumentSavePath(dir, "damaged.bvxl");
    QRandomGenerator random(20240611);
    int opened = 0;
    for (int variant = 0; variant < 300; ++variant) {
        // one byte changed, so that no port or device named in the file can become a real one
        QByteArray damaged = bytes;
        const auto at = qsizetype(random.bounded(int(bytes.size())));
        // The mask runs from 1 to 255. A mask of 0 would leave the byte as it was, and the variant
        // would test an undamaged file. For example, 0x40 with mask 0x01 becomes 0x41.
        damaged[at] = char(damaged[at] ^ char(1 + random.bounded(255)));
        QVERIFY(WriteFile(path, damaged));
        f.ui.Clear();
        if (f.doc->OnOpenDocument(path)) {
            ++opened;
            QVERIFY(f.frame.m_displayTabMgr.m_tabs.GetCount() >= 1);
            QCOMPARE(f.ui.Messages().size(), 0);
            // A successful open replaces the name with the one from the file. It is put back so
            // that the next refused file can again show that the name in memory, and not one read
            // halfway from the damaged file, survives.
            f.doc->System().m_strName = QStringLiteral("Kept");
        } else {
            QCOMPARE(f.ui.Messages().size(), 1);
            VerifyEmptyMainViewProject(f);
            QCOMPARE(f.doc->System().m_strName, QStringLiteral("Kept"));   // what "New" keeps
        }
        QCOMPARE(FileBytes(path), damaged);
    }
    qInfo("%d of 300 damaged files still opened", opened);
}

void TestDocument::malformedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Both base files would open as they stand: they have the shape used in minimalProjectBytes
    // and versionZeroFile with another name. Each row makes one change to them, so a refusal can
    // only come from that change.
    const QByteArray whole = ByteBuilder().bytes(EmptySystem(300, QStringLiteral("P"))).bytes(EmptyManagers()).bytes(
        OneTabTail());
    const QByteArray oldFile = ByteBuilder().bytes(EmptySystem(0, QStringLiteral("P"))).i32(0).i32(0);
    QTest::newRow("one byte after the last record") << whole + QByteArray(1, '\0');
    QTest::newRow("a record after an old file's last") << oldFile + ByteBuilder().i32(0).data();
    // the name "P" in other string forms than the one this program writes
    const QByteArray unicodeName = QByteArray::fromHex("fffeff015000");
    const auto withName = [&](const char* hex) {
        // Works on its own copy, so the rows do not affect each other. The pattern is the marker
        // FF FE FF, a length of 1 and the letter P in two bytes. Its first occurrence is the
        // system's name, and the bytes after it move along when the replacement has another size.
        QByteArray b = whole;
        return b.replace(b.indexOf(unicodeName), unicodeName.size(), QByteArray::fromHex(hex));
    };
    QTest::newRow("one-byte string") << withName("0150");
    QTest::newRow("one-byte string, 16-bit length") << withName("ff01005000");
    QTest::newRow("Unicode string, 16-bit length below 255") << withName("fffeffff01005000");
    QTest::newRow("Unicode string, 32-bit length below 0xFFFE") << withName("fffeffffffff010000005000");
}

void TestDocument::malformedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "malformed.bvxl");
    QVERIFY(WriteFile(path, bytes));
    DocFixture f;
    QVERIFY(!f.doc->OnOpenDocument(path));
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY(f.ui.Messages()[0].text.contains(path));
    QVERIFY(f.ui.Messages()[0].text.contains(QStringLiteral("Damaged file")));
    VerifyEmptyMainViewProject(f);
}

void TestDocument::unusedStoredFieldsSurviveASave()
{
    // a prefix length not in use, a 32-character prefix in use, a serial header length
    // with the header off, CSV sample rates of 0 and below: all saved back as they
    // were; a time column of -7 (off) is saved as -1, the form of off
    const RECT panel{0, 76, 360, 118};
    // Called twice, with -7 for the file that is opened and with -1 for the bytes expected back.
    // All else is the same in both, so any other field changed by loading or saving makes the
    // comparison fail.
    const auto project = [&panel](qint32 offColumn) {
        return SourcesProject({UdpSourceRecord(11, panel, QStringLiteral("AB"), false, 40),
                               UdpSourceRecord(12, panel, QString(32, QLatin1Char('Q')), true, 32)},
                              {SerialPortRecord(21, panel, QStringLiteral("$HD"), false, 50)},
                              {CsvSourceRecord(31, panel, 0), CsvSourceRecord(32, panel, -5, offColumn)});
    };
    const QByteArray b = project(-7);
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "fields.bvxl");
    QVERIFY(WriteFile(path, b));
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(path));
    QCOMPARE(f.ui.Messages().size(), 0);
    QVERIFY(f.doc->OnSaveDocument(DocumentSavePath(dir, "again.bvxl")));
    QCOMPARE(FileBytes(DocumentSavePath(dir, "again.bvxl")).toHex(), project(-1).toHex());
    // the prefix in use compares 31 bytes
    QCOMPARE(QByteArray(f.frame.m_udpManager.m_sources.AtAs<CUDPSource>(1)->m_szPrefix), QByteArray(31, 'Q'));
}

void TestDocument::extremePanelRectanglesAreHeld()
{
    // sizes and moves computed from these edges overflow int unless they are held
    const RECT extremes[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
    for (const RECT& panel : extremes) {
        const QByteArray b = SourcesProject({UdpSourceRecord(11, panel, QString(), false, 0)},
                                            {SerialPortRecord(21, panel, QString(), false, 0)},
                                            {CsvSourceRecord(31, panel, 10)});
        QTemporaryDir dir;
        const QString path = DocumentSavePath(dir, "rects.bvxl");
        QVERIFY(WriteFile(path, b));
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(path));
        const CDataSourceBase* sources[] = {f.frame.m_udpManager.m_sources.AtAs<CUDPSource>(0),
                                            f.frame.m_serialPortMgr.FindPortById(21), f.frame.m_csvSourceMgr.FindById(31)};
        for (const CDataSourceBase* source : sources) {
            QVERIFY(source);
            const RECT& rc = source->m_rcPanel;
            for (qint32 edge : {rc.left, rc.top, rc.right, rc.bottom})
                QVERIFY2(qAbs(edge) <= 3 * vx::kMaxFileCoordinate, qPrintable(QString::number(edge)));
        }
    }
}

namespace {

// The process's resident size in bytes.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is the number of resident pages, so it is multiplied by the page
    // size: 2,500 pages of 4,096 bytes are 10,240,000 bytes. A result of -1 means that the figure
    // could not be read, and the caller checks for that before using it.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

void TestDocument::emptyTemplatesCostLittleMemory()
{
    // 20,000 templates without elements: 0.6 MB of file
    constexpr int kTemplates = 20000;
    ByteBuilder source;
    source.bytes(UdpSourceRecord(11, RECT{0, 76, 360, 118}, QString(), false, 0).data().chopped(4));
    source.i32(kTemplates);   // in place of the count of none
    // Each template takes 28 bytes: an id, three empty strings of 4 bytes and three more numbers,
    // the last being the count of no elements. 20,000 of them make 560,000 bytes. The 11 is the id
    // of the source they belong to.
    for (int t = 0; t < kTemplates; ++t)
        source.i32(t + 1).str({}).str({}).str({}).i32(t + 1).i32(11).i32(0);
    const QByteArray b = SourcesProject({source}, {}, {});
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "templates.bvxl");
    QVERIFY(WriteFile(path, b));

    DocFixture f;
    // Measured after the fixture is built and the file written, so the difference is mainly what
    // loading adds. The limit of 40 MB allows about 2,097 bytes per template; storage set aside in
    // advance for elements that are not there would soon exceed it.
    const qint64 before = ResidentBytes();
    QVERIFY(before > 0);
    QVERIFY(f.doc->OnOpenDocument(path));
    QCOMPARE(f.frame.m_udpManager.m_sources.AtAs<CUDPSource>(0)->GetSensorItemCount(), kTemplates);
    const qint64 added = ResidentBytes() - before;
    qInfo("%d empty templates added %lld kB", kTemplates, added / 1024);
    QVERIFY2(added < 40 * 1024 * 1024, qPrintable(QString::number(added)));
}

void TestDocument::missingFileKeepsTheProject()
{
    QTemporaryDir dir;
    DocFixture f;
    QVERIFY(f.doc->OnNewDocument());
    f.doc->System().m_strName = QStringLiteral("Unsaved work");
    f.frame.m_displayTabMgr.AddTab(0, QStringLiteral("Second"), 0);
    f.doc->SetModifiedFlag(true);
    const QString missing = DocumentSavePath(dir, "gone.bvxl");
    QVERIFY(!f.doc->OnOpenDocument(missing));
    // The project is modified, yet the only message is the one naming the file. A missing file is
    // therefore noticed before the user is asked about saving and before anything is stopped or
    // emptied.
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY(f.ui.Messages()[0].text.contains(missing));
    QCOMPARE(f.frame.m_displayTabMgr.m_tabs.GetCount(), 2);
    QVERIFY(f.doc->IsModified());
    QVERIFY(!QFile::exists(missing));
}

void TestDocument::failedSaveKeepsThePreviousFile()
{
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "p.bvxl");
    QVERIFY(WriteFile(path, "previous contents"));
    DocFixture f;
    QVERIFY(f.doc->OnNewDocument());
    // the disk fills up while the project is written
    auto* chart = new CChart;
    chart->id = 5;
    chart->m_nKind = CHART_LINE;
    f.doc->System().m_listCharts.AddTail(chart);
    f.doc->SetModifiedFlag(true);
    {
        // Even an empty project needs more than 64 bytes, since its system model alone takes 70
        // with the name Untitled, so the write is sure to hit the limit partway. The limit object
        // is confined to this block so that the checks after it run without it.
        const FileSizeLimit full(64);
        QVERIFY(!f.doc->DoSave(path));
    }
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY(f.ui.Messages()[0].text.contains(path));
    QCOMPARE(FileBytes(path), QByteArray("previous contents"));
    // A failed save must not take over the path or clear the modified flag. Otherwise the user
    // could close the project without a prompt and lose work that never reached the disk.
    QCOMPARE(f.doc->GetPathName(), QString());
    QVERIFY(f.doc->IsModified());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"p.bvxl"}));   // no temporary left

    // a folder that does not exist
    f.doc->System().m_listOutputWindows.DeleteAll();
    f.ui.Clear();
    QVERIFY(!f.doc->OnSaveDocument(DocumentSavePath(dir, "no/such/folder.bvxl")));
    QCOMPARE(f.ui.Messages().size(), 1);
}

void TestDocument::diskFullKeepsThePreviousFile()
{
    // the file size limit stands in for a full disk (it holds for root too)
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "p.bvxl");
    const QByteArray previous(4096, 'p');
    QVERIFY(WriteFile(path, previous));
    DocFixture f;
    BuildProject(f, kUnbindablePort, DocumentSavePath(dir, "none.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX3"));
    // By default, writing past the file size limit ends the process with SIGXFSZ. With the signal
    // ignored, the write returns an error instead, which is what a full disk does and what the
    // save has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and the limit put back before anything is checked. A failing QVERIFY
    // returns from the test at once, and the 256-byte limit would then stay in force for the rest
    // of the run.
    const bool saved = f.doc->OnSaveDocument(path);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    QVERIFY(!saved);
    QCOMPARE(f.ui.Messages().size(), 1);
    QCOMPARE(FileBytes(path), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"p.bvxl"}));
}

void TestDocument::cancelledPromptStopsNothing()
{
    QTemporaryDir dir;
    const QString path = DocumentSavePath(dir, "p.bvxl");
    {
        DocFixture f;
        QVERIFY(f.doc->OnNewDocument());
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    DocFixture f;
    BuildProject(f, 0, DocumentSavePath(dir, "none.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX4"));
    // Starts the receivers and senders of the project just built. Without this there would be
    // nothing running that a cancelled prompt could wrongly stop, and the check on the receiver
    // below would have nothing to show.
    f.doc->RelinkAfterLoad();
    f.doc->SetModifiedFlag(true);
    const QString before = Contents(f);
    // The answer is queued before the call, because the prompt is answered from the queue while
    // OnNewDocument runs. Each question also counts as a message, which is why two cancelled calls
    // leave two of them.
    f.ui.PushAnswer(vx::IDCANCEL);
    QVERIFY(!f.doc->OnNewDocument());
    f.ui.PushAnswer(vx::IDCANCEL);
    QVERIFY(!f.doc->OnOpenDocument(path));
    QCOMPARE(f.ui.Messages().size(), 2);
    QCOMPARE(f.ui.Messages()[0].text, QStringLiteral("Save changes to Untitled?"));
    // The mask keeps only the bits that choose the buttons, so the icon or default button can
    // change without breaking the test.
    QCOMPARE(f.ui.Messages()[0].flags & vx::MB_TYPEMASK, unsigned(vx::MB_YESNOCANCEL));
    QCOMPARE(Contents(f), before);
    QVERIFY(f.frame.m_udpManager.m_sources.FirstAs<CUDPSource>()->GetReceiver());
    QVERIFY(f.doc->IsModified());
    // No: the project goes without being saved
    f.ui.PushAnswer(vx::IDNO);
    QVERIFY(f.doc->OnOpenDocument(path));
    QCOMPARE(Contents(f), QStringLiteral("udp 0/0 serial 0 csv 0 com 0 reg 0/0 tabs 1"));
}

void TestDocument::newKeepsNameDescriptionAndSettings()
{
    DocFixture f;
    // The reference is taken once and read again after OnNewDocument, so the test relies on a new
    // project resetting this same object and not replacing it.
    CSystem& system = f.doc->System();
    BuildProject(f, 0, QStringLiteral("/nonexistent-vistrel/a.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX5"));
    f.doc->RelinkAfterLoad();
    system.m_bLockControls = true;
    system.m_bDemoMode = true;
    system.m_nRefreshPeriod = 55;
    auto* window = new CUDPGauge;
    window->id = 3;
    system.m_listInputWindows.AddTail(window);
    QVERIFY(f.doc->OnNewDocument());   // not modified: no prompt
    QCOMPARE(f.ui.Messages().size(), 0);
    QCOMPARE(system.m_strName, QStringLiteral("Bench"));
    QCOMPARE(system.m_strDescription, QStringLiteral("two rigs"));
    QVERIFY(system.m_bLockControls && system.m_bDemoMode);
    QCOMPARE(system.m_nRefreshPeriod, 55);
    QCOMPARE(system.m_listInputWindows.GetCount(), 0);
    QCOMPARE(Contents(f), QStringLiteral("udp 0/0 serial 0 csv 0 com 0 reg 0/0 tabs 1"));
    const CDisplayTab* tab = f.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
    QCOMPARE(tab->id, 0);
    QCOMPARE(tab->m_strName, QStringLiteral("Main View"));
    QCOMPARE(tab->m_crBackground, COLORREF(0xFFFFFF));
    QCOMPARE(system.GetVersion(), 300);
    // the panes were emptied on the stop
    QVERIFY(f.hooks.Count("StopSourcePaneTimer") >= 1);
    // The source shown in the pane is deleted with the old project. If the pane still pointed to
    // it, its next refresh would read freed memory.
    QCOMPARE(f.hooks.m_pShownSource, nullptr);
}

void TestDocument::promptYesAsksForANameAndSaves()
{
    QTemporaryDir dir;
    DocFixture f;
    QVERIFY(f.doc->OnNewDocument());
    QStringList paths;
    f.doc->SetPathChangedHandler([&paths](const QString& p) { paths << p; });
    f.doc->SetModifiedFlag(true);
    // Yes, then the file chooser is cancelled: nothing happens
    f.ui.PushAnswer(vx::IDYES);
    QVERIFY(!f.doc->OnNewDocument());
    QVERIFY(f.doc->IsModified());
    // Yes with a name (without extension): saved there, then the new project
    f.ui.PushAnswer(vx::IDYES);
    f.ui.PushFileName(DocumentSavePath(dir, "named"));
    QVERIFY(f.doc->OnNewDocument());
    QVERIFY(QFile::exists(DocumentSavePath(dir, "named.bvxl")));
    // The handler is told of two changes: the path the old project was saved under, then the empty
    // path of the new one. The cancelled attempt before them must not be reported, since no path
    // changed.
    QCOMPARE(paths, QStringList({DocumentSavePath(dir, "named.bvxl"), QString()}));
    QVERIFY(!f.doc->IsModified());
}

void TestDocument::saveAsAsksBeforeReplacingAFile()
{
    QTemporaryDir dir;
    const QString other = DocumentSavePath(dir, "other.bvxl");
    QVERIFY(WriteFile(other, "someone else's project"));
    DocFixture f;
    QVERIFY(f.doc->OnNewDocument());
    // the name is completed with the extension before the question, so it is asked once
    f.ui.PushFileName(DocumentSavePath(dir, "other"));
    f.ui.PushAnswer(vx::IDNO);
    QVERIFY(!f.doc->DoSave(QString()));
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY(f.ui.Messages()[0].text.startsWith(QStringLiteral("other.bvxl already exists.")));
    QCOMPARE(FileBytes(other), QByteArray("someone else's project"));
    QCOMPARE(f.doc->GetPathName(), QString());

    f.ui.PushFileName(other);
    f.ui.PushAnswer(vx::IDYES);
    QVERIFY(f.doc->DoSave(QString()));
    QCOMPARE(f.doc->GetPathName(), other);
    QVERIFY(FileBytes(other) != QByteArray("someone else's project"));
    // saving under its own name again asks nothing
    f.ui.Clear();
    f.ui.PushFileName(other);
    QVERIFY(f.doc->DoSave(QString()));
    QCOMPARE(f.ui.Messages().size(), 0);
}

void TestDocument::startSystemGreetsTheCompanion()
{
    vx::UdpSocket companion;
    // Port 0 lets the system pick a free port on the loopback interface. The port is known only
    // after the bind, so the manager's send port is filled in from it, and this has to happen
    // before the link sockets are created.
    QVERIFY(companion.Open() && companion.Bind(0, 0x7F000001));
    DocFixture f;
    CUDPManager& udp = f.frame.m_udpManager;
    udp.m_nReceivePort = 0;
    udp.m_nSendPort = companion.LocalPort();
    udp.CreateLinkSockets();
    QObject view;
    // The view is only a plain object, but having one is what matters: with a view set, starting a
    // project also starts the simulation sender, which is checked after the new project and again
    // after the failed open.
    f.doc->SetView(nullptr, &view);
    QVERIFY(f.doc->OnNewDocument());
    QVERIFY(f.doc->System().GetSimulationSender());
    QStringList keywords;
    char buffer[256];
    for (int i = 0; i < 4; ++i) {
        vx::UdpSocket::Datagram info;
        QCOMPARE(companion.Receive(buffer, sizeof buffer, info, 5000), vx::UdpSocket::RecvStatus::Datagram);
        // Keeps the text before the first comma, so whatever follows the keyword does not matter.
        // The four keywords are then compared as a list, which fixes the order of sending as well
        // as the content.
        keywords << QString::fromLatin1(buffer, int(info.size)).section(QLatin1Char(','), 0, 0);
    }
    QCOMPARE(keywords, QStringList({"$BVX_QUERYPRESENT", "$VHSENDER_STOPPING", "$BVX_QUERYINPUTS", "$BVX_QUERYOUTPUTS"}));
    QVERIFY(f.hooks.Count("RefreshTree") >= 1);
    // a failed open leaves a new project: with a view, its simulation sender runs again
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("bad.bvxl"), "not a project"));
    QVERIFY(!f.doc->OnOpenDocument(dir.filePath("bad.bvxl")));
    QVERIFY(f.doc->System().GetSimulationSender());
}

void TestDocument::closeClosesTheLinkSocketsNewDoesNot()
{
    DocFixture f;
    CUDPManager& udp = f.frame.m_udpManager;
    udp.m_nReceivePort = 0;
    udp.m_nSendPort = 9;
    udp.CreateLinkSockets();
    QVERIFY(udp.UDP_BindSocket());
    QVERIFY(udp.IsLinkOpen());
    // A new project stops the old one's sources but must leave the link to the companion open,
    // since it belongs to the program and not to the project. Only closing the document ends it,
    // together with the simulation sender.
    QVERIFY(f.doc->OnNewDocument());
    QVERIFY(udp.IsLinkOpen());
    f.doc->OnCloseDocument();
    QVERIFY(!udp.IsLinkOpen());
    QCOMPARE(f.doc->System().GetSimulationSender(), nullptr);
}

// Runs the tests with a core application and no display, so they also work on a machine without a
// screen. The moc file is included below because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
