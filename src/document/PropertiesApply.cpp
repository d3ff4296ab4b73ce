#include "document/PropertiesApply.h"

#include "display/GaugeProperties.h"
#include "display/GaugeThresholds.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

namespace {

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
    CUDPSourceSensorItem* item = FindTemplate(core, sourceId, binding.m_nSensorItemId);
    if (!item) {
        if (clearMissing) {
            binding.m_nElement = -1;
            binding.m_pSensorItem = nullptr;
        }
        return;
    }
    binding.m_pSensorItem = item;
    if (binding.m_nElement != -1)
        if (CSubscriber* s = item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, binding.m_nElement, &window, false))
            s->m_nChannel = value;
}

} // namespace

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
    if (category == SUBSCRIBER_INPUT_WINDOW)
        item->m_pSystem = core.m_pSystem;
    core.PostSensorActivity();
    return s;
}

void props::ApplyInputWindow(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    vx::ModelLocker lock(vx::ModelLock());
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
    if (window.m_nSubKind == 1)
        for (int b = 0; b < 3; ++b)
            SubscribeBinding(core, window, window.m_Bindings[b], source, 2 + b, false);
    if (subscribed || window.m_nSubKind == 1)
        core.PostSensorActivity();
}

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
    for (CUDPGauge* window : system->m_listSelectedInputWindows.Items<CUDPGauge>())
        window->m_bSelected = false;
    system->m_listSelectedInputWindows.RemoveAll();
}

void props::ApplyOutputWindow(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy)
{
    vx::ModelLocker lock(vx::ModelLock());
    DetachFromTarget(window);
    window.CopyFrom(true, copy);
    AttachToTarget(core, window);
}

void props::ApplySwitch(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy, const SwitchSensor& sensor)
{
    vx::ModelLocker lock(vx::ModelLock());
    Unsubscribe(core, &window, SUBSCRIBER_OUTPUT_WINDOW);
    DetachFromTarget(window);
    window.CopyFrom(true, copy);
    window.m_nSourceId = sensor.sourceId;
    window.m_nSensorExtId = sensor.sensorExtId;
    window.m_nSensorId = sensor.sensorId;
    window.m_nElementIndex = sensor.element;
    window.m_strSensorText = sensor.sensorText;
    SubscribeConsumer(core, &window, SUBSCRIBER_OUTPUT_WINDOW, sensor.sourceId, sensor.sensorId, sensor.element);
    AttachToTarget(core, window);
    if (window.m_nTargetId == 0)
        return;
    // every element of the slots' commands has to arrive again before a send
    for (int slot = 0; slot < 2; ++slot)
        if (CUDPTargetCommand* command = window.m_Slots[slot].pCommand) {
            const int used = qBound(0, command->m_nValueCount, 8);
            command->m_nPendingMask = quint8(0xFFu & ~((1u << used) - 1u));
        }
}

void props::ApplyImageButton(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy,
                             const ButtonFaces& faces)
{
    ApplyOutputWindow(core, window, copy);
    // the faces are the user-interface thread's alone: no lock while files are read
    CGraphicButton* button = window.m_pImageButton;
    if (!button)
        return;
    if (button->LoadNormalImage(faces.upPath, faces.upName, faces.upExt) == 0)
        return;
    const QSize size = button->m_normal.image.size();
    {
        vx::ModelLocker lock(vx::ModelLock());
        window.m_rect.right = window.m_rect.left + size.width();
        window.m_rect.bottom = window.m_rect.top + size.height();
    }
    button->LoadPressedImage(faces.downPath, faces.downName, faces.downExt);
}

void props::AfterOutputWindow(CMainFrameCore& core)
{
    if (CSystem* system = core.m_pSystem) {
        vx::ModelLocker lock(vx::ModelLock());
        system->RelinkCompanionOutputs();
    }
}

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
