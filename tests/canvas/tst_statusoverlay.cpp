// The status overlay: panel and button layout for given widths, the long and
// short labels around 650 px, the sender-state lamps, colours at computed
// places, the run-button animation and the buttons' hit test.

#include "PixelTesting.h"
#include "canvas/StatusOverlay.h"
#include "drawing/FontSet.h"
#include "drawing/ImageLists.h"
#include "links/FrameLinks.h"
#include "model/HitRecord.h"
#include "model/System.h"

#include <QtTest>

namespace {

// Checks a CStatusOverlay against layouts, labels, lamps and pixels worked out by hand. The tests
// below that need an overlay build this rig for a given width and a fixed height of 60, change
// fields of the frame or the system directly, and call Render or RenderLive so that the change
// reaches the buffer and the lists of rendered texts and lamps. Those lists and the buffer then
// describe the last drawing, so a check made before the next render still sees the old state.
struct StatusOverlayRig
{
    CFrameLinks frame;
    CSystem system;
    CFontSet fonts;
    // Declared last so that it is destroyed first, while the frame and the fonts whose addresses
    // it was given still exist.
    CStatusOverlay overlay;

    explicit StatusOverlayRig(int width)
    {
        // Set before Initialize, because the overlay is handed the frame and not the system; what
        // a test later writes to the system shows up through this pointer.
        frame.m_pSystem = &system;
        fonts.CreateFonts();
        // Leaves the overlay laid out and drawn once: several tests read panels, lamps and pixels
        // right after building the rig, with no Render of their own.
        overlay.Initialize(&frame, &fonts, RECT{0, 0, width, 60});
    }
};

// True when some rendered lamp has this picture number with its top left corner exactly at x, y.
// It proves presence alone: a second lamp at the same place would go unnoticed.
bool HasLamp(const CStatusOverlay& overlay, int lamp, int x, int y)
{
    for (const CStatusOverlay::LampAt& at : overlay.RenderedLamps())
        if (at.lamp == lamp && at.x == x && at.y == y)
            return true;
    return false;
}

} // namespace

// Qt Test runs a slot once for each row its namesake ending in _data adds. A new rig is built in
// each run, so no state passes from one row to the next.
class TestStatusOverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void emptyRectangleChangesNothing();
    void labels_data();
    void labels();
    void senderLamps_data();
    void senderLamps();
    void colours();
    void companionLamps();
    void hitTest();
    void projectName_data();
    void projectName();
    void liveTickDrawsOnlyWhatChanged_data();
    void liveTickDrawsOnlyWhatChanged();
    void textsStayInTheirBoxesAndApart_data();
    void textsStayInTheirBoxesAndApart();
};

// Expected rectangles have exclusive right and bottom edges. The middle panel lies 8 px inside the
// gap between the side panels: at 400 the gap is 140 to 288, giving 148 to 280. The demo button is
// the middle panel less 12 px each side, 160 to 268, and so encloses both 24 px run buttons. At
// 1200 the strip of 240 around the centre 600 runs from 480 to 720, which puts the run buttons at
// 480 and 696.
void TestStatusOverlay::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<RECT>("left");
    QTest::addColumn<RECT>("middle");
    QTest::addColumn<RECT>("right");
    QTest::addColumn<RECT>("leftRun");
    QTest::addColumn<RECT>("rightRun");
    QTest::addColumn<RECT>("demo");
    // 400: pw 140, rest 148; the buttons fill the middle body less 8 px each side
    QTest::newRow("400") << 400 << RECT{0, 0, 140, 60} << RECT{148, 0, 280, 60} << RECT{288, 0, 400, 60}
                         << RECT{156, 24, 180, 48} << RECT{248, 24, 272, 48} << RECT{160, 10, 268, 54};
    // 1200: pw 450, rest 300; the button strip narrowed to 240 around the centre
    QTest::newRow("1200") << 1200 << RECT{0, 0, 450, 60} << RECT{458, 0, 742, 60} << RECT{750, 0, 1200, 60}
                          << RECT{480, 24, 504, 48} << RECT{696, 24, 720, 48} << RECT{470, 10, 730, 54};
}

