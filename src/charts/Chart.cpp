#include "charts/Chart.h"

#include "charts/ChartHelper.h"
#include "charts/ChartTrace.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "platform/Archive.h"

CChart::~CChart()
{
    delete m_pHelper;
    m_demoTraces.DeleteAll();
    m_dataTraces.DeleteAll();
}

void CChart::Serialize(CArchive& ar)
{
    // The chart record comes with the charts' own work; until then a project
    // holding charts is refused rather than misread.
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic, QStringLiteral("Charts cannot be saved by this version yet."));
    ar.ThrowBadData(QStringLiteral("Charts cannot be read by this version yet"));
}

ChartTrace* CChart::FindTraceById(qint32 sourceId, qint32 sensorKey, qint32 element) const
{
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        if (trace->m_nSensorKey == sensorKey && trace->m_nSourceId == sourceId && trace->m_nElement == element)
            return trace;
    return nullptr;
}

ChartTrace* CChart::FindTraceByName(qint32 sourceId, const QString& name, qint32 element) const
{
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        if (trace->m_strName.compare(name, Qt::CaseInsensitive) == 0 && trace->m_nSourceId == sourceId
            && trace->m_nElement == element)
            return trace;
    return nullptr;
}

int CChart::AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value)
{
    vx::ModelLocker lock(vx::ModelLock());
    const double time = m_pSystem ? m_pSystem->GetRunTimeMs() : 0.0;
    ChartTrace* trace = sensorKey > 0 ? FindTraceById(sourceId, sensorKey, element)
                                      : FindTraceByName(sourceId, sensorName, element);
    if (!trace)
        return 0;
    trace->Push(value, time);
    return 1;
}

int CChart::DeleteAllTraces()
{
    vx::ModelLocker lock(vx::ModelLock());
    m_dataTraces.DeleteAll();
    return 0;
}

int CChart::Reset()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        trace->ResetDataBuffer();
    if (m_pHelper && (m_nKind == CHART_CSVTIMELINE || m_nKind == CHART_ANALYZER))
        m_pHelper->Reset();
    return 0;
}

void CChart::MoveTo(qint32 x, qint32 y)
{
    m_rcChart.MoveTo(x, y);
    m_rcBitmap.MoveTo(x, y);
    UpdateFrameRects();
}

void CChart::UpdateFrameRects()
{
    const RECT& r = m_rcChart;
    m_rcInnerFrame = r.Inflated(-kFrameMargin);
    m_rcOuterFrame = r.Inflated(kFrameMargin);
    const RECT& o = m_rcOuterFrame;
    const RECT& i = m_rcInnerFrame;
    m_rcHandles[0] = RECT{o.left, o.top, i.left, i.top};
    m_rcHandles[1] = RECT{i.right, o.top, o.right, i.top};
    m_rcHandles[2] = RECT{i.right, i.bottom, o.right, o.bottom};
    m_rcHandles[3] = RECT{o.left, i.bottom, i.left, o.bottom};
}

void CChart::SetHelper(CChartHelper* helper)
{
    if (helper == m_pHelper)
        return;
    delete m_pHelper;
    m_pHelper = helper;
    if (m_pHelper)
        m_pHelper->m_pChart = this;
}
