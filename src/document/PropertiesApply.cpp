/*
 * Carries confirmed property settings into gauges, output windows and charts. For an input window
 * the old subscriptions go first, then the settings are copied, then the window subscribes to the
 * templates the new ids name; an output window leaves its target before the copy and joins one
 * after it. Model changes are made under the model lock, which nested helpers such as
 * SubscribeConsumer take again on the same thread, so it has to be re-entrant. Relinking
 * companions, clearing the selection and recounting are kept in separate functions that do not
 * depend on the kind of window.
 */
#include "document/PropertiesApply.h"

#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/GaugeProperties.h"
#include "display/GaugeThresholds.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ChartBinder.h"
#include "document/MainFrameCore.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

namespace {

// Null when the source is unknown or has no such template; sensor id 0 means no sensor and is not
// looked up.
CUDPSourceSensorItem* FindTemplate(CMainFrameCore& core, qint32 sourceId, qint32 sensorId)
{
    CDataSourceVL* entry = core.FindDataSource(sourceId);
    return entry && sensorId != 0 ? entry->FindSensorItemById(sensorId) : nullptr;
}

// The old subscriptions of every source kind go; the binding fields with them.
void Unsubscribe(CMainFrameCore& core, CNode* consumer, qint32 category)
{
    core.m_dataSourceMgr.UnsubscribeConsumer(consumer, category);
}

// The window leaves the target it was bound to: a changed target must not keep
// sending for it.
void DetachFromTarget(COutputWindow& window)
{
    if (window.m_pTarget)
        window.m_pTarget->DetachOutputWindow(&window);
}

// A window with no target, or one that is gone, points at none.
void AttachToTarget(CMainFrameCore& core, COutputWindow& window)
{
    // Goes by the target id now in the window, so callers copy the new settings first. Id 0 means
    // no target, and an entry without a Target() is treated like a missing one.
    CDataTargetVL* entry = window.m_nTargetId != 0 ? core.FindDataTarget(window.m_nTargetId) : nullptr;
    if (entry && entry->Target())
        entry->AttachOutputWindow(&window);
    else
        window.m_pTarget = nullptr;
}

// The binding's template in the source; it subscribes the window when the binding
// names an element. A template that is gone clears the binding's element.
void SubscribeBinding(CMainFrameCore& core, CUDPGauge& window, CGaugeChannelBinding& binding, qint32 sourceId,
                      qint32 value, bool clearMissing)
{
    // When the template is missing, clearMissing decides: ApplyOrientation passes true and the
    // binding is reset, ApplyPitchRoll passes false and it stays as it was.
    CUDPSourceSensorItem* item = FindTemplate(core, sourceId, binding.m_nSensorItemId);
    if (!item) {
        if (clearMissing) {
            binding.m_nElement = -1;
            binding.m_pSensorItem = nullptr;
        }
        return;
    }
    binding.m_pSensorItem = item;
    // Element -1 means none is chosen: the template is remembered but nothing is subscribed.
    // Otherwise value becomes the subscriber's channel, which tells the window's several inputs
    // apart.
    if (binding.m_nElement != -1)
        if (CSubscriber* s = item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, binding.m_nElement, &window, false))
            s->m_nChannel = value;
}

} // namespace

// Returns null, with no activity posted, when there is no consumer, the template does not resolve
// or Subscribe yields nothing. It does not remove earlier subscriptions; callers that rebind do
// that first.
CSubscriber* props::SubscribeConsumer(CMainFrameCore& core, CNode* consumer, qint32 category, qint32 sourceId,
                                      qint32 sensorId, qint32 element, qint32 value)
{
    if (!consumer)
        return nullptr;
    vx::ModelLocker lock(vx::ModelLock());
    CUDPSourceSensorItem* item = FindTemplate(core, sourceId, sensorId);
    if (!item)
        return nullptr;
    CSubscriber* s = item->Subscribe(category, consumer->id, element, consumer, true);
    if (!s)
        return nullptr;
    s->m_nChannel = value;
    // Only input windows hand the system on to the template; output windows subscribe without this
    // step.
    if (category == SUBSCRIBER_INPUT_WINDOW)
        item->m_pSystem = core.m_pSystem;
    core.PostSensorActivity();
    return s;
}

