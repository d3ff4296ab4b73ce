/*
 * Keeps a list of entries, each pairing an id and a kind with a pointer to a data source, and
 * passes calls made on an entry to that source. The forwarding methods go through Source(), so an
 * entry without a usable source gives a neutral answer instead of failing. The registry owns its
 * entries but never deletes a source. It also builds the rows for the selection lists, which carry
 * pointers to the listed objects, and it cuts a consumer off from the sources under the model
 * lock.
 */
#include "links/DataSourceMgr.h"

#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Logging.h"

#include <QList>
#include <algorithm>
#include <new>

CDataSourceVL::CDataSourceVL()
{
    vx::Trace(lcModel, QStringLiteral("creating data source\n"));
}

CDataSourceVL::~CDataSourceVL()
{
    vx::Trace(lcModel, QStringLiteral("deleting data source\n"));
}

// The kind decides first: with an unknown kind the answer is null even if m_pSource is set. With a
// known kind the pointer may still be null, because AddSource stores it unchecked, so callers test
// the result either way.
CDataSourceBase* CDataSourceVL::Source() const
{
    switch (m_nKind) {
    case SOURCE_UDP:
    case SOURCE_SERIAL:
    case SOURCE_CSV: return m_pSource;
    default: return nullptr;
    }
}

int CDataSourceVL::ResumeReceiving()
{
    CDataSourceBase* s = Source();
    return s ? s->ResumeReceiving() : 0;
}

// 0 covers both an entry without a source and a source whose thread was not paused by this call.
int CDataSourceVL::PauseReceiving()
{
    CDataSourceBase* s = Source();
    return s ? s->PauseReceiving() : 0;
}

bool CDataSourceVL::IsReceiving() const
{
    const CDataSourceBase* s = Source();
    return s && s->IsReceiving();
}

int CDataSourceVL::ResetData()
{
    CDataSourceBase* s = Source();
    return s ? s->ResetData() : 0;
}

QString CDataSourceVL::GetName() const
{
    const CDataSourceBase* s = Source();
    return s ? s->m_strName : QString();
}

bool CDataSourceVL::HasPrefix() const
{
    const CDataSourceBase* s = Source();
    return s && s->HasPrefix();
}

// Without a source, `out` is left as the caller passed it, so the returned length decides whether
// the text counts.
int CDataSourceVL::GetPrefix(QString& out) const
{
    const CDataSourceBase* s = Source();
    return s ? s->GetPrefix(out) : 0;
}

bool CDataSourceVL::GetShowActivity() const
{
    const CDataSourceBase* s = Source();
    return s && s->GetShowActivity();
}

void CDataSourceVL::SetShowActivity(bool show)
{
    if (CDataSourceBase* s = Source())
        s->SetShowActivity(show);
}

void CDataSourceVL::SetSelected(bool selected)
{
    if (CDataSourceBase* s = Source())
        s->SetSelected(selected);
}

void CDataSourceVL::MovePanel(qint32 x, qint32 y)
{
    if (CDataSourceBase* s = Source())
        s->MovePanel(x, y);
}

bool CDataSourceVL::OnPanelClick()
{
    CDataSourceBase* s = Source();
    return s && s->OnPanelClick();
}

int CDataSourceVL::GetSensorItemCount() const
{
    const CDataSourceBase* s = Source();
    return s ? s->GetSensorItemCount() : 0;
}

CUDPSourceSensorItem* CDataSourceVL::GetFirstSensorNode() const
{
    const CDataSourceBase* s = Source();
    return s ? s->GetFirstSensorNode() : nullptr;
}

int CDataSourceVL::GetSelectedSensorCount() const
{
    const CDataSourceBase* s = Source();
    return s ? s->GetSelectedSensorCount() : 0;
}

CUDPSourceSensorItem* CDataSourceVL::GetFirstSelectedSensor() const
{
    const CDataSourceBase* s = Source();
    return s ? s->GetFirstSelectedSensor() : nullptr;
}

