// Live presses and keys on output windows reach a real UDP target on loopback:
// each press makes the target's sender send its datagram exactly once, a
// data-value window sends on every pass, and a release clears the pressed state.
// The sender's passes run on the test thread, one at a time.

#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "links/DataSender.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

#include "TargetRig.h"
#include "ModelTesting.h"
#include "ScriptedUi.h"
#include "TraceCapture.h"

#include <QtTest>
#include <memory>

namespace {

// A text command's datagram: its text, the end character twice, zero bytes.
QByteArray TextDatagram(const QByteArray& text)
{
    // FIRE, for example, becomes a six-byte head followed by kDatagramBytes - 6 zero bytes. A text
    // whose head is longer than kDatagramBytes would get no padding, because QByteArray treats a
    // negative size as empty.
    const QByteArray head = text + "\r\r";
    return head + QByteArray(CDataSender::kDatagramBytes - int(head.size()), '\0');
}

// The tests build a fresh rig per run or data row, so slot settings, window values and waiting
// datagrams do not carry over from one to the next.
struct LivePressesRig : TargetRig
{
    LivePressesRig() : TargetRig(31) {}

    CUDPTargetCommand* Command(const QString& text)
    {
        // The end character is set before the text is built from the command. It is the carriage
        // return, 13, that TextDatagram appends twice.
        CUDPTargetCommand* c = target.AddCommand(0, text, text);
        c->m_nEndChar = 13;
        target.BuildCommandText(*c);
        return c;
    }

    COutputWindow* Window(qint32 kind, const RECT& rect, qint32 sendMode = SENDMODE_COMMAND)
    {
        // A slider keeps the rectangle it got on creation, so just the left and top of rect count
        // for it; other kinds take the whole rectangle.
        COutputWindow* w = system.AddOutputWindow(nullptr, rect.left, rect.top, kind, 0, QString());
        if (kind != OUTPUTWIN_SLIDER)
            w->m_rect = rect;
        w->m_nSendMode = sendMode;
        target.AttachOutputWindow(w);
        return w;
    }

    // The id and the pointer are set together so that both name the same command. The slot number
    // is the direction for a four-way pad and the state, 0 or 1, for a switch.
    static void SetSlot(COutputWindow* w, int slot, CUDPTargetCommand* command)
    {
        w->m_Slots[slot].nAction = SLOT_COMMAND;
        w->m_Slots[slot].nCommandId = command->id;
        w->m_Slots[slot].pCommand = command;
    }

