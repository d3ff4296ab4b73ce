/*
 * Shows one command target at a time, with its commands as table rows, and passes the user's
 * actions on as frame calls, sender calls or signals. The pane keeps a plain pointer to the shown
 * entry, so its handlers go through CurrentTarget, which checks it against the manager's list
 * first. Which command is selected is kept in the entry, not read from the table: clicks write it
 * there and the button states are taken from it. A timer repeats the button update, as senders and
 * selections can change outside the pane.
 */
#include "workspace/TargetPane.h"

#include "display/OutputWindow.h"
#include "document/MainFrameCore.h"
#include "links/COMTarget.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Numbers.h"
#include "dialogs/links/dlgWizUDPTarget.h"
#include "workspace/ComboFill.h"
#include "workspace/PaneWidgets.h"
#include "workspace/SourcePane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A values command has two names, chosen by its comma flag; an unknown type gives an empty cell.
QString TypeText(const CUDPTargetCommand& command)
{
    switch (command.m_nCommandType) {
    case COMMAND_TEXT: return QStringLiteral("Cmd String");
    case COMMAND_VALUES:
        return command.m_bCommaSeparated ? QStringLiteral("Values (comma)") : QStringLiteral("Values (bytepos)");
    case COMMAND_CUSTOM: return QStringLiteral("Custom");
    default: return QString();
    }
}

// What a values command's element column shows: the window that feeds it, or its value.
QString ElementText(const CUDPTargetCommandElement& element, const CSystem* system)
{
    // Id 0 means that no window feeds the element, so its own value is shown with two decimals:
    // 1.5 becomes 1.50.
    if (element.m_nSourceWindowId == 0)
        return vx::Format("%0.2f", element.m_dValue);
    const auto* window =
        system ? system->m_listOutputWindows.FindAs<COutputWindow>(element.m_nSourceWindowId) : nullptr;
    // a window deleted since keeps its id visible, so the binding can be found again
    return window ? window->m_strName : vx::Format("[window %d missing]", element.m_nSourceWindowId);
}

} // namespace

using namespace panes;

// ---------------------------------------------------------------- command list

CListUDPTargetMap::CListUDPTargetMap(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("c951"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With cell editing off, a double click is free to open the command's editor instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setGeometry(10, 20, 190, 180);
    InitColumns();
}

void CListUDPTargetMap::InitColumns()
{
    // This drops the header items along with the cells, so the titles have to be set again below.
    clear();
    setRowCount(0);
    setColumnCount(kFixedColumns + kValueColumns);
    QStringList titles = {QStringLiteral("Activity"), QStringLiteral("Ext ID"),   QStringLiteral("Int ID"),
                          QStringLiteral("Cmd Name"), QStringLiteral("Type"),     QStringLiteral("Command"),
                          QStringLiteral("Desc")};
    // Only the seven fixed columns have their own width. The value columns follow them at 60
    // pixels each: v0 is column 7 and v49 is column 56.
    const int widths[kFixedColumns] = {80, 60, 60, 100, 80, 120, 150};
    for (int i = 0; i < kValueColumns; ++i)
        titles << vx::Format("v%d", i);
    setHorizontalHeaderLabels(titles);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, c < kFixedColumns ? widths[c] : 60);
    viewport()->update();
}

