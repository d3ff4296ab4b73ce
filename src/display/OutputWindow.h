#pragma once
// The output window of every kind: a control on the canvas that sends commands
// to a command target, with up to five command slots, a sensor binding for
// bridges and switches and a link to a companion output.

#include "display/ElementMarks.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QBrush>
#include <QFont>
#include <QString>

class CArchive;
class CbvxlinkView;
class CCommandTarget;
class CGraphicButton;
class CSliderControl;
class CSystem;
class CUDPSourceSensorItem;
class QPainter;
struct OutputWindowArt;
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

// m_nFlags bits.
enum OutputWindowFlags : quint32 {
    OWF_FILLNONZERO = 0x1,   // filled green while the value is not zero
    OWF_BIGPAD = 0x100,      // the large four-way pad
};

enum SendMode { SENDMODE_NONE = 0, SENDMODE_COMMAND = 1, SENDMODE_DATAVALUE = 2, SENDMODE_CUSTOM = 3 };

// Four-way directions (and the slots they press).
enum PadDirection { PAD_NONE = 0, PAD_LEFT = 1, PAD_UP = 2, PAD_RIGHT = 3, PAD_DOWN = 4 };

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

// What a live press asks of the view besides what the window did itself.
struct LiveAction
{
    bool clearSelections = false;   // every selection of the canvas is cleared first
    bool redraw = false;
    bool releaseCapture = false;
};

class COutputWindow : public CNode, public CElementMarks
{
public:
    static constexpr int kSlotCount = 5;
    static constexpr qint32 kComponentType = 72;
    static constexpr int kMaxDecimals = 6;
    // Windows key codes of the arrow keys, as the view hands keys over.
    static constexpr int kKeyLeft = 0x25;
    static constexpr int kKeyUp = 0x26;
    static constexpr int kKeyRight = 0x27;
    static constexpr int kKeyDown = 0x28;

    COutputWindow();
    ~COutputWindow() override;
    COutputWindow(const COutputWindow&) = delete;
    COutputWindow& operator=(const COutputWindow&) = delete;

    void Serialize(CArchive& ar);

    // Brush and font from the colours, size and weight.
    void RebuildGdiObjects();
    // With intoThis the other window's settings come here, otherwise this one's go there.
    void CopyFrom(bool intoThis, COutputWindow& other);
    // The value by the decimals: "%d" of the truncated value for 0, "%0.nf" for 1
    // to 6; any other setting leaves the text unchanged.
    void FormatValue(double value, QString& out) const;
    // Marks the direction pressed and its slot pending (0 releases).
    void PressDirection(int direction);
    // The four-way direction (PadDirection) under a canvas point.
    int HitDirection(qint32 x, qint32 y) const;
    // Push buttons: kinds 2, 6 and 200.
    bool IsButtonKind() const;
    // Kinds 2, 6, 200, 5 and 8 while pressed.
    bool IsPressed() const;
    // The slot a switch press sends: the one whose command the switch's state
    // offers (slot 1 in the zero state, slot 0 in the non-zero state), which is
    // also the state the press enters.
    int SwitchPressSlot() const;
    // A switch is in its zero state while its value is 0 (a click sets the value;
    // the picture shows the non-zero state while the button is held).
    bool SwitchIsZero() const;
    // A press whose target cannot send now (its serial port closed) says so in the
    // activity log, "Not sent: <command text> (<reason>)"; true when it did.
    bool LogNotSent(const CUDPTargetCommand* command) const;

    // Which part a draw paints: all of it in one pass, what does not move (the
    // annotations, title and command strip: the renderer's cached picture) or what
    // moves with a press or a value (the face, the value, the pad, the thumb).
    enum DrawPart { kDrawAll, kDrawStatic, kDrawDynamic };
    // The window moved by (dx, dy) (the view's scroll offset), with its annotations.
    void Draw(QPainter& painter, const OutputWindowArt& art, qint32 dx, qint32 dy, DrawPart part = kDrawAll) const;
    // Where what moves can reach, whatever the press or the value, moved by (dx, dy).
    RECT MovingHull(const OutputWindowArt& art, qint32 dx = 0, qint32 dy = 0) const;
    // The annotations beside tr; a small four-way pad moves tr 16 pixels right.
    void DrawInfoText(QPainter& painter, const OutputWindowArt& art, RECT& tr, int margin) const;
    static void DrawRectFrame(QPainter& painter, const RECT& rect, int width, COLORREF colour);