    // One pass; the datagrams it sent.
    QList<QByteArray> Pass()
    {
        // The pass runs first and the device is then drained until Poll gives a null array, so
        // nothing from this pass is left to be counted in the next. The test is isNull, so an
        // empty but non-null array would still be collected.
        sender.RunPass();
        QList<QByteArray> out;
        for (QByteArray d = device.Poll(); !d.isNull(); d = device.Poll())
            out.append(d);
        return out;
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the test
// of the same name without the suffix, and that test then runs once per row.
class TestLivePresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandButtonSendsOnce();
    void fourWayDirectionSendsOnce_data();
    void fourWayDirectionSendsOnce();
    void arrowKeysPressTheFirstPad();
    void switchSendsTheCommandOfItsState_data();
    void switchSendsTheCommandOfItsState();
    void switchClicksToggleAndSendOnce();
    void sliderDragSendsItsValueOnce();
    void sliderButtonsStep();
    void sliderShowsWhatItSends_data();
    void sliderShowsWhatItSends();
    void dataValueWindowSendsOnEveryPass();
    void dataMarkerLogsAndSendsNothing();

private:
    // Shared by the tests, so those that read its lines call Clear first; otherwise a line logged
    // by an earlier test could satisfy HasLine.
    ScriptedUi m_ui;
};

void TestLivePresses::commandButtonSendsOnce()
{
    auto rig = std::make_unique<LivePressesRig>();
    CUDPTargetCommand* fire = rig->Command(QStringLiteral("FIRE"));
    COutputWindow* button = rig->Window(OUTPUTWIN_BUTTON, RECT{0, 0, 110, 28});
    button->SetTargetCommand(fire->id, fire);
    m_ui.Clear();
    const LiveAction action = button->LiveButtonDown(&rig->system, 10, 10);
    QVERIFY(action.clearSelections && action.redraw);
    QVERIFY(button->IsPressed());
    QVERIFY(m_ui.HasLine(vx::OUTPUT_DESIGN, fire->m_strComposed));   // the command's last text is logged
    QCOMPARE(rig->Pass(), QList<QByteArray>{TextDatagram("FIRE")});
    // The button is still held here, so an empty pass shows that sending follows the press and not
    // the held state.
    QCOMPARE(rig->Pass(), QList<QByteArray>());
    QVERIFY(button->LiveButtonUp().releaseCapture);
    QVERIFY(!button->IsPressed());
    QCOMPARE(rig->Pass(), QList<QByteArray>());
}

void TestLivePresses::fourWayDirectionSendsOnce_data()
{
    // The points use the same coordinates as the pad's rectangle: 110 lies ten pixels inside the
    // left or top edge, 210 eighteen inside the right or bottom one.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // An empty text stands for a row that expects no datagram.
    QTest::addColumn<QByteArray>("text");
    // a small pad of 128 x 128 at (100, 100): centre (164, 164)
    QTest::newRow("left") << 110 << 164 << QByteArray("LEFT");
    QTest::newRow("up") << 164 << 110 << QByteArray("UP");
    QTest::newRow("right") << 210 << 164 << QByteArray("RIGHT");
    QTest::newRow("down") << 164 << 210 << QByteArray("DOWN");
    QTest::newRow("centre sends nothing") << 164 << 164 << QByteArray();
}

void TestLivePresses::fourWayDirectionSendsOnce()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, text);
    auto rig = std::make_unique<LivePressesRig>();
    COutputWindow* pad = rig->Window(OUTPUTWIN_FOURWAY, RECT{100, 100, 228, 228});
    const char* names[] = {"LEFT", "UP", "RIGHT", "DOWN"};
    // The lookup relies on PAD_LEFT being 1 and on the directions running in the order of names:
    // left, up, right, down.
    for (int direction = PAD_LEFT; direction <= PAD_DOWN; ++direction)
        LivePressesRig::SetSlot(pad, direction, rig->Command(QString::fromLatin1(names[direction - 1])));
    pad->LiveButtonDown(&rig->system, x, y);
    // The empty text must map to an empty list, since TextDatagram of it would still be two
    // carriage returns and the padding.
    const QList<QByteArray> expected = text.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{TextDatagram(text)};
    QCOMPARE(rig->Pass(), expected);
    QCOMPARE(pad->m_nPressedDirection != PAD_NONE, !text.isEmpty());
    QCOMPARE(rig->Pass(), QList<QByteArray>());
    // The centre row expects the capture to be released too, although no direction was pressed.
    QVERIFY(pad->LiveButtonUp().releaseCapture);
    QCOMPARE(pad->m_nPressedDirection, int(PAD_NONE));
    QCOMPARE(rig->Pass(), QList<QByteArray>());   // the release sends nothing
}

