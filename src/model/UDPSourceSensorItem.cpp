/*
 * Takes the texts of one received row, turns them into numbers on demand and hands them to the
 * consumers subscribed to a sensor template. A row passes through SetValueTexts, which stores the
 * texts, and then DistributeValues, which walks the subscribers and feeds each consumer according
 * to its category. Bit masks valid for one distribution let consumers of the same element share a
 * single conversion. Scroll texts are queued during the walk and written after it, and stacked
 * windows read a double-buffered row that is swapped at the end. The model lock is taken again
 * inside calls that already hold it, so it has to be recursive.
 */
#include "model/UDPSourceSensorItem.h"

#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/BVComponent.h"
#include "model/CircularTextBuffer.h"
#include "model/CommandTarget.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

// Least bytes of one stored element: number, two one-byte strings, four doubles,
// four reserved integers and the reserved bool.
constexpr qint32 kMinElementBytes = 4 + 1 + 1 + 4 * 8 + 4 * 4 + 1;

// Copies a row's text into the string's own storage. Sharing it instead would make
// the receiver's reused field list, and then this string, allocate anew every row.
void CopyText(QString& to, const QString& from)
{
    // A null source makes the target null and gives up its storage; other texts are copied
    // character by character into the target's buffer.
    if (from.isNull())
        to = QString();
    else
        to.setUnicode(from.constData(), from.size());
}

} // namespace

// Both branches must keep the same field order, because the record carries no field names. The
// list position is left out along with the value and its text. A field added here also changes the
// least record size, now 4 + 1 + 1 + 32 + 16 + 1 = 55 bytes, which the template's load passes to
// its count check.
void CUDPSourceSensorItemElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nNumber << m_strName << m_strDescription << m_dMin << m_dMax << m_dScaleStep1 << m_dScaleStep2;
        for (qint32 r : m_nReserved)
            ar << r;
        ar << m_bReserved;
        return;
    }
    ar >> m_nNumber >> m_strName >> m_strDescription >> m_dMin >> m_dMax >> m_dScaleStep1 >> m_dScaleStep2;
    for (qint32& r : m_nReserved)
        ar >> r;
    ar >> m_bReserved;
}

// The one element is built on first use and lives until the program ends, so references to it stay
// valid. It is const because every unfilled slot of every template shares it.
const CUDPSourceSensorItemElement& CSensorItemElements::Empty()
{
    static const CUDPSourceSensorItemElement empty;
    return empty;
}

CUDPSourceSensorItem::~CUDPSourceSensorItem()
{
    // the windows keep the row they show; each removes itself from the list it walks
    vx::ModelLocker lock(vx::ModelLock());
    // Ends because FeedStackRows sets a window's link and its list entry together, and
    // ReleaseStackWindow clears both. A listed window whose link pointed elsewhere would be
    // refused there and keep this loop running forever.
    while (!m_stackWindows.empty())
        ReleaseStackWindow(*m_stackWindows.back());
    m_subscribers.DeleteAll();
}

// Elements follow the count directly, in slot order, so the count written must equal the number of
// element records.
void CUDPSourceSensorItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Clamped once and used for both the count and the loop: an element count of 60 would
        // store 50 and exactly 50 records.
        const qint32 n = qBound(0, m_nElementCount, kMaxElements);
        ar << id << m_strName << m_strDescription << m_strExtName << m_nExternalId << m_nSourceId << n;
        for (int i = 0; i < n; ++i)
            m_elements[i].Serialize(ar);
        return;
    }
    ar >> id >> m_strName >> m_strDescription >> m_strExtName >> m_nExternalId >> m_nSourceId;
    const qint32 n = ar.ReadInt();
    // Checked before the count is used, since the loop below indexes the slots with it. A negative
    // or zero count skips the check and loads as no elements.
    if (n > 0)
        ar.CheckCount(n, kMaxElements, kMinElementBytes, "sensor element");
    // Loading over a template that had more elements lowers the count only; elements in the higher
    // slots stay where they are, so addresses held to them remain valid.
    m_nElementCount = qMax(0, n);
    for (int i = 0; i < m_nElementCount; ++i)
        m_elements[i].Serialize(ar);
}

