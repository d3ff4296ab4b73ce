// A CSV timeline stepped and drawn on this thread while its source's replay runs on
// its own thread and moves the same timeline: both reach the source's subscribers,
// and the replay goes on from the row stepped to. Also run under ThreadSanitizer,
// where any race between them is reported.

#include "ThreadTesting.h"
#include "TimelineRig.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtTest>

class tst_ThreadTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsWhileTheReplayRuns();
    void deletedWhileTheReplayRuns();
    void playGoesOnFromTheSteppedRow();
};

void tst_ThreadTimeline::stepsWhileTheReplayRuns()
{
    TimelineRig rig;
    rig.Write(TimelineRows(3000));
    rig.source->m_nSampleRate = 20000;
    rig.source->m_bLoop = true;
    rig.system.LaunchSimulationSender(new IdleWorker);
    rig.system.StartSimulationSender();
    QVERIFY(rig.Start());
    rig.source->GetReceiver()->SetSampleRate(20000);
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    QCOMPARE(rig.Registered(), &t);

    QImage picture(TimelineRig::kWidth, TimelineRig::kHeight, QImage::Format_RGB32);
    int steps = 0;
    // until the replay has gone through a few hundred rows and the user stepped as often
    for (int round = 0; steps < 400 || rig.source->GetReceiver()->GetRowCount() < 300; ++round) {
        QVERIFY2(round < 1000000, "the replay did not go on");
        QVERIFY(t.StepTo(1 + round % 2000));
        steps += t.StepRow(round % 3 == 2 ? -1 : +1) != 0 ? 1 : 0;
        QPainter p(&picture);
        t.DrawInto(p);
    }
    QVERIFY(steps >= 400);
    rig.source->StopThread();
    // every row the user stepped to was a whole row of the file
    for (double v : rig.Received())
        QVERIFY2(v >= 100.0 && v < 3100.0 && v == std::floor(v), qPrintable(QString::number(v)));
}

void tst_ThreadTimeline::deletedWhileTheReplayRuns()
{
    TimelineRig rig;
    rig.Write(TimelineRows(500));
    rig.source->m_nSampleRate = 20000;
    rig.source->m_bLoop = true;
    rig.system.LaunchSimulationSender(new IdleWorker);
    rig.system.StartSimulationSender();
    QVERIFY(rig.Start());
    for (int i = 0; i < 50; ++i) {
        auto timeline = std::make_unique<CChartCSVTimeline>();
        timeline->BindSource(TimelineRig::kSourceId);
        timeline->StepRow(+1);
        timeline.reset();
        QVERIFY(rig.Registered() != timeline.get() || !rig.Registered());
    }
    QVERIFY(!rig.Registered());
}

// Play after the play-head was dragged back went on from where the replay had
// stopped, not from the row shown.
void tst_ThreadTimeline::playGoesOnFromTheSteppedRow()
{
    TimelineRig rig;
    rig.Write(TimelineRows(300));
    rig.source->m_nSampleRate = 2000;
    rig.system.LaunchSimulationSender(new IdleWorker);
    rig.system.StartSimulationSender();
    QVERIFY(rig.Start());
    rig.source->GetReceiver()->SetSampleRate(2000);
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    // the replay reaches the end of the file and the live system stops
    QTRY_COMPARE_WITH_TIMEOUT(rig.Received().size(), 300, 20000);
    rig.system.GetSimulationSender()->Pause();

    QVERIFY(t.StepTo(168));
    QCOMPARE(rig.Received().size(), 301);
    QCOMPARE(rig.Received().last(), 268.0);
    QCOMPARE(rig.system.ResumeSimulationSender(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Received().size(), 301 + 131, 20000);
    const QList<double> played = rig.Received().mid(301);
    for (int i = 0; i < played.size(); ++i)
        QCOMPARE(played[i], 269.0 + i);
    vx::ModelLocker lock(vx::ModelLock());
    QCOMPARE(t.m_nCurrentRow, 299);
}

QTEST_MAIN(tst_ThreadTimeline)
#include "tst_thread_timeline.moc"
