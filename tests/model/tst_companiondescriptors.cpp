/*
 * Checks how descriptors announced by id become linked to the input windows, stack rows, custom
 * gauges, output windows and four-way slots that carry the same id. The tests set up consumers in
 * a local CSystem, announce descriptors with the add calls and compare link pointers. An add links
 * one window at once and the relink calls walk the remaining consumers, so what a pointer holds
 * depends on which of the two ran last. An id of 0 means no companion and must not match anything.
 */
#include "ModelTesting.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/CompanionIODescriptor.h"
#include "model/System.h"
#include "visuals/ChartCustomGauge.h"

#include <QtTest>

namespace {
// The window is in the system's list before its companion id is set. Setting the id makes no link
// by itself; that takes a later add or relink.
CUDPGauge* AddInputWindow(CSystem& s, qint32 kind, qint32 companionId)
{
    CUDPGauge* w = AddComponent<CUDPGauge>(s.m_listInputWindows, kind);
    w->m_nCompanionInputId = companionId;
    return w;
}

// Returns the gauge and not the chart, because the companion id and the link both sit on the
// gauge. The test only borrows the pointer and does not delete it.
CChartCustomGauge* AddGaugeChart(CSystem& s, qint32 companionId)
{
    auto* chart = new CChart;
    chart->m_nKind = CHART_CUSTOMGAUGE;
    auto* gauge = new CChartCustomGauge;
    gauge->m_nCompanionInputId = companionId;
    chart->SetHelper(gauge);
    s.m_listCharts.AddTail(chart);
    return gauge;
}

} // namespace

class TestCompanionDescriptors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputAnnouncements();
    void outputAnnouncementsKeepDuplicates();
    void inputLinkedAtOnceThenByRelink();
    void relinkInputsRowsAndGauges();
    void fourWayFoundByDirection();
    void relinkOutputs();
    void clearUnlinksEverything();
};

void TestCompanionDescriptors::inputAnnouncements()
{
    CSystem s;
    CompanionIODescriptor* first = s.AddCompanionInput(5, QStringLiteral("Throttle"), 12);
    QVERIFY(first);
    QCOMPARE(first->id, 5);
    QCOMPARE(first->m_strName, QStringLiteral("Throttle"));
    QCOMPARE(first->m_nValue, 12);
    QCOMPARE(s.AddCompanionInput(5, QStringLiteral("again"), 0), nullptr);   // same positive id: ignored
    QVERIFY(s.AddCompanionInput(0, QStringLiteral("a"), 0));
    QVERIFY(s.AddCompanionInput(0, QStringLiteral("b"), 0));                 // id 0 is kept twice
    // One entry for id 5 and two for id 0; the refused second 5 left no entry behind.
    QCOMPARE(s.m_listCompanionInputs.GetCount(), 3);
}

void TestCompanionDescriptors::outputAnnouncementsKeepDuplicates()
{
    CSystem s;
    // The window has to exist before the descriptors arrive, because the add looks for a window
    // carrying its id, here 8.
    COutputWindow* w = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_BUTTON, 8, QString());
    CompanionIODescriptor* older = s.AddCompanionOutput(8, QStringLiteral("old"), 0);
    CompanionIODescriptor* newer = s.AddCompanionOutput(8, QStringLiteral("new"), 0);
    // Unlike inputs, outputs accept the same positive id twice, so which descriptor a window gets
    // depends on the direction of the search.
    QCOMPARE(s.m_listCompanionOutputs.GetCount(), 2);
    QCOMPARE(w->m_pCompanionOutput, newer);   // the add links the newest
    s.RelinkCompanionOutputs();
    QCOMPARE(w->m_pCompanionOutput, older);   // relinking takes the oldest
}

void TestCompanionDescriptors::inputLinkedAtOnceThenByRelink()
{
    CSystem s;
    // Two windows share id 7. The add links the first one it finds and leaves the other null until
    // a relink.
    CUDPGauge* first = AddInputWindow(s, INPUTWIN_VALUE, 7);
    CUDPGauge* second = AddInputWindow(s, INPUTWIN_CIRCULAR, 7);
    CUDPGauge* unlinked = AddInputWindow(s, INPUTWIN_VALUE, 0);
    CompanionIODescriptor* d = s.AddCompanionInput(7, QStringLiteral("Pitch"), 0);
    QCOMPARE(first->m_pCompanionInput, d);
    QCOMPARE(second->m_pCompanionInput, nullptr);
    s.RelinkCompanionInputs();
    QCOMPARE(second->m_pCompanionInput, d);
    // a descriptor with id 0 never links a window without a companion input
    s.AddCompanionInput(0, QStringLiteral("zero"), 0);
    s.RelinkCompanionInputs();
    QCOMPARE(unlinked->m_pCompanionInput, nullptr);
    QCOMPARE(s.FindInputWindowByCompanionId(0), nullptr);
    // an id that disappears leaves an ordinary window unlinked
    second->m_nCompanionInputId = 99;
    // No descriptor has id 99, so the relink has to write null over the earlier link to d instead
    // of skipping the window.
    s.RelinkCompanionInputs();
    QCOMPARE(second->m_pCompanionInput, nullptr);
}

