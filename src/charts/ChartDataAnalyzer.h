#pragma once
// The helper of a data analyzer chart: a placeholder component that shows its
// name in the middle of its frame, keeps the place of a future sensor binding and
// stores a record of reserved zeros.

#include "charts/ChartHelper.h"

#include <QtGlobal>

class CArchive;
class CDataSourceVL;

class CChartDataAnalyzer : public CChartHelper
{
public:
    static constexpr int kRecordBytes = 5 * 4 + 5 * 8 + 4 + 5;

    // Writes the reset notice to the activity log; nothing else changes.
    void Reset();
    void ResetRun() override { Reset(); }
    bool DrawsOverCanvas() const override { return true; }
    // Five ints, five doubles, one int and five bools, all reserved: zeros written,
    // whatever is read dropped.
    void Serialize(CArchive& ar);
    // "Data Analyzer Component", centred on the chart.
    void DrawStatic(QPainter& painter) override;

    qint32 m_nSourceId = 0;   // nothing sets it yet
    qint32 m_nSensorId = 0;
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time
};