void CListUDPTargetMap::ShowTarget(CDataTargetVL* entry, const CSystem* system)
{
    // Stored before the early return, so Entry() also matches for a null entry or one without a
    // target, and the pane does not see a change where there is none.
    m_pEntry = entry;
    InitColumns();
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    if (!target)
        return;
    QList<CUDPTargetCommand*> commands;
    for (CUDPTargetCommand* command : target->m_commands.Items<CUDPTargetCommand>())
        commands << command;
    setRowCount(int(commands.size()));
    bool alternate = false;
    for (int row = 0; row < commands.size(); ++row) {
        CUDPTargetCommand& command = *commands[row];
        // The command is told its row here, so its index is only as fresh as the last fill.
        command.m_nListIndex = row;
        const QColor background = FromColorRef(alternate ? kListAlternateRowColour : kListRowColour);
        alternate = !alternate;

        // the sends of a command are not counted anywhere yet
        const int activity = 0;
        const int image = activity < 1 ? kImageIdle : kImageActive;
        auto* first = CellItem(QString::number(activity));
        first->setIcon(ActivityIcon(image));
        first->setData(kRowImageRole, image);
        // The row holds a plain pointer that CommandOfRow reads back, so the list must be filled
        // again after a command is deleted.
        first->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&command)));
        setItem(row, 0, first);
        setItem(row, 1, CellItem(command.m_strExternalId));
        setItem(row, 2, CellItem(QString::number(command.id)));
        setItem(row, 3, CellItem(command.m_strName));
        setItem(row, 4, CellItem(TypeText(command)));
        setItem(row, 5, CellItem(command.m_nCommandType == COMMAND_VALUES ? QStringLiteral("-dynamic-")
                                                                          : command.m_strText));
        setItem(row, 6, CellItem(command.m_strDescription));
        if (command.m_nCommandType == COMMAND_VALUES) {
            // The stored count is limited to the size of the element array before it is used as an
            // index; a negative count shows no values.
            const int n = qBound(0, int(command.m_nValueCount), int(CUDPTargetCommand::kElementCount));
            for (int i = 0; i < n; ++i)
                setItem(row, kFixedColumns + i, CellItem(ElementText(command.m_elements[i], system)));
        }
        // Cells past the last value have no item and keep the default background. A command with
        // three values has items in columns 0 to 9 only.
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem* cell = item(row, c))
                cell->setBackground(background);
        }
    }
    viewport()->update();
}

CUDPTargetCommand* CListUDPTargetMap::CommandOfRow(int row) const
{
    // There is no item for a row outside the table, -1 included, and the caller then gets null.
    const QTableWidgetItem* first = item(row, 0);
    return first ? static_cast<CUDPTargetCommand*>(first->data(Qt::UserRole).value<void*>()) : nullptr;
}

// ---------------------------------------------------------------- pane

CPaneUDPTarget::CPaneUDPTarget(CMainFrameCore& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("c336"));
    setWindowTitle(QStringLiteral("Selected Data Target"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("c1034"));
    m_pNew = Button("c1055", QStringLiteral("New"), this);
    m_pEdit = Button("c1148", QStringLiteral("Edit..."), this);
    m_pPort = ReadOnlyEdit("c1019", this);
    m_pActivity = ReadOnlyEdit("c1117", this);
    m_pPause = Button("c1149", QStringLiteral("Pause Outgoing"), this);
    m_pTotal = ReadOnlyEdit("c1037", this);
    m_pImport = Button("c1039", QStringLiteral("Import Commands..."), this);
    m_pAddCommand = Button("c1065", QStringLiteral("Add Command..."), this);
    m_pEditCommand = Button("c1066", QStringLiteral("Edit Command..."), this);
    m_pDeleteCommand = Button("c1093", QStringLiteral("Delete Command"), this);
    m_pRawFeed = new QCheckBox(QStringLiteral("Show Raw Feed"), this);
    m_pRawFeed->setObjectName(QStringLiteral("c1106"));
    m_pList = new CListUDPTargetMap(this);

    panes::ControlColumn column(this);
    column.Heading(QStringLiteral("Data Target:"));
    column.Wide(m_pCombo);
    column.Pair(m_pNew, m_pEdit);
    column.Labelled(QStringLiteral("Port:"), m_pPort);
    column.Labelled(QStringLiteral("Activity:"), m_pActivity);
    column.Pair(m_pPause);
    column.Labelled(QStringLiteral("Total Commands:"), m_pTotal);
    column.Pair(m_pImport, m_pAddCommand);
    column.Pair(m_pEditCommand, m_pDeleteCommand);
    column.Wide(m_pRawFeed);
    column.Finish(300);

    // The activated signal comes from the user's choice only, not from an index set in code.
    connect(m_pCombo, &QComboBox::activated, this, &CPaneUDPTarget::OnComboChanged);
    connect(m_pNew, &QPushButton::clicked, this, &CPaneUDPTarget::NewTarget);
    connect(m_pEdit, &QPushButton::clicked, this, &CPaneUDPTarget::EditCurrentTarget);
    connect(m_pPause, &QPushButton::clicked, this, &CPaneUDPTarget::OnPauseOutgoing);
    // The clicked signal is not sent by setChecked, so ShowTarget can set the box without running
    // OnShowRawFeed.
    connect(m_pRawFeed, &QCheckBox::clicked, this, &CPaneUDPTarget::OnShowRawFeed);
    // The entry is looked up again after the signal, since a connected slot may have changed the
    // list of targets. The forced fill then shows the imported commands.
    connect(m_pImport, &QPushButton::clicked, this, [this] {
        if (CDataTargetVL* entry = CurrentTarget()) {
            Q_EMIT ImportCommandsRequested(entry);
            ShowTarget(CurrentTarget(), true);
        }
    });
    connect(m_pAddCommand, &QPushButton::clicked, this, [this] {
        if (CurrentTarget())
            Q_EMIT AddCommandRequested();
    });
    connect(m_pEditCommand, &QPushButton::clicked, this, [this] {
        CDataTargetVL* entry = CurrentTarget();
        if (entry && entry->GetFirstSelectedCommand())
            Q_EMIT EditCommandRequested(entry->GetFirstSelectedCommand());
    });
    connect(m_pDeleteCommand, &QPushButton::clicked, this, [this] {
        if (CurrentTarget())
            Q_EMIT DeleteCommandRequested();
    });
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int row, int) { OnListClicked(row); });
    // The command is selected in the entry before the edit is requested, so the selection and the
    // command sent with the signal agree.
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        CDataTargetVL* entry = CurrentTarget();
        if (CUDPTargetCommand* command = m_pList->CommandOfRow(row); entry && command) {
            entry->SelectCommand(command, true, true);
            Q_EMIT EditCommandRequested(command);
        }
    });
    m_idle.setInterval(250);
    connect(&m_idle, &QTimer::timeout, this, &CPaneUDPTarget::UpdateControls);
    m_idle.start();
    // Starts in the state without a target. It touches the controls and the list, so it has to
    // come after all of them are made.
    ShowTarget(nullptr, true);
}