void TestStatusOverlay::layout()
{
    // QFETCH needs the very type given to addColumn for that name; a mismatch stops the test
    // instead of converting the value.
    QFETCH(int, width);
    QFETCH(RECT, left);
    QFETCH(RECT, middle);
    QFETCH(RECT, right);
    QFETCH(RECT, leftRun);
    QFETCH(RECT, rightRun);
    QFETCH(RECT, demo);
    StatusOverlayRig rig(width);
    const CStatusOverlay& o = rig.overlay;
    // Panel indices do not follow the screen order: 0 is left, 1 is right and 2 is the middle.
    QCOMPARE(o.Panel(0).m_rect, left);
    QCOMPARE(o.Panel(2).m_rect, middle);
    QCOMPARE(o.Panel(1).m_rect, right);
    // The extra parentheses keep the commas of the braced RECT from splitting the macro's
    // arguments.
    QCOMPARE(o.Panel(0).m_rcTitle, (RECT{left.left, 2, left.right, 16}));
    QCOMPARE(o.Panel(0).m_rcBody, (RECT{left.left, 16, left.right, 60}));
    // The middle panel's title ends at y 0, above the overlay's top edge, so its body gets the
    // full height where the left panel's body starts at 16.
    QCOMPARE(o.Panel(2).m_rcTitle, (RECT{middle.left, -18, middle.right, 0}));
    QCOMPARE(o.LeftRunButton(), leftRun);
    QCOMPARE(o.RightRunButton(), rightRun);
    QCOMPARE(o.DemoButton(), demo);
    QCOMPARE(o.Buffer().size(), QSize(width, 60));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(o.Panel(i).m_nTitleFormat, 1);
}

// A rectangle without width or without height must be refused with 0 before anything is touched:
// buffer and stored rectangle stay those of the last valid layout.
void TestStatusOverlay::emptyRectangleChangesNothing()
{
    StatusOverlayRig rig(400);
    const QImage before = rig.overlay.Buffer();
    QCOMPARE(rig.overlay.Layout(RECT{0, 0, 0, 60}), 0);
    // The width differs from the current 400 on purpose: a layout that stored the width before
    // testing the height would fail the two checks below.
    QCOMPARE(rig.overlay.Layout(RECT{0, 0, 500, 0}), 0);
    QCOMPARE(rig.overlay.Buffer(), before);
    QCOMPARE(rig.overlay.Rect(), (RECT{0, 0, 400, 60}));
}

// 649 and 650 sit on either side of the switch, so the limit itself already takes the long labels.
void TestStatusOverlay::labels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("640: short") << 640 << false;
    QTest::newRow("649: short") << 649 << false;
    QTest::newRow("650: long") << 650 << true;
    QTest::newRow("1200: long") << 1200 << true;
}

void TestStatusOverlay::labels()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    StatusOverlayRig rig(width);
    // The ports and the companion flag are set after the rig has drawn once, so the Render below
    // is needed to bring them into the texts.
    rig.frame.m_udpManager.m_nSendPort = 27020;
    rig.frame.m_udpManager.m_nReceivePort = 27019;
    rig.system.m_bCompanionPresent = true;
    rig.overlay.Render();
    const QStringList texts = rig.overlay.RenderedTexts();
    QCOMPARE(rig.overlay.IsWide(), wide);
    const QStringList longLabels{QStringLiteral("Present"), QStringLiteral("Not Simulating"),
                                 QStringLiteral("Inputs Avail: 0"), QStringLiteral("Outputs Avail: 0"),
                                 QStringLiteral("Send to BVX on port: 27020"),
                                 QStringLiteral("Listen to BVX on port: 27019"), QStringLiteral("Data Sources: 0"),
                                 QStringLiteral("Data Targets: 0")};
    const QStringList shortLabels{QStringLiteral("Inputs: 0"), QStringLiteral("Outputs: 0"),
                                  QStringLiteral("Send on: 27020"), QStringLiteral("Listen on: 27019"),
                                  QStringLiteral("Sources: 0"), QStringLiteral("Targets: 0")};
    // contains compares whole strings, so "Inputs: 0" is not found inside "Inputs Avail: 0".
    // Comparing with wide also demands that the labels of the other set are absent.
    for (const QString& label : longLabels)
        QCOMPARE(texts.contains(label), wide);
    for (const QString& label : shortLabels)
        QCOMPARE(texts.contains(label), !wide);
    // These texts are the same on both sides of the limit.
    QVERIFY(texts.contains(QStringLiteral("Active Data Elements: 0")));
    QVERIFY(texts.contains(QStringLiteral("IP Address: No connection")));
    QVERIFY(texts.contains(QStringLiteral("Demo Mode: OFF")));
    QVERIFY(texts.contains(QStringLiteral("No Sender Yet")));
}

