#pragma once
// The output window of every kind: a control on the canvas that sends commands
// to a command target, with up to five command slots, a sensor binding for
// bridges and switches and a link to a companion output.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CbvxlinkView;
class CCommandTarget;
class CSliderControl;
class CUDPSourceSensorItem;
class CUDPTargetCommand;
struct CompanionIODescriptor;
struct SystemTreeItem;

enum OutputWindowKind {
    OUTPUTWIN_NONE = 0,
    OUTPUTWIN_COMMAND = 1,
    OUTPUTWIN_BUTTON = 2,
    OUTPUTWIN_FOURWAY = 3,
    OUTPUTWIN_BRIDGE = 4,
    OUTPUTWIN_SWITCH = 5,
    OUTPUTWIN_IMAGEBUTTON = 6,
    OUTPUTWIN_SLIDER = 8,
    OUTPUTWIN_DATAMARKER = 200,
};

enum SlotAction { SLOT_NOACTION = 0, SLOT_COMMAND = 1, SLOT_DATAVALUE = 2, SLOT_CUSTOM = 3 };

// One command slot: slot 0 the centre (or a switch's first position), slots 1
// to 4 the left, up, right and down directions of a four-way pad (slot 1 also
// a switch's second position).
struct OutputCommandSlot
{
    qint32 nCommandId = 0;
    qint32 nValueIndex = 0;          // -1: none
    qint32 nCompanionOutputId = 0;   // four-way directions
    qint32 nAction = SLOT_NOACTION;
    double dValue = 0.0;
    bool bReserved[6] = {false, false, false, false, false, false};
    bool bPending = false;
    CUDPTargetCommand* pCommand = nullptr;                     // run time
    CompanionIODescriptor* pSlotCompanionOutput = nullptr;     // run time
    QString strCustomText;
    QString strCaption;
};

class COutputWindow : public CNode
{
public:
    static constexpr int kSlotCount = 5;

    COutputWindow() = default;
    ~COutputWindow() override;
    COutputWindow(const COutputWindow&) = delete;
    COutputWindow& operator=(const COutputWindow&) = delete;

    void Serialize(CArchive& ar);

    // Clears ids, value, flags, links and text of a slot (0 to 4); the caption stays.
    void ClearCommandSlot(int slot);
    // Clears the sensor binding of a bridge or switch.
    void DetachSensor();
    // The first direction (1 to 4) with that companion output id, 0 when none.
    int FindDirectionById(qint32 companionOutputId) const;
    // Four-way pads and switches: the slot's command; every other kind its single command.
    CUDPTargetCommand* GetCommand(int slot) const;
    // The bound command's active flag when a command is bound, else the window's own.
    bool IsActive() const;
    // Puts the top-left corner at (x, y), keeping the size; the slider follows.
    void MoveTo(qint32 x, qint32 y);
    // Sets the window's active state and the bound command's active flag.
    void SetActive(bool active);
    int SetCompanionOutput(CompanionIODescriptor* descriptor);
    void SetTargetCommand(qint32 commandId, CUDPTargetCommand* command);

    OutputCommandSlot m_Slots[kSlotCount];
    CbvxlinkView* m_pView = nullptr;   // not owned
    RECT m_rect;
    qint32 m_nCompanionOutputId = 0;
    qint32 m_nKind = OUTPUTWIN_NONE;
    QString m_strName;
    QString m_strMarkerText;
    QString m_strTypeName;
    bool m_bSelected = false;
    double m_dValue = 0.0;
    qint32 m_nCommandId = 0;
    CUDPTargetCommand* m_pCommand = nullptr;                  // run time
    CompanionIODescriptor* m_pCompanionOutput = nullptr;      // run time
    qint32 m_nSendMode = 0;
    qint32 m_nValueIndex = 0;   // element of the bound command this window fills; -1: none
    qint32 m_nAction = 0;       // 1 or 2 for a test send
    qint32 m_nCommandValueLink = 0;   // non-zero while this window feeds a value of a command
    bool m_bPressed = false;
    QString m_strCustomMessage;
    CCommandTarget* m_pTarget = nullptr;    // the UDP or serial target bound to (run time)
    qint32 m_nTargetId = 0;
    bool m_bActive = false;
    qint32 m_nSourceId = 0;
    CUDPSourceSensorItem* m_pSensor = nullptr;   // run time
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElementIndex = 0;
    QString m_strSensorText;
    QString m_strElementName;    // run time: the bound element's name
    QString m_strSensorIdText;   // run time: the bound template's ID text
    qint32 m_nTabId = 0;
    qint32 m_nDecimals = 2;
    CSliderControl* m_pSlider = nullptr;      // kind 8, owned
    SystemTreeItem* m_pTreeItem = nullptr;    // the system tree's record of this window
};
