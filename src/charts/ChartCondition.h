#pragma once
// The helper of a condition monitor chart: tests that each compare the latest
// value of one sensor element with a threshold, and actions fired while every
// test holds. Values arrive on the receiving threads through the value
// distribution; the lists, the tests' flags and the actions' latches are walked
// and replaced under the chart's lock (ListLock).

#include "charts/ChartHelper.h"
#include "model/DataConnectInfo.h"
#include "model/NodeList.h"
#include "platform/Color.h"

#include <QFont>
#include <QString>
#include <mutex>

enum ConditionOperator : qint32 { CONDITION_EQUAL = 0, CONDITION_LESS = 1, CONDITION_GREATER = 2 };
enum ConditionActionType : qint32 {
    CONDITION_PLAY_SOUND = 1,
    CONDITION_DISPLAY_EVENT = 2,
    CONDITION_LOG_EVENT = 3,
    CONDITION_SYSTEM_EVENT = 4,
    CONDITION_SEND_COMMAND = 5,
};

// A text style of the monitor's state line.
class CInfoText : public CNode
{
public:
    // Text-drawing format: centred both ways on a single line, not clipped.
    static constexpr qint32 kCentredFormat = 293;

    CInfoText() { SetDefaults(); }

    void SetDefaults();
    void SetWeight(qint32 weight);
    // A font chosen by the user: face, weight, character height and italic flag.
    void SetFromFont(const QFont& font);
    void CopyFrom(const CInfoText& other);
    void RecreateFont();
    void Serialize(CArchive& ar);
    const QFont& Font() const { return m_font; }

    bool m_bTransparent = false;
    bool m_bItalic = false;
    qint32 m_nHeight = 18;     // positive: cell height; negative: character height
    qint32 m_nWeight = 400;
    qint32 m_nFormat = kCentredFormat;
    COLORREF m_crText = 0;
    COLORREF m_crBackground = 0xFFFFFF;
    QString m_strFace = QStringLiteral("Arial");

private:
    QFont m_font;
};

class CChartConditionTest : public CNode
{
public:
    CChartConditionTest() = default;

    void CopyFrom(const CChartConditionTest& other);
    void Serialize(CArchive& ar);

    CDataConnectInfo m_connection;   // the element that feeds the test
    qint32 m_nValueKind = 0;         // only 0 (the raw value) is evaluated
    double m_dThreshold = 0.0;
    double m_dSpare = 0.0;           // stored and copied only
    QString m_strSpare1;
    QString m_strSpare2;
    qint32 m_nOperator = CONDITION_EQUAL;
    QString m_strName;
    bool m_bSatisfied = false;       // run time
};

class CChartConditionAction : public CNode
{
public:
    CChartConditionAction() = default;

    // A sound action plays at its first firing, then (when repeating) at most once
    // per repeat interval. A send action's command is due once for each new firing
    // (the monitor entering its triggered state, or a manual trigger); the target's
    // sender takes it (TakeSendsDue). Other types do nothing. Returns 0.
    int Fire(bool newFiring = true);
    // The firings whose command has not gone out yet; zero afterwards.
    int TakeSendsDue();
    // Clears the latch and the last play time.
    void Reset();
    // Checks the sound file of a sound action once, so that a missing or unplayable
    // file is reported when the action is made or loaded rather than when it fires.
    void OpenSound();
    void CopyFrom(const CChartConditionAction& other);
    void Serialize(CArchive& ar);

    qint32 m_nType = CONDITION_PLAY_SOUND;
    QString m_strName;
    QString m_strSoundFile;
    QString m_strSoundTitle;         // file name with extension
    bool m_bPlayOnce = true;
    bool m_bFired = false;           // run time latch
    double m_dRepeatInterval = 500.0;
    double m_dLastPlayTime = 0.0;    // tick (ms), run time
    qint32 m_nTargetId = 0;          // command target of a send action
    QString m_strCommandText;
    double m_dSpare = 0.0;           // stored and copied only
    qint32 m_nPlays = 0;             // run time: sounds started
    qint32 m_nSendsDue = 0;          // run time: firings whose command is still to go out

private:
    void PlaySound();
    // False (after one activity-log line per action) when the file is missing or no WAV.
    bool SoundUsable();
    int m_nSoundChecked = 0;         // run time: 0 not yet, 1 usable, -1 reported
    bool m_bNoOutputReported = false;
};

class CChartCondition : public CChartHelper
{
public:
    enum State : quint8 { Normal = 0, Triggered = 1 };
    // The top-left area that triggers the monitor by hand.
    static constexpr int kCornerWidth = 50;
    static constexpr int kCornerHeight = 40;

    CChartCondition();
    ~CChartCondition() override;

    // Re-evaluates the test with that id against the value; when every test holds the
    // monitor is triggered and fires its actions, else it is normal. Returns 0.
    int OnValue(qint32 testId, double value);

    // As a chart: every test listens to its element, its id the channel of its values.
    std::vector<ChartBinding> Bindings() const override;
    void OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item) override;
    void Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item) override;
    bool OnValue(int channel, double value, ChartValueRow& row) override;
    bool DrawsOverCanvas() const override { return true; }
    // Manual trigger: resets and fires every action. Returns 0.
    int TriggerAll();
    // 9 when the canvas point lies in the top-left corner of the chart, else 0.
    int HitTest(const QPoint& canvasPoint) const;
    // A deep copy of another monitor's texts, styles, tests and actions (not the state).
    void CopyFrom(const CChartCondition& other);
    void Serialize(CArchive& ar);

    void DrawDynamic(QPainter& painter) override;
    bool OnMouseDown(const QPoint& at, unsigned flags) override;

    // The chart's lock, or the monitor's own while it belongs to no chart.
    std::mutex& ListLock() const;

    CNodeList m_tests;     // CChartConditionTest, owned
    CNodeList m_actions;   // CChartConditionAction, owned
    QString m_strNormalText = QStringLiteral("Normal");
    QString m_strTriggeredText = QStringLiteral("Triggered");
    CInfoText m_normalStyle;
    CInfoText m_triggeredStyle;
    bool m_bEnabled = true;   // a UDP target sends the monitor's command actions while set
    quint8 m_nState = Normal;

private:
    void SetState(quint8 state);
    // The activity log's line for a firing.
    void LogFiring(bool manual) const;
    mutable std::mutex m_ownLock;
};