void TestStatusOverlay::senderLamps_data()
{
    QTest::addColumn<SenderState>("state");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("text");
    // The arguments follow the order of the assignments below. The pass count is fixed at 7 so
    // that it can be recognised in the expected texts.
    const auto state = [](bool exists, bool entered, bool waiting, bool paused, bool stop, bool running) {
        SenderState s;
        s.exists = exists;
        s.loopEntered = entered;
        s.waiting = waiting;
        s.paused = paused;
        s.stopRequested = stop;
        s.running = running;
        s.passes = 7;
        return s;
    };
    // Without a sender the count is left out, although passes is 7 here as well.
    QTest::newRow("none") << state(false, false, false, false, false, false) << true << 47 << "No Sender Yet";
    QTest::newRow("loop not entered") << state(true, false, false, false, false, false) << true << 47
                                      << "Not-INIT n: 7";
    QTest::newRow("waiting") << state(true, true, true, false, false, false) << true << 49 << "Ready n: 7";
    // A requested stop outranks the pause while the sender waits: the same flags without the stop,
    // in the next row, give lamp 48 and "Paused".
    QTest::newRow("waiting, paused with stop asked") << state(true, true, true, true, true, false) << true << 49
                                                     << "Ready n: 7";
    QTest::newRow("waiting while paused") << state(true, true, true, true, false, false) << true << 48
                                          << "Paused n: 7";
    QTest::newRow("running") << state(true, true, false, false, false, true) << true << 50
                             << "Running: 7, 2.5 dg/sec";
    // Narrow room drops the word "Running: " but keeps the count and the rate; the lamp does not
    // depend on the width.
    QTest::newRow("running, short") << state(true, true, false, false, false, true) << false << 50
                                    << "7, 2.5 dg/sec";
    QTest::newRow("paused") << state(true, true, false, true, false, false) << true << 48 << "Paused n: 7";
}

void TestStatusOverlay::senderLamps()
{
    QFETCH(SenderState, state);
    QFETCH(bool, wide);
    QFETCH(int, lamp);
    QFETCH(QString, text);
    // A static call that works from the state, the rate and the width flag alone, so no rig is
    // needed. The rate 2.5 appears just in the running rows.
    const SenderLamp line = CStatusOverlay::SenderLine(state, 2.5, wide);
    QCOMPARE(line.lamp, lamp);
    QCOMPARE(line.text, text);
}

void TestStatusOverlay::colours()
{
    StatusOverlayRig rig(1200);
    const QImage& b = rig.overlay.Buffer();
    // title bands, the gradient between them, 3-D frames of the bodies, the sunken edge
    QCOMPARE(At(b, 10, 8), COLORREF(CStatusOverlay::kTop));
    // x 451 lies in the gap between the left panel, which ends at 450, and the middle one, which
    // starts at 458, so the background shows. Halfway down, at 30 of 60, the integer arithmetic
    // gives 46 + 23 = 69, 52 + 26 = 78 and 63 + 31 = 94; the last term is cut from 31.5.
    QCOMPARE(At(b, 451, 30), COLORREF(vx::Rgb(0x2E + (0x5C - 0x2E) * 30 / 60, 0x34 + (0x68 - 0x34) * 30 / 60,
                                              0x3F + (0x7E - 0x3F) * 30 / 60)));
    QCOMPARE(At(b, 458, 30), COLORREF(0x5C5C5C));           // middle body's left edge
    // The right edge 742 is exclusive, so the last column of the body is 741.
    QCOMPARE(At(b, 741, 30), COLORREF(0xEAEAEA));           // its right edge
    QCOMPARE(At(b, 0, 0), COLORREF(0xA0A0A0));
    // run buttons: frame 0 and frame 7 of the run strip at their places
    const QImage right = vx::ImageList(vx::IMAGES_RUN)[0];
    const QImage left = vx::ImageList(vx::IMAGES_RUN)[7];
    // Offset 12 is the middle of a 24 px button, compared with the same pixel of the frame drawn
    // there.
    QCOMPARE(b.pixel(696 + 12, 24 + 12), right.pixel(12, 12));
    QCOMPARE(b.pixel(480 + 12, 24 + 12), left.pixel(12, 12));
    QCOMPARE(CStatusOverlay::RightFrame(), 0);
    QCOMPARE(CStatusOverlay::LeftFrame(), 7);
}

