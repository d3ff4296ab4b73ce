#pragma once
// The helper of a condition monitor chart: tests that each compare the latest
// value of one sensor element with a threshold, and actions fired while every
// test holds. Values arrive on the receiving threads through the value
// distribution, under vx::ModelLock(); replacing the tests or actions takes the
// same lock.

#include "charts/ChartHelper.h"
#include "model/DataConnectInfo.h"
#include "model/NodeList.h"

#include <QString>

enum ConditionOperator : qint32 { CONDITION_EQUAL = 0, CONDITION_LESS = 1, CONDITION_GREATER = 2 };
enum ConditionActionType : qint32 {
    CONDITION_PLAY_SOUND = 1,
    CONDITION_DISPLAY_EVENT = 2,
    CONDITION_LOG_EVENT = 3,
    CONDITION_SYSTEM_EVENT = 4,
    CONDITION_SEND_COMMAND = 5,
};

class CChartConditionTest : public CNode
{
public:
    CChartConditionTest() = default;

    CDataConnectInfo m_connection;   // the element that feeds the test
    qint32 m_nValueKind = 0;         // only 0 (the raw value) is evaluated
    double m_dThreshold = 0.0;
    qint32 m_nOperator = CONDITION_EQUAL;
    QString m_strName;
    bool m_bSatisfied = false;       // run time
};

class CChartConditionAction : public CNode
{
public:
    CChartConditionAction() = default;

    // A sound action plays at its first firing, then (when repeating) at most once
    // per repeat interval; other types do nothing here. Returns 0.
    int Fire();
    // Clears the latch and the last play time.
    void Reset();

    qint32 m_nType = CONDITION_PLAY_SOUND;
    QString m_strName;
    QString m_strSoundFile;
    bool m_bPlayOnce = true;
    bool m_bFired = false;           // run time latch
    double m_dRepeatInterval = 500.0;
    double m_dLastPlayTime = 0.0;    // tick (ms), run time
    qint32 m_nTargetId = 0;          // command target of a send action
    QString m_strCommandText;
    qint32 m_nPlays = 0;             // run time: sounds started

private:
    void PlaySound();
};

class CChartCondition : public CChartHelper
{
public:
    enum State : quint8 { Normal = 0, Triggered = 1 };

    CChartCondition() = default;
    ~CChartCondition() override;

    // Re-evaluates the test with that id against the value; when every test holds the
    // monitor is triggered and fires its actions, else it is normal. Returns 0.
    int OnValue(qint32 testId, double value);
    // Manual trigger: resets and fires every action. Returns 0.
    int TriggerAll();

    CNodeList m_tests;     // CChartConditionTest, owned
    CNodeList m_actions;   // CChartConditionAction, owned
    QString m_strNormalText = QStringLiteral("Normal");
    QString m_strTriggeredText = QStringLiteral("Triggered");
    bool m_bEnabled = true;   // a UDP target sends the monitor's command actions while set
    quint8 m_nState = Normal;
};