// Sets only the name and number, so a slot that was filled before keeps its limits and scale
// steps. With 3 elements in use, a caller passes index 3 and the count becomes 4.
CUDPSourceSensorItemElement* CUDPSourceSensorItem::AddElement(int index, const QString& name)
{
    CUDPSourceSensorItemElement* e = Element(index);
    if (!e || m_nElementCount >= kMaxElements)
        return nullptr;
    e->m_strName = name;
    e->m_nNumber = index;
    ++m_nElementCount;
    return e;
}

// The list position and the node's own id also stay with the target, which is why the fields are
// copied one by one instead of assigning the whole element.
void CUDPSourceSensorItem::CopyElement(const CUDPSourceSensorItemElement& from, CUDPSourceSensorItemElement& to)
{
    to.m_nNumber = from.m_nNumber;
    to.m_strName = from.m_strName;
    to.m_strDescription = from.m_strDescription;
    to.m_dMin = from.m_dMin;
    to.m_dMax = from.m_dMax;
    to.m_dScaleStep1 = from.m_dScaleStep1;
    to.m_dScaleStep2 = from.m_dScaleStep2;
    for (int i = 0; i < 4; ++i)
        to.m_nReserved[i] = from.m_nReserved[i];
    to.m_bReserved = from.m_bReserved;
}

// Asking for an unfilled slot through this overload makes its element, so the call can allocate
// even when the caller only means to read.
CUDPSourceSensorItemElement* CUDPSourceSensorItem::Element(int index)
{
    return index >= 0 && index < kMaxElements ? &m_elements[index] : nullptr;
}

// Makes nothing: an unfilled slot yields the address of the shared empty element. A non-null
// result therefore shows only that the index is in range, not that the slot is filled.
const CUDPSourceSensorItemElement* CUDPSourceSensorItem::Element(int index) const
{
    return index >= 0 && index < kMaxElements ? &m_elements[index] : nullptr;
}

CSubscriber* CUDPSourceSensorItem::AddSubscriber(qint32 category, qint32 consumerId, qint32 element, CNode* consumer,
                                                 qint32 channel)
{
    auto* s = new (std::nothrow) CSubscriber;
    if (!s)
        return nullptr;
    // The fields are set before the lock is taken, as no other thread can reach the subscriber
    // until it is in the list.
    s->m_nConsumerId = consumerId;
    s->m_pConsumer = consumer;
    s->m_pSensorItem = this;
    s->m_nElement = element;
    s->m_nCategory = category;
    s->m_nChannel = channel;
    vx::ModelLocker lock(vx::ModelLock());
    // Drawn under the same lock as the append, so two threads cannot pick the same free id.
    s->id = m_subscribers.GetUniqueRandomId(32000);
    m_subscribers.AddTail(s);
    return s;
}

// The category alone decides which type the consumer is cast to, so a caller must pass a consumer
// that matches it. The subscription is made even when there is nothing to bind.
CSubscriber* CUDPSourceSensorItem::Subscribe(qint32 category, qint32 consumerId, qint32 element, CNode* consumer,
                                             bool bind)
{
    vx::ModelLocker lock(vx::ModelLock());
    CSubscriber* s = AddSubscriber(category, consumerId, element, consumer, 0);
    // Holding the lock from before the append until the binding is done keeps a distribution from
    // feeding a window that is only half set up.
    if (!s || !bind || !consumer)
        return s;
    const CUDPSourceSensorItemElement* e = Element(element);
    const QString elementName = e ? e->m_strName : QString();
    if (category == SUBSCRIBER_INPUT_WINDOW) {
        auto* window = static_cast<CUDPGauge*>(consumer);
        // Rows from an earlier binding go first; otherwise binding a stacked window twice would
        // leave both sets of rows in it.
        window->m_StackItems.DeleteAll();
        window->m_strSensorName = elementName;
        window->m_strExtName = m_strExtName;
        if (window->m_nKind != INPUTWIN_PITCHROLL)
            window->m_pSensorItem = this;
        if (window->m_nKind == INPUTWIN_STACK) {
            const int n = qBound(0, m_nElementCount, kMaxElements);
            for (int i = 0; i < n; ++i)
                window->AddStackItem(i);
        }
        // the names and link marks beside the window are in its cached picture
        window->InvalidateStatic();
    } else if (category == SUBSCRIBER_OUTPUT_WINDOW) {
        auto* window = static_cast<COutputWindow*>(consumer);
        window->m_strElementName = elementName;
        window->m_strSensorIdText = m_strExtName;
        window->m_pSensor = this;
        window->InvalidateStatic();
    }
    return s;
}

