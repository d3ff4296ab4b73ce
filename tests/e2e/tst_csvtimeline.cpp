// The CSV timeline driven by a user with real X input: dragged from the "Sensor
// Components" palette onto a new tab of the example (the example's tabs have no
// room for its 840 x 120), bound to the example's CSV source in its properties
// (keyboard only), then clicks on ">" step the recording: the needles of the dials
// bound to that source, on the example's first tab, stand where that row of the
// file puts them. A click on the bar adds a marker at the row under the pointer.
// Saved and reopened, the timeline keeps its source and the marker. Reopened again,
// the play-head dragged along the bar and Play: the replay goes on from the row
// dragged to, as the play-head shows after Stop.

#include "ChartTesting.h"
#include "ProgramWindow.h"
#include "ProjectTesting.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "charts/ChartCSVDataSet.h"
#include "charts/ChartCSVTimeline.h"
#include "charts/ChartKinds.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "links/CSVSource.h"
#include "links/DataSourceMgr.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/CSVFile.h"
#include "platform/Numbers.h"
#include "workspace/ComponentPalette.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtMath>
#include <algorithm>

using namespace xkit;

namespace {

constexpr QSize kTimelineSize(840, 120);
constexpr int kSteps = 3;              // clicks on ">" from the first line
constexpr double kMarkerAt = 0.7;      // where on the bar the marker goes
constexpr double kMinTurn = 12.0;      // degrees a needle must turn to be told apart
constexpr double kDragTo = 0.5;        // where on the bar the play-head is dragged

QRect CsvTimelineE2ERect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// A dial of the first tab bound to the CSV source: where its needle starts and where
// each stepped row puts it, canvas coordinates.
struct Dial
{
    QPoint centre;
    QPoint start;             // the needle's end before any row
    QList<QPoint> atRow;      // index r: after line r of the file
    QRgb needle = 0;
    QString title;
};

// What the test computes from the project and the file, headless.
struct Plan
{
    qint32 csvSourceId = 0;
    qint32 firstTab = -1;
    QList<Dial> dials;
    QRect forward;            // ">" in the timeline's own coordinates
    QPoint barClick;          // the bar click, the timeline's own coordinates
    qint32 markerRow = -1;    // the row the click marks
    QRect markerBox;          // the marker's box, the timeline's own coordinates
    QPoint playHead;          // where the play-head (centre cursor) is taken at row 0
    QPoint dragTo;            // where it is let go
    int dragX = 0;            // the play-head's x at the row it is let go at
    int aheadX = 0;           // its x a minute of the recording later
    QPoint barSpan;           // the bar's left and right x
    QRect play;               // the play button
    QRect status;             // the row's text, new with every row replayed
};

QRgb FromColorRef(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool MakePlan(const QString& project, Plan& plan)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(project))
        return false;
    CSystem& system = f.doc->System();
    CCSVSource* csv = nullptr;
    for (CDataSourceVL* e : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (e->m_nKind == SOURCE_CSV) {
            plan.csvSourceId = e->id;
            csv = dynamic_cast<CCSVSource*>(e->Source());
        }
    if (!csv)
        return false;

    // the lines of the file the steps read
    QFile file(QFileInfo(project).dir().filePath(QStringLiteral("flight-recording.csv")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QStringList> lines;
    while (!file.atEnd() && lines.size() <= kSteps) {
        QStringList fields;
        CCSVFile::SplitRow(QString::fromLatin1(file.readLine()).trimmed(), fields);
        lines << fields;
    }
    const auto* firstTab = f.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
    plan.firstTab = firstTab ? firstTab->id : 0;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        if (w->m_nKind != INPUTWIN_CIRCULAR || w->m_nSourceId != plan.csvSourceId || w->m_nTabId != plan.firstTab)
            continue;
        Dial dial;
        dial.centre = QPoint(w->m_ptCentre.x, w->m_ptCentre.y);
        dial.needle = FromColorRef(w->m_crText);
        dial.title = w->m_strTitle;
        const POINT start = w->NeedleEnd(w->m_ptCentre, 0.0);
        dial.start = QPoint(start.x, start.y);
        for (const QStringList& fields : lines) {
            int first = 0;
            const CUDPSourceSensorItem* item = csv->MatchRow(fields, first);
            const int column = first + w->m_nElement;
            const double value = item && column < fields.size() ? vx::ToDouble(fields[column]) : 0.0;
            const POINT end = w->NeedleEnd(w->m_ptCentre, value);
            dial.atRow << QPoint(end.x, end.y);
        }
        plan.dials << dial;
    }

    // a timeline of the palette's size bound to the source: its buttons, bar and marker
    CChart chart;
    chart.SetKind(CHART_CSVTIMELINE);
    const RECT rc{0, 0, kTimelineSize.width(), kTimelineSize.height()};
    auto* timeline = static_cast<CChartCSVTimeline*>(chart.CreateCSVTimeline(rc));
    chart.Create(charttest::StandInView(), &system, rc);
    if (!timeline || timeline->BindSource(plan.csvSourceId) != 0 || timeline->LastRow() < kSteps)
        return false;
    timeline->LayoutIn(rc);
    plan.forward = CsvTimelineE2ERect(timeline->m_rcButtons[CChartCSVTimeline::BUTTON_FORWARD]);
    plan.play = CsvTimelineE2ERect(timeline->m_rcButtons[CChartCSVTimeline::BUTTON_PLAY]);
    plan.status = CsvTimelineE2ERect(timeline->m_rcStatus);
    TimelineCursors& cursors = timeline->m_cursors;
    cursors.SetPosition(0);
    plan.playHead = QPoint(cursors.centreX, cursors.centreY - 8);
    plan.dragTo = QPoint(timeline->m_nBarLeft + qRound(kDragTo * timeline->m_fBarWidth), plan.playHead.y());
    // the row under the drop, as the drag steps to it, and that row's time
    if (!timeline->StepTo(std::clamp(cursors.RowAtX(plan.dragTo.x()), timeline->FirstRow(), timeline->LastRow())))
        return false;
    qint32 dragRow = 0;
    {
        vx::ModelLocker lock(vx::ModelLock());
        dragRow = timeline->m_nCurrentRow;
    }
    const qint32 aheadRow = std::min(timeline->LastRow(), dragRow + qint32(60000.0f * timeline->m_fRowsPerMs));
    plan.dragX = cursors.XOfRow(dragRow);
    plan.aheadX = cursors.XOfRow(aheadRow);
    plan.barSpan = QPoint(timeline->m_nBarLeft, timeline->m_nBarLeft + qRound(timeline->m_fBarWidth));
    // room enough on both sides to tell the rows apart
    if (plan.dragX - plan.barSpan.x() < 60 || plan.aheadX - plan.dragX < 20)
        return false;
    plan.barClick = QPoint(timeline->m_nBarLeft + qRound(kMarkerAt * timeline->m_fBarWidth), timeline->m_nBarY);
    if (timeline->OnClick(plan.barClick) != CChartCSVTimeline::CLICK_BAR)
        return false;
    const auto* marker = timeline->m_bookmarks.FirstAs<CChartCSVBookmark>();
    if (!marker)
        return false;
    plan.markerRow = marker->m_nRow;
    plan.markerBox = CsvTimelineE2ERect(marker->m_rcBox);
    timeline->BindSource(0);
    return !plan.dials.isEmpty();
}

int Difference(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// How many of eight points along the needle from the centre to the end (from three
// to nine tenths of its length) show the needle's colour in their 3 x 3 neighbourhood.
int NeedlePoints(const QImage& screen, QPoint origin, QPoint centre, QPoint end, QRgb colour)
{
    int hits = 0;
    for (int i = 0; i < 8; ++i) {
        const double t = 0.3 + 0.6 * i / 7.0;
        const QPoint p = origin + QPoint(qRound(centre.x() + t * (end.x() - centre.x())),
                                         qRound(centre.y() + t * (end.y() - centre.y())));
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = qMin(best, Difference(screen.pixel(p + QPoint(dx, dy)), colour));
        hits += best <= 100 ? 1 : 0;
    }
    return hits;
}

double Turn(QPoint centre, QPoint a, QPoint b)
{
    const double turn = qRadiansToDegrees(std::atan2(a.y() - centre.y(), a.x() - centre.x())
                                          - std::atan2(b.y() - centre.y(), b.x() - centre.x()));
    const double folded = std::fmod(std::abs(turn), 360.0);
    return qMin(folded, 360.0 - folded);
}

// Black pixels in the area of the screen.
int BlackPixels(const QImage& screen, const QRect& area)
{
    int black = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            black += Difference(screen.pixel(x, y), qRgb(0, 0, 0)) <= 40 ? 1 : 0;
    return black;
}

// The middle of the play-head's red pointer on the row y of the screen, between left
// and right (the pointer's colour within a tolerance), or -1 when it is not there.
int PlayHeadX(const QImage& screen, int y, int left, int right)
{
    int sum = 0;
    int count = 0;
    for (int x = left; x <= right; ++x)
        if (Difference(screen.pixel(x, y), qRgb(220, 30, 30)) <= 60) {
            sum += x;
            ++count;
        }
    return count >= 2 ? qRound(double(sum) / count) : -1;
}

struct SavedTimeline
{
    int timelines = 0;
    qint32 sourceId = 0;
    QList<qint32> markerRows;
};

bool ReadSaved(const QString& path, const QRect& at, SavedTimeline& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    out = {};
    for (CChart* c : f.doc->System().m_listCharts.Items<CChart>()) {
        const auto* t = c->HelperAs<CChartCSVTimeline>();
        if (!t || CsvTimelineE2ERect(c->m_rcChart) != at)
            continue;
        ++out.timelines;
        out.sourceId = t->m_nSourceId;
        for (const CChartCSVBookmark* b : t->m_bookmarks.Items<CChartCSVBookmark>())
            out.markerRows << b->m_nRow;
    }
    return true;
}

class TestCsvTimelineE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stepsMarksSavesReopens();
    void playGoesOnFromTheDraggedRow();

private:
    QString Shot(const QString& name);
    // Shows the first tab and checks that every dial that turns far enough between
    // the rows shows its needle where the row puts it; the reason when not.
    QString NeedlesAtRow(int row, const QImage& before);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
    Plan m_plan;
    QRect m_timeline;   // where the first test placed the timeline, canvas coordinates
};

} // namespace

void TestCsvTimelineE2E::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

QString TestCsvTimelineE2E::Shot(const QString& name)
{
    return m_program->SaveScreen(QStringLiteral("csvtimeline-") + name, m_program->WindowRect());
}

QString TestCsvTimelineE2E::NeedlesAtRow(int row, const QImage& before)
{
    const QPoint canvas = m_program->Canvas();
    QString reason;
    WaitFor(
        [&] {
            const QImage now = m_display.Grab();
            reason.clear();
            for (const Dial& dial : m_plan.dials) {
                const QPoint end = dial.atRow.value(row);
                const int hits = NeedlePoints(now, canvas, dial.centre, end, dial.needle);
                if (hits < 6) {
                    reason = QStringLiteral("%1: the needle shows at %2 of 8 points of line %3's place")
                                 .arg(dial.title)
                                 .arg(hits)
                                 .arg(row);
                    return false;
                }
                // and it left where it was before the rows, when that is far enough away
                // (the face's own marks may share the needle's colour there)
                if (!before.isNull() && Turn(dial.centre, dial.start, end) >= kMinTurn
                    && NeedlePoints(now, canvas, dial.centre, dial.start, dial.needle)
                           > NeedlePoints(before, canvas, dial.centre, dial.start, dial.needle) - 3) {
                    reason = QStringLiteral("%1: the needle still shows where it started").arg(dial.title);
                    return false;
                }
            }
            return true;
        },
        kStepDeadlineMs);
    return reason.isEmpty() ? QString() : reason + QStringLiteral(" (") + Shot(QStringLiteral("row%1").arg(row)) + ')';
}

void TestCsvTimelineE2E::stepsMarksSavesReopens()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    QVERIFY2(MakePlan(project, m_plan), "the example has no dial bound to its CSV source, or the file no rows");

    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!m_program->Live());
    const QImage start = m_display.Grab();
    // a dial whose face shares its needle's colour where the first row puts the needle
    // (a dark face) cannot show the needle to a pixel check
    QList<Dial> seen;
    for (const Dial& dial : m_plan.dials)
        if (NeedlePoints(start, m_program->Canvas(), dial.centre, dial.atRow.value(1), dial.needle) <= 2)
            seen << dial;
    m_plan.dials = seen;
    QVERIFY2(!m_plan.dials.isEmpty(), qPrintable(QStringLiteral("no dial's needle contrasts with its face ") + Shot("start")));
    bool turns = false;
    for (const Dial& dial : m_plan.dials)
        turns = turns || Turn(dial.centre, dial.start, dial.atRow.value(1)) >= kMinTurn;
    QVERIFY2(turns, "no dial's needle turns far enough on the first row");
    for (const Dial& dial : m_plan.dials)
        QVERIFY2(NeedlePoints(start, m_program->Canvas(), dial.centre, dial.start, dial.needle) >= 6,
                 qPrintable(dial.title + QStringLiteral(": no needle at its start ") + Shot(QStringLiteral("start"))));

    // a tab of its own ("+" after the example's two), the palette scrolled to the timeline
    QCOMPARE(m_program->ClickTabStrip(2, 2), QString());
    const ChartKindEntry* kind = FindChartKind(CHART_CSVTIMELINE);
    QVERIFY(kind);
    const QImage icon = palette::IconFor(kind->paletteImage, COMPONENT_CHART)
                            .pixmap(CListModels::kIconSize)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QPoint iconAt = m_program->FindPaletteIcon(icon, true);
    QVERIFY2(!iconAt.isNull(), qPrintable(QStringLiteral("the palette shows no CSV timeline icon ") + Shot("palette")));

    // dropped below the source and target panels, past the gap a drop keeps from them
    const QPoint canvas = m_program->Canvas();
    const QPoint want(16 + kTimelineSize.width() / 2, CDisplayTabMgr::kTabHeight + 140 + kTimelineSize.height() / 2);
    const POINT centre = CComponentFactory::DropPoint(want.x(), want.y(), RECT{0, 0, 10000, 10000}, POINT{0, 0});
    const QRect timeline(QPoint(centre.x - kTimelineSize.width() / 2, centre.y - kTimelineSize.height() / 2),
                         kTimelineSize);
    const QRect onScreen = timeline.translated(canvas);
    QVERIFY2(m_program->View().contains(onScreen), "the canvas view is too narrow for the timeline");
    const QImage empty = m_display.Grab(onScreen);
    QVERIFY(m_display.Drag(iconAt, canvas + want));
    QVERIFY2(WaitFor([&] { return m_display.Grab(onScreen) != empty; }, kStepDeadlineMs),
             qPrintable(QStringLiteral("no timeline where it was dropped ") + Shot("dropped")));
    m_timeline = timeline;

    // its properties by a double click on its face; the source list has the focus:
    // the example's only CSV source, then OK
    const QList<unsigned long> mainOnly = m_display.Windows(m_program->App().Pid());
    QVERIFY(m_display.DoubleClick(onScreen.topLeft() + QPoint(kTimelineSize.width() / 2, kTimelineSize.height() - 30)));
    const unsigned long properties = m_program->WaitNewWindow(mainOnly);
    QVERIFY2(properties != 0, qPrintable(QStringLiteral("no properties dialog on a double click ") + Shot("nodialog")));
    QVERIFY2(m_display.WaitFocus(properties), "the properties dialog did not take the focus");
    QTest::qWait(300);
    QVERIFY(m_display.Key(QStringLiteral("Down")));
    QTest::qWait(200);
    m_program->SaveScreen(QStringLiteral("csvtimeline-properties"), m_display.WindowRect(properties));
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(properties); }, kStepDeadlineMs),
             "the properties dialog did not close on OK");

    // ">" clicked: the first data line; the dials of the first tab show it
    const QPoint forward = onScreen.topLeft() + m_plan.forward.center();
    QVERIFY(m_display.Click(forward));
    QTest::qWait(300);
    Shot(QStringLiteral("stepped"));
    QCOMPARE(m_program->ClickTabStrip(0, 3), QString());
    QString reason = NeedlesAtRow(1, start);
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    // back on the timeline's tab: on to the third line, and a marker on the bar
    QCOMPARE(m_program->ClickTabStrip(2, 3), QString());
    for (int step = 1; step < kSteps; ++step) {
        QVERIFY(m_display.Click(forward));
        QTest::qWait(300);
    }
    const QRect box = m_plan.markerBox.translated(onScreen.topLeft());
    // the box's top and bottom edges, clear of the bar's ticks
    const QRect above(box.left() - 1, box.top() - 2, box.width() + 2, 4);
    const QRect below(box.left() - 1, box.bottom(), box.width() + 2, 4);
    const QImage unmarked = m_display.Grab();
    QVERIFY(m_display.Click(onScreen.topLeft() + m_plan.barClick));
    QVERIFY2(WaitFor(
                 [&] {
                     const QImage now = m_display.Grab();
                     return BlackPixels(now, above) >= BlackPixels(unmarked, above) + 4
                            && BlackPixels(now, below) >= BlackPixels(unmarked, below) + 4;
                 },
                 kStepDeadlineMs),
             qPrintable(QStringLiteral("no marker box at the bar click ") + Shot("marker")));
    Shot(QStringLiteral("marked"));
    const QImage marked = m_display.Grab(onScreen);
    QCOMPARE(m_program->ClickTabStrip(0, 3), QString());
    reason = NeedlesAtRow(kSteps, QImage());
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    // saved: the timeline bound to the CSV source with the marker at the computed row
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_save"), QString());
    QVERIFY2(m_program->App().WaitForMessageBox(), "no question before saving");
    QVERIFY(m_display.Key(QStringLiteral("y")));
    SavedTimeline saved;
    QVERIFY2(WaitFor([&] { return ReadSaved(project, timeline, saved) && saved.timelines == 1; }, kStepDeadlineMs),
             "the saved project has no timeline where it was placed");
    QCOMPARE(saved.sourceId, m_plan.csvSourceId);
    QCOMPARE(saved.markerRows, QList<qint32>{m_plan.markerRow});
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->WaitClosedWithoutQuestion(), QString());

    // reopened: the marker shows where it was
    const QString reopened = m_program->Reopen();
    QVERIFY2(reopened.isEmpty(), qPrintable(reopened));
    QCOMPARE(m_program->ClickTabStrip(2, 3), QString());
    QVERIFY2(WaitFor(
                 [&] {
                     const QImage now = m_display.Grab();
                     return BlackPixels(now, above) == BlackPixels(marked, above.translated(-onScreen.topLeft()))
                            && BlackPixels(now, below) == BlackPixels(marked, below.translated(-onScreen.topLeft()));
                 },
                 kStepDeadlineMs),
             qPrintable(QStringLiteral("the reopened timeline shows no marker ") + Shot("reopened")));
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->WaitClosedWithoutQuestion(), QString());
}