void TestStatusOverlay::companionLamps()
{
    StatusOverlayRig rig(1200);
    // body deflated by 4 and 6: the left panel's columns start at x 4, y 22
    QVERIFY(HasLamp(rig.overlay, 47, 4 + 2, 22 + 20));   // no sender yet
    QVERIFY(HasLamp(rig.overlay, 49, 4 + 2, 22));        // link socket option not set
    // The three lamps of the row stand 30 px apart, at x 6, 36 and 66.
    QVERIFY(HasLamp(rig.overlay, 49, 4 + 32, 22));
    QVERIFY(HasLamp(rig.overlay, 49, 4 + 62, 22));
    QVERIFY(HasLamp(rig.overlay, 47, 750 + 4 + 2, 22));   // companion not detected
    rig.frame.m_udpManager.m_bReuseSet = true;
    rig.frame.m_udpManager.m_bBound = true;
    rig.system.m_bCompanionPresent = true;
    rig.system.m_bSimulating = true;
    // The flags do not draw by themselves; the lamp list changes with this call.
    rig.overlay.Render();
    QVERIFY(HasLamp(rig.overlay, 50, 4 + 2, 22));
    QVERIFY(HasLamp(rig.overlay, 50, 4 + 32, 22));
    // The third lamp keeps picture 49, since neither the reuse flag nor the bound flag drives it.
    QVERIFY(HasLamp(rig.overlay, 49, 4 + 62, 22));
    QVERIFY(HasLamp(rig.overlay, 50, 750 + 4 + 2, 22));
    // The simulating lamp stands 20 px below the companion's, one row further down.
    QVERIFY(HasLamp(rig.overlay, 50, 750 + 4 + 2, 42));
    // the lamp pictures land where they were drawn
    const QImage& b = rig.overlay.Buffer();
    // A lamp's number is its index in the 16 px image list, and its position is the top left
    // corner, so adding 8 reaches the middle of the picture.
    QCOMPARE(b.pixel(4 + 2 + 8, 22 + 8), vx::ImageList(vx::IMAGES_16)[50].pixel(8, 8));
}

void TestStatusOverlay::hitTest()
{
    StatusOverlayRig rig(1200);
    rig.overlay.Layout(RECT{0, 0, 1200, 60});
    HitRecord hit;
    // The point lies in the right run button and in the demo button around it. The run buttons
    // must therefore win over the demo button, or this would return -2.
    QCOMPARE(rig.overlay.HitTest(700, 30, hit), 1);
    QCOMPARE(hit.m_nType, 42);
    QCOMPARE(hit.m_pObject, &rig.overlay);
    QCOMPARE(rig.overlay.HitTest(485, 30, hit), -1);
    QCOMPARE(hit.m_nType, 44);
    // y 50 is below the run buttons, which end at 48, and still inside the demo button, which ends
    // at 54.
    QCOMPARE(rig.overlay.HitTest(600, 50, hit), -2);
    QCOMPARE(hit.m_nType, 41);
    // A fresh record, because the one above still holds the overlay from the earlier hits and
    // could not show that a miss leaves the object unset.
    HitRecord none;
    QCOMPARE(rig.overlay.HitTest(100, 30, none), 0);
    QCOMPARE(rig.overlay.HitTest(600, 70, none), 0);
    QVERIFY(!none.m_pObject);
}

// The shown name is what follows the last separator of either kind, whatever platform the test
// runs on; an empty title gets a default name.
void TestStatusOverlay::projectName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "Untitled.bvxl";
    QTest::newRow("backslashes") << "C:\\panels\\rig.bvxl" << "rig.bvxl";
    QTest::newRow("slashes") << "/home/me/rig.bvxl" << "rig.bvxl";
    QTest::newRow("plain") << "rig.bvxl" << "rig.bvxl";
}

