#pragma once
// The helper of a CSV timeline chart: the file of one CSV source shown as a time
// bar. So far only what the source's replay reads and writes: where the replay
// stands (row and time, the text of the last row) and the row at which the replay
// holds while the timeline's cursors are independent.
//
// Threads: the replay thread and the user-interface thread (stepping, drawing)
// both read and write these fields under vx::ModelLock().

#include "charts/ChartHelper.h"

#include <QString>
#include <QtGlobal>

class CChartCSVTimeline : public CChartHelper
{
public:
    CChartCSVTimeline() = default;

    bool m_bRowLimitOn = false;   // the replay holds once the current row reaches the limit
    qint32 m_nCurrentRow = 0;     // rows replayed or stepped to
    qint32 m_nReplayLimit = 0;
    QString m_strStatusText;      // the last row, as it stood in the file
    qint32 m_nTimeColumn = -1;    // column holding the time in ms; negative: none
    double m_dCurrentTime = 0.0;  // ms
    float m_fSamplePeriod = 0.0f; // ms per row, for a file without a time column
    qint32 m_nSourceId = 0;       // registry id of the bound CSV source
};
