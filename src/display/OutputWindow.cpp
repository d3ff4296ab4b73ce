/*
 * Holds the state of one canvas control that sends commands, archives and copies it, and turns
 * live mouse and arrow-key input into changes of it. A live handler works under the model lock,
 * finds the part hit, records the press as flags on the window, its slots and the bound commands,
 * and the mouse handlers return a LiveAction telling the caller what to redraw or release. The
 * archive keeps ids but not the pointers to command, target, companion and sensor, which have to
 * be bound again after loading. Brush and font are derived, so RebuildGdiObjects has to follow a
 * change of background colour, font size or weight.
 */
#include "display/OutputWindow.h"

#include "display/GraphicButton.h"
#include "display/RecordFields.h"
#include "display/SliderControl.h"
#include "model/CommandTarget.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <cmath>

namespace {

// Four-way geometry: half the centre's width and the margin of the outer zones.
struct PadGeometry
{
    qint32 half;
    qint32 margin;
};
constexpr PadGeometry kBigPad{40, 12};
constexpr PadGeometry kSmallPad{18, 6};

int DirectionOfKey(int key)
{
    switch (key) {
    case COutputWindow::kKeyLeft:
        return PAD_LEFT;
    case COutputWindow::kKeyUp:
        return PAD_UP;
    case COutputWindow::kKeyRight:
        return PAD_RIGHT;
    case COutputWindow::kKeyDown:
        return PAD_DOWN;
    default:
        return PAD_NONE;
    }
}

COutputWindow* FirstFourWay(const CNodeList& windows)
{
    for (COutputWindow* window : windows.Items<COutputWindow>())
        if (window->m_nKind == OUTPUTWIN_FOURWAY)
            return window;
    return nullptr;
}

void ExchangeSlot(CArchive& ar, OutputCommandSlot& s)
{
    // The slot's two pointers are run-time links and stay out of the record; the command and
    // companion ids stand for them. Reading and writing share this one sequence, so a changed
    // order changes the file format.
    vx::Exchange(ar, s.nCommandId, s.nValueIndex, s.nCompanionOutputId, s.nAction, s.dValue);
    for (bool& reserved : s.bReserved)
        vx::Exchange(ar, reserved);
    vx::Exchange(ar, s.bPending, s.strCustomText, s.strCaption);
}

} // namespace

COutputWindow::COutputWindow()
{
    m_nWord2 = kComponentType;
    RebuildGdiObjects();
}

COutputWindow::~COutputWindow()
{
    // Both children belong to this window alone, which is why CopyChildrenTo builds separate ones
    // instead of copying the pointers.
    delete m_pImageButton;
    delete m_pSlider;
}

// ---------------------------------------------------------------------------
// Record

void COutputWindow::SerializeFields(CArchive& ar)
{
    // One sequence serves loading and storing, so inserting, removing or reordering a field makes
    // existing records read wrongly. The kind is read here, before SerializeChildren needs it to
    // choose the child record.
    vx::Exchange(ar, id, m_strName, m_strTypeName, m_strReserved1, m_strMarkerText, m_strReserved2, m_strCustomMessage,
                 m_strSensorText, m_rect, m_nKind, m_nCompanionOutputId, m_nCommandId, m_nValueIndex);
    for (OutputCommandSlot& slot : m_Slots)
        ExchangeSlot(ar, slot);
    vx::Exchange(ar, m_nFontSize, m_nSendMode, m_nTargetId, m_nFlags, m_nDecimals);
    vx::Exchange(ar, m_bShowCompanionId, m_bShowCompanionName, m_bShowCommand, m_bShowIntCommandId, m_bShowExtCommandId,
                 m_bShowValueIndex, m_bShowPort, m_bBold, m_bTransparent, m_bReserved1, m_bPressed, m_bReserved2);
    vx::Exchange(ar, m_crText, m_crBack, m_dValue, m_nSourceId, m_nSensorExtId, m_nSensorId, m_nElementIndex, m_nTabId);
}