void TestStatusOverlay::projectName()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    StatusOverlayRig rig(800);
    rig.overlay.SetProjectTitle(title);
    rig.overlay.SetAddress(QStringLiteral("10.1.2.3"));
    rig.overlay.Render();
    QVERIFY(rig.overlay.RenderedTexts().contains(shown));
    QVERIFY(rig.overlay.RenderedTexts().contains(QStringLiteral("IP Address: 10.1.2.3")));
}

void TestStatusOverlay::liveTickDrawsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("companion appears") << "companion";
    QTest::newRow("project renamed") << "title";
    QTest::newRow("link bound") << "link";
    // a count that moves the line placed after it
    QTest::newRow("companion inputs") << "inputs";
    QTest::newRow("active elements") << "elements";
    QTest::newRow("companion outputs") << "outputs";
    QTest::newRow("active commands") << "commands";
}

// A refresh tick redraws the overlay only when what it shows changed, and then
// leaves the same pixels as a full render.
void TestStatusOverlay::liveTickDrawsOnlyWhatChanged()
{
    QFETCH(QString, change);
    StatusOverlayRig rig(1200);
    rig.overlay.Render();
    // A deep copy of the state before any change, kept for the check that the picture did or did
    // not change in the end.
    const QImage before = rig.overlay.Buffer().copy();
    if (change == QLatin1String("companion")) {
        rig.system.m_bCompanionPresent = true;
    } else if (change == QLatin1String("title")) {
        rig.overlay.SetProjectTitle(QStringLiteral("/home/me/other.bvxl"));
    } else if (change == QLatin1String("link")) {
        rig.frame.m_udpManager.m_bBound = true;
    } else if (change == QLatin1String("inputs")) {
        rig.system.m_bCompanionPresent = true;
        // Draws the companion's appearance first, so that the tick under test has just the new
        // count to deal with. The outputs case does the same.
        rig.overlay.Render();
        rig.system.m_nCompanionInputCount = 123456;
    } else if (change == QLatin1String("elements")) {
        rig.system.m_nActiveDataElements = 987;
    } else if (change == QLatin1String("outputs")) {
        rig.system.m_bCompanionPresent = true;
        rig.overlay.Render();
        rig.system.m_nCompanionOutputCount = 42;
    } else if (change == QLatin1String("commands")) {
        rig.system.m_nActiveCommands = 31415;
    }
    // Taken after those preparing renders, so it differs from the later picture by the live tick's
    // work alone.
    const QImage shown = rig.overlay.Buffer().copy();
    QCOMPARE(rig.overlay.RenderLive(), change != QLatin1String("nothing"));
    // what the view paints again holds every pixel that changed
    const QRect changed = rig.overlay.ChangedRect();
    // a count of the left panel is drawn again alone, not the whole strip
    if (change == QLatin1String("elements") || change == QLatin1String("commands"))
        QVERIFY2(changed.width() < shown.width() / 3, qPrintable(QStringLiteral("%1 wide").arg(changed.width())));
    // Nothing has changed since the last tick, so a second one must report no work and leave no
    // area to paint.
    QVERIFY(!rig.overlay.RenderLive());
    QVERIFY(rig.overlay.ChangedRect().isEmpty());
    const QImage live = rig.overlay.Buffer().copy();
    if (change == QLatin1String("nothing"))
        QCOMPARE(live, before);
    else
        QVERIFY(live != before);
    // The changed area may be larger than needed but never too small: a differing pixel outside it
    // would stay stale on screen.
    for (int y = 0; y < live.height(); ++y)
        for (int x = 0; x < live.width(); ++x)
            if (live.pixel(x, y) != shown.pixel(x, y))
                QVERIFY2(changed.contains(x, y), qPrintable(QStringLiteral("%1,%2 changed outside").arg(x).arg(y)));
    // A full render of the same state is the reference; a partial redraw that left remains of an
    // old text would differ from it.
    rig.overlay.Render();
    QCOMPARE(live, rig.overlay.Buffer());
}