void TestLivePresses::arrowKeysPressTheFirstPad()
{
    auto rig = std::make_unique<LivePressesRig>();
    m_ui.Clear();
    // key presses are traced, never written to the user's "System Design Actions" pane
    TraceCapture trace("vistrel.display");
    // no pad yet: the key is only traced
    QVERIFY(!COutputWindow::LiveKeyDown(rig->system.m_listOutputWindows, COutputWindow::kKeyUp, 1, 0));
    // 38 is kKeyUp in decimal; the count and flags are the last two arguments of the call.
    QVERIFY(trace.Has(QStringLiteral("Pressing 38 key, nRepCnt: 1, nFlags: 0")));

    // A button is added ahead of the pads, so finding the pad means passing over a window of
    // another kind.
    rig->Window(OUTPUTWIN_BUTTON, RECT{0, 0, 10, 10});
    COutputWindow* first = rig->Window(OUTPUTWIN_FOURWAY, RECT{100, 100, 228, 228});
    COutputWindow* second = rig->Window(OUTPUTWIN_FOURWAY, RECT{300, 100, 428, 228});
    LivePressesRig::SetSlot(first, PAD_UP, rig->Command(QStringLiteral("UP")));
    // The second pad has a different text for the same direction, so the datagram tells which pad
    // took the key.
    LivePressesRig::SetSlot(second, PAD_UP, rig->Command(QStringLiteral("OTHER")));
    QVERIFY(COutputWindow::LiveKeyDown(rig->system.m_listOutputWindows, COutputWindow::kKeyUp, 1, 0));
    QCOMPARE(first->m_nPressedDirection, int(PAD_UP));
    QCOMPARE(rig->Pass(), QList<QByteArray>{TextDatagram("UP")});
    // The up key is still down at this point, so the empty pass also shows that a held direction
    // does not send again.
    QVERIFY(!COutputWindow::LiveKeyDown(rig->system.m_listOutputWindows, 'A', 1, 0));   // not an arrow
    QCOMPARE(rig->Pass(), QList<QByteArray>());
    QVERIFY(COutputWindow::LiveKeyUp(rig->system.m_listOutputWindows, COutputWindow::kKeyUp, 1, 0));
    QCOMPARE(first->m_nPressedDirection, int(PAD_NONE));
    QVERIFY(trace.Has(QStringLiteral("releasing 38 key, &, nRepCnt: 1, nFlags: 0")));
    // Both traced messages contain " key, ", so this fragment would reveal either of them in the
    // pane; the failure message prints the offending line.
    for (const QString& line : m_ui.Lines(vx::OUTPUT_DESIGN))
        QVERIFY2(!line.contains(QStringLiteral(" key, ")), qPrintable(line));
    QCOMPARE(rig->Pass(), QList<QByteArray>());
}

void TestLivePresses::switchSendsTheCommandOfItsState_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero state: the press command") << 0.0 << QByteArray("ON");
    QTest::newRow("non-zero state: the unpress command") << 1.0 << QByteArray("OFF");
}

void TestLivePresses::switchSendsTheCommandOfItsState()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    auto rig = std::make_unique<LivePressesRig>();
    COutputWindow* sw = rig->Window(OUTPUTWIN_SWITCH, RECT{0, 0, 128, 48});
    // The slot number is the state being entered: a press at value 0 goes to state 1 and sends
    // slot 1, ON, while a press at 1 goes to 0 and sends slot 0, OFF.
    LivePressesRig::SetSlot(sw, 0, rig->Command(QStringLiteral("OFF")));   // the dialog's "Unpress" command
    LivePressesRig::SetSlot(sw, 1, rig->Command(QStringLiteral("ON")));    // its "Press" command
    sw->m_dValue = value;
    QVERIFY(sw->LiveButtonDown(&rig->system, 10, 10).redraw);
    QVERIFY(sw->IsPressed());
    QCOMPARE(rig->Pass(), QList<QByteArray>{TextDatagram(text)});
    QCOMPARE(rig->Pass(), QList<QByteArray>());
    sw->LiveButtonUp();
    QVERIFY(!sw->IsPressed());
    QCOMPARE(rig->Pass(), QList<QByteArray>());
}