CDataTargetVL* CPaneUDPTarget::CurrentTarget() const
{
    // An entry removed from the manager since it was shown counts as none, which is why callers
    // test the result for null each time.
    return m_pEntry && m_frame.m_dataTargetMgr.m_entries.Contains(m_pEntry) ? m_pEntry : nullptr;
}

void CPaneUDPTarget::ShowTarget(CDataTargetVL* entry, bool fillList)
{
    if (entry && !m_frame.m_dataTargetMgr.m_entries.Contains(entry))
        entry = nullptr;
    m_pEntry = entry;
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    m_pTotal->setText(entry ? vx::Format("%d Commands", entry->GetCommandCount()) : QStringLiteral("--"));
    m_pRawFeed->setEnabled(entry != nullptr);
    m_pRawFeed->setChecked(entry && entry->GetShowActivity());
    // While this is set, OnComboChanged returns at once, so refilling the box cannot select a
    // target.
    m_bFilling = true;
    FillComboBox(m_pCombo, m_frame.m_dataTargetMgr.FillTargetCombo(entry ? entry->id : 0));
    m_bFilling = false;
    if (!entry) {
        m_pPort->setText(QStringLiteral("--"));
    } else if (!target) {
        // An entry without its target object gets an empty port field, unlike the dashes shown
        // when there is no entry.
        m_pPort->clear();
    } else if (entry->m_nKind == TARGET_COM) {
        // The kind decides the cast, so it has to match the object's real class. A serial target
        // without a port shows COM0.
        const CSerialPort* port = static_cast<CCOMTarget*>(target)->GetPort();
        m_pPort->setText(vx::Format("COM%d", port ? int(port->m_nPortNumber) : 0));
    } else {
        m_pPort->setText(QString::number(static_cast<CUDPTarget*>(target)->GetPort()));
    }
    // Without fillList the rows are rebuilt only when the entry differs from the listed one, so a
    // plain refresh of the same target keeps them.
    if (fillList || m_pList->Entry() != entry)
        m_pList->ShowTarget(entry, m_frame.m_pSystem);
    UpdateControls();
}

void CPaneUDPTarget::UpdateControls()
{
    CDataTargetVL* entry = CurrentTarget();
    const bool selected = entry && entry->GetSelectedCommandCount() > 0;
    m_pEditCommand->setEnabled(selected);
    m_pDeleteCommand->setEnabled(selected);
    for (QPushButton* button : {m_pEdit, m_pImport, m_pNew, m_pAddCommand, m_pPause})
        button->setEnabled(entry != nullptr);
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    if (!target)
        return;   // an entry without its object keeps the text
    const CMyThread* sender = target->m_sender.GetThread();
    // The two kinds differ in what they test. A serial target reads Pause only while its thread
    // runs, so without a thread it reads UnPause. A UDP target reads UnPause only when paused with
    // no stop requested, so without a thread it reads Pause.
    if (entry->m_nKind == TARGET_COM)
        m_pPause->setText(sender && sender->IsRunning() ? QStringLiteral("Pause") : QStringLiteral("UnPause"));
    else
        m_pPause->setText(sender && sender->IsPaused() && !sender->IsStopRequested() ? QStringLiteral("UnPause")
                                                                                     : QStringLiteral("Pause"));
}

