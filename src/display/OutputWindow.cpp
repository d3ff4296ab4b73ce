#include "display/OutputWindow.h"

#include "model/UDPTargetCommand.h"

#include "display/SliderControl.h"
#include "platform/Archive.h"

COutputWindow::~COutputWindow()
{
    delete m_pSlider;
}

void COutputWindow::Serialize(CArchive& ar)
{
    // The window record comes with the output window's own work; until then a
    // project holding output windows is refused rather than misread.
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("Output windows cannot be saved by this version yet."));
    ar.ThrowBadData(QStringLiteral("Output windows cannot be read by this version yet"));
}

void COutputWindow::ClearCommandSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    OutputCommandSlot& s = m_Slots[slot];
    const QString caption = s.strCaption;
    s = OutputCommandSlot();
    s.strCaption = caption;
}

void COutputWindow::DetachSensor()
{
    m_nSourceId = 0;
    m_nSensorExtId = 0;
    m_nSensorId = 0;
    m_nElementIndex = 0;
    m_pSensor = nullptr;
    m_strSensorText.clear();
    m_strElementName.clear();
    m_strSensorIdText.clear();
}

int COutputWindow::FindDirectionById(qint32 companionOutputId) const
{
    for (int direction = 1; direction < kSlotCount; ++direction)
        if (m_Slots[direction].nCompanionOutputId == companionOutputId)
            return direction;
    return 0;
}

CUDPTargetCommand* COutputWindow::GetCommand(int slot) const
{
    if (m_nKind == OUTPUTWIN_FOURWAY || m_nKind == OUTPUTWIN_SWITCH)
        return slot >= 0 && slot < kSlotCount ? m_Slots[slot].pCommand : nullptr;
    return m_pCommand;
}

bool COutputWindow::IsActive() const
{
    return m_pCommand ? m_pCommand->m_bActive.load() : m_bActive;
}

void COutputWindow::SetActive(bool active)
{
    m_bActive = active;
    if (m_pCommand)
        m_pCommand->m_bActive = active;
}

void COutputWindow::MoveTo(qint32 x, qint32 y)
{
    m_rect.MoveTo(x, y);
    if (m_pSlider)
        m_pSlider->MoveTo(x, y);
}

int COutputWindow::SetCompanionOutput(CompanionIODescriptor* descriptor)
{
    m_pCompanionOutput = descriptor;
    return 0;
}

void COutputWindow::SetTargetCommand(qint32 commandId, CUDPTargetCommand* command)
{
    m_nCommandId = commandId;
    m_pCommand = command;
}
