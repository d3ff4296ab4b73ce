// The dynamic map's dialogs through their real widgets: OK and Cancel of each,
// the path dialog's switches, an OK without edits that changes nothing, export
// and import through the dialogs, and negative rotation angles.

#include "MapTesting.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "visuals/ChartMap.h"
#include "dialogs/visuals/dlgChartMap.h"
#include "dialogs/visuals/dlgPathScale.h"
#include "dialogs/visuals/dlgRotation.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// This AddPath hides the base class's version, so the tests add a path by id and name alone. The
// base call inside it must stay qualified: a plain AddPath would find only this two-argument one,
// which does not accept the corner list.
struct MapRig : maptest::MapRig
{
    // The corners (10,10), (110,10) and (110,60) give three coordinates and a box 100 wide and 50
    // high. The list tests expect "3 coords" and the menu test computes its rotated corner from
    // this box, so other corners would need new numbers there.
    CChartMapPath* AddPath(qint32 id, const QString& name)
    {
        CChartMapPath* path = maptest::MapRig::AddPath({{10, 10}, {110, 10}, {110, 60}}, id);
        path->m_strName = name;
        return path;
    }
};

// Every value the path dialog can change, to compare before and after.
QVariantList Stored(const CChartMapPath& p)
{
    // The values are copied, so a list taken before a dialog opens does not change with the path.
    // Coordinates and m_fPositionsPerFoot are not among them; a test that needs those has to
    // compare them itself.
    return {p.m_strName,      p.m_fLength,          p.m_fVelocity,      p.m_nWidth,
            p.m_bShowInnerLine, p.m_bShowOuterLine, p.m_bShowPathLine, p.m_bShowBisectors,
            p.m_bShowCoords,  p.m_bShowCoordIds,    p.m_bShowCoordPositions};
}

} // namespace

// Each test builds its own rig and dialogs, so none depends on another having run. Slots ending in
// _data are not tests: Qt Test calls them first to fill the rows that the slot of the same name
// then fetches one by one.
class TestMapDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathDialogOkWithoutEditsChangesNothing();
    void pathDialogTakesEdits();
    void pathDialogCancelChangesNothing();
    void coordinateSwitchesFollowShowCoordinates();
    void pathDialogExportsAndAsksBeforeOverwriting();
    void pathExportTakesWhatTheDialogShows();
    void mapDialogListsAndImports();
    void mapDialogBackgroundWaitsForOk_data();
    void mapDialogBackgroundWaitsForOk();
    void scaleDialog_data();
    void scaleDialog();
    void rotationDialog_data();
    void rotationDialog();
    void pathMenuRequestsOpenTheirDialogs();
};

// Guards against rounding through the text fields. The length 123.4567 is shown as 123.46, so an
// OK that parsed every field back would store 123.46, and the comparison with the earlier values
// would fail.
void TestMapDialogs::pathDialogOkWithoutEditsChangesNothing()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    // Both numbers have more decimals than the dialog shows, which is what makes a needless
    // write-back visible.
    path->m_fLength = 123.4567f;
    path->m_fVelocity = 3.14159f;
    path->m_bShowPathLine = true;
    path->m_bShowBisectors = false;
    const QVariantList before = Stored(*path);
    CdlgChartMapPath dialog(rig.map, path);
    dialog.show();
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1474")->text(), QStringLiteral("123.46"));
    QVERIFY(FindControl<QCheckBox>(dialog, "c1479")->isChecked());
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1480")->isChecked());
    ClickControl(dialog, "c1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Stored(*path), before);
}

