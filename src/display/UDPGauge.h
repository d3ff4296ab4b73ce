#pragma once
// The input window of every kind: geometry, sensor bindings, live values and
// the links the project model keeps for it (group, neighbours, companion input).

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CCircularTextBuffer;
class CConnectionGroup;
class CSensorDataLogger;
class CUDPSourceSensorItem;
struct CompanionIODescriptor;
struct SystemTreeItem;

enum InputWindowKind {
    INPUTWIN_CIRCULAR = 0,
    INPUTWIN_VERTICAL_BAR = 1,
    INPUTWIN_HORIZONTAL_BAR = 2,
    INPUTWIN_VALUE = 3,
    INPUTWIN_SCROLL = 5,
    INPUTWIN_STACK = 6,
    INPUTWIN_PITCHROLL = 7,
    INPUTWIN_ORIENTATION3D = 8,
    INPUTWIN_RANGED_VALUE = 9,
    INPUTWIN_DATALOG = 10,
    INPUTWIN_TEXT = 28,
};

// One extra channel of a window (pitch/roll extras, 3-D orientation axes).
struct CGaugeChannelBinding
{
    void Clear() { *this = CGaugeChannelBinding(); }

    QString m_strLabel;
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
    void* m_pReserved = nullptr;                          // run time, unused
    CUDPSourceSensorItem* m_pSensorItem = nullptr;        // run time
    qint32 m_nCompanionInputId = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = -1;
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    double m_dValue = 0.0;   // live value, not archived
    qint32 m_nReserved = 0;
};

// The window snapped to one side (1 left, 2 top, 3 right, 4 bottom).
struct GaugeSideLink
{
    qint32 m_nSide = 0;
    qint32 m_nLinkedId = 0;
    class CUDPGauge* m_pLinked = nullptr;   // run time
};

// One row of a stacked-values window.
class CStackItem : public CNode
{
public:
    static constexpr int kRowHeight = 20;

    QString m_strLabel;
    QString m_strUnits;
    RECT m_rcRow;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;
    bool m_bShowUnits = true;
    bool m_bShowCompanionId = true;
    bool m_bShowCompanionName = true;
    double m_dValue = 0.0;                                // not archived
    CUDPSourceSensorItem* m_pSensorItem = nullptr;        // run time
    qint32 m_nCompanionInputId = 0;                       // 0: none
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
};

class CUDPGauge : public CNode
{
public:
    static constexpr int kBindingCount = 5;
    static constexpr int kSideCount = 4;
    // The face style of a circular window drawn as a semicircle.
    static constexpr int kFaceSemicircle = 2;

    CUDPGauge();
    ~CUDPGauge() override;
    CUDPGauge(const CUDPGauge&) = delete;
    CUDPGauge& operator=(const CUDPGauge&) = delete;

    void Serialize(CArchive& ar);

    // Creates the row for element `element` of the bound template and appends it.
    CStackItem* AddStackItem(int element);
    // Removes every sensor binding and every stacked row; the window shows
    // "(no sensor attached)". The window keeps its tab.
    void DetachSensor();
    // Puts the top-left corner at (x, y), keeping the size; the dial centre and
    // the stacked rows follow.
    void MoveTo(qint32 x, qint32 y);

    GaugeSideLink m_SideLinks[kSideCount];
    CGaugeChannelBinding m_Bindings[kBindingCount];
    CNodeList m_StackItems;   // CStackItem, owned
    qint32 m_nSubKind = 0;    // kind 7: 1 = extended pitch/roll
    qint32 m_nFaceStyle = 0;
    double m_dValue = 0.0;
    RECT m_rcWindow;
    POINT m_ptCentre{130, 210};
    qint32 m_nCompanionInputId = 0;
    QString m_strSensorName;
    qint32 m_nKind = INPUTWIN_CIRCULAR;
    CompanionIODescriptor* m_pCompanionInput = nullptr;       // run time
    CompanionIODescriptor* m_pRollCompanionInput = nullptr;   // run time
    bool m_bSelected = false;
    QString m_strTitle;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;
    qint32 m_nRollCompanionInputId = 0;
    qint32 m_nTabId = 0;
    qint32 m_nRollSensorExtId = 0;
    qint32 m_nRollSensorItemId = 0;
    qint32 m_nRollElement = 0;
    CCircularTextBuffer* m_pScrollBuffer = nullptr;   // kind 5, owned
    QString m_strExtName;
    CUDPSourceSensorItem* m_pSensorItem = nullptr;       // run time
    CUDPSourceSensorItem* m_pRollSensorItem = nullptr;   // run time
    qint32 m_nGroupId = 0;
    CConnectionGroup* m_pGroup = nullptr;                // run time
    double m_dRoll = 0.0;
    QString m_strText;
    CSensorDataLogger* m_pLogger = nullptr;   // kind 10, owned
    SystemTreeItem* m_pTreeItem = nullptr;    // the system tree's record of this window
};