void TestStatusOverlay::textsStayInTheirBoxesAndApart_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("busy");
    // 455: the canvas of a 1,100 x 700 window beside the panes
    for (int width : {400, 455, 520, 649, 650, 800, 1100, 1200, 1900})
        for (bool busy : {false, true})
            QTest::addRow("%d%s", width, busy ? ", busy" : "") << width << busy;
}

// No text runs out of its box or over another text, a lamp or a run button,
// whatever the width and however long the counts grow; narrow room takes short
// labels, cut names and leaves counts out.
void TestStatusOverlay::textsStayInTheirBoxesAndApart()
{
    QFETCH(int, width);
    QFETCH(bool, busy);
    StatusOverlayRig rig(width);
    // Fifteen characters, the longest a dotted IPv4 address can be.
    rig.overlay.SetAddress(QStringLiteral("192.168.100.200"));
    rig.overlay.SetProjectTitle(QStringLiteral("/home/me/a rather long project name.bvxl"));
    if (busy) {
        rig.frame.m_udpManager.m_nSendPort = 27020;
        rig.frame.m_udpManager.m_nReceivePort = 27019;
        rig.system.m_bCompanionPresent = true;
        rig.system.m_bSimulating = true;
        rig.system.m_bDemoMode = true;
        rig.system.m_nCompanionInputCount = 1234;
        rig.system.m_nCompanionOutputCount = 5678;
        rig.system.m_nActiveDataElements = 12345;
        rig.system.m_nActiveCommands = 6789;
    }
    rig.overlay.Render();
    const CStatusOverlay& o = rig.overlay;
    const QRect buffer(QPoint(0, 0), o.Buffer().size());
    // The demo button is not in this list, so a text lying over it is accepted.
    QList<QRect> solid;   // lamps and run buttons
    for (const CStatusOverlay::LampAt& lamp : o.RenderedLamps())
        solid << QRect(lamp.x, lamp.y, 16, 16);
    for (const RECT& r : {o.LeftRunButton(), o.RightRunButton()})
        solid << QRect(r.left, r.top, r.Width(), r.Height());
    // A reference into the overlay, so nothing may render again while the checks below use it.
    const QList<CStatusOverlay::TextAt>& texts = o.RenderedBoxes();
    // Guards the loop, which would pass without checking anything if no text had been recorded.
    QVERIFY(texts.size() >= 8);
    for (int i = 0; i < texts.size(); ++i) {
        const CStatusOverlay::TextAt& t = texts[i];
        const QString what = QStringLiteral("\"%1\" at %2,%3 %4 wide").arg(t.text).arg(t.ink.x()).arg(t.ink.y()).arg(t.ink.width());
        // A text left out for lack of room must be missing from the list, not recorded as empty or
        // without width.
        QVERIFY2(!t.text.isEmpty() && t.ink.width() > 0, qPrintable(what));
        // The box limits the ink sideways; vertically the check against the buffer below is the
        // one that applies.
        QVERIFY2(t.ink.left() >= t.box.left() && t.ink.right() <= t.box.right(), qPrintable(what + " leaves its box"));
        QVERIFY2(buffer.contains(t.ink), qPrintable(what + " leaves the overlay"));
        // Starting at i + 1 tests each pair once and never a text against itself.
        for (int j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!t.ink.intersects(texts[j].ink), qPrintable(what + " runs over \"" + texts[j].text + "\""));
        for (const QRect& thing : solid)
            QVERIFY2(!t.ink.intersects(thing), qPrintable(what + " runs over a lamp or a button"));
    }
    // what must show at any width: the lamps' letters, the project and its address line
    QStringList shown;
    for (const CStatusOverlay::TextAt& t : texts)
        shown << t.text;
    for (const char* always : {"W", "B", "A", "Vistrel Status", "Brenvix Status"})
        QVERIFY2(shown.contains(QLatin1String(always)), always);
    // The name may be cut at narrow widths, so its beginning is enough.
    QVERIFY(std::any_of(shown.begin(), shown.end(), [](const QString& s) { return s.startsWith(QLatin1String("a rather")); }));
}

// Fonts and painting need the application object this main creates. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestStatusOverlay)
#include "tst_statusoverlay.moc"
