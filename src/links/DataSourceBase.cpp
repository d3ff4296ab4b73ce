/*
 * Keeps a data source's sensor templates, receiver thread, row prefix and message rate. A matched
 * row goes to HandleMatchedRow, which counts it and passes its values to the sensor's subscribers,
 * while UpdateRate and ShownRate maintain and report the rate. m_sensors owns the sensors and
 * m_selectedSensors only points at them, so a sensor has to leave the selection before it is
 * deleted. The add, delete and select methods take the model lock, some while a caller already
 * holds it, so it must be re-entrant.
 */
#include "links/DataSourceBase.h"

#include "links/SensorTemplateFile.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/System.h"
#include "model/SystemTreeItem.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/StartResult.h"
#include "platform/TextFile.h"

#include <cstring>
#include <memory>

CDataSourceBase::CDataSourceBase()
{
    m_rateStats.SetCapacity(RollingStats::kRateWindows);
}

CDataSourceBase::~CDataSourceBase()
{
    // the receiver walks the templates: it goes first, without the lock
    m_thread.StopThread();
    // Taken only after the receiver has been stopped: HandleMatchedRow needs this lock to finish
    // its row, so waiting for the thread while holding it could block both sides.
    vx::ModelLocker lock(vx::ModelLock());
    m_selectedSensors.RemoveAll();
    m_sensors.DeleteAll();
}

int CDataSourceBase::ResumeReceiving()
{
    return m_thread.Start();
}

int CDataSourceBase::PauseReceiving()
{
    if (!m_thread.IsRunning())
        return 0;
    // Pause comes before Set: a replay woken first could find itself still running and go back to
    // sleep.
    m_thread.Pause();
    // a paced replay asleep until its next row hears the pause at once
    if (vx::AutoResetEvent* event = m_thread.GetStartEvent())
        event->Set();
    return 1;
}

bool CDataSourceBase::IsReceiving() const
{
    return m_thread.IsRunning();
}

int CDataSourceBase::ResetData()
{
    if (!m_thread.GetThread())
        return 0;
    if (m_pSystem) {
        if (CMyThread* sender = m_pSystem->GetSimulationSender(); sender && sender->IsRunning())
            sender->RequestStop();
    }
    RewindData();
    m_rawRows.Clear();
    if (m_pSystem)
        m_pSystem->ResetChartData();
    return 0;
}

int CDataSourceBase::ImportSensorItems(const QString& path)
{
    return SensorTemplateFile::ImportFile(*this, path);
}

void CDataSourceBase::MovePanel(qint32 x, qint32 y)
{
    // An x below 20 snaps to 0: 19 and -5 become 0, while 20 stays 20. y is taken as it is.
    m_rcPanel.MoveTo(x < 20 ? 0 : x, y);
}

void CDataSourceBase::SetPrefix(const QString& text, int length)
{
    // the receiver compares rows with the prefix under the same lock
    vx::ModelLocker lock(vx::ModelLock());
    // text and length are kept as given (a project saves them back unchanged); only
    // the bytes compared are cut to what the field holds
    m_strPrefix = text;
    m_nPrefixLength = length;
    const QByteArray bytes = vx::ToLatin1(text);
    std::memset(m_szPrefix, 0, sizeof(m_szPrefix));
    // For the text "ABCDE" and length 3 the field holds "ABC", provided it has room for three; a
    // negative length gives an empty prefix. The zero fill before the copy ends the bytes for
    // GetPrefix.
    std::memcpy(m_szPrefix, bytes.constData(),
                size_t(qMin<qsizetype>(bytes.size(), qBound(0, length, kMaxPrefixLength))));
    m_bUsePrefix = true;
}

int CDataSourceBase::GetPrefix(QString& out) const
{
    if (!m_bUsePrefix)
        return 0;
    out = vx::FromLatin1(m_szPrefix, qsizetype(strnlen(m_szPrefix, sizeof(m_szPrefix))));
    return int(out.size());
}

void CDataSourceBase::SetSelected(bool selected)
{
    m_bSelected = selected;
    if (m_pTreeItem)
        m_pTreeItem->m_bHighlighted = selected;
}

void CDataSourceBase::SetSystem(CSystem* system)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_pSystem = system;
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        item->m_pSystem = system;
}

void CDataSourceBase::ReadSensorItems(CArchive& ar, qint32 count)
{
    vx::ReadSharedRecords<CUDPSourceSensorItem>(ar, count, m_sensors,
                                                [this](CUDPSourceSensorItem* item) { item->m_pSystem = m_pSystem; });
}