// The subscription carries the component's id but points at the single input. RemoveSubscribersOf
// depends on this when it matches component inputs by id and so removes all inputs of a component
// at once.
CSubscriber* CUDPSourceSensorItem::SubscribeComponentInput(qint32 consumerId, qint32 channel, qint32 element,
                                                           CBVInput* input)
{
    vx::ModelLocker lock(vx::ModelLock());
    CSubscriber* s = AddSubscriber(SUBSCRIBER_COMPONENT_INPUT, consumerId, element, input, channel);
    if (s && input) {
        const CUDPSourceSensorItemElement* e = Element(element);
        input->m_strName = e ? e->m_strName : QString();
    }
    return s;
}

// Returns the first match in list order and does not compare channels, so of two subscriptions
// that differ only in channel the earlier one is found. The pointer lasts only until that
// subscriber is removed.
CSubscriber* CUDPSourceSensorItem::FindSubscriber(qint32 category, qint32 consumerId, qint32 element) const
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CSubscriber* s : m_subscribers.Items<CSubscriber>())
        if (s->m_nCategory == category && s->m_nElement == element && s->m_nConsumerId == consumerId)
            return s;
    return nullptr;
}

// A stacked window removed here is not released at once: it keeps reading the template's row until
// the next distribution that feeds a stacked window finds it was not reached.
int CUDPSourceSensorItem::RemoveSubscribersOf(qint32 category, const CNode* consumer)
{
    if (!consumer)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (CSubscriber* s : m_subscribers.Items<CSubscriber>()) {
        if (s->m_nCategory != category)
            continue;
        // a component's inputs subscribe under the component's id
        const bool match = category == SUBSCRIBER_COMPONENT_INPUT ? s->m_nConsumerId == consumer->id
                                                                  : s->m_pConsumer == consumer;
        if (match) {
            m_subscribers.RemoveAndDelete(s);
            ++n;
        }
    }
    return n;
}

int CUDPSourceSensorItem::GetSubscriberCount() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_subscribers.GetCount();
}

// The rate is worked out when a row arrives, not by a timer. If the row that closes a window is
// its 41st and 2050 ms have passed, the rate is 41 * 1000 / 2050 = 20 rows per second; dividing by
// the real elapsed time keeps late rows from inflating it.
void CUDPSourceSensorItem::CountRow()
{
    const qint32 count = ++m_nActivityCount;
    const quint32 elapsed = vx::TicksSince(m_dActivityStart);
    if (elapsed >= quint32(kActivityWindowMs)) {
        m_dActivityRate = double(count) * 1000.0 / double(elapsed);
        m_nActivityCount = 0;
        m_dActivityStart = double(vx::TickMs());
    }
    ++m_nReceivedRows;
}

void CUDPSourceSensorItem::SetValueTexts(const QStringList& fields, int first)
{
    const int n = qBound(0, m_nElementCount, kMaxElements);
    // Stops at the shorter of the two lists. With fields "A", "5", "7", first = 1 and three
    // elements, elements 0 and 1 get "5" and "7" while element 2 keeps its text from an earlier
    // row. A negative first copies nothing.
    for (int i = 0; i < n && first >= 0 && first + i < fields.size(); ++i)
        CopyText(m_elements[i].m_strValue, fields[first + i]);
}