// Changes one field of each sort, then checks both the stored values and the figure derived from
// them.
void TestMapDialogs::pathDialogTakesEdits()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    CdlgChartMapPath dialog(rig.map, path);
    dialog.show();
    FindControl<QLineEdit>(dialog, "c1001")->setText(QStringLiteral("Dock"));
    FindControl<QLineEdit>(dialog, "c1474")->setText(QStringLiteral("250"));
    FindControl<QLineEdit>(dialog, "c1475")->setText(QStringLiteral("-2.5"));
    ClickControl(dialog, "c1478");   // outer line off
    FindControl<QLineEdit>(dialog, "c1476")->setText(QStringLiteral("20"));
    ClickControl(dialog, "c1");
    QCOMPARE(path->m_strName, QStringLiteral("Dock"));
    QCOMPARE(path->m_fLength, 250.0f);
    QCOMPARE(path->m_fVelocity, -2.5f);
    // The ratio has to be worked out again from the new length: a ring of 500 pixels over 250 feet
    // would give 2 positions per foot. RingCount() is read after OK, so the check holds whatever
    // length in pixels the ring has.
    QCOMPARE(path->m_fPositionsPerFoot, float(path->RingCount()) / 250.0f);
    QVERIFY(!path->m_bShowOuterLine && path->m_bShowInnerLine);
    QCOMPARE(path->m_nWidth, 20);

    // a length of 0 leaves the length as it was
    CdlgChartMapPath again(rig.map, path);
    again.show();
    FindControl<QLineEdit>(again, "c1474")->setText(QStringLiteral("0"));
    ClickControl(again, "c1");
    QCOMPARE(path->m_fLength, 250.0f);
}

// Edits two text fields and one switch before Cancel, so neither kind of control may write to the
// path while the dialog is still open.
void TestMapDialogs::pathDialogCancelChangesNothing()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    const QVariantList before = Stored(*path);
    CdlgChartMapPath dialog(rig.map, path);
    dialog.show();
    FindControl<QLineEdit>(dialog, "c1001")->setText(QStringLiteral("Other"));
    FindControl<QLineEdit>(dialog, "c1474")->setText(QStringLiteral("99"));
    ClickControl(dialog, "c1131");
    ClickControl(dialog, "c2");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Stored(*path), before);
}

// Turning the coordinates off disables the two dependent switches but keeps their ticks. OK
// therefore stores false for m_bShowCoords and true for the other two, and the earlier choice is
// still there when coordinates are shown again.
void TestMapDialogs::coordinateSwitchesFollowShowCoordinates()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    CdlgChartMapPath dialog(rig.map, path);
    dialog.show();
    QVERIFY(FindControl<QCheckBox>(dialog, "c1481")->isEnabled());
    ClickControl(dialog, "c1131");
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1481")->isEnabled());
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1482")->isEnabled());
    QVERIFY(FindControl<QCheckBox>(dialog, "c1481")->isChecked());
    ClickControl(dialog, "c1");
    QVERIFY(!path->m_bShowCoords && path->m_bShowCoordIds && path->m_bShowCoordPositions);
}

void TestMapDialogs::pathDialogExportsAndAsksBeforeOverwriting()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    const QString file = dir.filePath(QStringLiteral("loop.cpe"));
    CdlgChartMapPath dialog(nullptr, path);   // opened without the map: export still works
    dialog.show();
    // The file name has to be queued before the click, because the whole export, including its
    // questions, runs inside ClickControl.
    ui.PushFileName(file);
    ClickControl(dialog, "c1460");
    QVERIFY(QFile::exists(file));
    QVERIFY(ui.Messages().isEmpty());

    // onto an existing file: No writes nothing
    QFile::resize(file, 0);
    ui.PushFileName(file);
    ui.PushAnswer(vx::IDNO);
    ClickControl(dialog, "c1460");
    QCOMPARE(QFileInfo(file).size(), 0);
    // The first export left no message, so the first one in the list belongs to the attempt
    // answered with No.
    QVERIFY(ui.Messages().first().text.contains(QStringLiteral("already exists")));
    ui.PushFileName(file);
    ui.PushAnswer(vx::IDYES);
    ClickControl(dialog, "c1460");
    QVERIFY(QFileInfo(file).size() > 0);
}

// A length typed in the dialog was not in the exported file; exporting keeps Cancel free.
void TestMapDialogs::pathExportTakesWhatTheDialogShows()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    // Taken before typing, to show at the end that neither the export nor Cancel put the typed
    // length into the path.
    const QVariantList before = Stored(*path);
    const QString file = dir.filePath(QStringLiteral("typed.cpe"));
    CdlgChartMapPath dialog(rig.map, path);
    dialog.show();
    FindControl<QLineEdit>(dialog, "c1474")->setText(QStringLiteral("250"));
    ui.PushFileName(file);
    ClickControl(dialog, "c1460");
    // The file is read while the dialog is still open, so the export cannot have waited for OK.
    // The typed 250 comes out with four decimals.
    QFile exported(file);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QVERIFY(exported.readAll().contains("lengthft,250.0000"));
    ClickControl(dialog, "c2");
    QCOMPARE(Stored(*path), before);
}

