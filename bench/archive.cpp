// Saves and opens a large project: 50 UDP sources with 20 templates of 10 elements
// each, and 50 UDP targets with 50 commands each. Prints the file size and the median
// of several runs of: building the archive in memory, saving it to a file, opening it
// into a fresh document (reading, registering, starting 100 threads, re-linking) and
// stopping that project (stopping and joining those threads). Open and stop are timed
// apart, each on a document of its own, so no run pays for an earlier one.

#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/DisplayTab.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSources = 50;
constexpr int kTemplates = 20;
constexpr int kElements = 10;
constexpr int kTargets = 50;
constexpr int kCommands = 50;
constexpr int kRuns = 7;

void BuildLargeProject(CMainFrameCore& frame, CbvxlinkDoc& doc)
{
    for (int i = 0; i < kSources; ++i) {
        auto* source = new CUDPSource;
        source->id = 1 + i;
        source->m_strName = QStringLiteral("Source %1").arg(i);
        source->m_nPort = 0;   // any free port when the project is opened
        source->m_bCommaDelimited = true;
        source->m_pSystem = &doc.System();
        for (int t = 0; t < kTemplates; ++t) {
            CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("Template %1").arg(t));
            item->m_strExtName = QStringLiteral("$T%1").arg(t);
            item->m_nExternalId = t + 1;
            for (int e = 0; e < kElements; ++e)
                item->AddElement(e, QStringLiteral("value %1").arg(e));
        }
        frame.m_udpManager.m_sources.AddTail(source);
    }
    for (int i = 0; i < kTargets; ++i) {
        auto* target = new CUDPTarget;
        target->id = 1 + i;
        target->m_strName = QStringLiteral("Target %1").arg(i);
        target->m_strIPAddress = QStringLiteral("127.0.0.1");
        target->m_nPort = 9;
        for (int c = 0; c < kCommands; ++c)
            target->AddCommand(c + 1, QStringLiteral("command %1").arg(c), QStringLiteral("$CMD,%1,%2").arg(i).arg(c));
        frame.m_udpManager.m_targets.AddTail(target);
    }
    frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    return n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
}

double ElapsedMs(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

double MedianMs(const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i)
        ms.push_back(ElapsedMs(run));
    return Median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bvxl"));

    CMainFrameCore frame;
    CbvxlinkDoc doc(frame);
    BuildLargeProject(frame, doc);

    qint64 bytes = 0;
    const double archiveMs = MedianMs([&] {
        CArchive ar;
        doc.Serialize(ar);
        bytes = ar.Data().size();
    });
    bool ok = true;
    const double saveMs = MedianMs([&] { ok = doc.OnSaveDocument(path) && ok; });

    // each run opens into a document that never held a project, then stops it
    std::vector<double> openRuns, stopRuns;
    int sources = 0, targets = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto openFrame = std::make_unique<CMainFrameCore>();
        auto opened = std::make_unique<CbvxlinkDoc>(*openFrame);
        openRuns.push_back(ElapsedMs([&] { ok = opened->OnOpenDocument(path) && ok; }));
        sources = openFrame->m_dataSourceMgr.GetCount();
        targets = openFrame->m_dataTargetMgr.GetCount();
        ok = ok && sources == kSources && targets == kTargets;
        stopRuns.push_back(ElapsedMs([&] { opened->StopSystem(); }));
        opened.reset();
    }
    const double openMs = Median(openRuns);
    const double stopMs = Median(stopRuns);

    std::printf("project: %d UDP sources x %d templates x %d elements, %d UDP targets x %d commands\n", kSources,
                kTemplates, kElements, kTargets, kCommands);
    std::printf("file size:            %lld bytes\n", static_cast<long long>(bytes));
    std::printf("median of %d runs\n", kRuns);
    std::printf("archive in memory:    %8.1f ms\n", archiveMs);
    std::printf("save to file:         %8.1f ms\n", saveMs);
    std::printf("open into a fresh document (read, start, re-link): %8.1f ms (%.1f..%.1f)\n", openMs,
                *std::min_element(openRuns.begin(), openRuns.end()), *std::max_element(openRuns.begin(), openRuns.end()));
    std::printf("stop (%d sources and %d targets stopped and joined): %8.1f ms (%.1f..%.1f)\n", sources, targets, stopMs,
                *std::min_element(stopRuns.begin(), stopRuns.end()), *std::max_element(stopRuns.begin(), stopRuns.end()));
    if (!ok) {
        std::fprintf(stderr, "the project did not save and open as expected\n");
        return 1;
    }
    return 0;
}
