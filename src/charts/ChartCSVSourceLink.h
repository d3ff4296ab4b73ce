#pragma once
// What a CSV timeline needs of the CSV source it is bound to. The sources live in a
// layer above the charts, so the source implements this and installs a lookup by
// registry id; the timeline keeps only the id and looks the source up each time,
// so it never holds a source that was deleted meanwhile.
//
// User-interface thread, except where noted.

#include <QString>
#include <QtGlobal>

class CChartCSVTimeline;

class ICsvTimelineSource
{
public:
    virtual ~ICsvTimelineSource() = default;

    virtual QString TimelineSourceName() const = 0;
    // The full path first, then the file name (relative to the current folder).
    virtual QString TimelineFilePath() const = 0;
    virtual QString TimelineFileName() const = 0;
    virtual bool TimelineHeaderRow() const = 0;
    virtual qint32 TimelineRowsPerSecond() const = 0;
    // The source's time column when it paces its replay by one, else -1.
    virtual qint32 TimelineTimeColumn() const = 0;
    // Whether the source has a replay thread whose file is open.
    virtual bool TimelineReplayOpen() const = 0;
    virtual bool TimelineLiveRuns() const = 0;

    // The timeline whose counters the replay moves; null clears it when it is
    // that timeline. Taken under vx::ModelLock().
    virtual void RegisterTimeline(CChartCSVTimeline* timeline) = 0;
    virtual void UnregisterTimeline(const CChartCSVTimeline* timeline) = 0;
    // One line of the file (line `row`, the next one starting at byte nextOffset),
    // read by the timeline itself, handed to the source's row processing as a
    // stepped row (subscribers get its values; the replay's counters stay). The
    // replay goes on from the line after it, as from where the play-head stands.
    virtual void HandSteppedLine(const QString& line, qint32 row, qint64 nextOffset) = 0;
    // The transport buttons: the source's data reset (its replay from the top),
    // the live system's run or stop.
    virtual void ResetReplay() = 0;
    virtual void ToggleLiveSystem() = 0;
};

// The source with that registry id, or null (no CSV source has it, or no lookup is
// installed).
using CsvTimelineSourceLookup = ICsvTimelineSource* (*)(qint32 id);
void SetCsvTimelineSourceLookup(CsvTimelineSourceLookup lookup);
ICsvTimelineSource* FindCsvTimelineSource(qint32 id);
