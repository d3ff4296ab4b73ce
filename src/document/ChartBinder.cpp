/*
 * Rebuilds a chart's subscriptions from its own list of bindings. BindChart clears the old ones in
 * each source, resolves a binding to a source and a template, reports the outcome to the chart and
 * subscribes where that is still needed. All of it runs under one hold of the model lock, so
 * another holder of the lock never meets a half-bound chart.
 */
#include "document/ChartBinder.h"

#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

CUDPSourceSensorItem* FindTemplateByKeyOrName(const CDataSourceBase* source, qint32 key, const QString& name)
{
    if (!source)
        return nullptr;
    // The two ways are not mixed: a source keyed by number finds nothing for key 0, even when a
    // name is given.
    if (source->m_bKeyIsExternalId)
        return key != 0 ? source->FindSensorByExternalId(key) : nullptr;
    return name.isEmpty() ? nullptr : source->FindSensorByName(name);
}

namespace {

// Whether the chart already listens to that element on that channel (two traces of one
// element take each value once).
bool Subscribed(const CUDPSourceSensorItem& item, const CChart& chart, qint32 element, qint32 channel)
{
    for (const CSubscriber* s : item.m_subscribers.Items<CSubscriber>())
        if (s->m_nCategory == SUBSCRIBER_CHART && s->m_pConsumer == &chart && s->m_nElement == element
            && s->m_nChannel == channel)
            return true;
    return false;
}

} // namespace

void BindChart(CMainFrameCore& core, CChart& chart)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Clearing first makes a rebind repeatable: Subscribed then finds just what this pass has
    // added.
    for (CDataSourceVL* entry : core.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (CDataSourceBase* source = entry->Source())
            source->RemoveSubscribersOf(SUBSCRIBER_CHART, &chart);
    for (const ChartBinding& b : chart.Bindings()) {
        CDataSourceVL* entry = b.sourceId != 0 ? core.FindDataSource(b.sourceId) : nullptr;
        CUDPSourceSensorItem* item = nullptr;
        if (b.byKeyOrName)
            item = FindTemplateByKeyOrName(entry ? entry->Source() : nullptr, b.key, b.name);
        // a trace a dialog just chose names its template by id as well
        if (!item && entry && b.templateId != 0)
            item = entry->FindSensorItemById(b.templateId);
        // Called for failed look-ups too, with a null entry or item, and before the skip below, so
        // an element of -1 is reported but not subscribed.
        chart.OnBound(b, entry, item);
        if (!item || b.element == -1 || Subscribed(*item, chart, b.element, b.channel))
            continue;
        if (CSubscriber* s = item->Subscribe(SUBSCRIBER_CHART, chart.id, b.element, &chart, true))
            s->m_nChannel = b.channel;
    }
}
