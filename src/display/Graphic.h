#pragma once
// A drawn shape or picture on a display tab; also the background picture of a tab.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>

class CArchive;

class CGraphic : public CNode
{
public:
    static constexpr qint32 kComponentType = 25;

    CGraphic();

    void Serialize(CArchive& ar);
    // Rebuilds pen, brush and font from the stored settings (after reading or copying).
    void RecreateGdiObjects();

    RECT m_rect;
    QString m_strText;
    QString m_strFontFace = QStringLiteral("Arial");
    COLORREF m_crFill = 0;
    COLORREF m_crLine = 0;
    bool m_bBold = false;
    bool m_bTransparent = false;
    bool m_bReady = false;   // pen, brush and font exist
    qint32 m_nTextSize = 10;
    qint32 m_nLineWidth = 0;
    qint32 m_nTabId = 0;     // 0: the first tab
    QString m_strName;
    bool m_bSelected = false;
    bool m_bLocked = false;  // left out of rubber-band selection
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};