void props::ApplyInputWindow(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Unsubscribing works by consumer and category, so it needs none of the old source ids and
    // clears them all before the new ones arrive.
    Unsubscribe(core, &window, SUBSCRIBER_INPUT_WINDOW);
    window.ExchangeSettings(true, settings);
    SubscribeConsumer(core, &window, SUBSCRIBER_INPUT_WINDOW, settings.m_nSourceId, settings.m_nSensorItemId,
                      settings.m_nElement);
}

void props::ApplyRangedWindow(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings,
                              const CGaugeThreshold& thresholds, bool transparent)
{
    vx::ModelLocker lock(vx::ModelLock());
    Unsubscribe(core, &window, SUBSCRIBER_INPUT_WINDOW);
    window.ExchangeSettings(true, settings);
    window.m_bTransparent = transparent;
    // The scale runs from the first to the last threshold value. If both are 5, it is widened to
    // 4.99 and 5.01, so m_dRange becomes about 0.02 instead of zero. Without a threshold object
    // this step leaves the limits alone.
    if (window.m_pThreshold) {
        window.m_pThreshold->CopyFrom(&thresholds);
        window.m_dMin = window.m_pThreshold->FirstValue();
        window.m_dMax = window.m_pThreshold->LastValue();
        if (window.m_dMin == window.m_dMax) {
            window.m_dMax += 0.01;
            window.m_dMin -= 0.01;
        }
        window.m_dRange = window.m_dMax - window.m_dMin;
    }
    SubscribeConsumer(core, &window, SUBSCRIBER_INPUT_WINDOW, settings.m_nSourceId, settings.m_nSensorItemId,
                      settings.m_nElement);
}

// Feeds one window from several templates of the same source, told apart by channel: 0 for pitch,
// 1 for roll. Either template may be missing without stopping the other.
void props::ApplyPitchRoll(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    vx::ModelLocker lock(vx::ModelLock());
    Unsubscribe(core, &window, SUBSCRIBER_INPUT_WINDOW);
    window.ExchangeSettings(true, settings);
    const qint32 source = settings.m_nSourceId;
    bool subscribed = false;
    if (CUDPSourceSensorItem* pitch = FindTemplate(core, source, settings.m_nSensorItemId)) {
        if (CSubscriber* s = pitch->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, settings.m_nElement, &window, true))
            s->m_nChannel = 0;
        window.m_pSensorItem = pitch;
        subscribed = true;
    }
    if (CUDPSourceSensorItem* roll = FindTemplate(core, source, settings.m_nRollSensorItemId)) {
        if (CSubscriber* s = roll->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, settings.m_nRollElement, &window,
                                             false))
            s->m_nChannel = 1;
        window.m_pRollSensorItem = roll;
        subscribed = true;
    }
    // Sub-kind 1 adds three bindings on channels 2, 3 and 4, after the two used above.
    if (window.m_nSubKind == 1)
        for (int b = 0; b < 3; ++b)
            SubscribeBinding(core, window, window.m_Bindings[b], source, 2 + b, false);
    // The direct Subscribe calls above post nothing themselves, so one post covers them all.
    // Sub-kind 1 posts even if none of its bindings resolved.
    if (subscribed || window.m_nSubKind == 1)
        core.PostSensorActivity();
}

// The three bindings use channels 0 to 2 and all draw on the one source in the settings. Activity
// is posted even when no template was found.
void props::ApplyOrientation(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    vx::ModelLocker lock(vx::ModelLock());
    Unsubscribe(core, &window, SUBSCRIBER_INPUT_WINDOW);
    window.ExchangeSettings(true, settings);
    for (int b = 0; b < 3; ++b)
        SubscribeBinding(core, window, window.m_Bindings[b], settings.m_nSourceId, b, true);
    core.PostSensorActivity();
}

