#include "charts/ChartCondition.h"

#include "platform/Clock.h"
#include "platform/Logging.h"

int CChartConditionAction::Fire()
{
    if (m_nType != CONDITION_PLAY_SOUND)
        return 0;
    if (m_bPlayOnce) {
        if (!m_bFired) {
            m_bFired = true;
            PlaySound();
        }
        return 0;
    }
    const double now = double(vx::TickMs());
    if (!m_bFired) {
        m_bFired = true;
        PlaySound();
    } else if (now - m_dLastPlayTime > m_dRepeatInterval) {
        m_dLastPlayTime = double(vx::TickMs());
        m_bFired = true;
        PlaySound();
    }
    return 0;
}

void CChartConditionAction::Reset()
{
    m_bFired = false;
    m_dLastPlayTime = 0.0;
}

void CChartConditionAction::PlaySound()
{
    // The sound itself is started by the chart's own playback; this counts the start.
    ++m_nPlays;
    vx::Trace(lcCharts, QStringLiteral("Condition action %1: play \"%2\"\n").arg(id).arg(m_strSoundFile));
}

CChartCondition::~CChartCondition()
{
    m_tests.DeleteAll();
    m_actions.DeleteAll();
}

int CChartCondition::OnValue(qint32 testId, double value)
{
    if (m_tests.IsEmpty())
        return 0;
    auto* test = m_tests.FindAs<CChartConditionTest>(testId);
    if (!test)
        return 0;
    test->m_bSatisfied = false;
    if (test->m_nValueKind == 0) {
        switch (test->m_nOperator) {
        case CONDITION_EQUAL: test->m_bSatisfied = value == test->m_dThreshold; break;
        case CONDITION_LESS: test->m_bSatisfied = value < test->m_dThreshold; break;
        case CONDITION_GREATER: test->m_bSatisfied = value > test->m_dThreshold; break;
        default: break;
        }
    }
    int satisfied = 0;
    for (CChartConditionTest* t : m_tests.Items<CChartConditionTest>())
        satisfied += t->m_bSatisfied ? 1 : 0;
    if (satisfied == m_tests.GetCount()) {
        m_nState = Triggered;
        for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
            action->Fire();
    } else {
        m_nState = Normal;
    }
    return 0;
}

int CChartCondition::TriggerAll()
{
    for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
        action->Reset();
    m_nState = Triggered;
    for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
        action->Fire();
    return 0;
}
