/*
 * Two dialogs work on an output window copy: one edits a single command slot, the other shows four
 * directions and opens the first for each. The slot dialog changes a private OutputCommandSlot and
 * stores it into the window copy on OK. Its handlers change that slot first and then refresh the
 * controls from it, with m_bFilling holding back the combo handlers meanwhile. The pad dialog
 * rereads the slots after each accepted edit and each change of target, to update the command
 * names and the Test buttons.
 */
#include "dialogs/display/dlgOutputWinFourWay.h"

#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/DataTargetMgr.h"
#include "model/UDPTargetCommand.h"
#include "platform/UiServices.h"

#include "ui_dlgOutputWinFourWay.h"
#include "ui_dlgOutputWinFourWayCmd.h"

// ---------------------------------------------------------------- one slot

CdlgOutputWinFourWayCmd::CdlgOutputWinFourWayCmd(COutputWindow& copy, int slot, CDataTargetVL* entry,
                                                 QWidget* parent)
    : QDialog(parent), m_copy(copy), m_nSlot(qBound(0, slot, COutputWindow::kSlotCount - 1)), m_pEntry(entry),
      m_slot(copy.m_Slots[m_nSlot]), m_ui(new Ui::dlgOutputWinFourWayCmd)
{
    // By now the slot number has been clamped into range and the slot copied. That copy is indexed
    // with m_nSlot, so m_nSlot has to stay declared before m_slot in the class.
    m_ui->setupUi(this);
    // the custom text starts as stored, so OK without typing keeps it
    m_ui->c1029->setText(m_slot.strCustomText);
    // Lists and controls are filled before the signals are connected, so the stored slot is
    // displayed without being changed by the handlers.
    FillLists();
    RefreshControls();
    // The radio's index is the action value itself, so the four SLOT_ actions have to match the
    // order of controls 520 to 523. The clicked signal comes from the user and not from
    // setChecked, so RefreshControls can set the radios without calling OnAction.
    for (int i = 0; i < 4; ++i)
        connect(vx::Control<QRadioButton>(*this, 520 + i), &QRadioButton::clicked, this, [this, i] { OnAction(i); });
    connect(m_ui->c1023, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnCommand(m_ui->c1023, index, SLOT_COMMAND); });
    connect(m_ui->c1024, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnCommand(m_ui->c1024, index, SLOT_DATAVALUE); });
    connect(m_ui->c1030, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_bFilling && index >= 0)
            m_slot.nValueIndex = vx::ValueElementAt(m_ui->c1030, index);
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgOutputWinFourWayCmd::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgOutputWinFourWayCmd::~CdlgOutputWinFourWayCmd()
{
    delete m_ui;
}

void CdlgOutputWinFourWayCmd::FillLists()
{
    m_bFilling = true;
    CDataTargetBase* target = m_pEntry ? m_pEntry->Target() : nullptr;
    // Without an entry or a target the rows stay empty, and both command lists are filled from
    // nothing.
    CommandComboRows rows;
    if (target)
        rows = target->FillCommandCombo(m_slot.nCommandId, true);
    vx::FillComboRows(m_ui->c1023, rows.textCommands);
    vx::FillComboRows(m_ui->c1024, rows.valueCommands);
    m_bFilling = false;
    FillSubItems();
}

void CdlgOutputWinFourWayCmd::FillSubItems()
{
    // Only a data-value slot passes its command on; for any other action null is passed.
    const CUDPTargetCommand* command = m_slot.nAction == SLOT_DATAVALUE ? m_slot.pCommand : nullptr;
    vx::FillValueElements(m_ui->c1030, command, m_slot.nValueIndex);
}

void CdlgOutputWinFourWayCmd::RefreshControls()
{
    m_bFilling = true;
    const int action = m_slot.nAction;
    m_ui->c1023->setEnabled(action == SLOT_COMMAND);
    m_ui->c1024->setEnabled(action == SLOT_DATAVALUE);
    m_ui->c1030->setEnabled(action == SLOT_DATAVALUE);
    m_ui->c1029->setEnabled(action == SLOT_CUSTOM);
    // The list that does not belong to the action loses its selection, so a command is not shown
    // as chosen beside the wrong radio. OnCommand ignores this change, because m_bFilling is set.
    if (action != SLOT_COMMAND)
        m_ui->c1023->setCurrentIndex(-1);
    if (action != SLOT_DATAVALUE)
        m_ui->c1024->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        auto* radio = vx::Control<QRadioButton>(*this, 520 + i);
        // Qt does not let the checked button of an exclusive group be unchecked directly.
        // Exclusivity is lifted for the change, so the old radio can go off whatever the order,
        // and an action outside 0 to 3 leaves all four off.
        radio->setAutoExclusive(false);
        radio->setChecked(i == action);
        radio->setAutoExclusive(true);
    }
    m_bFilling = false;
}

// Resets everything but the caption, including the action and the custom text, so callers set what
// they want to keep afterwards.
void CdlgOutputWinFourWayCmd::ClearSlot()
{
    const QString caption = m_slot.strCaption;
    m_slot = OutputCommandSlot();
    m_slot.strCaption = caption;
}

void CdlgOutputWinFourWayCmd::OnAction(int action)
{
    // Clearing has to come before the action is stored, since ClearSlot resets it.
    if (action == SLOT_NOACTION)
        ClearSlot();
    m_slot.nAction = action;
    FillSubItems();
    RefreshControls();
}