void props::AfterInputWindow(CMainFrameCore& core)
{
    CSystem* system = core.m_pSystem;
    if (!system)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    system->RelinkCompanionInputs();
    // The flags are cleared while the list still names the windows; emptying it first would leave
    // them marked as selected.
    for (CUDPGauge* window : system->m_listSelectedInputWindows.Items<CUDPGauge>())
        window->m_bSelected = false;
    system->m_listSelectedInputWindows.RemoveAll();
}

void props::ApplyOutputWindow(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Has to come before the copy: detaching relies on the window's present m_pTarget, and
    // AttachToTarget then works from the copied target id.
    DetachFromTarget(window);
    window.CopyFrom(true, copy);
    AttachToTarget(core, window);
}

void props::ApplySwitch(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy, const SensorBinding& sensor)
{
    vx::ModelLocker lock(vx::ModelLock());
    Unsubscribe(core, &window, SUBSCRIBER_OUTPUT_WINDOW);
    DetachFromTarget(window);
    window.CopyFrom(true, copy);
    // Written after CopyFrom so that the sensor chosen in the dialog wins over whatever the copy
    // held.
    window.m_nSourceId = sensor.sourceId;
    window.m_nSensorExtId = sensor.sensorExtId;
    window.m_nSensorId = sensor.sensorId;
    window.m_nElementIndex = sensor.element;
    window.m_strSensorText = sensor.sensorText;
    SubscribeConsumer(core, &window, SUBSCRIBER_OUTPUT_WINDOW, sensor.sourceId, sensor.sensorId, sensor.element);
    AttachToTarget(core, window);
    // Without a target the commands' pending masks stay as they are.
    if (window.m_nTargetId == 0)
        return;
    // every element of the slots' commands has to arrive again before a send
    for (int slot = 0; slot < 2; ++slot)
        if (CUDPTargetCommand* command = window.m_Slots[slot].pCommand) {
            // A clear bit marks an element still awaited. With 3 values, (1 << 3) - 1 is 7 and the
            // mask becomes 0xF8: bits 0 to 2 wait, the unused ones count as arrived. With 8 it is
            // 0, with none 0xFF. The bound keeps the count within the mask's eight bits.
            const int used = qBound(0, command->m_nValueCount, 8);
            command->m_nPendingMask = quint8(0xFFu & ~((1u << used) - 1u));
        }
}

void props::ApplyImageButton(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy,
                             const PictureChoice& up, const PictureChoice& down)
{
    ApplyOutputWindow(core, window, copy);
    // the faces are the user-interface thread's alone: no lock while files are read
    CGraphicButton* button = window.m_pImageButton;
    if (!button)
        return;
    // A result of 0 ends the method: the rectangle and the pressed face stay unchanged, though the
    // window's settings and target have already been applied.
    if (button->LoadNormalImage(up.path, up.name, up.extension) == 0)
        return;
    const QSize size = button->m_normal.image.size();
    {
        vx::ModelLocker lock(vx::ModelLock());
        // The window takes the normal image's size with its top left corner fixed: left 10 and
        // width 64 give right 74. The pressed image has no part in this.
        window.m_rect.right = window.m_rect.left + size.width();
        window.m_rect.bottom = window.m_rect.top + size.height();
    }
    button->LoadPressedImage(down.path, down.name, down.extension);
}

void props::AfterOutputWindow(CMainFrameCore& core)
{
    if (CSystem* system = core.m_pSystem) {
        vx::ModelLocker lock(vx::ModelLock());
        system->RelinkCompanionOutputs();
    }
}

// The counts are renewed whenever there is a system; the tree and the document's modified mark
// follow only when forElement is set.
void props::FinishProperties(CMainFrameCore& core, bool forElement)
{
    if (CSystem* system = core.m_pSystem) {
        vx::ModelLocker lock(vx::ModelLock());
        system->CountActiveCommands();
        system->CountActiveDataElements();
    }
    if (!forElement)
        return;
    core.Hooks().RefreshTree();
    core.Hooks().SetDocumentModified();
}

// ---- charts

