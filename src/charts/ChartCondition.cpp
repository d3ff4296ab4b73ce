/*
 * Watches sensor values against thresholds and fires sounds or commands once every test of a
 * monitor holds. A value enters through OnValue with a test's id as its channel, updates that
 * test's flag, and the count of met flags decides the state; entering or staying in the triggered
 * state runs Fire on the actions. Sounds go out from there, while commands are only counted until
 * TakeSendsDue collects them. Evaluation, manual trigger, copying and loading hold ListLock, a
 * plain mutex that must not be taken twice on one thread. Drawing shows the state's text and
 * style, and the kind entry at the end ties the monitor to creating, saving, copying and placing.
 */
#include "charts/ChartCondition.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "drawing/TGraphics.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

// Caps on the counts a record may carry; a damaged count is refused before any allocation.
constexpr qint32 kMaxTests = 10000;
constexpr qint32 kMaxActions = 10000;
// The smallest records: every string empty (one byte each).
constexpr qint32 kMinTestBytes = 4 * 4 + 2 * 8 + 3 + CDataConnectInfo::kRecordBytes;
// Adds up to 167 bytes in the order CChartConditionAction::Serialize writes: three integers, three
// strings, a flag, a double, an integer, a string, a double, then the filler of ten integers, ten
// doubles, five strings and five flags. A change to that record has to be made here too.
constexpr qint32 kMinActionBytes = 3 * 4 + 3 + 1 + 8 + 4 + 1 + 8 + 10 * 4 + 10 * 8 + 5 + 5;
// Firings of a send action that wait for the target's sender, at most.
constexpr qint32 kMaxSendsDue = 100;

// A RIFF/WAVE header, which is all the sound service plays.
bool IsWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 0 to 3 hold the RIFF tag, 4 to 7 a size that is not looked at, and 8 to 11 the WAVE
    // tag. A file shorter than twelve bytes fails the size test.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

// ---------------------------------------------------------------------------
// CInfoText

void CInfoText::SetDefaults()
{
    m_bTransparent = false;
    m_bItalic = false;
    m_nHeight = 18;
    m_nWeight = 400;
    m_nFormat = kCentredFormat;
    m_crText = 0;
    m_crBackground = 0xFFFFFF;
    m_strFace = QStringLiteral("Arial");
    // With the height of 18 set above, the font comes out at 18 * 4 / 5 = 14 pixels.
    RecreateFont();
}

// Font() hands out the cached m_font, so a weight assigned without this rebuild would not show in
// the drawn text.
void CInfoText::SetWeight(qint32 weight)
{
    m_nWeight = weight;
    RecreateFont();
}

// pixelSize() is -1 for a font sized in points, which is then converted at 96 dots per inch: 12
// points give 16 pixels, stored as -16, and RecreateFont takes that as 16 pixels without the cut
// for leading.
void CInfoText::SetFromFont(const QFont& font)
{
    m_strFace = font.family();
    m_nWeight = qint32(font.weight());
    // the chosen size is a character height, stored negative as the record keeps it
    m_nHeight = -(font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0));
    m_bItalic = font.italic();
    RecreateFont();
}

void CInfoText::CopyFrom(const CInfoText& other)
{
    m_bTransparent = other.m_bTransparent;
    m_bItalic = other.m_bItalic;
    m_crBackground = other.m_crBackground;
    m_crText = other.m_crText;
    m_nHeight = other.m_nHeight;
    m_nWeight = other.m_nWeight;
    m_nFormat = other.m_nFormat;
    m_strFace = other.m_strFace;
    // m_font is derived from the fields above, so it is rebuilt from them rather than copied.
    RecreateFont();
}

void CInfoText::RecreateFont()
{
    m_font = QFont(m_strFace);
    m_font.setStyleHint(QFont::SansSerif);
    // a cell height includes the internal leading, about a fifth of it
    // (in 64 bits: a damaged file can hold any height)
    const qint64 height = m_nHeight;
    // A height of 18 gives 14 pixels, -16 gives 16, and 0 gives 1, since a pixel size must be
    // above zero.
    const qint64 pixels = height > 0 ? qMax<qint64>(1, height * 4 / 5) : qMax<qint64>(1, -height);
    // The cap also brings the 64-bit value back into the range of int before the cast.
    m_font.setPixelSize(int(qMin<qint64>(pixels, 2000)));
    // A stored weight of 0 stands for normal, 400; other values are forced into 1 to 1000, the
    // range Qt accepts.
    m_font.setWeight(QFont::Weight(qBound(1, m_nWeight == 0 ? 400 : m_nWeight, 1000)));
    m_font.setItalic(m_bItalic);
}

