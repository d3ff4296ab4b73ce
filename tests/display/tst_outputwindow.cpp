// Output windows: the window, slider and image-button records from hand-written
// bytes, copies, value text, the four-way hit test, the slider's geometry and
// steps, and the switch's press slot.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ScriptedUi.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "model/UDPTargetCommand.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Edges go in as four 32-bit values in the order left, top, right, bottom, never as a width and
// height. The builder comes back so that calls can be chained.
ByteBuilder& Rect(ByteBuilder& b, const RECT& r)
{
    return b.i32(r.left).i32(r.top).i32(r.right).i32(r.bottom);
}

// Rows 1 to 28 of a window record.
ByteBuilder WindowBytes(qint32 kind, const RECT& rect, double value)
{
    ByteBuilder b;
    // The id comes first, then seven strings with seven different texts, so two strings read in
    // the wrong order would show. "MARK", the fourth, has to end up in m_strMarkerText.
    b.i32(314).str("Title").str("Type").str("r1").str("MARK").str("r2").str("CUSTOM").str("Temp");
    Rect(b, rect);
    // The last of the four is the value index. At -1 it also shows that the field is read back as
    // a signed number.
    b.i32(kind).i32(12).i32(901).i32(-1);
    // The numbers are derived from the slot index, so a record read one field or one slot off
    // gives a wrong value: slot 3 has companion output 40 + 3 = 43, slot 4 has the value 4 + 0.25
    // = 4.25.
    for (int slot = 0; slot < 5; ++slot) {
        b.i32(slot * 10).i32(slot - 1).i32(40 + slot).i32(slot % 4).f64(slot + 0.25);
        // Six reserved flags, of which the one with the slot's own index is set. The sixth stays
        // false in all five slots.
        for (int i = 0; i < 6; ++i)
            b.b(i == slot);
        b.b(slot == 2);   // pending
        b.str(QStringLiteral("T%1").arg(slot)).str(QStringLiteral("C%1").arg(slot));
    }
    // The font size 16 leads this group, and the flags 0x101 and the decimals 3 close it.
    b.i32(16).i32(2).i32(7).i32(0x101).i32(3);
    // Alternating values make a read that slips by one flag turn every expected true into false.
    const bool flags[12] = {true, false, true, false, true, false, true, false, true, false, true, false};
    for (bool f : flags)
        b.b(f);
    // Both colours come before the value. The last two numbers are the element index, 2, and the
    // tab id, 9.
    b.i32(0x0000FF).i32(0xEEEEEE).f64(value).i32(5).i32(66).i32(77).i32(2).i32(9);
    return b;
}

// The slider's record follows the window's directly when the kind is a slider, and can also be
// loaded alone. Its rectangles come from the control's own Layout, so the byte comparison says
// nothing about geometry; the literal rectangles in the tests check that.
ByteBuilder SliderBytes(const RECT& window, double min, double max, double value)
{
    ByteBuilder b;
    b.f64(min).f64(max).f64(10.0).f64(1.0).f64(value);
    CSliderControl layout;
    // Range and value are set before Layout, because the thumb's place depends on where the value
    // lies between minimum and maximum.
    layout.m_dMin = min;
    layout.m_dMax = max;
    layout.m_dValue = value;
    layout.Layout(window);
    // This order is the record's order: window, track, the two buttons, thumb, thumb text,
    // caption.
    for (const RECT* r : {&layout.m_rcWindow, &layout.m_rcTrack, &layout.m_rcUpButton, &layout.m_rcDownButton,
                          &layout.m_rcThumb, &layout.m_rcThumbText, &layout.m_rcCaption})
        Rect(b, *r);
    // From here on come five reserved groups of five: strings, doubles, integers, flags and
    // colours. Their elements differ, so single ones can be picked out after a load: string 4 is
    // "s4", flag 3 is the one set, and colour 2 is 0xFFFFFF - 2 = 0xFFFFFD.
    for (int i = 0; i < 5; ++i)
        b.str(QStringLiteral("s%1").arg(i));
    for (int i = 0; i < 5; ++i)
        b.f64(i * 1.5);
    for (int i = 0; i < 5; ++i)
        b.i32(i - 2);
    for (int i = 0; i < 5; ++i)
        b.b(i == 3);
    for (int i = 0; i < 5; ++i)
        b.i32(0xFFFFFF - i);
    return b;
}

