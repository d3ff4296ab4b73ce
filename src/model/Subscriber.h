#pragma once
// One subscription: an element of a sensor template feeding one consumer (an
// input window, output window, chart or processing-component input). Never
// archived: the re-linking after a load makes them again.

#include "model/NodeList.h"

class CUDPSourceSensorItem;

enum SubscriberCategory : qint32 {
    SUBSCRIBER_COMPONENT_INPUT = 2,   // CBVInput
    SUBSCRIBER_CHART = 31,            // CChart
    SUBSCRIBER_INPUT_WINDOW = 70,     // CUDPGauge
    SUBSCRIBER_OUTPUT_WINDOW = 72,    // COutputWindow
};

class CSubscriber : public CNode
{
public:
    CSubscriber() = default;

    qint32 m_nConsumerId = 0;                        // for a component input: the component's id
    CNode* m_pConsumer = nullptr;                    // its class follows from the category; not owned
    CUDPSourceSensorItem* m_pSensorItem = nullptr;   // the template owning this subscriber
    qint32 m_nElement = 0;                           // element index that feeds the consumer
    qint32 m_nCategory = 0;                          // SubscriberCategory
    // Which input of the consumer: pitch/roll 0-4, 3-D orientation 0-2, GestureInput,
    // a condition test's id, a component input's value; 0 otherwise.
    qint32 m_nChannel = 0;
};