void CInfoText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bItalic << m_bTransparent << qint32(m_crBackground) << qint32(m_crText) << m_nHeight << m_nWeight
           << m_nFormat << m_strFace;
        return;
    }
    // The colours travel as signed 32-bit integers, so they are read into locals and cast back,
    // which keeps their bits.
    qint32 background = 0;
    qint32 text = 0;
    ar >> m_bItalic >> m_bTransparent >> background >> text >> m_nHeight >> m_nWeight >> m_nFormat >> m_strFace;
    m_crBackground = COLORREF(background);
    m_crText = COLORREF(text);
    RecreateFont();
}

// ---------------------------------------------------------------------------
// CChartConditionTest

void CChartConditionTest::CopyFrom(const CChartConditionTest& other)
{
    // The id is copied too, because it is the channel by which values find the test. m_bSatisfied
    // is not, so a fresh copy stays unmet until a value of its own arrives.
    id = other.id;
    m_strName = other.m_strName;
    m_nValueKind = other.m_nValueKind;
    m_nOperator = other.m_nOperator;
    m_dThreshold = other.m_dThreshold;
    m_dSpare = other.m_dSpare;
    m_strSpare1 = other.m_strSpare1;
    m_strSpare2 = other.m_strSpare2;
    m_connection.CopyFrom(other.m_connection);
}

void CChartConditionTest::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << qint32(0) << id << m_nValueKind << m_nOperator << m_dThreshold << m_dSpare << m_strSpare1 << m_strSpare2
           << m_strName;
    } else {
        ar.ReadInt();   // always written as 0
        ar >> id >> m_nValueKind >> m_nOperator >> m_dThreshold >> m_dSpare >> m_strSpare1 >> m_strSpare2 >> m_strName;
        // The flag is not part of the record: a loaded test counts as unmet until its first value.
        m_bSatisfied = false;
    }
    // Both directions end with the connection, whose bytes kMinTestBytes counts through
    // kRecordBytes.
    m_connection.Serialize(ar);
}

// ---------------------------------------------------------------------------
// CChartConditionAction

int CChartConditionAction::Fire(bool newFiring)
{
    if (m_nType == CONDITION_SEND_COMMAND) {
        // an alarm goes out once per firing, not for every value that keeps the
        // condition met; a cap keeps a sender that never runs from piling them up
        if (newFiring && m_nSendsDue < kMaxSendsDue)
            ++m_nSendsDue;
        return 0;
    }
    if (m_nType != CONDITION_PLAY_SOUND)
        return 0;
    // The latch outlives the monitor's return to normal, so a play-once sound stays silent on
    // later firings until Reset or a load clears it.
    if (m_bPlayOnce) {
        if (!m_bFired) {
            m_bFired = true;
            PlaySound();
        }
        return 0;
    }
    if (!m_bFired) {
        m_bFired = true;
        PlaySound();
    } else if (double(vx::TicksSince(m_dLastPlayTime)) > m_dRepeatInterval) {
        // a tick difference, right across the 32-bit wrap of the tick
        m_dLastPlayTime = double(vx::TickMs());
        m_bFired = true;
        PlaySound();
    }
    return 0;
}

// The count is read and zeroed in two plain steps, while OnValue and TriggerAll raise it through
// Fire under the monitor's ListLock. A caller on another thread needs that lock, or a firing
// between the two steps would be lost.
int CChartConditionAction::TakeSendsDue()
{
    const int due = m_nSendsDue;
    m_nSendsDue = 0;
    return due;
}

// Commands still due, the play count and the verdict on the sound file stay as they are; only what
// holds back the next sound is cleared.
void CChartConditionAction::Reset()
{
    m_bFired = false;
    m_dLastPlayTime = 0.0;
}

// Names of up to three characters are skipped because PlaySound turns them into the beep, so there
// is no file to check.
void CChartConditionAction::OpenSound()
{
    if (m_nType == CONDITION_PLAY_SOUND && m_strSoundFile.size() > 3)
        SoundUsable();
}