int CDataSourceVL::ClearSensorSelection()
{
    CDataSourceBase* s = Source();
    return s ? s->ClearSensorSelection() : 0;
}

void CDataSourceVL::SelectSensorItem(CUDPSourceSensorItem* item, bool select, bool clearFirst)
{
    if (CDataSourceBase* s = Source())
        s->SelectSensorItem(item, select, clearFirst);
}

CUDPSourceSensorItem* CDataSourceVL::FindSensorItemById(qint32 id) const
{
    const CDataSourceBase* s = Source();
    return s ? s->FindSensorItemById(id) : nullptr;
}

CUDPSourceSensorItem* CDataSourceVL::FindSensorItemByExtId(qint32 key) const
{
    const CDataSourceBase* s = Source();
    return s ? s->FindSensorByExternalId(key) : nullptr;
}

// The result is 0 with or without a source, so it does not tell whether a template was deleted.
int CDataSourceVL::DeleteSensorItem(CUDPSourceSensorItem* item)
{
    CDataSourceBase* s = Source();
    return s ? s->DeleteSensorItem(item) : 0;
}

int CDataSourceVL::ImportSensorItems(const QString& path)
{
    CDataSourceBase* s = Source();
    return s ? s->ImportSensorItems(path) : 0;
}

// Deletes the entries only; an entry's destructor does not touch its source.
CDataSourceMgr::~CDataSourceMgr()
{
    DeleteAll();
}

// The kind is not checked here. An entry of an unknown kind is still listed and can be found by
// id, but its Source() is null. The id is settled before the entry joins the list and is copied to
// m_nSourceId, so the two agree from the start.
CDataSourceVL* CDataSourceMgr::AddSource(qint32 id, qint32 kind, CDataSourceBase* source)
{
    auto* entry = new (std::nothrow) CDataSourceVL;
    if (!entry)
        return nullptr;
    entry->id = m_entries.IdOrDrawn(id);
    entry->m_nSourceId = entry->id;
    entry->m_nKind = kind;
    entry->m_pSource = source;
    m_entries.AddTail(entry);
    return entry;
}

CDataSourceVL* CDataSourceMgr::FindById(qint32 id) const
{
    return m_entries.FindAs<CDataSourceVL>(id);
}

// The entry's pointer is dead afterwards, and rows built earlier by the Fill methods were given
// that pointer, so such lists need filling again.
void CDataSourceMgr::RemoveEntry(CDataSourceVL* entry)
{
    if (entry)
        m_entries.RemoveAndDelete(entry);
}

int CDataSourceMgr::DeleteAll()
{
    return m_entries.DeleteAll();
}

namespace {

// An unknown kind leaves early with an empty text, because Source() is null for it. The default
// branch below is therefore reached by CSV sources alone.
QString SourceRowText(const CDataSourceVL& entry)
{
    const CDataSourceBase* s = entry.Source();
    if (!s)
        return QString();
    switch (entry.m_nKind) {
    case SOURCE_UDP: return QStringLiteral("UDP: ") + s->m_strName;
    case SOURCE_SERIAL: return QStringLiteral("COM: ") + s->m_strName;
    default: return QStringLiteral("CSV: ") + s->m_strName;
    }
}

// Rows of the entries that pass the filter, the one with the id chosen.
// The order of the system tree's groups and of a reopened project: UDP, serial,
// CSV, then anything else; within a kind, the registry's order.
int KindRank(qint32 kind)
{
    // Ranking instead of comparing the raw numbers puts every unknown kind last: a kind of -1
    // ranks 3, where its raw value would sort it before UDP.
    switch (kind) {
    case SOURCE_UDP: return 0;
    case SOURCE_SERIAL: return 1;
    case SOURCE_CSV: return 2;
    default: return 3;
    }
}

// Sorts a separate list of pointers, so the registry's own order stays as it was. The sort must be
// stable to keep that order within a kind: CSV a, UDP b, CSV c, serial d come out as b, d, a, c.
template <typename Pass> ComboRows SourceRows(const CNodeList& entries, qint32 id, Pass pass)
{
    QList<CDataSourceVL*> listed;
    for (CDataSourceVL* entry : entries.Items<CDataSourceVL>())
        if (pass(*entry))
            listed.append(entry);
    std::stable_sort(listed.begin(), listed.end(), [](const CDataSourceVL* a, const CDataSourceVL* b) {
        return KindRank(a->m_nKind) < KindRank(b->m_nKind);
    });
    ComboRows out;
    // An id of 0 or below chooses no row.
    for (CDataSourceVL* entry : listed)
        out.Add(SourceRowText(*entry), entry, id > 0 && entry->id == id);
    return out;
}

} // namespace