CUDPSourceSensorItem* CDataSourceBase::AddSensor(qint32 id, const QString& name)
{
    auto item = std::make_unique<CUDPSourceSensorItem>();
    item->m_strName = name;
    item->m_nSourceId = this->id;
    item->m_pSystem = m_pSystem;
    // Drawing the id and adding the item share one lock, so no other sensor can take the same id
    // in between. The unique_ptr lets go only after the list has the item, which then belongs to
    // the list.
    vx::ModelLocker lock(vx::ModelLock());
    item->id = m_sensors.IdOrDrawn(id);
    m_sensors.AddTail(item.get());
    return item.release();
}

CUDPSourceSensorItem* CDataSourceBase::FindSensorItemById(qint32 id) const
{
    return m_sensors.FindAs<CUDPSourceSensorItem>(id);
}

CUDPSourceSensorItem* CDataSourceBase::FindSensorByExternalId(qint32 key) const
{
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        if (item->m_nExternalId == key)
            return item;
    return nullptr;
}

CUDPSourceSensorItem* CDataSourceBase::FindSensorByName(const QString& key) const
{
    // Compares m_strExtName, not the m_strName that AddSensor fills; the first of several equal
    // names wins.
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        if (item->m_strExtName.compare(key, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

CUDPSourceSensorItem* CDataSourceBase::GetFirstSensorNode() const
{
    return m_sensors.FirstAs<CUDPSourceSensorItem>();
}

int CDataSourceBase::DeleteSensorItem(CUDPSourceSensorItem* item)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (!item || !m_sensors.Contains(item))
        return 0;
    // Bindings and the selection are dropped while the item still exists; after RemoveAndDelete
    // they would point at freed memory.
    if (m_pSystem)
        m_pSystem->UnbindSensorItem(item);
    item->m_subscribers.DeleteAll();
    m_selectedSensors.Remove(item);
    m_sensors.RemoveAndDelete(item);
    return 0;
}

int CDataSourceBase::DeleteAllSensors()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        DeleteSensorItem(item);
    return 0;
}

void CDataSourceBase::SelectSensorItem(CUDPSourceSensorItem* item, bool select, bool clearFirst)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Clearing comes first so that an item from the old selection can be selected again. With a
    // null item the call does no more than this.
    if (clearFirst)
        ClearSensorSelection();
    if (!item)
        return;
    if (select)
        m_selectedSensors.AddTailOnce(item);
    else
        m_selectedSensors.Remove(item);
    item->m_bSelected = select;
    if (item->m_pTreeItem)
        item->m_pTreeItem->m_bHighlighted = select;
}

int CDataSourceBase::ClearSensorSelection()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPSourceSensorItem* item : m_selectedSensors.Items<CUDPSourceSensorItem>()) {
        item->m_bSelected = false;
        if (item->m_pTreeItem)
            item->m_pTreeItem->m_bHighlighted = false;
    }
    return m_selectedSensors.RemoveAll();
}

CUDPSourceSensorItem* CDataSourceBase::GetFirstSelectedSensor() const
{
    return m_selectedSensors.FirstAs<CUDPSourceSensorItem>();
}

int CDataSourceBase::RemoveSubscribersOf(qint32 category, const CNode* consumer)
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        n += item->RemoveSubscribersOf(category, consumer);
    return n;
}

bool CDataSourceBase::HandleMatchedRow(CUDPSourceSensorItem& item, const QStringList& fields, int firstValue,
                                       std::optional<double> rowTimeMs)
{
    vx::ModelLocker lock(vx::ModelLock());
    item.CountRow();
    // The row is counted before this test, so a sensor without subscribers still counts its rows
    // although false is returned.
    if (item.m_subscribers.IsEmpty())
        return false;
    item.SetValueTexts(fields, firstValue);
    item.DistributeValues(m_bKeyIsExternalId, rowTimeMs);
    return true;
}

double CDataSourceBase::ShownRate(bool running) const
{
    if (!running || !m_bRowsCounted.load())
        return 0.0;
    // The stored rate changes only when UpdateRate runs, so it would stand still once rows stop;
    // after more than kRateQuietMs without a row it is shown as 0.
    if (vx::TickMs() - m_nLastRowTick.load() > kRateQuietMs)
        return 0.0;
    return m_dMessagesPerSecond.load();
}

void CDataSourceBase::UpdateRate(int count)
{
    // called for every row: the clock is read once
    const quint32 now = vx::TickMs();
    if (count > 0) {
        // The tick is stored before the flag, so a ShownRate that sees the flag finds a real tick.
        // A count of 0 updates the rate window without renewing the tick.
        m_nLastRowTick = now;
        m_bRowsCounted = true;
    }
    m_dMessagesPerSecond = m_rateStats.AddToRateWindow(count, m_nRateCount, m_dRateWindowStart, now);
}