// Firings can come with each value, so the file is opened once and the verdict kept in
// m_nSoundChecked, which nothing sets back to 0. A bad file therefore costs one log line per
// action object, not one per firing.
bool CChartConditionAction::SoundUsable()
{
    if (m_nSoundChecked == 0) {
        if (IsWaveFile(m_strSoundFile)) {
            m_nSoundChecked = 1;
        } else {
            m_nSoundChecked = -1;
            vx::WriteOutput(vx::OUTPUT_DESIGN,
                            QStringLiteral("Condition action \"%1\": the sound file %2 is missing or not a WAV file.")
                                .arg(m_strName, m_strSoundFile));
        }
    }
    return m_nSoundChecked > 0;
}

void CChartConditionAction::PlaySound()
{
    // Counted before the checks below, so a call that stops at an unusable file counts as well.
    ++m_nPlays;
    // short names sound the system beep, which the service plays for an empty name
    if (m_strSoundFile.size() < 4) {
        vx::Ui().PlaySound(QString());
        return;
    }
    if (!SoundUsable())
        return;
    if (!m_bNoOutputReported && !vx::Ui().HasAudioOutput()) {
        m_bNoOutputReported = true;
        vx::WriteOutput(vx::OUTPUT_DESIGN,
                        QStringLiteral("Condition action \"%1\": the sound %2 cannot be heard: this computer has no "
                                       "audio output.")
                            .arg(m_strName, m_strSoundFile));
    }
    // Reached without an audio output too: its absence is reported once, but the request still
    // goes to the service.
    vx::Ui().PlaySound(m_strSoundFile);
}

// The latch, last play time, due commands, play count and sound verdict are left out. A copy made
// into a new action has thus not fired yet and checks its sound file at the first play.
void CChartConditionAction::CopyFrom(const CChartConditionAction& other)
{
    id = other.id;
    m_nType = other.m_nType;
    m_strName = other.m_strName;
    m_strSoundFile = other.m_strSoundFile;
    m_strSoundTitle = other.m_strSoundTitle;
    m_bPlayOnce = other.m_bPlayOnce;
    m_dRepeatInterval = other.m_dRepeatInterval;
    m_nTargetId = other.m_nTargetId;
    m_strCommandText = other.m_strCommandText;
    m_dSpare = other.m_dSpare;
}

void CChartConditionAction::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << qint32(0) << m_nType << m_strName << m_strSoundFile << m_strSoundTitle << m_bPlayOnce
           << m_dRepeatInterval << m_nTargetId << m_strCommandText << m_dSpare;
        // Fixed filler that keeps the record's layout. The loading half has to read the same ten
        // integers, ten doubles, five strings and five flags, or the next record would start at
        // the wrong byte.
        for (int i = 0; i < 10; ++i)
            ar << qint32(0);
        for (int i = 0; i < 10; ++i)
            ar << 0.0;
        for (int i = 0; i < 5; ++i)
            ar << QString();
        for (int i = 0; i < 5; ++i)
            ar << false;
        return;
    }
    ar >> id;
    ar.ReadInt();   // always written as 0
    ar >> m_nType >> m_strName >> m_strSoundFile >> m_strSoundTitle >> m_bPlayOnce >> m_dRepeatInterval >> m_nTargetId
        >> m_strCommandText >> m_dSpare;
    for (int i = 0; i < 10; ++i)
        ar.ReadInt();
    for (int i = 0; i < 10; ++i)
        ar.ReadDouble();
    for (int i = 0; i < 5; ++i)
        ar.ReadString();
    for (int i = 0; i < 5; ++i)
        ar.ReadBool();
    // Run-time values are not in the record, so a loaded action may sound at its first firing.
    m_bFired = false;
    m_dLastPlayTime = 0.0;
}

// ---------------------------------------------------------------------------
// CChartCondition

CChartCondition::CChartCondition()
{
    // A COLORREF keeps red in its lowest byte, so 255 is pure red.
    m_triggeredStyle.m_crText = 255;
    // Goes through the setter because the style has already built its font at weight 400.
    m_triggeredStyle.SetWeight(700);
}

CChartCondition::~CChartCondition()
{
    m_tests.DeleteAll();
    m_actions.DeleteAll();
}

// Which mutex is returned depends on m_pChart, so the chart has to be set before other threads use
// the monitor and must not change while the lock is held. The mutex is not recursive: what runs
// under it, such as SetState, LogFiring and Fire, must not ask for it again.
std::mutex& CChartCondition::ListLock() const
{
    return m_pChart ? m_pChart->TraceLock() : m_ownLock;
}

void CChartCondition::SetState(quint8 state)
{
    // Values that leave the state as it was end here, so a fast sensor does not ask for a redraw
    // with each one.
    if (m_nState == state)
        return;
    m_nState = state;
    // This may run on a receiving thread with the lock held, so the chart is only marked and a
    // redraw requested; nothing is drawn here.
    if (m_pChart)
        m_pChart->MarkChanged();
    vx::Ui().RequestRedraw();
}

