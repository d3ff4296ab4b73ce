#include "display/UDPGauge.h"

#include "model/CircularTextBuffer.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"

CUDPGauge::CUDPGauge()
{
    for (int i = 0; i < kSideCount; ++i)
        m_SideLinks[i].m_nSide = i + 1;
}

CUDPGauge::~CUDPGauge()
{
    if (m_pLogger) {
        m_pLogger->CloseAndClear();
        delete m_pLogger;
    }
    delete m_pScrollBuffer;
    m_StackItems.DeleteAll();
}

void CUDPGauge::Serialize(CArchive& ar)
{
    // The window record comes with the input window's own work; until then a
    // project holding input windows is refused rather than misread.
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("Input windows cannot be saved by this version yet."));
    ar.ThrowBadData(QStringLiteral("Input windows cannot be read by this version yet"));
}

CStackItem* CUDPGauge::AddStackItem(int element)
{
    auto* item = new CStackItem;
    item->id = m_StackItems.GetUniqueRandomId(32000);
    item->m_rcRow = RECT{m_rcWindow.left, m_rcWindow.top + CStackItem::kRowHeight * element, m_rcWindow.right,
                         m_rcWindow.top + CStackItem::kRowHeight * (element + 1)};
    item->m_nSourceId = m_nSourceId;
    item->m_nSensorExtId = m_nSensorExtId;
    item->m_nSensorItemId = m_nSensorItemId;
    item->m_nElement = element;
    item->m_pSensorItem = m_pSensorItem;
    if (const CUDPSourceSensorItemElement* e = m_pSensorItem ? m_pSensorItem->Element(element) : nullptr) {
        item->m_strLabel = e->m_strName;
        item->m_dValue = e->m_fValue;
    }
    m_rcWindow.bottom = item->m_rcRow.bottom;
    m_StackItems.AddTail(item);
    return item;
}

void CUDPGauge::DetachSensor()
{
    m_nCompanionInputId = 0;
    m_nRollCompanionInputId = 0;
    m_nSourceId = 0;
    m_nSensorExtId = 0;
    m_nSensorItemId = 0;
    m_nElement = 0;
    m_nRollSensorExtId = 0;
    m_nRollSensorItemId = 0;
    m_nRollElement = 0;
    m_pCompanionInput = nullptr;
    m_pRollCompanionInput = nullptr;
    m_pSensorItem = nullptr;
    m_pRollSensorItem = nullptr;
    m_StackItems.DeleteAll();
    for (CGaugeChannelBinding& binding : m_Bindings)
        binding.Clear();
    m_strSensorName = QStringLiteral("(no sensor attached)");
}

void CUDPGauge::MoveTo(qint32 x, qint32 y)
{
    m_rcWindow.MoveTo(x, y);
    if (m_nKind == INPUTWIN_CIRCULAR && m_nFaceStyle == kFaceSemicircle)
        m_ptCentre = POINT{(m_rcWindow.left + m_rcWindow.right) / 2, m_rcWindow.bottom};
    else
        m_ptCentre = POINT{(m_rcWindow.left + m_rcWindow.right) / 2, (m_rcWindow.top + m_rcWindow.bottom) / 2};
    if (m_nKind == INPUTWIN_STACK) {
        for (CStackItem* item : m_StackItems.Items<CStackItem>()) {
            const qint32 top = m_rcWindow.top + CStackItem::kRowHeight * item->m_nElement;
            item->m_rcRow = RECT{m_rcWindow.left, top, m_rcWindow.right, top + CStackItem::kRowHeight};
        }
    }
}
