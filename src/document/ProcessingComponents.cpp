/*
 * Replaces a component's inputs with the edited ones and ties them to sensor templates.
 * Unsubscribing, copying and subscribing share one hold of the model lock, and the notifications
 * follow after its release.
 */
#include "document/ProcessingComponents.h"

#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "model/BVComponent.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

int BindComponentInputs(CMainFrameCore& frame, CBVComponent& component, const CBVComponent& edited)
{
    CDataSourceMgr& sources = frame.m_dataSourceMgr;
    int subscribed = 0;
    {
        vx::ModelLocker lock(vx::ModelLock());
        // the inputs are replaced below: nothing may keep feeding the old ones (the
        // inputs' subscriptions are found by the component's id)
        sources.UnsubscribeConsumer(&component, SUBSCRIBER_COMPONENT_INPUT);
        component.CopyFrom(edited);
        for (CBVInput* input : component.m_inputs.Items<CBVInput>()) {
            CDataSourceVL* entry = sources.FindById(input->m_nSourceId);
            CUDPSourceSensorItem* item = entry ? entry->FindSensorItemById(input->m_nSensorItemId) : nullptr;
            // An input whose source or template is not found stays in the component, unsubscribed
            // and uncounted.
            if (!item)
                continue;
            input->m_pSource = entry;
            if (item->SubscribeComponentInput(component.id, input->id, input->m_nElement, input))
                ++subscribed;
        }
    }
    // One call per subscription: with three inputs of which two subscribe, the hook runs twice and
    // 2 is returned.
    for (int i = 0; i < subscribed; ++i)
        frame.Hooks().OnSensorActivity();
    return subscribed;
}