void COutputWindow::SerializeChildren(CArchive& ar)
{
    // The child record follows the kind, not whether the child exists: a window
    // of kind 6 or 8 saved without one still gets an empty record, so that the
    // file reads back whole.
    if (ar.IsStoring()) {
        if (m_nKind == OUTPUTWIN_IMAGEBUTTON) {
            CGraphicButton empty;
            (m_pImageButton ? *m_pImageButton : empty).Serialize(ar);
        } else if (m_nKind == OUTPUTWIN_SLIDER) {
            CSliderControl empty;
            (m_pSlider ? *m_pSlider : empty).Serialize(ar);
        }
        return;
    }
    if (m_nKind == OUTPUTWIN_IMAGEBUTTON) {
        if (!m_pImageButton)
            m_pImageButton = new CGraphicButton;
        m_pImageButton->Serialize(ar);
        const qint32 left = m_rect.left;
        const qint32 top = m_rect.top;
        CGraphicButton& b = *m_pImageButton;
        // The record restores only the file names, so the pictures are read from disk now. When
        // both load, the button's image rectangle is that of the pressed face.
        b.LoadNormalImage(b.m_normal.strPath, b.m_normal.strName, b.m_normal.strExt);
        b.LoadPressedImage(b.m_pressed.strPath, b.m_pressed.strName, b.m_pressed.strExt);
        MoveTo(left, top);
    } else if (m_nKind == OUTPUTWIN_SLIDER) {
        if (!m_pSlider)
            m_pSlider = new CSliderControl;
        m_pSlider->Serialize(ar);
        // The slider's owner and position are not taken from its record alone: it is tied to this
        // window and put at the window's corner.
        m_pSlider->SetOwner(this);
        m_pSlider->MoveTo(m_rect.left, m_rect.top);
    }
}

void COutputWindow::Serialize(CArchive& ar)
{
    SerializeFields(ar);
    // The rectangle is checked before the children are read, since the slider is placed by it.
    if (ar.IsLoading())
        ar.CheckPixelSize(m_rect, "an output window");
    SerializeChildren(ar);
    if (ar.IsLoading()) {
        // neither switch is kept in the record: a loaded window shows both
        m_bShowTitle = true;
        m_bShowSensorInfo = true;
        RebuildGdiObjects();
    }
}

void COutputWindow::RebuildGdiObjects()
{
    m_brush = QBrush(vx::ToQColor(m_crBack));
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setStyleHint(QFont::SansSerif);
    // Qt does not accept a pixel size of 0 or less, so a record with such a size is drawn at 1.
    m_font.setPixelSize(qMax(1, m_nFontSize));
    m_font.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
}

// ---------------------------------------------------------------------------
// Copies

void COutputWindow::CopySettingsTo(COutputWindow& to) const
{
    // Slots are copied whole, pending flags and run-time pointers included, so both windows then
    // refer to the same commands. The id, the active flag, the pressed direction and the tree item
    // are not copied and stay the destination's own. A new field has to be added here by hand.
    for (int i = 0; i < kSlotCount; ++i)
        to.m_Slots[i] = m_Slots[i];
    to.m_pView = m_pView;
    to.m_rect = m_rect;
    to.m_nCompanionOutputId = m_nCompanionOutputId;
    to.m_nKind = m_nKind;
    to.m_nFlags = m_nFlags;
    to.m_strName = m_strName;
    to.m_strReserved1 = m_strReserved1;
    to.m_strMarkerText = m_strMarkerText;
    to.m_strTypeName = m_strTypeName;
    to.m_strReserved2 = m_strReserved2;
    to.m_strCustomMessage = m_strCustomMessage;
    to.m_strSensorText = m_strSensorText;
    to.m_bSelected = m_bSelected;
    to.m_dValue = m_dValue;
    to.m_bShowCompanionId = m_bShowCompanionId;
    to.m_bShowCompanionName = m_bShowCompanionName;
    to.m_bShowExtCommandId = m_bShowExtCommandId;
    to.m_bShowIntCommandId = m_bShowIntCommandId;
    to.m_bShowValueIndex = m_bShowValueIndex;
    to.m_bShowCommand = m_bShowCommand;
    to.m_bShowPort = m_bShowPort;
    to.m_crText = m_crText;
    to.m_crBack = m_crBack;
    to.m_nFontSize = m_nFontSize;
    to.m_bBold = m_bBold;
    to.m_bTransparent = m_bTransparent;
    to.m_bShowTitle = m_bShowTitle;
    to.m_bPressed = m_bPressed;
    to.m_bReserved1 = m_bReserved1;
    to.m_bReserved2 = m_bReserved2;
    to.m_nCommandId = m_nCommandId;
    to.m_pCommand = m_pCommand;
    to.m_nTargetId = m_nTargetId;
    to.m_pTarget = m_pTarget;
    to.m_pCompanionOutput = m_pCompanionOutput;
    to.m_nSendMode = m_nSendMode;
    to.m_nValueIndex = m_nValueIndex;
    to.m_nSourceId = m_nSourceId;
    to.m_nSensorExtId = m_nSensorExtId;
    to.m_nSensorId = m_nSensorId;
    to.m_nElementIndex = m_nElementIndex;
    to.m_pSensor = m_pSensor;
    to.m_bShowSensorInfo = m_bShowSensorInfo;
    to.m_nDecimals = m_nDecimals;
    to.m_nTabId = m_nTabId;
}