void TestCompanionDescriptors::relinkInputsRowsAndGauges()
{
    CSystem s;
    // The stack window has no companion id of its own; the ids sit on its rows, and each row is
    // linked separately.
    CUDPGauge* stack = AddInputWindow(s, INPUTWIN_STACK, 0);
    CStackItem* row0 = stack->AddStackItem(0);
    CStackItem* row1 = stack->AddStackItem(1);
    row0->m_nCompanionInputId = 3;
    row1->m_nCompanionInputId = 4;
    CChartCustomGauge* gauge = AddGaugeChart(s, 3);
    CompanionIODescriptor* d3 = s.AddCompanionInput(3, QStringLiteral("three"), 0);
    CompanionIODescriptor* d4 = s.AddCompanionInput(4, QStringLiteral("four"), 0);
    // Descriptor d3 is expected on a row and on a chart's gauge at the same time: one descriptor
    // may serve several consumers.
    s.RelinkCompanionInputs();
    QCOMPARE(row0->m_pCompanionInput, d3);
    QCOMPARE(row1->m_pCompanionInput, d4);
    QCOMPARE(gauge->m_pCompanionInput, d3);
    // a row whose id has no descriptor keeps its link; a gauge loses it
    row1->m_nCompanionInputId = 50;
    gauge->m_nCompanionInputId = 50;
    s.RelinkCompanionInputs();
    QCOMPARE(row1->m_pCompanionInput, d4);
    QCOMPARE(gauge->m_pCompanionInput, nullptr);
}

void TestCompanionDescriptors::fourWayFoundByDirection()
{
    CSystem s;
    // This button comes first in the list and has companion id 0, so a lookup that compared ids
    // without ruling out 0 would return it.
    COutputWindow* button = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_BUTTON, 0, QString());
    COutputWindow* pad = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_FOURWAY, 12, QString());
    pad->m_Slots[2].nCompanionOutputId = 12;   // up
    pad->m_Slots[0].nCompanionOutputId = 30;   // the centre slot is no direction
    QCOMPARE(pad->FindDirectionById(12), 2);
    // The result is the slot index, and 0 stands for not found. That is why slot 0 cannot count as
    // a direction even though it holds 30.
    QCOMPARE(pad->FindDirectionById(30), 0);
    QCOMPARE(s.FindOutputWindowByCompanionId(12), pad);
    QCOMPARE(s.FindOutputWindowByCompanionId(30), nullptr);
    // id 0 is "none": it must not pick the first window without a companion output
    QCOMPARE(s.FindOutputWindowByCompanionId(0), nullptr);
    button->m_nCompanionOutputId = 30;
    // The same lookup returned null while only the pad's centre slot held 30; an id on the window
    // itself does match.
    QCOMPARE(s.FindOutputWindowByCompanionId(30), button);
}

void TestCompanionDescriptors::relinkOutputs()
{
    CSystem s;
    COutputWindow* pad = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_FOURWAY, 0, QString());
    pad->m_Slots[1].nCompanionOutputId = 21;
    pad->m_Slots[3].nCompanionOutputId = 23;
    COutputWindow* button = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_BUTTON, 21, QString());
    // The pad stands before the button and holds 21 in slot 1, so the add finds the pad first. The
    // button gets its link from the relink below.
    CompanionIODescriptor* d21 = s.AddCompanionOutput(21, QStringLiteral("left"), 0);
    s.RelinkCompanionOutputs();
    QCOMPARE(pad->m_Slots[1].pSlotCompanionOutput, d21);
    QCOMPARE(pad->m_Slots[3].pSlotCompanionOutput, nullptr);
    QCOMPARE(pad->m_pCompanionOutput, d21);   // the add linked the window it found
    QCOMPARE(button->m_pCompanionOutput, d21);
    button->m_nCompanionOutputId = 5;
    // Id 5 has no descriptor, so the button's link is cleared, just as for an ordinary input
    // window.
    s.RelinkCompanionOutputs();
    QCOMPARE(button->m_pCompanionOutput, nullptr);
}

void TestCompanionDescriptors::clearUnlinksEverything()
{
    CSystem s;
    CUDPGauge* window = AddInputWindow(s, INPUTWIN_VALUE, 1);
    CUDPGauge* stack = AddInputWindow(s, INPUTWIN_STACK, 0);
    CStackItem* row = stack->AddStackItem(0);
    row->m_nCompanionInputId = 1;
    CChartCustomGauge* gauge = AddGaugeChart(s, 1);
    COutputWindow* pad = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_FOURWAY, 0, QString());
    pad->m_Slots[4].nCompanionOutputId = 2;
    COutputWindow* out = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_COMMAND, 2, QString());
    s.AddCompanionInput(1, QStringLiteral("in"), 0);
    s.AddCompanionOutput(2, QStringLiteral("out"), 0);
    s.RelinkCompanionInputs();
    s.RelinkCompanionOutputs();
    // Checked first so that the null checks after the clear prove something: each link really was
    // set.
    QVERIFY(window->m_pCompanionInput && row->m_pCompanionInput && gauge->m_pCompanionInput);
    QVERIFY(pad->m_Slots[4].pSlotCompanionOutput && out->m_pCompanionOutput);

    // Emptying the lists is not enough. A link left on a consumer would point to a descriptor that
    // the system no longer holds.
    s.ClearCompanionDescriptors();
    QCOMPARE(s.m_listCompanionInputs.GetCount(), 0);
    QCOMPARE(s.m_listCompanionOutputs.GetCount(), 0);
    QVERIFY(!window->m_pCompanionInput && !row->m_pCompanionInput && !gauge->m_pCompanionInput);
    QVERIFY(!pad->m_Slots[4].pSlotCompanionOutput && !out->m_pCompanionOutput);
}

QTEST_GUILESS_MAIN(TestCompanionDescriptors)
#include "tst_companiondescriptors.moc"