// Two clicks: on, then off. Each sends the command of the state it enters, once,
// and the switch shows that state while the button is still held.
void TestLivePresses::switchClicksToggleAndSendOnce()
{
    auto rig = std::make_unique<LivePressesRig>();
    COutputWindow* sw = rig->Window(OUTPUTWIN_SWITCH, RECT{0, 0, 128, 48});
    LivePressesRig::SetSlot(sw, 0, rig->Command(QStringLiteral("OFF")));
    LivePressesRig::SetSlot(sw, 1, rig->Command(QStringLiteral("ON")));
    QList<QByteArray> received;
    // Three passes run while the button is held and three after its release. The result
    // accumulates over the clicks, so a repeated send in one of those passes makes the comparison
    // fail.
    const auto passes = [&] {
        for (int k = 0; k < 3; ++k)
            received += rig->Pass();
    };
    struct Click { QByteArray sent; bool zeroAfter; };
    // The first click expects ON, which relies on a new switch starting at zero.
    const Click clicks[] = {{"ON", false}, {"OFF", true}, {"ON", false}};
    QList<QByteArray> expected;
    for (const Click& click : clicks) {
        sw->LiveButtonDown(&rig->system, 10, 10);
        QCOMPARE(sw->SwitchIsZero(), click.zeroAfter);   // held: already the new state
        passes();
        sw->LiveButtonUp();
        passes();
        QCOMPARE(sw->SwitchIsZero(), click.zeroAfter);
        expected.append(TextDatagram(click.sent));
        QCOMPARE(received, expected);
    }
}

void TestLivePresses::sliderDragSendsItsValueOnce()
{
    auto rig = std::make_unique<LivePressesRig>();
    CUDPTargetCommand* c = rig->PrefixCommand(QStringLiteral("SLD"), 13);
    COutputWindow* w = rig->Window(OUTPUTWIN_SLIDER, RECT{0, 0, 40, 180});
    w->SetTargetCommand(c->id, c);
    CSliderControl& s = *w->m_pSlider;
    // The mouse positions below depend on this track: it runs from y 26 to 154, so its middle is
    // (26 + 154) / 2 = 90, which gives the value 50. The extra parentheses keep the macro from
    // splitting the RECT at its commas.
    QCOMPARE(s.m_rcTrack, (RECT{10, 26, 22, 154}));

    // the mouse moving without a grabbed thumb changes nothing
    QVERIFY(!w->LiveMouseMove(20, 90).redraw);
    QCOMPARE(w->m_dValue, 0.0);
    // The thumb's position is asked for, as the press must land on the thumb for the moves to
    // count.
    w->LiveButtonDown(&rig->system, 20, s.ThumbCentre());   // grabs the thumb at the minimum
    QVERIFY(s.m_bThumbGrabbed && w->IsPressed());
    w->LiveMouseMove(20, 120);
    // No pass runs between the moves, so the whole drag is expected to yield one datagram with the
    // last value.
    w->LiveMouseMove(20, 90);   // halfway up the track
    QCOMPARE(w->m_dValue, 50.0);
    w->LiveButtonUp();
    QVERIFY(!w->IsPressed() && !s.m_bThumbGrabbed);
    // Unlike the text commands, this datagram has one carriage return and is padded with spaces,
    // so TextDatagram does not fit it.
    const QByteArray head("SLD,50.00\r");
    QCOMPARE(rig->Pass(), QList<QByteArray>{head + QByteArray(CDataSender::kDatagramBytes - int(head.size()), ' ')});
    QCOMPARE(rig->Pass(), QList<QByteArray>());
}

void TestLivePresses::sliderButtonsStep()
{
    auto rig = std::make_unique<LivePressesRig>();
    COutputWindow* w = rig->Window(OUTPUTWIN_SLIDER, RECT{0, 0, 40, 180}, SENDMODE_CUSTOM);
    w->m_strCustomMessage = QStringLiteral("V");
    w->LiveButtonDown(&rig->system, 20, 5);   // "+"
    QVERIFY(w->m_pSlider->m_bUpPressed);
    QCOMPARE(w->m_dValue, 1.0);
    // A double click steps like a further press, taking the value from 1 to 2 without a release in
    // between.
    w->LiveDoubleClick(20, 5);
    QCOMPARE(w->m_dValue, 2.0);
    w->LiveButtonUp();
    QVERIFY(!w->m_pSlider->m_bUpPressed);
    // the target's own send of the custom message with the value, at its own length
    QCOMPARE(rig->Pass(), QList<QByteArray>{QByteArray("V,2.00")});
    // The two upward steps came before a single pass and gave one datagram, V,2.00. This step down
    // from 2 is sent while the button is still held.
    w->LiveButtonDown(&rig->system, 20, 175);   // "-"
    QCOMPARE(w->m_dValue, 1.0);
    QCOMPARE(rig->Pass(), QList<QByteArray>{QByteArray("V,1.00")});
}

