#pragma once
// A rectangle that a remote program places on the canvas ("shape" system command)
// and moves ("move"). The canvas renderer owns them; they are never saved.

#include "model/NodeList.h"
#include "platform/Geometry.h"

enum DrawnObjectKind : qint32 { DRAWN_RECTANGLE = 110 };

class CDeviceDrawnObject : public CNode
{
public:
    CDeviceDrawnObject() = default;

    qint32 m_nKind = DRAWN_RECTANGLE;   // only rectangles are drawn
    RECT m_rect;                        // model coordinates
    qint32 m_nTabId = 0;                // objects made by commands belong to the tab with id 0
};