// Returns a reference to avoid a string copy per consumer; it shows the new text once the next row
// is stored in that element.
const QString& CUDPSourceSensorItem::ElementText(int k) const
{
    static const QString none;
    const CUDPSourceSensorItemElement* e = Element(k);
    return e ? e->m_strValue : none;
}

// Goes through ParsedValue, so repeated calls in one distribution convert the text once and only
// round it to single precision again.
float CUDPSourceSensorItem::ComputeValue(int k)
{
    CUDPSourceSensorItemElement* e = Element(k);
    if (!e)
        return 0.0f;
    e->m_fValue = float(ParsedValue(k));
    return e->m_fValue;
}

double CUDPSourceSensorItem::ParseValue(int k)
{
    // The const view keeps reading an unfilled slot from making an element. The index is not
    // checked here; ParsedValue does that before calling.
    m_dParsed[k] = vx::ToDouble(std::as_const(m_elements)[k].m_strValue);
    m_nParsedMask |= quint64(1) << k;
    return m_dParsed[k];
}

// Expects SetValueTexts to have stored the row already. The lock is held to the end, including the
// scroll writes and the stacked row swap, so other holders of it see a row either wholly delivered
// or not at all.
int CUDPSourceSensorItem::DistributeValues(bool integerIds, std::optional<double> rowTimeMs)
{
    vx::ModelLocker lock(vx::ModelLock());
    // the texts are this row's: each is converted at its first use below
    m_nParsedMask = 0;
    // Clearing the masks is enough to retire the last row's numbers; the arrays themselves need no
    // reset.
    m_nStoredMask = 0;
    m_scrollRows.clear();
    m_rowTimeMs = rowTimeMs;
    QList<const CUDPGauge*> logged;   // data-log windows that wrote this row
    const quint64 changes = m_subscribers.Changes();
    if (m_nWalkChanges != changes) {
        m_walk.clear();
        for (CSubscriber* s : m_subscribers.Items<CSubscriber>())
            m_walk.push_back(s);
        m_nWalkChanges = changes;
    }
    const size_t count = m_walk.size();
    for (size_t i = 0; i < count; ++i) {
        // a consumer that changed the list while fed: what is left of the array may be gone
        if (m_subscribers.Changes() != changes)
            break;
        // The subscribers and their windows lie all over the heap and each row reaches
        // every one: their cache misses overlap when asked for a few steps ahead.
        if (i + 2 * kWalkAhead < count)
            __builtin_prefetch(m_walk[i + 2 * kWalkAhead]);
        // The second of two stages: at i = 0 subscriber 24 is requested, and at i = 12 that
        // subscriber is read to find its window. Requesting the window in the first stage would
        // mean waiting for the subscriber itself.
        if (i + kWalkAhead < count)
            PrefetchConsumer(*m_walk[i + kWalkAhead]);
        CSubscriber* s = m_walk[i];
        if (!s->m_pConsumer)
            continue;
        switch (s->m_nCategory) {
        case SUBSCRIBER_COMPONENT_INPUT: FeedComponentInput(*s); break;
        case SUBSCRIBER_CHART: FeedChart(*s, integerIds); break;
        case SUBSCRIBER_INPUT_WINDOW: FeedInputWindow(*s, logged); break;
        case SUBSCRIBER_OUTPUT_WINDOW: FeedOutputWindow(*s); break;
        default: break;
        }
    }
    WriteScrollRows();
    if (m_bStackFeeding)
        FinishStackRows();
    return 0;
}

// Only the address of the kind field is computed here; the window is not read, as that would cause
// the very wait the prefetch is meant to avoid.
void CUDPSourceSensorItem::PrefetchConsumer(const CSubscriber& s)
{
    if (s.m_nCategory != SUBSCRIBER_INPUT_WINDOW || !s.m_pConsumer)
        return;
    const auto* window = static_cast<const CUDPGauge*>(s.m_pConsumer);
    __builtin_prefetch(&window->m_nKind);
}