void COutputWindow::CopyChildrenTo(COutputWindow& to) const
{
    if (m_nKind == OUTPUTWIN_IMAGEBUTTON && m_pImageButton) {
        // An existing child of the destination is reused and a missing one created, so each window
        // keeps a child of its own to delete.
        if (!to.m_pImageButton)
            to.m_pImageButton = new CGraphicButton;
        CGraphicButton& b = *to.m_pImageButton;
        const CGraphicButton& source = *m_pImageButton;
        // the file names travel even when a picture cannot be found, so that a
        // copy made for a dialog does not lose them
        b.m_normal.strPath = source.m_normal.strPath;
        b.m_normal.strName = source.m_normal.strName;
        b.m_normal.strExt = source.m_normal.strExt;
        b.m_pressed.strPath = source.m_pressed.strPath;
        b.m_pressed.strName = source.m_pressed.strName;
        b.m_pressed.strExt = source.m_pressed.strExt;
        b.m_strThirdPath = source.m_strThirdPath;
        b.m_strThirdName = source.m_strThirdName;
        b.m_strThirdExt = source.m_strThirdExt;
        b.m_nReserved = source.m_nReserved;
        b.m_rcStored = source.m_rcStored;
        b.m_strReservedText = source.m_strReservedText;
        // The destination takes the picture's size only when both faces load; otherwise it keeps
        // the rectangle that CopySettingsTo gave it. A failed normal face ends the test, and the
        // pressed one is then not tried.
        if (b.LoadNormalImage(source.m_normal.strPath, source.m_normal.strName, source.m_normal.strExt) != 0
            && b.LoadPressedImage(source.m_pressed.strPath, source.m_pressed.strName, source.m_pressed.strExt) != 0) {
            to.m_rect = source.m_rcImage;
            // The image rectangle starts at (0, 0), so it is moved to the source window's corner.
            to.m_rect.MoveTo(m_rect.left, m_rect.top);
        }
    }
    if (m_nKind == OUTPUTWIN_SLIDER && m_pSlider) {
        if (!to.m_pSlider)
            to.m_pSlider = new CSliderControl;
        to.m_pSlider->BindFrom(*m_pSlider, &to);
        to.m_pSlider->SetValue(m_dValue);
    }
}

void COutputWindow::CopyFrom(bool intoThis, COutputWindow& other)
{
    COutputWindow& to = intoThis ? *this : other;
    const COutputWindow& from = intoThis ? other : *this;
    // Copying a window onto itself is a no-op.
    if (&to == &from)
        return;
    // Settings go first because the children may replace the rectangle they set. The rebuild goes
    // last because brush and font come from the copied colour, size and weight.
    from.CopySettingsTo(to);
    from.CopyChildrenTo(to);
    to.RebuildGdiObjects();
}

// ---------------------------------------------------------------------------
// Small operations

void COutputWindow::ClearCommandSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    OutputCommandSlot& s = m_Slots[slot];
    // Assigning a fresh slot resets every field, the run-time pointers too, so the caption is held
    // aside and put back.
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
    // The annotations in the cached picture name the sensor, so it has to be made anew. The last
    // value in m_dValue is left as it was.
    InvalidateStatic();
}

int COutputWindow::FindDirectionById(qint32 companionOutputId) const
{
    // The search skips slot 0, the centre, which frees 0 to mean not found. Looking for id 0 finds
    // the first direction without a companion, as 0 is the slots' default.
    for (int direction = 1; direction < kSlotCount; ++direction)
        if (m_Slots[direction].nCompanionOutputId == companionOutputId)
            return direction;
    return 0;
}

