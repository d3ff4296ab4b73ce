#include "display/Graphic.h"

#include "platform/Archive.h"

CGraphic::CGraphic()
{
    m_nWord2 = kComponentType;
}

void CGraphic::Serialize(CArchive& ar)
{
    // The graphic record comes with the graphics' own work; until then a
    // project holding graphics is refused rather than misread.
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic, QStringLiteral("Graphics cannot be saved by this version yet."));
    ar.ThrowBadData(QStringLiteral("Graphics cannot be read by this version yet"));
}

void CGraphic::RecreateGdiObjects()
{
    m_pen = QPen(vx::ToQColor(m_crLine), m_nLineWidth, Qt::SolidLine);
    m_brush = QBrush(vx::ToQColor(m_crFill));
    m_font = QFont(m_strFontFace);
    m_font.setPixelSize(m_nTextSize > 0 ? m_nTextSize : 1);
    m_font.setWeight(m_bBold ? QFont::Black : QFont::Normal);
    m_bReady = true;
}