int CChartCondition::OnValue(qint32 testId, double value)
{
    std::lock_guard lock(ListLock());
    // An empty monitor must not trigger, although none of none would pass as all tests met. An
    // unknown id likewise leaves the state alone.
    if (m_tests.IsEmpty())
        return 0;
    auto* test = m_tests.FindAs<CChartConditionTest>(testId);
    if (!test)
        return 0;
    // Cleared first, so a value kind or operator that is not handled below leaves the test unmet
    // and holds back the trigger. A NaN value does the same for the three operators, as each
    // comparison with it is false.
    test->m_bSatisfied = false;
    if (test->m_nValueKind == 0) {
        switch (test->m_nOperator) {
        case CONDITION_EQUAL: test->m_bSatisfied = value == test->m_dThreshold; break;
        case CONDITION_LESS: test->m_bSatisfied = value < test->m_dThreshold; break;
        case CONDITION_GREATER: test->m_bSatisfied = value > test->m_dThreshold; break;
        default: break;
        }
    }
    // The other tests count with the result of their own last value. Take A > 10 and B < 5: A gets
    // 12 and B gets 7, one of two, normal; B then gets 3, two of two, triggered; A then gets 9 and
    // the monitor is normal again.
    int satisfied = 0;
    for (CChartConditionTest* t : m_tests.Items<CChartConditionTest>())
        satisfied += t->m_bSatisfied ? 1 : 0;
    if (satisfied == m_tests.GetCount()) {
        // a value that keeps the condition met fires the actions again, but only
        // entering the triggered state is a new firing
        const bool newFiring = m_nState != Triggered;
        // Has to follow the reading of newFiring, since the old state is gone after this call.
        SetState(Triggered);
        if (newFiring)
            LogFiring(false);
        for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
            action->Fire(newFiring);
    } else {
        // Only the state goes back; the actions keep their latches and the commands still due.
        SetState(Normal);
    }
    return 0;
}

// The tests are not consulted, so the next value may set the monitor back to normal. Resetting
// first lets a play-once sound be heard again, and passing true to Fire makes a command due even
// when the monitor was triggered already.
int CChartCondition::TriggerAll()
{
    std::lock_guard lock(ListLock());
    for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
        action->Reset();
    SetState(Triggered);
    LogFiring(true);
    for (CChartConditionAction* action : m_actions.Items<CChartConditionAction>())
        action->Fire(true);
    return 0;
}

void CChartCondition::LogFiring(bool manual) const
{
    const QString name = m_pChart ? m_pChart->m_strTitle : QString();
    // All three arguments go into one arg() call, so a chart title that itself contains %2 is not
    // filled in by the next argument.
    vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Condition monitor \"%1\" triggered%2: %3 action(s) fired.")
                                           .arg(name, manual ? QStringLiteral(" by hand") : QString(),
                                                QString::number(m_actions.GetCount())));
}

int CChartCondition::HitTest(const QPoint& canvasPoint) const
{
    if (!m_pChart)
        return 0;
    const RECT& rc = m_pChart->m_rcChart;
    const int x = canvasPoint.x();
    const int y = canvasPoint.y();
    const bool inside = rc.PtInRect(x, y);
    // Measured from the chart's corner on the canvas: with a large enough chart at (100, 200), the
    // point (149, 239) hits, while (150, 200) is 50 to the right and misses.
    return inside && x - rc.left < kCornerWidth && y - rc.top < kCornerHeight ? 9 : 0;
}

bool CChartCondition::OnMouseDown(const QPoint& at, unsigned /*flags*/)
{
    // Here the point is relative to the chart, so it is compared with the corner's size directly,
    // unlike in HitTest.
    if (at.x() >= 0 && at.y() >= 0 && at.x() < kCornerWidth && at.y() < kCornerHeight) {
        // TriggerAll has let go of the lock when it returns, which matters for the drawing that
        // follows, as DrawDynamic takes the same lock.
        TriggerAll();
        // a click comes on the user-interface thread, which may draw the chart at once
        if (m_pChart)
            m_pChart->Render();
    }
    // the chart is still selected as for any click
    return false;
}