CUDPTargetCommand* COutputWindow::GetCommand(int slot) const
{
    // Only these two kinds use the slot number, and one outside 0 to 4 gives null. For the other
    // kinds the argument is ignored.
    if (m_nKind == OUTPUTWIN_FOURWAY || m_nKind == OUTPUTWIN_SWITCH)
        return slot >= 0 && slot < kSlotCount ? m_Slots[slot].pCommand : nullptr;
    return m_pCommand;
}

bool COutputWindow::IsActive() const
{
    // The command's flag wins over the window's own, so windows bound to the same command show the
    // same state.
    return m_pCommand ? m_pCommand->m_bActive.load() : m_bActive;
}

void COutputWindow::SetActive(bool active)
{
    // The window's own flag is set even with a command bound, so IsActive still has a current
    // answer after the command is unbound.
    m_bActive = active;
    if (m_pCommand)
        m_pCommand->m_bActive = active;
}

bool COutputWindow::IsButtonKind() const
{
    return m_nKind == OUTPUTWIN_BUTTON || m_nKind == OUTPUTWIN_IMAGEBUTTON || m_nKind == OUTPUTWIN_DATAMARKER;
}

bool COutputWindow::IsPressed() const
{
    // Four-way pads are left out: their press is kept in m_nPressedDirection, not in m_bPressed.
    return (IsButtonKind() || m_nKind == OUTPUTWIN_SWITCH || m_nKind == OUTPUTWIN_SLIDER) && m_bPressed;
}

void COutputWindow::MoveTo(qint32 x, qint32 y)
{
    m_rect.MoveTo(x, y);
    if (m_pSlider)
        m_pSlider->MoveTo(x, y);
}

// The annotations beside the window name what it is bound to: a binding made or
// lost (while live too) makes its cached picture anew.
int COutputWindow::SetCompanionOutput(CompanionIODescriptor* descriptor)
{
    if (descriptor != m_pCompanionOutput)
        InvalidateStatic();
    m_pCompanionOutput = descriptor;
    return 0;
}

void COutputWindow::SetTargetCommand(qint32 commandId, CUDPTargetCommand* command)
{
    if (commandId != m_nCommandId || command != m_pCommand)
        InvalidateStatic();
    m_nCommandId = commandId;
    m_pCommand = command;
}

void COutputWindow::FormatValue(double value, QString& out) const
{
    // Truncating first keeps the number from being rounded up: 2.9 becomes 2 and -2.9 becomes -2.
    // With more than kMaxDecimals or a negative setting, the caller's text stays, so it should
    // hold something sensible beforehand.
    if (m_nDecimals == 0)
        out = vx::FormatFixed(std::trunc(value), 0);
    else if (m_nDecimals >= 1 && m_nDecimals <= kMaxDecimals)
        out = vx::FormatFixed(value, m_nDecimals);
}

void COutputWindow::PressDirection(int direction)
{
    m_nPressedDirection = direction;
    // PAD_NONE is 0 and passes this test, so a release marks slot 0 pending just as a press marks
    // its direction's slot. Nothing here clears a pending flag set earlier.
    if (direction >= 0 && direction < kSlotCount)
        m_Slots[direction].bPending = true;
}

int COutputWindow::HitDirection(qint32 x, qint32 y) const
{
    if (!m_rect.PtInRect(x, y))
        return PAD_NONE;
    // On a big pad covering (0, 0) to (200, 200) the centre is (100, 100) and the middle band runs
    // from y 61 to 139. The point (150, 100) lies right of 140 and short of 188, so it gives
    // PAD_RIGHT; (100, 30) lies between 12 and 60 and gives PAD_UP; (100, 100) is the centre block
    // and gives PAD_NONE.
    const PadGeometry g = (m_nFlags & OWF_BIGPAD) ? kBigPad : kSmallPad;
    const qint32 cx = (m_rect.left + m_rect.right) / 2;
    const qint32 cy = (m_rect.top + m_rect.bottom) / 2;
    const bool middleBand = cy - g.half < y && y < cy + g.half;
    if (x > cx + g.half)
        return x < m_rect.right - g.margin && middleBand ? PAD_RIGHT : PAD_NONE;
    if (x < cx - g.half)
        return middleBand ? PAD_LEFT : PAD_NONE;
    // From here on x lies within half of the centre, so y alone decides between up, down and the
    // centre block.
    if (m_rect.top + g.margin < y && y < cy - g.half)
        return PAD_UP;
    if (cy + g.half < y && y < m_rect.bottom - g.margin)
        return PAD_DOWN;
    return PAD_NONE;
}

