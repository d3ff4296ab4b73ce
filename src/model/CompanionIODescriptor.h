#pragma once
// One input or output announced by the companion program: its id, the value
// announced with it and its name. Windows carrying the same companion id link
// to it so that they can show the name; values travel by id alone.

#include "model/NodeList.h"

#include <QString>

struct CompanionIODescriptor : public CNode
{
    CompanionIODescriptor() = default;
    CompanionIODescriptor(qint32 descriptorId, const QString& name, qint32 value)
        : m_nValue(value), m_strName(name)
    {
        id = descriptorId;
    }

    qint32 m_nValue = 0;
    QString m_strName;
};
