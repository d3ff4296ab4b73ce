#pragma once
// A free text box with a frame and four corner handles. Only its record and
// geometry exist: nothing places one on a tab yet.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;

class CValueWindow : public CNode
{
public:
    static constexpr qint32 kHitBody = 60;   // 61 to 64: corners 0 to 3

    CValueWindow();

    void Serialize(CArchive& ar);
    void MoveTo(qint32 x, qint32 y);
    // Moves one corner while the box keeps more than 16 pixels each way. Returns 0.
    int SetCorner(int corner, qint32 x, qint32 y);
    // The frame, the text area and the handles from m_rcWindow.
    void UpdateLayout();

    RECT m_rcWindow;
    RECT m_rcHandles[4];   // top-left, top-right, bottom-right, bottom-left
    RECT m_rcOuter;
    RECT m_rcInner;
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nReserved3 = 0;
    bool m_bReserved1 = false;
    qint32 m_nReserved4 = 0;
    bool m_bReserved2 = false;
    qint32 m_nReserved5 = 1;
    qint32 m_nReserved6 = 1;
    bool m_bReserved3 = true;
    QString m_strFontFace = QStringLiteral("Arial");
    QString m_strText = QStringLiteral("This is the string...");
    qint32 m_nReserved7 = 0;
    qint32 m_nFontSize = 14;
    bool m_bReserved4 = true;
    qint32 m_nReserved8 = 2;
    QString m_strReserved1;
    bool m_bReserved5 = true;
    bool m_bReserved6 = true;
};