int COutputWindow::SwitchPressSlot() const
{
    // The dialog offers slot 1's command ("Press") in the zero group and slot 0's
    // ("Unpress") in the non-zero group: a press leaves the state shown, and the
    // slot of the state it enters (slot 1's caption is the non-zero state's) sends.
    const bool zeroState = !m_bPressed && m_dValue == 0.0;
    // A released switch at value 0 gives slot 1, and at value 1 gives slot 0. While it is held it
    // counts as non-zero, so the answer is 0 whatever the value.
    return zeroState ? 1 : 0;
}

bool COutputWindow::SwitchIsZero() const
{
    return m_dValue == 0.0;
}

// ---------------------------------------------------------------------------
// Live presses and keys

void COutputWindow::PressSlider(int hit)
{
    // The slider must exist; both callers test for it. An arrow steps the value at once, while a
    // press on the thumb only marks the window pressed and active, and LiveMouseMove then changes
    // the value. A hit elsewhere returns without marking anything.
    switch (hit) {
    case CSliderControl::HIT_UP:
        m_pSlider->StepUp();
        break;
    case CSliderControl::HIT_DOWN:
        m_pSlider->StepDown();
        break;
    case CSliderControl::HIT_THUMB:
        break;
    default:
        return;
    }
    m_bPressed = true;
    SetActive(true);
}

bool COutputWindow::LogNotSent(const CUDPTargetCommand* command) const
{
    // Without a target there is no reason to report, so the result is false. This only writes to
    // the log: the caller's pressed, pending and active flags stay as set.
    const QString reason = m_pTarget ? m_pTarget->NotSendingReason() : QString();
    if (reason.isEmpty())
        return false;
    vx::WriteOutput(vx::OUTPUT_DESIGN,
                    QStringLiteral("Not sent: %1 (%2)").arg(command ? command->m_strComposed : m_strName, reason));
    return true;
}

LiveAction COutputWindow::LiveButtonDown(CSystem* system, qint32 x, qint32 y)
{
    vx::ModelLocker lock(vx::ModelLock());
    LiveAction action;
    switch (m_nKind) {
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_IMAGEBUTTON:
    case OUTPUTWIN_DATAMARKER:
        action.clearSelections = true;
        action.redraw = true;
        m_bPressed = true;
        // A data marker writes its text through the system and does not become active here; with
        // no system the count reported is 0.
        if (m_nKind == OUTPUTWIN_DATAMARKER) {
            const int files = system ? system->InsertDataMarker(m_strMarkerText) : 0;
            vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("%1 inserted into %2 active Data Logger component files...")
                                                   .arg(m_strMarkerText, QString::number(files)));
        } else {
            SetActive(true);
        }
        // The log gets one line for the command, either the reason it was not sent or its text.
        if (m_pCommand && !LogNotSent(m_pCommand))
            vx::WriteOutput(vx::OUTPUT_DESIGN, m_pCommand->m_strComposed);
        break;
    case OUTPUTWIN_FOURWAY:
        action.clearSelections = true;
        // PAD_NONE is 0, so a click on the centre block or outside the zones only clears the
        // selections.
        if (const int direction = HitDirection(x, y)) {
            PressDirection(direction);
            SetActive(true);
            LogNotSent(m_Slots[direction].pCommand);
            action.redraw = true;
        }
        break;
    case OUTPUTWIN_SWITCH: {
        // the click toggles the switch; a sensor bound to it sets it again with its next value
        const int slot = SwitchPressSlot();
        m_dValue = slot == 1 ? 1.0 : 0.0;
        m_bPressed = true;
        m_Slots[slot].bPending = true;
        // A switch keeps its commands in the slots, so the flag is set on the chosen slot's
        // command; SetActive would reach m_pCommand instead.
        if (CUDPTargetCommand* command = m_Slots[slot].pCommand)
            command->m_bActive = true;
        LogNotSent(m_Slots[slot].pCommand);
        action.redraw = true;
        break;
    }
    case OUTPUTWIN_SLIDER:
        if (m_pSlider) {
            const int hit = m_pSlider->HitTest(x, y);
            PressSlider(hit);
            action.redraw = hit == CSliderControl::HIT_THUMB || hit == CSliderControl::HIT_UP
                            || hit == CSliderControl::HIT_DOWN;
        }
        break;
    default:
        break;   // command windows and bridges are selected and dragged as in design
    }
    return action;
}

