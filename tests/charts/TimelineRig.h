#pragma once
// A CSV source registered with a main frame, with a replay thread and the template
// "A" (elements 0 and 1) whose element 1 a line chart's trace records, and a chart
// of the timeline kind laid out 870 x 120: what the timeline tests bind and step.

#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "charts/ChartTrace.h"
#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

class TimelineRig
{
public:
    static constexpr qint32 kSourceId = 5;
    static constexpr int kWidth = 870;   // a bar of 800 pixels
    static constexpr int kHeight = 120;

    TimelineRig()
    {
        source = std::make_unique<CCSVSource>();
        source->id = kSourceId;
        source->m_strName = QStringLiteral("CSVSource1");
        source->m_pSystem = &system;
        source->m_bUseTimeColumn = false;
        source->m_pMainFrame = &frame;
        frame.m_dataSourceMgr.AddSource(kSourceId, SOURCE_CSV, source.get());
        item = source->AddSensor(0, QStringLiteral("A"));
        item->m_strExtName = QStringLiteral("A");
        item->AddElement(0, QStringLiteral("time"));
        item->AddElement(1, QStringLiteral("value"));
        recorder.id = 1;
        recorder.m_nKind = CHART_LINE;
        recorder.m_pSystem = &system;
        auto* trace = new ChartTrace;
        trace->SetCapacity(4000);
        trace->m_nSourceId = kSourceId;
        trace->m_strName = QStringLiteral("A");
        trace->m_nElement = 1;
        recorder.m_dataTraces.AddTail(trace);
        item->Subscribe(SUBSCRIBER_CHART, recorder.id, 1, &recorder, false);
        chart.id = 2;
        chart.SetKind(CHART_CSVTIMELINE);
        chart.CreateCSVTimeline(RECT{0, 0, kWidth, kHeight});
        Timeline().LayoutIn(RECT{0, 0, kWidth, kHeight});
    }
    ~TimelineRig()
    {
        source->StopThread();
        system.StopSimulationSender();
    }

    CChartCSVTimeline& Timeline() { return *chart.HelperAs<CChartCSVTimeline>(); }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("rows.csv"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        source->SetFile(path, name);
        return path;
    }
    // The replay thread, holding until the live system runs.
    bool Start()
    {
        source->CreateStartEvent();
        return source->StartReceiverThread(&owner) && source->Start() == START_SUCCESS;
    }
    // Values element 1 received, oldest first.
    QList<double> Received()
    {
        vx::ModelLocker lock(vx::ModelLock());
        const ChartTrace* trace = recorder.m_dataTraces.FirstAs<ChartTrace>();
        QList<double> out;
        for (int i = 0; i < trace->Held(); ++i)
            out << trace->m_values[size_t(i)];
        return out;
    }
    CChartCSVTimeline* Registered()
    {
        vx::ModelLocker lock(vx::ModelLock());
        return source->m_pTimeline;
    }

    QTemporaryDir dir;
    CFrameLinks frame;
    CSystem system;
    QObject owner;
    CChart recorder;
    std::unique_ptr<CCSVSource> source;
    CUDPSourceSensorItem* item = nullptr;
    CChart chart;   // goes before the source it may be registered with
};

// "A,<time>,<value>" rows: times 0, 10, 20 ... and values 100, 101, ...
inline QByteArray TimelineRows(int n, const char* end = "\n", bool header = false)
{
    QByteArray bytes = header ? QByteArray("key,time,value") + end : QByteArray();
    for (int i = 0; i < n; ++i)
        bytes += "A," + QByteArray::number(i * 10) + "," + QByteArray::number(100 + i) + end;
    return bytes;
}