void CPaneUDPTarget::OnPauseOutgoing()
{
    CDataTargetVL* entry = CurrentTarget();
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    const CMyThread* sender = target ? target->m_sender.GetThread() : nullptr;
    if (!sender)
        return;
    // Resuming needs a paused thread that has not been asked to stop, and a start event on the
    // sender.
    const bool resumable = sender->IsPaused() && !sender->IsStopRequested() && target->m_sender.GetStartEvent();
    if (entry->m_nKind == TARGET_COM) {
        if (sender->IsRunning())
            target->m_sender.Pause();
        else if (resumable)
            target->m_sender.Resume();
    } else if (sender->IsPaused() && !sender->IsStopRequested()) {
        // A paused sender without a start event is left as it is; the outer test keeps it from
        // reaching the Pause branch below.
        if (resumable)
            target->m_sender.Resume();
    } else if (sender->IsRunning()) {
        target->m_sender.Pause();
    }
    m_frame.Hooks().RedrawAll();
    UpdateControls();
}

void CPaneUDPTarget::OnComboChanged(int index)
{
    if (m_bFilling)
        return;
    // The box hands back a pointer stored when it was filled, so it is checked against the manager
    // before its id is read.
    auto* entry = static_cast<CDataTargetVL*>(ComboItem(m_pCombo, index));
    if (!entry || !m_frame.m_dataTargetMgr.m_entries.Contains(entry))
        return;
    m_frame.SelectTarget(entry->id, true);
    m_frame.ShowTarget(entry, true);
    // Showing the target through the frame may already have updated this pane; it fills itself
    // only if that did not happen.
    if (m_pEntry != entry)
        ShowTarget(entry, true);
    m_frame.Hooks().RedrawAll();
    m_frame.Hooks().RefreshTree();
}

void CPaneUDPTarget::OnShowRawFeed(bool checked)
{
    CDataTargetVL* entry = CurrentTarget();
    if (!entry)
        return;
    entry->SetShowActivity(checked);
    m_frame.Hooks().RenderAndPresent();
    m_frame.Hooks().RefreshTree();
}

void CPaneUDPTarget::OnListClicked(int row)
{
    CDataTargetVL* entry = CurrentTarget();
    if (!entry)
        return;
    // A click on a row selects its command in the entry, and a row without a command clears the
    // selection. UpdateControls then enables or disables Edit and Delete at once instead of at the
    // next timer tick.
    if (CUDPTargetCommand* command = m_pList->CommandOfRow(row))
        entry->SelectCommand(command, true, true);
    else
        entry->ClearCommandSelection();
    m_frame.Hooks().RenderAndPresent();
    UpdateControls();
}

void CPaneUDPTarget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The area handed over starts 140 pixels from the left and 30 above the pane's top. In a pane
    // of 600 x 400 it is 460 x 430 at (140, -30).
    PlaceListControl(m_pList, rect().adjusted(140, -30, 0, 0), 10);
}

void CPaneUDPTarget::NewTarget()
{
    if (!m_frame.m_pSystem)
        return;
    CdlgWizUDPTargetBase wizard(UdpTargetSettings(), m_frame.m_udpManager, this);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    // The frame is called after Cancel too and learns of it from the flag, so the decision to
    // create nothing is made there.
    m_frame.AddUDPTarget(wizard.Settings(), accepted);
}

void CPaneUDPTarget::EditCurrentTarget()
{
    CDataTargetVL* entry = CurrentTarget();
    // serial command targets are edited through their port
    if (!entry || entry->m_nKind != TARGET_UDP || !entry->Target())
        return;
    // The cast relies on the kind test above, which lets only UDP targets through.
    const auto* target = static_cast<const CUDPTarget*>(entry->Target());
    CdlgWizUDPTargetBase wizard(CMainFrameCore::SettingsOf(*target), m_frame.m_udpManager, this, target);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    // As with a new target, Cancel is passed on as a flag. When the frame returns false the pane
    // refreshes itself, looking the entry up again first.
    if (m_frame.EditUDPTarget(entry, wizard.Settings(), accepted))
        return;   // the frame showed it again
    ShowTarget(CurrentTarget(), true);
}
