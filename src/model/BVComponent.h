#pragma once
// Processing components of the companion program: a box with inputs and outputs.
// An input can be bound to a sensor element and then receives its values.

#include "model/NodeList.h"

#include <QString>

class CBVInput : public CNode
{
public:
    CBVInput() = default;

    QString m_strName;           // the bound element's name, set when subscribed
    bool m_bTextInput = false;   // takes the value text only
    QString m_strValue;          // the last value as text
    double m_dNumber = 0.0;      // the last value as a number
};