void CUDPSourceSensorItem::WriteScrollRows()
{
    std::unique_lock<std::mutex> held;
    const size_t count = m_scrollRows.size();
    for (size_t i = 0; i < count; ++i) {
        const ScrollRow& row = m_scrollRows[i];
        // A fresh unique_lock has a null mutex, so the first ring always locks. On a change of
        // mutex the new lock is taken before the assignment releases the old one, so both are held
        // for a moment.
        if (held.mutex() != &row.ring->Mutex())
            held = row.ring->Lock();
        // each ring's next slot lies on a page of its own: asked for ahead, as the walk does
        if (i + kWalkAhead < count) {
            // The slot may only be looked at under its ring's lock, so a ring guarded by another
            // mutex is not prefetched.
            const CCircularTextBuffer& next = *m_scrollRows[i + kWalkAhead].ring;
            if (&next.Mutex() == held.mutex())
                next.PrefetchWriteSlotLocked();
        }
        row.ring->AddTextLocked(ElementText(row.element));
    }
}

// Called for each stacked subscription. The first call of a distribution starts a new serial, and
// later calls only add what earlier windows did not need.
void CUDPSourceSensorItem::FeedStackRows(CUDPGauge& window)
{
    const int n = qMin(window.m_StackItems.GetCount(), kMaxElements);
    if (!m_bStackFeeding) {
        m_bStackFeeding = true;
        ++m_nStackSerial;
        m_nStackFilled = 0;
        m_nStackReached = 0;
    }
    if (!m_pStackRows)
        m_pStackRows = std::make_unique<double[]>(2 * size_t(kMaxElements));
    // Picks the half not being shown: with m_nStackShown 0 it fills numbers 50 to 99, with 1
    // numbers 0 to 49. Windows go on reading the other half until FinishStackRows swaps them.
    double* row = m_pStackRows.get() + size_t(m_nStackShown ^ 1) * kMaxElements;
    // The fill position carries over between windows: after one with 8 rows, a window with 12
    // converts only rows 8 to 11.
    for (; m_nStackFilled < n; ++m_nStackFilled)
        row[m_nStackFilled] = ParsedValue(m_nStackFilled);
    // an element's value is written again only after a pitch-roll window wrote another's over it
    const quint64 rows = n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
    // Visits just the set bits, lowest first. With n = 3 and elements 0 and 2 already stored, due
    // is binary 010, so only element 1 is written.
    for (quint64 due = rows & ~m_nStoredMask; due; due &= due - 1) {
        const int j = std::countr_zero(due);
        m_elements[j].m_fValue = float(row[j]);
    }
    m_nStoredMask |= rows;

    // A window reads from one template at a time. The former one must release it first, so that it
    // drops out of that template's list before being linked here.
    if (window.m_pStackFeed != this) {
        if (window.m_pStackFeed)
            window.m_pStackFeed->ReleaseStackWindow(window);
        window.m_pStackFeed = this;
        window.m_nStackFedSerial = 0;
        m_stackWindows.push_back(&window);
    }
    // Counts a window once however many subscriptions it has here. The serial is at least 1 by
    // now, so the 0 given to a newly linked window never matches.
    if (window.m_nStackFedSerial != m_nStackSerial) {
        window.m_nStackFedSerial = m_nStackSerial;
        ++m_nStackReached;
    }
    // Remembered so that a later release writes back only rows this template has filled.
    window.m_nStackFedRows = n;
}

// Windows that were missed have to be released before the swap, because ReleaseStackWindow copies
// from the row still shown; afterwards they would freeze on numbers they never displayed.
void CUDPSourceSensorItem::FinishStackRows()
{
    m_bStackFeeding = false;
    if (m_nStackReached < int(m_stackWindows.size())) {
        // a window no longer subscribed stays on the row it showed
        for (size_t i = 0; i < m_stackWindows.size();) {
            CUDPGauge* window = m_stackWindows[i];
            if (window->m_nStackFedSerial == m_nStackSerial) {
                ++i;
                continue;
            }
            // The last window moves into position i, so i stays put to examine it next.
            ReleaseStackWindow(*window);   // takes it out of the list at i
        }
    }
    m_nStackShown ^= 1;
}

