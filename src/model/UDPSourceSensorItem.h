#pragma once
// A sensor template: how one kind of message of a data source is recognised
// (its ID text, or a numeric external id), its up to 50 value elements, and the
// consumers its values are pushed to. Every source kind (UDP, serial, CSV) owns
// a list of them.
//
// Threads: templates are created, edited, archived and deleted on the
// user-interface thread; the receiving thread of their source writes the element
// values, value texts and counters and runs the distribution. Both sides hold
// vx::ModelLock() while they change or walk the subscribers or the consumers.

#include "model/NodeList.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CBVInput;
class CCircularTextBuffer;
class CSubscriber;
class CSystem;
class CUDPGauge;
struct SystemTreeItem;

class CUDPSourceSensorItemElement : public CNode
{
public:
    CUDPSourceSensorItemElement() = default;

    // The element record (value and value text are never stored).
    void Serialize(CArchive& ar);

    QString m_strName;
    float m_fValue = 0.0f;        // last number received
    qint32 m_nNumber = 0;         // index within the template
    qint32 m_nListPosition = 0;   // row in the sensor dialog's element list
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    QString m_strDescription;
    qint32 m_nReserved[4] = {};
    bool m_bReserved = false;
    double m_dScaleStep1 = 10.0;
    double m_dScaleStep2 = 2.0;
    QString m_strValue;           // last text received, exactly as it arrived
};

// The 50 element slots of a template. An element is made the first time it is
// written, so a template costs memory for the elements it holds, not for all 50;
// a slot's element never moves once made (windows and lists keep its address).
// Reading a slot that holds none gives one shared empty element. Guarded like the
// rest of the template: changed under vx::ModelLock() or on the only thread using it.
class CSensorItemElements
{
public:
    static constexpr int kSlots = 50;

    // Element i (0..49), made when the slot held none.
    CUDPSourceSensorItemElement& operator[](int i)
    {
        std::unique_ptr<CUDPSourceSensorItemElement>& slot = m_slots[i];
        if (!slot)
            slot = std::make_unique<CUDPSourceSensorItemElement>();
        return *slot;
    }
    // Element i (0..49), or the shared empty element when the slot holds none.
    const CUDPSourceSensorItemElement& operator[](int i) const { return m_slots[i] ? *m_slots[i] : Empty(); }
    // Whether slot i holds an element.
    bool Holds(int i) const { return bool(m_slots[i]); }

private:
    static const CUDPSourceSensorItemElement& Empty();
    std::unique_ptr<CUDPSourceSensorItemElement> m_slots[kSlots];
};

class CUDPSourceSensorItem : public CNode
{
public:
    static constexpr int kMaxElements = CSensorItemElements::kSlots;
    // The activity rate is worked out over windows of this length.
    static constexpr int kActivityWindowMs = 2000;

    CUDPSourceSensorItem() = default;
    ~CUDPSourceSensorItem() override;   // deletes the subscribers
    CUDPSourceSensorItem(const CUDPSourceSensorItem&) = delete;
    CUDPSourceSensorItem& operator=(const CUDPSourceSensorItem&) = delete;

    // Loads over the current fields or stores. A stored element count above 50 is a
    // damaged record (CArchiveException).
    void Serialize(CArchive& ar);

    // Names element `index` and counts it. Callers append at the element count; null
    // (nothing changed) when the index is outside 0..49 or all 50 are in use.
    CUDPSourceSensorItemElement* AddElement(int index, const QString& name);
    // Copies an element's definition; value and value text stay.
    static void CopyElement(const CUDPSourceSensorItemElement& from, CUDPSourceSensorItemElement& to);
    // Element `index`, or null outside 0..49.
    CUDPSourceSensorItemElement* Element(int index);
    const CUDPSourceSensorItemElement* Element(int index) const;

    // A new subscriber (channel 0) appended to the list; with bind, input and output
    // windows take the template (element name, ID text, template; a stacked window
    // gets one row per element). Null when it cannot be allocated.
    CSubscriber* Subscribe(qint32 category, qint32 consumerId, qint32 element, CNode* consumer, bool bind);
    // A component input's subscription (category 2); the input takes the element's name.
    CSubscriber* SubscribeComponentInput(qint32 consumerId, qint32 channel, qint32 element, CBVInput* input);
    CSubscriber* FindSubscriber(qint32 category, qint32 consumerId, qint32 element) const;
    // Deletes the subscribers of the consumer in that category: a window or chart by
    // its address, a processing component (category 2) by its id. Returns how many.
    int RemoveSubscribersOf(qint32 category, const CNode* consumer);
    int GetSubscriberCount() const;

    // A matched row: one more in the activity window and in the received rows.
    void CountRow();
    // Copies fields[first...] into the value texts of elements 0, 1, ... up to the
    // element count.
    void SetValueTexts(const QStringList& fields, int first);
    // Pushes the element values to every subscriber. integerIds: the source matches
    // templates by external id. rowTimeMs: the run time (ms) the row belongs to, which
    // charts and data logs stamp its values with; none: the run time now. Returns 0.
    int DistributeValues(bool integerIds, std::optional<double> rowTimeMs = std::nullopt);