void TestMapDialogs::mapDialogListsAndImports()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    rig.AddPath(7, QStringLiteral("Loop"));
    // An empty name leaves its place blank in the list row, hence the two spaces after "ID: 8" in
    // the expected text.
    rig.AddPath(8, QString());
    CdlgChartMap dialog(&rig.chart, rig.map);
    dialog.show();
    // Control names are unique only within one dialog: c1474 is the path list here but the length
    // field in the path dialog, and c1478 is the import button here but the outer line switch
    // there.
    auto* paths = FindControl<QListWidget>(dialog, "c1474");
    QCOMPARE(paths->count(), 2);
    // The pixel count comes from the path itself, so the expected row does not depend on how the
    // ring is drawn.
    const int ring = rig.map->m_paths.FirstAs<CChartMapPath>()->RingCount();
    QCOMPARE(paths->item(0)->text(), QStringLiteral("ID: 7 Loop (3 coords, %1 pixels), ").arg(ring));
    QVERIFY(paths->item(1)->text().startsWith(QStringLiteral("ID: 8  (3 coords")));

    QFile file(dir.filePath(QStringLiteral("in.cpe")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A small path file with two coordinates, one value per line and CRLF line ends. Its id 99 is
    // not used in the map and has to reach the list unchanged.
    file.write("name,Imported\r\nid,99\r\nlengthft,10\r\nvelocityftpersec,1\r\ncoord,1,1,5,5\r\ncoord,2,2,50,5\r\n");
    // Closing flushes the buffered text to disk; without it the import could read an empty file.
    file.close();
    ui.PushFileName(file.fileName());
    ClickControl(dialog, "c1478");
    QCOMPARE(rig.map->m_paths.GetCount(), 3);
    QCOMPARE(paths->count(), 3);
    QVERIFY(paths->item(2)->text().startsWith(QStringLiteral("ID: 99 Imported (2 coords")));
    // the import stays even when the dialog is cancelled
    ClickControl(dialog, "c2");
    QCOMPARE(rig.map->m_paths.GetCount(), 3);
}

void TestMapDialogs::mapDialogBackgroundWaitsForOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestMapDialogs::mapDialogBackgroundWaitsForOk()
{
    QFETCH(bool, ok);
    MapRig rig;
    // The handler has to be set up before EditMapProperties, which does not return until the
    // dialog closes. It clears the background switch and then presses the button that the row asks
    // for.
    WhenModalShows<CdlgChartMap>([ok](CdlgChartMap& dialog) {
        QVERIFY(FindControl<QCheckBox>(dialog, "c1473")->isChecked());
        ClickControl(dialog, "c1473");
        ClickControl(dialog, ok ? "c1" : "c2");
    });
    QCOMPARE(EditMapProperties(nullptr, rig.chart), ok);
    // The background starts on and the click turns it off, so OK leaves false and Cancel leaves
    // true: the opposite of ok in both rows.
    QCOMPARE(rig.map->m_bShowBackground, !ok);
}

void TestMapDialogs::scaleDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("factor");
    // An empty text tells the test to leave the field alone, so this row checks that OK returns
    // the factor passed in.
    QTest::newRow("shown as given") << QString() << true << 1.0f;
    QTest::newRow("doubled") << "2.5" << true << 2.5f;
    // Text that is no number is accepted with OK and gives the factor 0, whereas Cancel in the
    // next row keeps the initial 1 despite the typed 7.
    QTest::newRow("not a number") << "abc" << true << 0.0f;
    QTest::newRow("cancel") << "7" << false << 1.0f;
}

void TestMapDialogs::scaleDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(float, factor);
    CdlgPathScale dialog(1.0f);
    dialog.show();
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1480")->text(), QStringLiteral("1.00"));
    if (!typed.isEmpty())
        FindControl<QLineEdit>(dialog, "c1480")->setText(typed);
    ClickControl(dialog, ok ? "c1" : "c2");
    QCOMPARE(dialog.Factor(), factor);
}