// Paths, names and type texts come in threes, normal face first, then pressed, then a third. The
// paths are parameters because the tests point them at files that exist or deliberately do not.
ByteBuilder ButtonBytes(const QString& normalPath, const QString& pressedPath)
{
    ByteBuilder b;
    b.i32(2).i32(2).i32(8);
    b.str(normalPath).str(pressedPath).str("third");
    b.str("up").str("down").str("thirdname");
    b.str("png").str("png").str("bmp");
    // The stored rectangle is 6 by 4, unlike the 24 by 16 picture used in the test, so one can see
    // that loading puts the picture's size in its place.
    b.i32(0).i32(0).i32(6).i32(4);
    b.str("reserved");
    return b;
}

} // namespace

// The record tests build bytes by hand, load them, check chosen fields and then store the object
// again; equal bytes cover the fields that were not checked one by one. The remaining tests set
// fields directly and call the window, slider or button without any drawing. Functions ending in
// _data supply rows, and Qt Test runs the function of the same name once for each.
class TestOutputWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowRecordRoundTripsByteForByte();
    void sliderWindowRecord();
    void sliderRecordAlone();
    void imageButtonRecord();
    void kindsWithoutTheirChildStillReadBack();
    void truncatedRecordsAreRefused();
    void loadingKeepsOneSlider();
    void copyFrom();
    void formatValue_data();
    void formatValue();
    void hitDirection_data();
    void hitDirection();
    void sliderGeometry();
    void sliderDegenerateRange();
    void switchPressSlot();
    void imageButtonFaces();

private:
    // One instance serves the whole run, so output lines of an earlier test can still be in it; a
    // test that counts lines has to call Clear() first.
    ScriptedUi m_ui;
};

void TestOutputWindow::windowRecordRoundTripsByteForByte()
{
    const QByteArray bytes = WindowBytes(OUTPUTWIN_SWITCH, RECT{10, 20, 138, 68}, 1.5);
    COutputWindow w;
    // Both are turned off first, so that finding them on afterwards proves the load set them.
    w.m_bShowTitle = false;
    w.m_bShowSensorInfo = false;
    QCOMPARE(LoadRecord(w, bytes), 0);
    QCOMPARE(w.id, 314);
    QCOMPARE(w.m_strMarkerText, QStringLiteral("MARK"));
    // The extra parentheses are needed: the preprocessor would take the commas inside the braces
    // for further macro arguments.
    QCOMPARE(w.m_rect, (RECT{10, 20, 138, 68}));
    QCOMPARE(w.m_nValueIndex, -1);
    QCOMPARE(w.m_Slots[3].nCompanionOutputId, 43);
    QCOMPARE(w.m_Slots[4].dValue, 4.25);
    QVERIFY(w.m_Slots[2].bPending && w.m_Slots[2].bReserved[2] && !w.m_Slots[2].bReserved[1]);
    QCOMPARE(w.m_Slots[1].strCaption, QStringLiteral("C1"));
    QCOMPARE(w.m_nFontSize, 16);
    QCOMPARE(w.m_nFlags, quint32(0x101));
    QCOMPARE(w.m_nDecimals, 3);
    QVERIFY(w.m_bShowCompanionId && !w.m_bShowCompanionName && w.m_bShowCommand && !w.m_bShowIntCommandId);
    QVERIFY(w.m_bShowPort && !w.m_bBold && w.m_bTransparent && w.m_bPressed && !w.m_bReserved2);
    QCOMPARE(w.m_crBack, COLORREF(0xEEEEEE));
    QCOMPARE(w.m_dValue, 1.5);
    QCOMPARE(w.m_nElementIndex, 2);
    QCOMPARE(w.m_nTabId, 9);
    QVERIFY(w.m_bShowTitle && w.m_bShowSensorInfo);   // not kept: always shown after a load
    // The record has a size but no font object, so the load must build the font from the size it
    // has just read.
    QCOMPARE(w.m_font.pixelSize(), 16);
    QCOMPARE(StoreRecord(w), bytes);
}