    // Live mode: the mouse and the keys, at canvas coordinates.
    LiveAction LiveButtonDown(CSystem* system, qint32 x, qint32 y);
    LiveAction LiveDoubleClick(qint32 x, qint32 y);
    LiveAction LiveButtonUp();
    // The left button held down over a grabbed slider thumb.
    LiveAction LiveMouseMove(qint32 x, qint32 y);
    // Arrow keys press the first four-way pad of the list; every key is logged.
    // True when a pad was pressed or released.
    static bool LiveKeyDown(CNodeList& outputWindows, int key, int repeat, int flags);
    static bool LiveKeyUp(CNodeList& outputWindows, int key, int repeat, int flags);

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
    quint32 m_nFlags = OWF_FILLNONZERO;
    QString m_strName;
    QString m_strReserved1;
    QString m_strMarkerText;
    QString m_strTypeName;
    bool m_bSelected = false;
    double m_dValue = 0.0;
    bool m_bShowCompanionId = true;
    bool m_bShowCompanionName = true;
    bool m_bShowExtCommandId = true;
    bool m_bShowIntCommandId = true;
    bool m_bShowValueIndex = true;
    bool m_bShowCommand = true;
    bool m_bShowPort = false;
    COLORREF m_crText = 0x000000;
    COLORREF m_crBack = 0xFFFFFF;
    qint32 m_nFontSize = 14;
    bool m_bBold = true;
    bool m_bTransparent = false;
    QBrush m_brush;
    QFont m_font;
    qint32 m_nCommandId = 0;
    CUDPTargetCommand* m_pCommand = nullptr;                  // run time
    CompanionIODescriptor* m_pCompanionOutput = nullptr;      // run time
    qint32 m_nSendMode = 0;
    qint32 m_nValueIndex = 0;   // element of the bound command this window fills; -1: none
    qint32 m_nAction = 0;       // 1 or 2 for a test send
    qint32 m_nCommandValueLink = 0;   // non-zero while this window feeds a value of a command
    bool m_bShowTitle = true;   // not archived
    QString m_strReserved2;
    bool m_bPressed = false;
    bool m_bReserved1 = false;
    bool m_bReserved2 = true;
    QString m_strCustomMessage;
    CCommandTarget* m_pTarget = nullptr;    // the UDP or serial target bound to (run time)
    qint32 m_nTargetId = 0;
    bool m_bActive = false;
    qint32 m_nSourceId = 0;
    CUDPSourceSensorItem* m_pSensor = nullptr;   // run time
    bool m_bShowSensorInfo = true;               // not archived
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElementIndex = 0;
    QString m_strSensorText;
    QString m_strElementName;    // run time: the bound element's name
    QString m_strSensorIdText;   // run time: the bound template's ID text
    qint32 m_nTabId = 0;
    qint32 m_nDecimals = 2;
    int m_nPressedDirection = PAD_NONE;       // run time
    CGraphicButton* m_pImageButton = nullptr; // kind 6, owned
    CSliderControl* m_pSlider = nullptr;      // kind 8, owned
    SystemTreeItem* m_pTreeItem = nullptr;    // the system tree's record of this window

private:
    void SerializeFields(CArchive& ar);
    void SerializeChildren(CArchive& ar);
    void CopySettingsTo(COutputWindow& to) const;
    void CopyChildrenTo(COutputWindow& to) const;
    void PressSlider(int hit);
    void DrawCommandLines(QPainter& painter, const OutputWindowArt& art, const RECT& tr, int margin) const;
};