// Callers hold the model lock. A window linked to another template, or to none, is left untouched,
// so a repeated release does no harm.
void CUDPSourceSensorItem::ReleaseStackWindow(CUDPGauge& window)
{
    if (window.m_pStackFeed != this)
        return;
    qsizetype j = 0;
    for (CStackItem* row : window.m_StackItems.Items<CStackItem>()) {
        if (j >= window.m_nStackFedRows)
            break;
        // From here on the window's own rows hold its numbers, which is why this comes before the
        // link is cleared.
        row->m_dValue = StackRowValue(int(j++));
    }
    window.m_pStackFeed = nullptr;
    window.m_nStackFedRows = 0;
    const auto at = std::find(m_stackWindows.begin(), m_stackWindows.end(), &window);
    if (at != m_stackWindows.end()) {
        *at = m_stackWindows.back();
        m_stackWindows.pop_back();
    }
}

// A text input receives the text alone and its number is left as it was; a numeric input gets
// both.
void CUDPSourceSensorItem::FeedComponentInput(const CSubscriber& s)
{
    auto* input = static_cast<CBVInput*>(s.m_pConsumer);
    if (!input->m_bTextInput)
        input->m_dNumber = ComputeValue(s.m_nElement);
    CopyText(input->m_strValue, ElementText(s.m_nElement));
}

// Lets a chart helper pull further elements of the row while it handles a value. For a chart bound
// to element 4, After(0) is element 4 and After(2) is element 6; positions past 49 give 0. Numbers
// are converted only when asked for. It refers to the template and lives only for the one OnValue
// call.
class CUDPSourceSensorItem::RowAfter final : public ChartValueRow
{
public:
    RowAfter(CUDPSourceSensorItem& item, int element) : m_item(item), m_nElement(element) {}
    double After(int n) override { return m_item.ParsedValue(m_nElement + n); }

private:
    CUDPSourceSensorItem& m_item;
    int m_nElement;
};

void CUDPSourceSensorItem::FeedChart(const CSubscriber& s, bool integerIds)
{
    auto* chart = static_cast<CChart*>(s.m_pConsumer);
    const int k = s.m_nElement;
    // Computed even when a helper takes over below, because this also refreshes the element's
    // stored value. The helper itself gets the number in double precision.
    const float v = ComputeValue(k);
    if (CChartHelper* helper = chart->m_pHelper) {
        RowAfter row(*this, k);
        if (helper->OnValue(s.m_nChannel, ParsedValue(k), row))
            chart->MarkChanged();
        return;
    }
    // AddValue marks the chart when a trace took the value
    const qint32 key = integerIds ? m_nExternalId : -1;
    if (m_rowTimeMs)
        chart->AddValue(m_nSourceId, key, m_strExtName, k, v, *m_rowTimeMs);
    else
        chart->AddValue(m_nSourceId, key, m_strExtName, k, v);
}