void TestLivePresses::sliderShowsWhatItSends_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("two decimals") << 54.69 << 2;
    QTest::newRow("none: rounded, not cut") << 54.69 << 0;
    // 54.65 has no exact binary form, so its rounding to one decimal depends on how it is
    // formatted. The test therefore compares the thumb with the datagram and not with a fixed
    // text.
    QTest::newRow("one") << 54.65 << 1;
    QTest::newRow("whole") << 12.0 << 3;
}

// The thumb showed the value cut to a whole number while the command carried it
// with the window's decimals: the thumb shows the number the datagram carries.
void TestLivePresses::sliderShowsWhatItSends()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    auto rig = std::make_unique<LivePressesRig>();
    CUDPTargetCommand* c = rig->PrefixCommand(QStringLiteral("SLD"), 13);
    COutputWindow* w = rig->Window(OUTPUTWIN_SLIDER, RECT{0, 0, 40, 180});
    w->SetTargetCommand(c->id, c);
    w->m_nDecimals = decimals;
    w->m_pSlider->SetValue(value);
    // Activating the window makes the next pass send without a drag, so the value stays exactly
    // the one set above.
    w->SetActive(true);
    const QList<QByteArray> sent = rig->Pass();
    // QCOMPARE leaves the test on failure, which protects the access to sent[0] below.
    QCOMPARE(sent.size(), 1);
    const QByteArray text = sent[0].left(sent[0].indexOf('\r'));
    QVERIFY(text.startsWith("SLD,"));
    // Four characters are skipped for "SLD,", leaving the number alone, such as 54.69 for the
    // first row.
    QCOMPARE(w->m_pSlider->ThumbText(), QString::fromLatin1(text.mid(4)));
}

void TestLivePresses::dataValueWindowSendsOnEveryPass()
{
    auto rig = std::make_unique<LivePressesRig>();
    CUDPTargetCommand* c = rig->Command(QStringLiteral("STATUS"));
    COutputWindow* w = rig->Window(OUTPUTWIN_COMMAND, RECT{0, 0, 60, 30}, SENDMODE_DATAVALUE);
    w->SetTargetCommand(c->id, c);
    // No press comes before these passes; the send mode alone makes the window send.
    for (int pass = 0; pass < 3; ++pass)
        QCOMPARE(rig->Pass(), QList<QByteArray>{TextDatagram("STATUS")});
    // a command window is not pressed live: it is dragged as in design
    const LiveAction action = w->LiveButtonDown(&rig->system, 5, 5);
    QVERIFY(!action.clearSelections && !action.redraw);
}

void TestLivePresses::dataMarkerLogsAndSendsNothing()
{
    auto rig = std::make_unique<LivePressesRig>();
    COutputWindow* marker = rig->Window(OUTPUTWIN_DATAMARKER, RECT{0, 0, 110, 28});
    marker->m_strMarkerText = QStringLiteral("MARK1");
    m_ui.Clear();
    marker->LiveButtonDown(&rig->system, 5, 5);
    QVERIFY(marker->IsPressed());
    // Pressed and active are separate states: the marker shows as pressed, but stays inactive and
    // so gives the pass nothing to send.
    QVERIFY(!marker->IsActive());
    // The count is 0 because the test adds no Data Logger; the line is still logged.
    QVERIFY(m_ui.HasLine(vx::OUTPUT_DESIGN, QStringLiteral("MARK1 inserted into 0 active Data Logger component files...")));
    QCOMPARE(rig->Pass(), QList<QByteArray>());
    marker->LiveButtonUp();
    QVERIFY(!marker->IsPressed());
}

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestLivePresses)
#include "tst_livepresses.moc"