LiveAction COutputWindow::LiveDoubleClick(qint32 x, qint32 y)
{
    vx::ModelLocker lock(vx::ModelLock());
    LiveAction action;
    // A double click repeats the press for buttons, pads and slider arrows, but inserts no marker
    // and writes no log line. Switches are not handled, so it does not toggle them.
    if (IsButtonKind()) {
        m_bPressed = true;
        SetActive(true);
        action.redraw = true;
    } else if (m_nKind == OUTPUTWIN_FOURWAY) {
        if (const int direction = HitDirection(x, y)) {
            PressDirection(direction);
            SetActive(true);
            action.redraw = true;
        }
    } else if (m_nKind == OUTPUTWIN_SLIDER && m_pSlider) {
        const int hit = m_pSlider->HitTest(x, y);
        // Only the arrows step again; a double click on the thumb changes nothing.
        if (hit == CSliderControl::HIT_UP || hit == CSliderControl::HIT_DOWN) {
            PressSlider(hit);
            action.redraw = true;
        }
    }
    return action;
}

LiveAction COutputWindow::LiveButtonUp()
{
    vx::ModelLocker lock(vx::ModelLock());
    LiveAction action;
    // Redraw is assumed and taken back in the last branch, for kinds with no pressed look.
    // Releasing does not clear the active flag.
    action.redraw = true;
    if (IsButtonKind()) {
        m_bPressed = false;
        action.releaseCapture = true;
    } else if (m_nKind == OUTPUTWIN_FOURWAY) {
        // This also marks slot 0 pending, so letting go of a pad leaves a request of its own.
        PressDirection(PAD_NONE);
        action.releaseCapture = true;
    } else if (m_nKind == OUTPUTWIN_SWITCH) {
        m_bPressed = false;
    } else if (m_nKind == OUTPUTWIN_SLIDER) {
        m_bPressed = false;
        if (m_pSlider)
            m_pSlider->ClearPressed();
    } else {
        action.redraw = false;
    }
    return action;
}

LiveAction COutputWindow::LiveMouseMove(qint32 x, qint32 y)
{
    LiveAction action;
    // The test comes before the lock, so ordinary mouse moves with no thumb grabbed return without
    // waiting for it.
    if (m_nKind != OUTPUTWIN_SLIDER || !m_pSlider || !m_pSlider->m_bThumbGrabbed)
        return action;
    vx::ModelLocker lock(vx::ModelLock());
    m_pSlider->ValueFromPoint(x, y);
    m_bPressed = true;
    SetActive(true);
    action.redraw = true;
    return action;
}

bool COutputWindow::LiveKeyDown(CNodeList& outputWindows, int key, int repeat, int flags)
{
    // a diagnostic trace, kept out of the user's activity log
    vx::Trace(lcDisplay, QStringLiteral("Pressing %1 key, nRepCnt: %2, nFlags: %3")
                             .arg(QString::number(key), QString::number(repeat), QString::number(flags)));
    // Keys other than the arrows are traced and then refused, before the lock is taken or the
    // windows are searched.
    const int direction = DirectionOfKey(key);
    if (direction == PAD_NONE)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    COutputWindow* pad = FirstFourWay(outputWindows);
    if (!pad)
        return false;
    // Repeat and flags go only into the trace, so each key-down that arrives while an arrow is
    // held sets the slot pending again.
    pad->PressDirection(direction);
    pad->SetActive(true);
    return true;
}

bool COutputWindow::LiveKeyUp(CNodeList& outputWindows, int key, int repeat, int flags)
{
    vx::Trace(lcDisplay, QStringLiteral("releasing %1 key, %2, nRepCnt: %3, nFlags: %4")
                             .arg(QString::number(key), QString(QChar(key & 0xFF)), QString::number(repeat),
                                  QString::number(flags)));
    // The key is used only in the trace, so the pad is released whichever key came up.
    vx::ModelLocker lock(vx::ModelLock());
    COutputWindow* pad = FirstFourWay(outputWindows);
    if (!pad)
        return false;
    pad->m_bPressed = false;
    if (pad->m_pSlider)
        pad->m_pSlider->ClearPressed();
    // As with the mouse, the release clears the shown direction and marks slot 0 pending; the
    // active flag stays.
    pad->PressDirection(PAD_NONE);
    return true;
}