void TestOutputWindow::sliderWindowRecord()
{
    const RECT rect{100, 50, 140, 230};
    const QByteArray bytes = ByteBuilder().bytes(WindowBytes(OUTPUTWIN_SLIDER, rect, 25.0)).bytes(
        SliderBytes(rect, 0.0, 100.0, 25.0));
    COutputWindow w;
    QCOMPARE(LoadRecord(w, bytes), 0);
    QVERIFY(w.m_pSlider);
    // The owner is a pointer and cannot be in the bytes; the load has to set it, or the slider
    // could not pass its value on to the window.
    QCOMPARE(w.m_pSlider->m_pOwner, &w);
    QCOMPARE(w.m_pSlider->m_strReserved[4], QStringLiteral("s4"));
    QCOMPARE(w.m_pSlider->m_crReserved[2], COLORREF(0xFFFFFD));
    // The track lies 26 pixels inside the window at top and bottom: 50 + 26 = 76 and 230 - 26 =
    // 204, which leaves 128 pixels of travel.
    QCOMPARE(w.m_pSlider->m_rcTrack, (RECT{110, 76, 122, 204}));
    // 25 of 0 to 100 is a quarter of the 128 pixels, so the thumb sits 32 above the bottom of the
    // track.
    QCOMPARE(w.m_pSlider->ThumbCentre(), 204 - 32);
    QCOMPARE(StoreRecord(w), bytes);
}

void TestOutputWindow::sliderRecordAlone()
{
    const QByteArray bytes = SliderBytes(RECT{0, 0, 40, 180}, 50.0, 150.0, 100.0);
    CSliderControl s;
    QCOMPARE(LoadRecord(s, bytes), 0);
    QCOMPARE(s.m_dMin, 50.0);
    QVERIFY(s.m_bReserved[3] && !s.m_bReserved[0]);
    QCOMPARE(StoreRecord(s), bytes);
}

void TestOutputWindow::imageButtonRecord()
{
    QTemporaryDir dir;
    QImage up(24, 16, QImage::Format_ARGB32);
    up.fill(Qt::red);
    QVERIFY(up.save(dir.filePath("up.png")));
    // This file is never created. The pressed face must come back marked as missing while the load
    // as a whole still succeeds.
    const QString missing = dir.filePath("down.png");
    const RECT rect{30, 40, 90, 70};
    const QByteArray bytes = ByteBuilder()
                                 .bytes(WindowBytes(OUTPUTWIN_IMAGEBUTTON, rect, 0.0))
                                 .bytes(ButtonBytes(dir.filePath("up.png"), missing));
    COutputWindow w;
    QCOMPARE(LoadRecord(w, bytes), 0);
    QVERIFY(w.m_pImageButton);
    const CGraphicButton& b = *w.m_pImageButton;
    QVERIFY(!b.m_normal.bMissing && b.m_pressed.bMissing);
    QCOMPARE(b.m_normal.image.size(), QSize(24, 16));
    QCOMPARE(b.m_strThirdName, QStringLiteral("thirdname"));
    QCOMPARE(b.m_rcImage, (RECT{0, 0, 24, 16}));
    QCOMPARE(w.m_rect, rect);   // the window keeps its place and size
    // the load replaced the stored rectangle with the picture's own
    CGraphicButton expected;
    // The expected bytes come from a second button loaded from the same record; the two lines
    // below then set outright what a load is expected to change.
    LoadRecord(expected, ButtonBytes(dir.filePath("up.png"), missing));
    expected.m_rcStored = RECT{0, 0, 24, 16};
    expected.m_pressed.nImageType = 0;   // and a missing face has no type
    QCOMPARE(StoreRecord(w), ByteBuilder().bytes(WindowBytes(OUTPUTWIN_IMAGEBUTTON, rect, 0.0)).bytes(StoreRecord(expected)).data());

    // a button whose normal face loads and whose pressed face is missing exports one file
    QTemporaryDir target;
    QCOMPARE(b.ExportImageFiles(target.path()), 1);
    QVERIFY(QFile::exists(target.filePath("up.png")));
}