    // Row j of the stacked windows this template feeds: element j's number in the last
    // row that reached one. Read under vx::ModelLock().
    double StackRowValue(int j) const
    {
        return m_pStackRows ? m_pStackRows[size_t(m_nStackShown) * kMaxElements + size_t(j)] : 0.0;
    }
    // The window's rows keep the values they show and it no longer reads this template's
    // row (under vx::ModelLock()).
    void ReleaseStackWindow(CUDPGauge& window);

    CNodeList m_subscribers;                      // CSubscriber, owned
    qint32 m_nElementCount = 0;                   // elements in use, 0..50
    std::atomic<qint32> m_nActivityCount{0};      // rows in the current rate window
    double m_dActivityStart = 0.0;                // tick (ms) the window began
    std::atomic<double> m_dActivityRate{0.0};     // rows per second of the last window
    qint32 m_nExternalId = 0;                     // matched in integer-ID mode
    CSensorItemElements m_elements;
    QString m_strName;
    QString m_strDescription;
    QString m_strExtName;                         // the ID text the device sends ahead of the values
    qint32 m_crListRow = 0;                       // source pane row colour
    qint32 m_nListRow = 0;                        // source pane row index
    std::atomic<qint32> m_nReceivedRows{0};       // every matched row
    qint32 m_nSourceId = 0;
    bool m_bSelected = false;
    SystemTreeItem* m_pTreeItem = nullptr;
    CSystem* m_pSystem = nullptr;                 // not owned; the run time of data-log rows

private:
    // A subscriber with these fields and a new id, appended; null when it cannot be had.
    CSubscriber* AddSubscriber(qint32 category, qint32 consumerId, qint32 element, CNode* consumer, qint32 channel);
    // The value text of element k; empty outside 0..49.
    const QString& ElementText(int k) const;
    // The leading number of element k's text in single precision, also kept as the
    // element's value; 0 outside 0..49.
    float ComputeValue(int k);
    // The leading number of element k's text; 0 outside 0..49. A text is converted
    // once per distribution, however many consumers its element feeds.
    double ParsedValue(int k)
    {
        if (k < 0 || k >= kMaxElements)
            return 0.0;
        return m_nParsedMask & (quint64(1) << k) ? m_dParsed[k] : ParseValue(k);
    }
    // Converts element k's text (0..49) and keeps the number for this distribution.
    double ParseValue(int k);
    // The stacked windows' rows, element j on row j: the row's numbers are kept once per
    // distribution in the template, which the windows read when drawn, and each
    // element's single-precision value once, however many stacked windows show it.
    void FeedStackRows(CUDPGauge& window);
    // After a distribution that fed stacked windows: the windows it did not reach keep
    // the row they showed, and the new row is the one shown.
    void FinishStackRows();
    // The data-scroll rows of this distribution, written after the walk under one
    // lock for all rings that share one.
    void WriteScrollRows();
    // The lines of the consumer that feeding it reads, asked for ahead of the walk.
    static void PrefetchConsumer(const CSubscriber& s);
    // How many subscribers (rings) ahead of the one fed their memory is asked for.
    static constexpr size_t kWalkAhead = 12;

    // The rest of the row, for a chart kind that reads past its bound element.
    class RowAfter;
    void FeedComponentInput(const CSubscriber& s);
    void FeedChart(const CSubscriber& s, bool integerIds);
    void FeedInputWindow(const CSubscriber& s, QList<const CUDPGauge*>& logged);
    void FeedOutputWindow(const CSubscriber& s);
    void WriteDataLogRow(CUDPGauge& window);

    // This distribution's numbers (distributing thread, under vx::ModelLock()).
    double m_dParsed[kMaxElements] = {};
    quint64 m_nParsedMask = 0;   // bit k: m_dParsed[k] holds element k's number
    quint64 m_nStoredMask = 0;   // bit k: element k's m_fValue holds it
    // Data-scroll windows due a row this distribution: the ring and the element.
    struct ScrollRow
    {
        CCircularTextBuffer* ring;
        int element;
    };
    std::vector<ScrollRow> m_scrollRows;   // reused: its capacity stays
    // The subscribers in list order, made anew when the list changed: the walk of every
    // row reads an array instead of chasing each node. (A list never changed is empty,
    // as the array starts.)
    std::vector<CSubscriber*> m_walk;
    quint64 m_nWalkChanges = 0;
    std::optional<double> m_rowTimeMs;   // the row's run time, when its source knows it
    // The stacked rows' numbers: the row shown, and the one a distribution fills, which
    // becomes the one shown once the distribution is done.
    // (made with the first stacked window fed: most templates feed none, and a project may hold thousands)
    std::unique_ptr<double[]> m_pStackRows;   // 2 x kMaxElements
    int m_nStackShown = 0;
    int m_nStackFilled = 0;             // rows of the one being filled, this distribution
    bool m_bStackFeeding = false;       // this distribution fed a stacked window
    quint64 m_nStackSerial = 0;         // distributions that fed a stacked window
    int m_nStackReached = 0;            // windows of m_stackWindows fed this distribution
    std::vector<CUDPGauge*> m_stackWindows;   // reading m_pStackRows; each links back here
};