void CChartCondition::CopyFrom(const CChartCondition& other)
{
    if (&other == this)
        return;
    // the other's lists are read under its lock, ours replaced under ours
    CNodeList tests;
    CNodeList actions;
    {
        // This lock ends with the block, before the monitor's own is taken. As the two are not
        // held together, two monitors copying from each other cannot deadlock.
        std::lock_guard lock(other.ListLock());
        for (const CChartConditionTest* t : other.m_tests.Items<CChartConditionTest>()) {
            auto* copy = new CChartConditionTest;
            copy->CopyFrom(*t);
            tests.AddTail(copy);
        }
        for (const CChartConditionAction* a : other.m_actions.Items<CChartConditionAction>()) {
            auto* copy = new CChartConditionAction;
            copy->CopyFrom(*a);
            actions.AddTail(copy);
        }
    }
    std::lock_guard lock(ListLock());
    m_strNormalText = other.m_strNormalText;
    m_strTriggeredText = other.m_strTriggeredText;
    m_normalStyle.CopyFrom(other.m_normalStyle);
    m_triggeredStyle.CopyFrom(other.m_triggeredStyle);
    m_tests.DeleteAll();
    m_actions.DeleteAll();
    for (CNode* t : tests.Items<CNode>())
        m_tests.AddTail(t);
    for (CNode* a : actions.Items<CNode>())
        m_actions.AddTail(a);
    // The nodes now belong to the member lists, so the temporary lists only let go of them;
    // deleting here would leave the members with dangling pointers.
    tests.RemoveAll();
    actions.RemoveAll();
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

void CChartCondition::Serialize(CArchive& ar)
{
    std::lock_guard lock(ListLock());
    if (ar.IsStoring()) {
        ar << qint32(0) << qint32(m_tests.GetCount()) << qint32(m_actions.GetCount()) << m_strNormalText
           << m_strTriggeredText;
        m_normalStyle.Serialize(ar);
        m_triggeredStyle.Serialize(ar);
        for (CChartConditionTest* t : m_tests.Items<CChartConditionTest>())
            t->Serialize(ar);
        for (CChartConditionAction* a : m_actions.Items<CChartConditionAction>())
            a->Serialize(ar);
        return;
    }
    ar.ReadInt();   // always written as 0
    const qint32 testCount = ar.ReadInt();
    const qint32 actionCount = ar.ReadInt();
    ar.CheckCount(testCount, kMaxTests, kMinTestBytes, "condition test");
    ar.CheckCount(actionCount, kMaxActions, kMinActionBytes, "condition action");
    // Each count may fit alone while both together do not: with 20000 bytes left, 100 actions need
    // at least 16700, which leaves 3300 for the tests. The sum is made in 64 bits, and the checks
    // come before the old lists are deleted.
    ar.CheckCount(qint64(testCount) * kMinTestBytes + qint64(actionCount) * kMinActionBytes, ar.BytesLeft(), 1,
                  "condition record");
    ar >> m_strNormalText >> m_strTriggeredText;
    m_normalStyle.Serialize(ar);
    m_triggeredStyle.Serialize(ar);
    m_tests.DeleteAll();
    m_actions.DeleteAll();
    for (qint32 i = 0; i < testCount; ++i) {
        // The unique_ptr owns the test until the list takes it, so a read that ends in an
        // exception leaks nothing.
        auto test = std::make_unique<CChartConditionTest>();
        test->Serialize(ar);
        m_tests.AddTail(test.release());
    }
    for (qint32 i = 0; i < actionCount; ++i) {
        auto action = std::make_unique<CChartConditionAction>();
        action->Serialize(ar);
        // Needs the type and file name, so it follows Serialize; a bad sound file is then logged
        // at loading.
        action->OpenSound();
        m_actions.AddTail(action.release());
    }
    // The state is not stored. It is set directly, without the redraw request SetState would make.
    m_nState = Normal;
}

void CChartCondition::DrawDynamic(QPainter& painter)
{
    // the state's fill covers the whole chart, so the counters are drawn after it
    // each time rather than kept in the cached picture under it
    if (!m_pChart)
        return;
    const RECT& b = m_pChart->m_rcBitmap;
    const QRect rc(0, 0, b.Width(), b.Height());
    const bool triggered = m_nState == Triggered;
    const CInfoText& style = triggered ? m_triggeredStyle : m_normalStyle;
    const QString& text = triggered ? m_strTriggeredText : m_strNormalText;
    int tests = 0;
    int actions = 0;
    {
        // Held just for the two counts, so receiving threads do not wait for the painting.
        std::lock_guard lock(ListLock());
        tests = m_tests.GetCount();
        actions = m_actions.GetCount();
    }
    painter.save();
    if (!style.m_bTransparent)
        painter.fillRect(rc, vx::ToQColor(style.m_crBackground));
    painter.setFont(style.Font());
    painter.setPen(vx::ToQColor(style.m_crText));
    CTGraphics::DrawTextLine(painter, rc, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    QFont counters(QStringLiteral("Arial"));
    counters.setStyleHint(QFont::SansSerif);
    counters.setPixelSize(11);
    painter.setFont(counters);
    painter.setPen(Qt::black);
    // drawText expects a baseline, so the font's ascent is added to the top of a band 20 pixels
    // above the lower edge: in a chart 200 high the line starts at 180.
    const int baseline = rc.height() - 20 + QFontMetrics(counters).ascent();
    painter.drawText(10, baseline, QStringLiteral("Tests: %1").arg(tests));
    painter.drawText(rc.width() - 80, baseline, QStringLiteral("Actions: %1").arg(actions));
    painter.restore();
}

// ---------------------------------------------------------------------------
// The monitor as a chart

std::vector<ChartBinding> CChartCondition::Bindings() const
{
    // The test's id goes out as the channel and comes back in OnBound and OnValue, so ids must be
    // unique within a monitor.
    std::vector<ChartBinding> bindings;
    for (const CChartConditionTest* test : m_tests.Items<CChartConditionTest>()) {
        const CDataConnectInfo& c = test->m_connection;
        bindings.push_back(ChartBinding::Of(c.m_nSourceId, c.m_nSensorItemId, c.m_nElement, test->id));
    }
    return bindings;
}

void CChartCondition::OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item)
{
    // a reopened monitor watches its sensors as it did when saved
    if (auto* test = m_tests.FindAs<CChartConditionTest>(binding.channel)) {
        test->m_connection.m_pSourceEntry = entry;
        test->m_connection.m_pSensorItem = item;
    }
}

// The tests only borrow these pointers, so they are cleared here before they can dangle. Either
// argument may be null, and a null one clears nothing.
void CChartCondition::Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item)
{
    for (CChartConditionTest* test : m_tests.Items<CChartConditionTest>()) {
        CDataConnectInfo& c = test->m_connection;
        if (entry && c.m_pSourceEntry == entry)
            c.m_pSourceEntry = nullptr;
        if (item && c.m_pSensorItem == item)
            c.m_pSensorItem = nullptr;
    }
}