void TestOutputWindow::kindsWithoutTheirChildStillReadBack()
{
    // No child object is created here, yet storing has to write something that loads again, and
    // the loaded window must then have the child that belongs to its kind.
    for (qint32 kind : {OUTPUTWIN_IMAGEBUTTON, OUTPUTWIN_SLIDER}) {
        COutputWindow w;
        w.m_nKind = kind;
        w.m_rect = RECT{0, 0, 40, 180};
        const QByteArray bytes = StoreRecord(w);
        COutputWindow back;
        QCOMPARE(LoadRecord(back, bytes), 0);
        QVERIFY(kind == OUTPUTWIN_SLIDER ? back.m_pSlider != nullptr : back.m_pImageButton != nullptr);
    }
}

void TestOutputWindow::truncatedRecordsAreRefused()
{
    const RECT rect{100, 50, 140, 230};
    const QByteArray bytes = ByteBuilder().bytes(WindowBytes(OUTPUTWIN_SLIDER, rect, 25.0)).bytes(
        SliderBytes(rect, 0.0, 100.0, 25.0));
    // A slider window is used so that the cuts fall in the window's part as well as in the
    // child's. Each cut gets a fresh window, so nothing from an earlier attempt carries over, and
    // -1 says that no shortened record loaded.
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 COutputWindow w;
                 LoadRecord(w, cut);
             }),
             -1);
}

void TestOutputWindow::loadingKeepsOneSlider()
{
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_SLIDER;
    w.m_rect = RECT{0, 0, 40, 180};
    w.m_pSlider = new CSliderControl;
    w.m_pSlider->Bind(&w, QString(), w.m_rect, 0.0, 100.0, 10.0);
    // The pointer is kept across the load. Getting the same one back shows that the existing
    // slider was filled in again and not replaced, so pointers held to it stay valid.
    CSliderControl* slider = w.m_pSlider;
    const QByteArray bytes = StoreRecord(w);
    QCOMPARE(LoadRecord(w, bytes), 0);
    QCOMPARE(w.m_pSlider, slider);
}

void TestOutputWindow::copyFrom()
{
    COutputWindow a;
    a.id = 5;
    a.m_nKind = OUTPUTWIN_SLIDER;
    a.m_rect = RECT{10, 10, 50, 190};
    a.m_strName = "Speed";
    a.m_crBack = 0x00FF00;
    a.m_nFontSize = 20;
    a.m_Slots[2].strCaption = "up";
    a.m_bActive = true;
    a.m_nPressedDirection = 3;
    a.m_pSlider = new CSliderControl;
    a.m_pSlider->Bind(&a, QString(), a.m_rect, 0.0, 50.0, 5.0);
    // The slider is bound to its window, so this also sets a.m_dValue to 20, which the copy is
    // later expected to have.
    a.m_pSlider->SetValue(20.0);
    CUDPTargetCommand command;
    a.SetTargetCommand(8, &command);

    COutputWindow b;
    b.id = 6;
    // With true the argument is the source and this window the target; the call with false at the
    // end copies the other way. The target keeps its own id.
    b.CopyFrom(true, a);
    QCOMPARE(b.id, 6);
    QCOMPARE(b.m_strName, QStringLiteral("Speed"));
    QCOMPARE(b.m_Slots[2].strCaption, QStringLiteral("up"));
    // The command is shared, not duplicated: both windows point at the same object, whereas the
    // slider is copied.
    QCOMPARE(b.m_pCommand, &command);
    // What belongs to the moment, being active or having a direction pressed, is not carried over.
    QVERIFY(!b.m_bActive);
    QCOMPARE(b.m_nPressedDirection, 0);
    // Brush and font must follow the copied colour and size, or the copy would be drawn with its
    // old look.
    QCOMPARE(b.m_brush.color(), QColor(0, 255, 0));
    QCOMPARE(b.m_font.pixelSize(), 20);
    // The copy needs a slider of its own with itself as owner; otherwise moving one thumb would
    // change the other window's value.
    QVERIFY(b.m_pSlider && b.m_pSlider != a.m_pSlider);
    QCOMPARE(b.m_pSlider->m_pOwner, &b);
    QCOMPARE(b.m_pSlider->m_dMax, 50.0);
    QCOMPARE(b.m_pSlider->m_dValue, 20.0);
    QCOMPARE(b.m_dValue, 20.0);

    COutputWindow c;
    a.CopyFrom(false, c);
    QCOMPARE(c.m_strName, QStringLiteral("Speed"));
}

