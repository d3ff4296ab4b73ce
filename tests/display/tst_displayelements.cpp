/*
 * Checks the display elements as plain objects: gauges, output windows, the slider, the graphic
 * manager and the component clipboard are built in code, changed through their methods and then
 * compared field by field. Nothing is drawn, so the layout tests compare rectangles worked out by
 * hand. Related objects are linked through pointers before the call under test, since a stack row
 * takes its values from the attached sensor and a slider writes back to the window it was bound
 * to. Each test uses its own objects, and only the graphic manager is also stored and loaded as an
 * archive record.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ModelTesting.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/GraphicMgr.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "model/ComponentClipboard.h"
#include "model/UDPSourceSensorItem.h"

#include "model/UDPTargetCommand.h"

#include <QtTest>

class TestDisplayElements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gaugeMoveTo();
    void gaugeStackRows();
    void gaugeDetachSensor();
    void outputWindowSlots();
    void outputWindowMoveWithSlider();
    void graphicManager();
    void clipboardClear();
};

void TestDisplayElements::gaugeMoveTo()
{
    CUDPGauge semi;
    semi.m_nKind = INPUTWIN_CIRCULAR;
    semi.m_nFaceStyle = CUDPGauge::kFaceSemicircle;
    semi.m_rcWindow = RECT{0, 0, 101, 60};
    semi.MoveTo(10, 20);
    QCOMPARE(semi.m_rcWindow, (RECT{10, 20, 111, 80}));
    // The x value is the middle, (10 + 111) / 2 = 60 in whole numbers. A semicircle has its centre
    // at the bottom, 80, and not halfway down.
    QCOMPARE(semi.m_ptCentre, (POINT{60, 80}));   // on the bottom edge

    CUDPGauge bar;
    bar.m_nKind = INPUTWIN_VERTICAL_BAR;
    bar.m_rcWindow = RECT{0, 0, 40, 200};
    bar.MoveTo(-5, 7);
    // Any other shape uses the middle in both directions, also at negative positions: (-5 + 35) /
    // 2 = 15 and (7 + 207) / 2 = 107.
    QCOMPARE(bar.m_ptCentre, (POINT{15, 107}));
}

void TestDisplayElements::gaugeStackRows()
{
    CUDPGauge stack;
    stack.m_nKind = INPUTWIN_STACK;
    // At 10 pixels the window is lower than a single row, so it has to grow: two rows of 20
    // starting at 50 end at 90.
    stack.m_rcWindow = RECT{100, 50, 300, 60};
    stack.m_nSourceId = 3;
    stack.m_nSensorExtId = 4;
    stack.m_nSensorItemId = 5;
    CUDPSourceSensorItem sensor;
    for (int i = 0; i < 3; ++i)
        sensor.AddElement(i, QStringLiteral("val%1").arg(i));
    // Set before the rows are added, because a new row takes over the element's current value.
    sensor.m_elements[2].m_fValue = 2.5f;
    stack.m_pSensorItem = &sensor;
    CStackItem* r0 = stack.AddStackItem(0);
    CStackItem* r2 = stack.AddStackItem(2);
    QVERIFY(r0->id >= 1 && r0->id < 32000 && r2->id != r0->id);
    // rows follow one another: element 2's row comes right under element 0's
    QCOMPARE(r0->m_rcRow, (RECT{100, 50, 300, 70}));
    QCOMPARE(r2->m_rcRow, (RECT{100, 70, 300, 90}));
    QCOMPARE(stack.m_rcWindow.bottom, 90);   // the window grows with its rows
    QCOMPARE(r2->m_nElement, 2);
    QCOMPARE(r2->m_nSourceId, 3);
    QCOMPARE(r2->m_nSensorExtId, 4);
    QCOMPARE(r2->m_nSensorItemId, 5);
    QCOMPARE(r2->m_pSensorItem, stack.m_pSensorItem);
    QCOMPARE(r2->m_strLabel, QStringLiteral("val2"));   // the element's name and current value
    QCOMPARE(r2->m_dValue, 2.5);
    QCOMPARE(r0->m_dValue, 0.0);

    // The rows move with the window by the same (-100, -50) and keep their size and order.
    stack.MoveTo(0, 0);
    QCOMPARE(stack.m_rcWindow, (RECT{0, 0, 200, 40}));
    QCOMPARE(r0->m_rcRow, (RECT{0, 0, 200, 20}));
    QCOMPARE(r2->m_rcRow, (RECT{0, 20, 200, 40}));
}

void TestDisplayElements::gaugeDetachSensor()
{
    CUDPGauge w;
    w.m_nKind = INPUTWIN_PITCHROLL;
    w.m_nTabId = 6;
    w.m_nSourceId = 1;
    w.m_nSensorItemId = 2;
    w.m_nElement = 3;
    w.m_nRollSensorItemId = 4;
    w.m_nRollElement = 5;
    w.m_nCompanionInputId = 6;
    CUDPSourceSensorItem pitch;
    CUDPSourceSensorItem roll;
    w.m_pSensorItem = &pitch;
    w.m_pRollSensorItem = &roll;
    // A second binding is filled as well, since DetachSensor has to reset the extra bindings along
    // with the gauge's main sensor.
    w.m_Bindings[1].m_nSensorItemId = 9;
    w.m_Bindings[1].m_nElement = 2;
    w.m_Bindings[1].m_strLabel = QStringLiteral("Speed");
    w.AddStackItem(0);
    w.DetachSensor();
    QCOMPARE(w.m_nSourceId, 0);
    QCOMPARE(w.m_nSensorItemId, 0);
    QCOMPARE(w.m_nElement, 0);   // 0, not -1
    QCOMPARE(w.m_nRollSensorItemId, 0);
    QCOMPARE(w.m_nRollElement, 0);
    QCOMPARE(w.m_nCompanionInputId, 0);
    QVERIFY(!w.m_pSensorItem && !w.m_pRollSensorItem);
    QCOMPARE(w.m_StackItems.GetCount(), 0);
    // An empty binding is marked with element -1, while the gauge's own element goes back to 0.
    QCOMPARE(w.m_Bindings[1].m_nElement, -1);
    QCOMPARE(w.m_Bindings[1].m_strLabel, QString());
    QCOMPARE(w.m_strSensorName, QStringLiteral("(no sensor attached)"));
    QCOMPARE(w.m_nTabId, 0);   // moves to the main tab
    // The side links are numbered from 1, so index 3 holds side 4, and detaching leaves that
    // number in place.
    QCOMPARE(w.m_SideLinks[3].m_nSide, 4);
}

void TestDisplayElements::outputWindowSlots()
{
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_FOURWAY;
    CUDPTargetCommand leftCommand, singleCommand;
    auto* left = &leftCommand;
    auto* single = &singleCommand;
    w.m_Slots[1].pCommand = left;
    w.SetTargetCommand(44, single);
    QCOMPARE(w.m_nCommandId, 44);
    // A four-way window answers with the command of the slot asked for, and with null for slot 2,
    // which has none. Other kinds, like the button below, answer with the window's own command.
    QCOMPARE(w.GetCommand(1), left);
    QCOMPARE(w.GetCommand(2), nullptr);
    w.m_nKind = OUTPUTWIN_BUTTON;
    QCOMPARE(w.GetCommand(1), single);   // whatever slot is asked

    // the lowest direction wins; slot 0 never does
    w.m_Slots[0].nCompanionOutputId = 8;
    w.m_Slots[3].nCompanionOutputId = 8;
    w.m_Slots[4].nCompanionOutputId = 8;
    // Slots 0, 3 and 4 all hold the id 8. The search passes over slot 0 and stops at the first
    // match, 3.
    QCOMPARE(w.FindDirectionById(8), 3);

    OutputCommandSlot& s = w.m_Slots[3];
    s.nCommandId = 5;
    s.nValueIndex = 2;
    s.nAction = SLOT_CUSTOM;
    s.dValue = 1.5;
    s.bPending = true;
    s.bReserved[2] = true;
    s.strCustomText = QStringLiteral("GO");
    s.strCaption = QStringLiteral("Right");
    w.ClearCommandSlot(3);
    QCOMPARE(s.nCommandId, 0);
    QCOMPARE(s.nValueIndex, 0);
    QCOMPARE(s.nCompanionOutputId, 0);
    QCOMPARE(s.nAction, 0);
    QCOMPARE(s.dValue, 0.0);
    QVERIFY(!s.bPending && !s.bReserved[2] && !s.pCommand);
    QCOMPARE(s.strCustomText, QString());
    QCOMPARE(s.strCaption, QStringLiteral("Right"));   // the caption stays
    w.ClearCommandSlot(7);                              // out of range: nothing

    w.m_nSourceId = 1;
    w.m_nSensorId = 2;
    w.m_nElementIndex = 3;
    w.m_strSensorText = QStringLiteral("Temp");
    // Only the pointer being non-null matters here, so that its reset by DetachSensor can be seen.
    w.m_pSensor = Fake<CUDPSourceSensorItem>(5);
    w.DetachSensor();
    QVERIFY(!w.m_nSourceId && !w.m_nSensorId && !w.m_nElementIndex && !w.m_pSensor);
    QVERIFY(w.m_strSensorText.isEmpty());

    // with a bound command, the command's flag is the window's
    QVERIFY(!w.IsActive());
    // SetActive sets both the command's flag and the window's own. That is why the window reads as
    // active again further down, once the command, whose flag was cleared, is unbound.
    w.SetActive(true);
    QVERIFY(w.IsActive());
    QVERIFY(singleCommand.m_bActive);
    singleCommand.m_bActive = false;
    QVERIFY(!w.IsActive());
    w.m_pCommand = nullptr;
    QVERIFY(w.IsActive());   // the window's own pressed flag
    QCOMPARE(w.SetCompanionOutput(nullptr), 0);
}

void TestDisplayElements::outputWindowMoveWithSlider()
{
    COutputWindow w;
    w.m_rect = RECT{10, 20, 50, 200};
    w.m_pSlider = new CSliderControl;
    w.m_pSlider->Bind(&w, QString(), w.m_rect, 0.0, 100.0, 10.0);
    // The track starts 26 pixels inside the window at both ends: 20 + 26 = 46 and 200 - 26 = 174.
    QCOMPARE(w.m_pSlider->m_rcTrack, (RECT{20, 46, 32, 174}));
    // The thumb is 18 high and centred on its value, so at the minimum it spans 174 - 9 = 165 to
    // 174 + 9 = 183.
    QCOMPARE(w.m_pSlider->m_rcThumb, (RECT{10, 165, 50, 183}));   // the minimum sits on the track's bottom
    // A value above the range is limited to the maximum. The limited value is returned and also
    // stored in the window.
    QCOMPARE(w.m_pSlider->SetValue(150.0), 100.0);
    QCOMPARE(w.m_dValue, 100.0);
    QCOMPARE(w.m_pSlider->m_rcThumb.top, 46 - 9);
    w.MoveTo(110, 0);
    QCOMPARE(w.m_rect, (RECT{110, 0, 150, 180}));
    // Moving the window has to carry every part of the slider along without changing its value.
    // The caption lies above the window, hence its negative top.
    QCOMPARE(w.m_pSlider->m_rcWindow, w.m_rect);
    QCOMPARE(w.m_pSlider->m_rcUpButton, (RECT{110, 0, 150, 18}));
    QCOMPARE(w.m_pSlider->m_rcCaption, (RECT{110, -20, 150, 0}));
    QCOMPARE(w.m_pSlider->m_dValue, 100.0);
}

void TestDisplayElements::graphicManager()
{
    CGraphicMgr mgr;
    auto* a = new CGraphic;
    a->id = 1;
    auto* b = new CGraphic;
    b->id = 2;
    mgr.m_graphics.AddTail(a);
    mgr.m_graphics.AddTail(b);
    QCOMPARE(a->m_nWord2, CGraphic::kComponentType);
    QCOMPARE(mgr.Select(a, true, false, true), 0);
    mgr.Select(a, true, false, true);   // not added twice, still brought to the front
    QCOMPARE(mgr.m_selection.GetCount(), 1);
    // The front is the end of the list, so bringing a graphic forward changes the order of
    // m_graphics.
    QCOMPARE(mgr.m_graphics.Last(), a);
    mgr.Select(b, true, true, false);   // clear first
    QVERIFY(!a->m_bSelected && b->m_bSelected);
    QCOMPARE(mgr.m_selection.First(), b);
    mgr.Select(b, false, false, false);
    QVERIFY(!b->m_bSelected);
    QCOMPARE(mgr.m_selection.GetCount(), 0);
    mgr.Select(a, true, false, false);
    mgr.ClearSelection();
    QVERIFY(!a->m_bSelected);
    QCOMPARE(mgr.Select(nullptr, true, false, false), 0);

    mgr.DeleteAll();
    QCOMPARE(mgr.GetCount(), 0);
    // An empty manager is stored as a 32-bit count of 0. When loading, a negative count raises an
    // archive exception.
    QCOMPARE(StoreRecord(mgr), ByteBuilder().i32(0).data());
    QCOMPARE(LoadRecord(mgr, ByteBuilder().i32(0)), 0);
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(mgr, ByteBuilder().i32(-1)));

    CGraphic g;
    g.m_crLine = 0x0000FF;
    g.m_nLineWidth = 2;
    g.m_bBold = true;
    g.RecreateGdiObjects();
    QVERIFY(g.m_bReady);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red, not blue.
    QCOMPARE(g.m_pen.color(), QColor(255, 0, 0));
    QCOMPARE(g.m_font.pixelSize(), 10);
}

void TestDisplayElements::clipboardClear()
{
    CComponentClipboard clip;
    QVERIFY(clip.IsEmpty());
    // One object of each kind goes in, so Clear is tried with all four lists filled at once.
    clip.m_inputWindows.AddTail(new CUDPGauge);
    clip.m_charts.AddTail(new CChart);
    clip.m_outputWindows.AddTail(new COutputWindow);
    clip.m_graphics.AddTail(new CGraphic);
    QVERIFY(!clip.IsEmpty());
    clip.Clear();
    QVERIFY(clip.IsEmpty());
}

// These tests need no widgets, so a plain core application without a GUI is enough. A test that
// opens a window would not work here.
QTEST_GUILESS_MAIN(TestDisplayElements)
#include "tst_displayelements.moc"