void props::ApplyChart(CMainFrameCore& core, CChart& chart, const ChartChoice& choice)
{
    {
        // The model lock spans the whole exchange of traces up to BindChart, while the trace lock
        // inside it covers only the rebuilding of the list and ends before AddTrace is called.
        vx::ModelLocker lock(vx::ModelLock());
        std::vector<ChartTrace*> kept;
        {
            std::lock_guard traces(chart.TraceLock());
            // The old pointers are saved because RemoveAll empties the list, and they are needed
            // both to check the choices and to find the traces to delete.
            std::vector<ChartTrace*> old;
            for (ChartTrace* trace : chart.m_dataTraces.Items<ChartTrace>())
                old.push_back(trace);
            chart.m_dataTraces.RemoveAll();
            for (const ChartTraceChoice& c : choice.traces) {
                ChartTrace* trace = c.trace;
                // A trace pointer is used only if this chart held it; any other is skipped without
                // being dereferenced, and the second pass does not create a trace for it either.
                if (!trace || std::find(old.begin(), old.end(), trace) == old.end())
                    continue;
                // Collected data is dropped only when the trace reads from another source, sensor
                // or element; a new name, colour or legend keeps it.
                const bool rebound = trace->m_nSourceId != c.sourceId || trace->m_nSensorId != c.sensorId
                                     || trace->m_nElement != c.element;
                if (rebound)
                    trace->ResetDataBuffer();
                trace->m_nSourceId = c.sourceId;
                trace->m_nSensorId = c.sensorId;
                trace->m_nSensorKey = c.externalId;
                trace->m_nElement = c.element;
                trace->m_strName = c.name;
                trace->m_strLegend = c.legend;
                trace->m_bInLegend = c.inLegend;
                trace->m_nCompanionInputId = c.companionId;
                // A choice without an entry keeps the trace's earlier source pointer.
                if (c.entry)
                    trace->m_pSourceEntry = c.entry;
                trace->SetColor(c.colour);
                // Kept traces are put back in the order of the choices.
                chart.m_dataTraces.AddTail(trace);
                kept.push_back(trace);
            }
            // Traces not chosen again are deleted under both locks, and the model lock is not
            // released until BindChart has renewed the chart's subscriptions.
            for (ChartTrace* trace : old)
                if (std::find(kept.begin(), kept.end(), trace) == kept.end())
                    delete trace;
        }
        // Second pass, for choices that name no trace yet. A line chart's trace gets room for
        // 10000 values, that of any other kind for 100.
        for (const ChartTraceChoice& c : choice.traces) {
            if (c.trace)
                continue;
            ChartTraceSpec spec;
            spec.sourceId = c.sourceId;
            spec.sensorId = c.sensorId;
            spec.externalId = c.externalId;
            spec.element = c.element;
            spec.name = c.name;
            spec.capacity = chart.m_nKind == CHART_LINE ? 10000 : 100;
            spec.colour = c.colour;
            spec.entry = c.entry;
            // AddTrace may return null; the legend and companion fields are then skipped and the
            // loop goes on.
            if (ChartTrace* trace = chart.AddTrace(spec)) {
                trace->m_strLegend = c.legend;
                trace->m_bInLegend = c.inLegend;
                trace->m_nCompanionInputId = c.companionId;
            }
        }
        // every subscription of the chart goes; the traces kept subscribe again
        BindChart(core, chart);
    }
    // Title, labels and scale are set before the layout calls, and Render comes last so that it
    // draws the finished state.
    chart.m_strTitle = choice.title;
    chart.m_bShowTimeLabels = choice.timeLabels;
    chart.m_bShowYLabels = choice.yLabels;
    chart.m_dYMin = choice.minimum;
    chart.m_dYMax = choice.maximum;
    chart.m_dMajorStep = choice.majorStep;
    chart.m_dMinorStep = choice.minorStep;
    chart.Resize();
    chart.Rescale();
    chart.UpdateFrameRects();
    chart.InvalidateStatic();
    chart.Render();
    // A chart left without choices posts no activity.
    if (!choice.traces.empty())
        core.PostSensorActivity();
}

// Renews the subscriptions of the traces as they stand, without changing settings or redrawing.
// Unlike ApplyChart it posts activity even for a chart without traces.
void props::ApplyChartBindings(CMainFrameCore& core, CChart& chart)
{
    BindChart(core, chart);
    core.PostSensorActivity();
}