void TestMapDialogs::rotationDialog_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("degrees");
    QTest::newRow("positive") << "90" << true << 90;
    QTest::newRow("negative angles can be typed") << "-45" << true << -45;
    // The x is dropped while typing and the digits around it join up, so "1x5" becomes 15.
    QTest::newRow("letters are not taken") << "1x5" << true << 15;
    QTest::newRow("cancel") << "30" << false << 0;
}

void TestMapDialogs::rotationDialog()
{
    QFETCH(QString, keys);
    QFETCH(bool, ok);
    QFETCH(int, degrees);
    CdlgRotation dialog(0);
    dialog.show();
    auto* edit = FindControl<QLineEdit>(dialog, "c1479");
    QCOMPARE(edit->text(), QStringLiteral("0"));
    // Selecting the shown 0 lets the first key replace it; otherwise the minus sign of "-45" would
    // land beside an existing digit.
    edit->selectAll();
    // Real key presses are needed here, since setText would bypass the filtering that a line edit
    // applies to typed input.
    QTest::keyClicks(edit, keys);
    ClickControl(dialog, ok ? "c1" : "c2");
    QCOMPARE(dialog.Degrees(), degrees);
}

void TestMapDialogs::pathMenuRequestsOpenTheirDialogs()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath(7, QStringLiteral("Loop"));
    // nothing without a selected path
    QVERIFY(!OpenMapRequest(nullptr, rig.chart, CChartMap::ID_PATH_SCALE));
    rig.map->SelectPath(path, true, true);

    // The command only leaves a request behind. TakeRequest hands over its id, and OpenMapRequest,
    // called with that id, opens the dialog.
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_ROTATE));
    QCOMPARE(rig.map->TakeRequest(), int(CChartMap::ID_PATH_ROTATE));
    WhenModalShows<CdlgRotation>([](CdlgRotation& dialog) {
        FindControl<QLineEdit>(dialog, "c1479")->setText(QStringLiteral("-90"));
        ClickControl(dialog, "c1");
    });
    QVERIFY(OpenMapRequest(nullptr, rig.chart, CChartMap::ID_PATH_ROTATE));
    // the bounding box (10..110 x 10..60) turned a quarter about its centre (60, 35)
    const auto* first = path->m_coords.FirstAs<CChartMapCoord>();
    // The first corner (10,10) lies at (-50,-25) from the centre. Turned by -90 degrees that
    // becomes (-25,50), which puts the corner at (35,85). The tolerance absorbs floating-point
    // error.
    QVERIFY(std::abs(first->m_fX - 35.0f) < 0.01f && std::abs(first->m_fY - 85.0f) < 0.01f);

    // Cancelling the scale dialog has to return false and leave the corner where the rotation put
    // it.
    WhenModalShows<CdlgPathScale>([](CdlgPathScale& dialog) { ClickControl(dialog, "c2"); });
    QVERIFY(!OpenMapRequest(nullptr, rig.chart, CChartMap::ID_PATH_SCALE));
    QVERIFY(std::abs(first->m_fX - 35.0f) < 0.01f);

    WhenModalShows<CdlgChartMapPath>([](CdlgChartMapPath& dialog) {
        FindControl<QLineEdit>(dialog, "c1476")->setText(QStringLiteral("30"));
        ClickControl(dialog, "c1");
    });
    QVERIFY(OpenMapRequest(nullptr, rig.chart, CChartMap::ID_PATH_PROPERTIES));
    // the geometry follows the new width at once
    const auto* second = path->m_coords.AtAs<CChartMapCoord>(1);
    QCOMPARE(path->m_nWidth, 30);
    // The distance from the coordinate to its inner point equals m_nWidth, so the width counts
    // from the path line to one side, not across the whole path.
    QVERIFY(std::abs(std::hypot(second->m_inner[0] - second->m_fX, second->m_inner[1] - second->m_fY) - 30.0) < 0.01);
}

QTEST_MAIN(TestMapDialogs)
#include "tst_mapdialogs.moc"