// Leaving the switch by break marks the window as changed; only the default case can return early
// and skip that.
void CUDPSourceSensorItem::FeedInputWindow(const CSubscriber& s, QList<const CUDPGauge*>& logged)
{
    auto* window = static_cast<CUDPGauge*>(s.m_pConsumer);
    const int k = s.m_nElement;
    const int channel = s.m_nChannel;
    switch (window->m_nKind) {
    case INPUTWIN_SCROLL:
        // the text goes into the ring once the walk is done
        if (window->m_pScrollBuffer)
            m_scrollRows.push_back({window->m_pScrollBuffer, k});
        break;
    case INPUTWIN_STACK:
        // row j shows element j, whatever element the subscription names
        FeedStackRows(*window);
        break;
    case INPUTWIN_PITCHROLL:
        // Channel 0 feeds the main value, 1 the roll, and 2 to 4 the bindings 0 to 2, so channel 3
        // lands in binding 1. Other channels store nothing.
        if (channel == 0) {
            const double d = ParsedValue(k);
            window->m_dValue = d;
            // The value is stored in the window's own element, which can differ from the
            // subscribed one: with m_nElement 5 and a subscription to element 2, element 5 then
            // holds element 2's number.
            if (CUDPSourceSensorItemElement* e = Element(window->m_nElement)) {
                e->m_fValue = float(d);
                // it may hold another element's number now: a stacked window writes its own again
                m_nStoredMask &= ~(quint64(1) << window->m_nElement);
            }
        } else if (channel == 1) {
            window->m_dRoll = ComputeValue(k);
        } else if (channel >= 2 && channel <= 4) {
            window->m_Bindings[channel - 2].m_dValue = ComputeValue(k);
        }
        break;
    case INPUTWIN_ORIENTATION3D:
        if (channel >= 0 && channel <= 2)
            window->m_Bindings[channel].m_dValue = ComputeValue(k);
        break;
    case INPUTWIN_DATALOG:
        // one row per received row, however often the window is subscribed here
        if (window->m_pLogger && !logged.contains(window)) {
            logged.append(window);
            WriteDataLogRow(*window);
        }
        break;
    case INPUTWIN_TEXT:
        CopyText(window->m_strText, ElementText(k));
        break;
    default: {
        // a value that did not move leaves the window as drawn
        const double d = ComputeValue(k);
        // Both sides started as the same single-precision number, so an unchanged reading compares
        // exactly equal.
        if (d == window->m_dValue)
            return;
        window->m_dValue = d;
        break;
    }
    }
    window->MarkChanged();
}

void CUDPSourceSensorItem::WriteDataLogRow(CUDPGauge& window)
{
    CSensorDataLogger& logger = *window.m_pLogger;
    if (!logger.m_bFileOpen || !logger.m_bWritingEnabled)
        return;
    QStringList row;
    if (logger.m_bSensorIdColumn)
        row << m_strExtName;
    // The count rises only after a successful write, so the first row is numbered 1 and a row that
    // failed passes its number on to the next.
    if (logger.m_bSampleColumn)
        row << QString::number(logger.m_nRowsWritten + 1);
    if (logger.m_bTimeColumn && (m_rowTimeMs || m_pSystem))
        row << vx::Format("%0.0f", m_rowTimeMs ? *m_rowTimeMs : m_pSystem->GetRunTimeMs());
    // Each column also keeps what was logged, as text or as number, in addition to adding it to
    // the row.
    for (CSensorDataLoggerItem* column : logger.m_items.Items<CSensorDataLoggerItem>()) {
        const int j = column->m_nElement;
        if (column->m_nIsText != 0) {
            column->m_strName = ElementText(j);
            row << column->m_strName;
        } else {
            const float v = ComputeValue(j);
            column->m_dValue = v;
            row << vx::FormatFixed(v, column->m_nPrecision);
        }
    }
    if (logger.WriteRow(row))
        ++logger.m_nRowsWritten;
}

void CUDPSourceSensorItem::FeedOutputWindow(const CSubscriber& s)
{
    auto* window = static_cast<COutputWindow*>(s.m_pConsumer);
    const float v = ComputeValue(s.m_nElement);
    // The float widens to double without loss, so the comparison is exact and the window is
    // redrawn only when the value moved.
    if (window->m_dValue != double(v)) {
        window->m_dValue = v;
        window->MarkChanged();
    }
    if (!window->m_pTarget)
        return;
    CUDPTargetCommand* command = window->GetCommand(0);
    // The window's value index names the place in the command that this value fills, independent
    // of which element it came from.
    const int n = window->m_nValueIndex;
    if (!command || n < 0 || n >= CUDPTargetCommand::kElementCount)
        return;
    // A text command ignores 0.0: devices rely on a zero leaving it untouched.
    if (command->m_nCommandType != COMMAND_VALUES && v == 0.0f)
        return;
    // A zero for a text command has returned before this point, so it is neither recorded nor
    // counted towards the eight.
    command->SetArrivedValue(n, v);
    // a values command goes out with every value, any other once all eight are in
    if (command->m_nCommandType == COMMAND_VALUES || command->m_nPendingMask == 0xFF) {
        // The text is built before the command is made active, so an active command already has
        // the text for these values.
        window->m_pTarget->BuildCommandText(*command);
        command->m_bActive = true;
    }
}