ComboRows CDataSourceMgr::FillSourceCombo(qint32 id) const
{
    return SourceRows(m_entries, id, [](const CDataSourceVL&) { return true; });
}

ComboRows CDataSourceMgr::FillCSVSourceCombo(qint32 id) const
{
    return SourceRows(m_entries, id, [](const CDataSourceVL& e) { return e.m_nKind == SOURCE_CSV; });
}

// The text shows the external id while the choice goes by the template's own id; a template with
// id 7 and external id 40 reads "(id: 40) ..." and is chosen by 7. The number is filled in before
// the name, so a % in a name is not taken for a marker.
ComboRows CDataSourceMgr::FillSensorItemCombo(const CDataSourceVL* entry, qint32 id)
{
    ComboRows out;
    const CDataSourceBase* s = entry ? entry->Source() : nullptr;
    if (!s)
        return out;
    for (CUDPSourceSensorItem* item : s->m_sensors.Items<CUDPSourceSensorItem>())
        out.Add(QStringLiteral("(id: %1) %2").arg(item->m_nExternalId).arg(item->m_strName), item, item->id == id);
    return out;
}

ComboRows CDataSourceMgr::FillElementCombo(CUDPSourceSensorItem* item, int n)
{
    ComboRows out;
    if (!item)
        return out;
    // The stored count is clamped before it is used as an index limit: -1 gives no rows, and a
    // count above kMaxElements stops at kMaxElements.
    const int count = qBound(0, item->m_nElementCount, CUDPSourceSensorItem::kMaxElements);
    for (int i = 0; i < count; ++i)
        out.Add(item->m_elements[i].m_strName, &item->m_elements[i], i == n);
    return out;
}

int CDataSourceMgr::UnsubscribeConsumer(CNode* consumer, qint32 category)
{
    if (!consumer)
        return 0;
    // Held over both steps, so the receiving thread cannot distribute a row to the consumer
    // between the loss of its subscriptions and the loss of its binding.
    vx::ModelLocker lock(vx::ModelLock());
    for (CDataSourceVL* entry : m_entries.Items<CDataSourceVL>())
        if (CDataSourceBase* s = entry->Source())
            s->RemoveSubscribersOf(category, consumer);
    DetachConsumer(consumer, category);
    return 0;
}

// Only the consumer's side is dropped; called alone, this leaves its subscriptions in the sources.
// The category picks an unchecked cast, so it must match the consumer's real class. Other
// categories do nothing.
void CDataSourceMgr::DetachConsumer(CNode* consumer, qint32 category)
{
    if (!consumer)
        return;
    switch (category) {
    case SUBSCRIBER_CHART: static_cast<CChart*>(consumer)->DeleteAllTraces(); break;
    case SUBSCRIBER_INPUT_WINDOW: static_cast<CUDPGauge*>(consumer)->DetachSensor(); break;
    case SUBSCRIBER_OUTPUT_WINDOW: static_cast<COutputWindow*>(consumer)->DetachSensor(); break;
    default: break;
    }
}
