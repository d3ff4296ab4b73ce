#pragma once
// The record the system tree keeps for each of its items. Model objects hold a
// reference to their item so that selecting them on the canvas or in a pane can
// mark the item; the tree owns the records and rebuilds them.

#include "model/NodeList.h"

#include <QString>

struct SystemTreeItem : public CNode
{
    void* m_pObject = nullptr;    // the model object the item stands for; not owned
    QString m_strText;
    bool m_bHighlighted = false;  // drawn as the selection mark
};