void CdlgOutputWinFourWayCmd::OnCommand(QComboBox* list, int index, int action)
{
    // a command statement, or with "Data Value" a data-value command, binds the slot
    if (m_bFilling || index < 0 || m_slot.nAction != action)
        return;
    auto* command = static_cast<CUDPTargetCommand*>(vx::ComboObject(list, index));
    // The custom text is carried over ClearSlot, so choosing a command does not lose what the slot
    // had stored.
    const QString custom = m_slot.strCustomText;
    ClearSlot();
    m_slot.strCustomText = custom;
    m_slot.nAction = action;
    if (command) {
        m_slot.nCommandId = command->id;
        m_slot.pCommand = command;
    }
    // The old value index belonged to the previous command and must be gone before FillSubItems
    // passes it on.
    m_slot.nValueIndex = -1;
    m_slot.nCompanionOutputId = 0;
    FillSubItems();
    // A data-value command starts on its first value. The combo's signal is blocked, so the index
    // is stored here directly; with no values listed it stays -1.
    if (action == SLOT_DATAVALUE && m_ui->c1030->count() > 0) {
        const QSignalBlocker quiet(m_ui->c1030);
        m_ui->c1030->setCurrentIndex(0);
        m_slot.nValueIndex = vx::ValueElementAt(m_ui->c1030, 0);
    }
    RefreshControls();
}

bool CdlgOutputWinFourWayCmd::Edit(COutputWindow& copy, int slot, CDataTargetVL* entry, QWidget* parent)
{
    CdlgOutputWinFourWayCmd dialog(copy, slot, entry, parent);
    return dialog.exec() == QDialog::Accepted;
}

void CdlgOutputWinFourWayCmd::accept()
{
    // The text box counts only for the custom action; otherwise the slot keeps the text it already
    // had.
    if (m_slot.nAction == SLOT_CUSTOM)
        m_slot.strCustomText = m_ui->c1029->text();
    m_copy.m_Slots[m_nSlot] = m_slot;
    QDialog::accept();
}

// ---------------------------------------------------------------- four-way pad

namespace {

// Ties one pad direction to its slot and to the ids of its three controls. Each entry names its
// own slot, so the order of the table does not matter: PAD_LEFT shows its name in 1097, is set
// with 1096 and tested with 1104.
struct Direction
{
    int slot;
    int name;   // read-only edit with the command's name
    int set;
    int test;
};
constexpr Direction kDirections[] = {
    {PAD_LEFT, 1097, 1096, 1104},
    {PAD_UP, 1141, 1099, 1108},
    {PAD_RIGHT, 1100, 1101, 1109},
    {PAD_DOWN, 1139, 1103, 1111},
};

} // namespace

CdlgOutputWinFourWay::CdlgOutputWinFourWay(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_ui(new Ui::dlgOutputWinFourWay)
{
    m_ui->setupUi(this);
    // a window has no description field: the box is not offered rather than dropped
    m_ui->c1003->hide();
    m_ui->descriptionLabel->hide();
    vx::AlignEditColumn(*this, {m_ui->label36, m_ui->label39, m_ui->label40, m_ui->label41, m_ui->label42});
    m_pEntry = vx::LoadTargetList(m_ui->c1034, targets, m_copy);
    m_ui->c1001->setText(m_copy.m_strName);
    m_ui->c1110->setChecked(m_copy.m_bShowTitle);
    RefreshControls();
    // Connected after LoadTargetList, so filling the list does not count as picking a target.
    connect(m_ui->c1034, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_pEntry = vx::PickTarget(m_ui->c1034, index, m_copy);
        RefreshControls();
    });
    for (const Direction& d : kDirections) {
        connect(vx::Control<QPushButton>(*this, d.set), &QPushButton::clicked, this, [this, d] {
            // without a target there are no commands to list: say where they come from
            if (!m_pEntry) {
                vx::MessageBox(QStringLiteral("Select a Data Target first: \"Set...\" lists the commands of the chosen "
                                              "target."),
                               vx::MB_OK | vx::MB_ICONINFORMATION);
                return;
            }
            if (CdlgOutputWinFourWayCmd::Edit(m_copy, d.slot, m_pEntry, this))
                RefreshControls();
        });
        // m_pEntry is read at the click and not when connecting, so Test uses the target chosen
        // last.
        connect(vx::Control<QPushButton>(*this, d.test), &QPushButton::clicked, this,
                [this, d] { vx::TestSendCommand(m_pEntry, m_copy, d.slot); });
    }
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_4way"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgOutputWinFourWay::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgOutputWinFourWay::~CdlgOutputWinFourWay()
{
    delete m_ui;
}

void CdlgOutputWinFourWay::RefreshControls()
{
    for (const Direction& d : kDirections) {
        const CUDPTargetCommand* command = m_copy.m_Slots[d.slot].pCommand;
        vx::Control<QLineEdit>(*this, d.name)->setText(command ? command->m_strName : NoCommandText());
        // Test is offered only for a slot that has a command object; a slot with custom text alone
        // leaves it disabled.
        vx::Control<QPushButton>(*this, d.test)->setEnabled(command != nullptr);
    }
}

void CdlgOutputWinFourWay::accept()
{
    // Slots are already in the copy by now, written as each slot dialog was accepted, so only the
    // name and the title flag remain.
    m_copy.m_strName = m_ui->c1001->text();
    m_copy.m_bShowTitle = m_ui->c1110->isChecked();
    QDialog::accept();
}

// False reports a Cancel, not an untouched copy: slots accepted in the sub-dialog have been
// written into it before.
bool EditFourWayProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy)
{
    CdlgOutputWinFourWay dialog(copy, core.m_dataTargetMgr, parent);
    return dialog.exec() == QDialog::Accepted;
}