void TestOutputWindow::formatValue_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // With no decimals the value is cut towards zero: 2.9 gives 2 where rounding would give 3, and
    // -2.9 gives -2 where rounding down would give -3.
    QTest::newRow("0 truncates") << 0 << 2.9 << "2";
    QTest::newRow("0 negative") << 0 << -2.9 << "-2";
    // 2.25 is exact in binary and so a true tie; the text expected is 2.2, not 2.3.
    QTest::newRow("1") << 1 << 2.25 << "2.2";
    QTest::newRow("5") << 5 << 1.0 / 3 << "0.33333";
    QTest::newRow("6, the dialog's largest") << 6 << 1.0 / 3 << "0.333333";
    QTest::newRow("7 leaves it") << 7 << 1.0 << "";
    QTest::newRow("negative leaves it") << -1 << 1.0 << "";
}

void TestOutputWindow::formatValue()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    COutputWindow w;
    w.m_nDecimals = decimals;
    // The text starts empty, so the rows for 7 and -1 decimals pass when FormatValue writes
    // nothing to it.
    QString out;
    w.FormatValue(value, out);
    QCOMPARE(out, text);
}

void TestOutputWindow::hitDirection_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("direction");
    // small pad 0..128: centre 64, half 18, margin 6; big pad 0..256: centre 128, half 40, margin 12
    QTest::newRow("small left") << false << 20 << 64 << int(PAD_LEFT);
    // On the small pad the right arm runs from 64 + 18 = 82 to 128 - 6 = 122, so x = 100 hits it
    // and x = 123 in the next row is already in the margin.
    QTest::newRow("small right") << false << 100 << 64 << int(PAD_RIGHT);
    QTest::newRow("small right margin") << false << 123 << 64 << int(PAD_NONE);
    QTest::newRow("small up") << false << 64 << 20 << int(PAD_UP);
    QTest::newRow("small down") << false << 64 << 100 << int(PAD_DOWN);
    QTest::newRow("small centre") << false << 64 << 64 << int(PAD_NONE);
    // Neither coordinate lies in the middle band from 46 to 82, so a corner belongs to no arm.
    QTest::newRow("small corner") << false << 10 << 10 << int(PAD_NONE);
    // The big pad's upper arm lies between y = 12 and y = 128 - 40 = 88: 40 hits it, while 10 in
    // the next row falls in the margin.
    QTest::newRow("big up") << true << 128 << 40 << int(PAD_UP);
    QTest::newRow("big top margin") << true << 128 << 10 << int(PAD_NONE);
    QTest::newRow("big left") << true << 50 << 128 << int(PAD_LEFT);
    QTest::newRow("outside") << true << 300 << 128 << int(PAD_NONE);
}

void TestOutputWindow::hitDirection()
{
    QFETCH(bool, big);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, direction);
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_FOURWAY;
    // Flag and rectangle change together: the numbers in the big rows hold for 256 by 256 with
    // OWF_BIGPAD, those in the small rows for 128 by 128 without it.
    w.m_nFlags = big ? quint32(OWF_BIGPAD) : 0u;
    w.m_rect = big ? RECT{0, 0, 256, 256} : RECT{0, 0, 128, 128};
    QCOMPARE(w.HitDirection(x, y), direction);
}