bool CChartCondition::OnValue(int channel, double value, ChartValueRow&)
{
    // The two-argument overload does the work and takes ListLock, so the caller must not hold it.
    OnValue(qint32(channel), value);
    return true;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CChart::CreateCondition(const RECT& rc)
{
    return AdoptOver(new CChartCondition, rc);
}

namespace {

CChartHelper* CreateCondition(CChart& chart)
{
    auto* condition = new CChartCondition;
    // Set before the helper is filled, so that Serialize locks the chart's mutex rather than the
    // monitor's own.
    condition->m_pChart = &chart;
    return condition;
}

void SerializeCondition(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    // The cast is unchecked: it relies on the kind entry pairing this function with
    // CreateCondition.
    static_cast<CChartCondition&>(helper).Serialize(ar);
}

bool CopyCondition(CChart& destination, const CChart& source)
{
    const auto* from = source.HelperAs<CChartCondition>();
    if (!from)
        return false;
    auto* to = destination.HelperAs<CChartCondition>();
    // An existing monitor is reused and its contents replaced; a helper of another kind, or none,
    // gives way to a new monitor.
    if (!to) {
        to = new CChartCondition;
        destination.ReplaceHelper(to);
    }
    // Comes before CopyFrom, which locks through the chart and invalidates its cached picture.
    to->m_pChart = &destination;
    to->CopyFrom(*from);
    return true;
}

void PlaceCondition(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(300, 200);
    chart.m_strTitle = QStringLiteral("Conditions Test (ID: %1)").arg(chart.id);
    chart.CreateCondition(rc);
    chart.Create(at.view, at.system, rc);
}

} // namespace

// A const at namespace scope is local to its source file by default; extern lets the entry be
// linked from elsewhere.
extern const ChartKindEntry kConditionKind{.kind = CHART_CONDITION,
                                           .paletteLabel = "Conditions Test",
                                           .create = &CreateCondition,
                                           .serialize = &SerializeCondition,
                                           .copy = &CopyCondition,
                                           .paletteImage = -1,
                                           .place = &PlaceCondition};