// Play after the play-head was dragged went on from where the replay had stood, not
// from the row the play-head showed.
void TestCsvTimelineE2E::playGoesOnFromTheDraggedRow()
{
    // the project the first test saved: the timeline bound to the CSV source
    QVERIFY2(m_program && !m_timeline.isEmpty(), "the first test placed no timeline");
    const QString reopened = m_program->Reopen();
    QVERIFY2(reopened.isEmpty(), qPrintable(reopened));
    QVERIFY(!m_program->Live());
    QCOMPARE(m_program->ClickTabStrip(2, 3), QString());
    QTest::qWait(300);
    const QPoint at = m_timeline.translated(m_program->Canvas()).topLeft();
    const int y = at.y() + m_plan.playHead.y();
    const int left = at.x() + m_plan.barSpan.x() - 8;
    const int right = at.x() + m_plan.barSpan.y() + 8;
    const auto playHeadNear = [&](int want) {
        return WaitFor([&] { return qAbs(PlayHeadX(m_display.Grab(), y, left, right) - want) <= 2; }, kStepDeadlineMs);
    };

    // the play-head from the first row to the middle of the bar, the live system stopped
    QVERIFY(m_display.Drag(at + m_plan.playHead, at + m_plan.dragTo));
    QVERIFY2(playHeadNear(at.x() + m_plan.dragX),
             qPrintable(QStringLiteral("the play-head did not follow the drag ") + Shot("dragged")));

    // Play: rows come (the status line shows each), then Stop
    const QRect status = m_plan.status.translated(at);
    const QImage before = m_display.Grab(status);
    QVERIFY(m_display.Click(at + m_plan.play.center()));
    QVERIFY2(m_program->WaitLive(true), qPrintable(QStringLiteral("Play did not start the live system ") + Shot("play")));
    QVERIFY2(WaitFor([&] { return m_display.Grab(status) != before; }, kStepDeadlineMs),
             qPrintable(QStringLiteral("no row was replayed ") + Shot("playing")));
    QTest::qWait(1000);
    QVERIFY(m_display.Click(at + m_plan.play.center()));
    QVERIFY2(m_program->WaitLive(false), qPrintable(QStringLiteral("Stop did not stop the live system ") + Shot("stop")));

    // the replay went on from the dragged row: the play-head stands right of it, within
    // a minute of the recording
    int stood = -1;
    const bool ahead = WaitFor(
        [&] {
            stood = PlayHeadX(m_display.Grab(), y, left, right);
            return stood > at.x() + m_plan.dragX + 1 && stood <= at.x() + m_plan.aheadX;
        },
        kStepDeadlineMs);
    QVERIFY2(ahead, qPrintable(QStringLiteral("dragged to x %1, the play-head stood at x %2 after Play (%3)")
                                   .arg(at.x() + m_plan.dragX)
                                   .arg(stood)
                                   .arg(Shot(QStringLiteral("stopped")))));
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

QTEST_MAIN(TestCsvTimelineE2E)
#include "tst_csvtimeline.moc"