void TestOutputWindow::sliderGeometry()
{
    COutputWindow w;
    w.m_rect = RECT{0, 0, 40, 180};
    CSliderControl s;
    s.Bind(&w, QStringLiteral("cap"), w.m_rect, 50.0, 150.0, 10.0);
    QCOMPARE(s.m_rcTrack, (RECT{10, 26, 22, 154}));
    s.SetValue(100.0);
    QCOMPARE(s.ThumbCentre(), 90);   // halfway up
    // 0 lies below the range, so this puts the slider at its minimum of 50 and the next line sees
    // a real change. The x passed there is 0 although the track begins at 10; the height alone
    // decides.
    s.SetValue(0.0);
    QCOMPARE(s.ValueFromPoint(0, 90), 100.0);
    QCOMPARE(s.ValueFromPoint(0, 23), 150.0);   // 3 pixels above the top: the maximum
    QCOMPARE(s.ValueFromPoint(0, 21), 150.0);   // 5 above: nothing changes
    // The value was still 150 from the call before, the same as the maximum. With 60 set first,
    // the same point shows that a miss returns the current value.
    s.SetValue(60.0);
    QCOMPARE(s.ValueFromPoint(0, 21), 60.0);
    // SetValue returns the value after limiting it to the range, and writes that value to the
    // owning window too.
    QCOMPARE(s.SetValue(-5.0), 50.0);
    QCOMPARE(w.m_dValue, 50.0);

    s.m_dMax = 100.0;
    // A step is 1 here, so going up would give 100.5. It is refused outright, not shortened to
    // land on 100.
    s.SetValue(99.5);
    QCOMPARE(s.StepUp(), 99.5);   // a step would pass the maximum
    QCOMPARE(s.StepDown(), 98.5);

    QCOMPARE(s.HitTest(20, s.ThumbCentre()), int(CSliderControl::HIT_THUMB));
    // HitTest is more than a query: it also records what was hit, here that the thumb is held.
    QVERIFY(s.m_bThumbGrabbed);
    QCOMPARE(s.HitTest(20, 5), int(CSliderControl::HIT_UP));
    QCOMPARE(s.HitTest(20, 175), int(CSliderControl::HIT_DOWN));
    // Both are set because a new hit does not release the button hit before. ClearPressed has to
    // be called when the press ends.
    QVERIFY(s.m_bUpPressed && s.m_bDownPressed);
    s.ClearPressed();
    QVERIFY(!s.m_bUpPressed && !s.m_bDownPressed && !s.m_bThumbGrabbed);
    QCOMPARE(s.HitTest(100, 100), int(CSliderControl::HIT_NONE));
}

void TestOutputWindow::sliderDegenerateRange()
{
    CSliderControl s;
    // There is no owner here, so SetValue must work without a window to pass the value to. 7 is
    // limited to 5, the one value in the range.
    s.Bind(nullptr, QString(), RECT{0, 0, 40, 180}, 5.0, 5.0, 10.0);
    QCOMPARE(s.SetValue(7.0), 5.0);
    QCOMPARE(s.ThumbCentre(), s.m_rcTrack.bottom);   // at the minimum, no division by zero
    // a window too short for its buttons leaves no track
    s.Bind(nullptr, QString(), RECT{0, 0, 40, 40}, 0.0, 100.0, 10.0);
    // The two ends take 26 pixels each, 52 together, which is more than the window's height of 40.
    s.SetValue(50.0);
    QCOMPARE(s.ThumbCentre(), s.m_rcTrack.bottom);
    QCOMPARE(s.ValueFromPoint(0, s.m_rcTrack.bottom), 50.0);   // no track to point at
}

void TestOutputWindow::switchPressSlot()
{
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_SWITCH;
    QCOMPARE(w.SwitchPressSlot(), 1);   // zero state: the "Press" command
    w.m_dValue = 1.0;
    QCOMPARE(w.SwitchPressSlot(), 0);   // non-zero state: the "Unpress" command
    w.m_dValue = 0.0;
    w.m_bPressed = true;
    // The value is zero again, but being pressed is enough on its own to choose slot 0.
    QCOMPARE(w.SwitchPressSlot(), 0);
    QVERIFY(w.IsPressed());
    // m_bPressed is still true; the kind makes the difference, because a command window does not
    // count as pressed.
    w.m_nKind = OUTPUTWIN_COMMAND;
    QVERIFY(!w.IsPressed());
}

void TestOutputWindow::imageButtonFaces()
{
    CGraphicButton b;
    QVERIFY(b.m_normal.bMissing && b.m_pressed.bMissing);
    // An empty path loads nothing and returns 0, and the face stays missing.
    QCOMPARE(b.LoadNormalImage(QString(), QString(), QString()), 0);
    QVERIFY(b.m_normal.bMissing);
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no png");
    // Closing writes the buffered text to disk, so that the loader meets a file that exists but
    // cannot be decoded.
    bad.close();
    m_ui.Clear();
    QCOMPARE(b.LoadPressedImage(bad.fileName(), "bad", "png"), 0);
    // A picture that fails to load is reported in the design output, and just once.
    QCOMPARE(m_ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
}

// The class with Q_OBJECT is declared in this .cpp file and not in a header, so the moc output has
// to be included at its end.
QTEST_MAIN(TestOutputWindow)
#include "tst_outputwindow.moc"
