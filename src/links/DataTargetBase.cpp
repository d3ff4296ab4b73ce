/*
 * Holds a target's commands and the output windows bound to it, and launches the sender that sends
 * for them. Lists and bindings are changed under the model lock, which methods here take again
 * while already holding it, so it must allow nesting. A binding has two sides, the window's
 * pointer to its target and the target's list of windows; attaching and detaching look after both.
 * A window's command can also be sent at once on the calling thread, through the sender object.
 * The panel texts and images are worked out from the sender's state and whether the transport is
 * open.
 */
#include "links/DataTargetBase.h"

#include "display/OutputWindow.h"
#include "links/CommandComposer.h"
#include "links/DataSender.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/SystemTreeItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <memory>

CDataTargetBase::CDataTargetBase()
{
    m_rateStats.SetCapacity(RollingStats::kRateWindows);
    // The first rate window begins at construction rather than at tick 0, which would make it as
    // long as the tick count itself.
    m_dRateWindowStart = double(vx::TickMs());
}

void CDataTargetBase::UpdateSendRate()
{
    // exchange(0) reads and clears the count in one step. If 7 sends were counted, 7 go into the
    // window, and a send counted right afterwards is kept for the next call instead of being wiped
    // by a separate reset.
    m_dDatagramsPerSecond =
        m_rateStats.AddToRateWindow(m_nSentCount.exchange(0), m_nRateCount, m_dRateWindowStart, vx::TickMs());
}

CDataTargetBase::~CDataTargetBase()
{
    // the sender reads the commands and windows: it goes first, without the lock
    m_sender.StopThread();
    // Taken only after the sender has stopped: a sender waiting for this lock could not finish
    // while this thread held it.
    vx::ModelLocker lock(vx::ModelLock());
    // Each pass removes a window from the list being walked, so the loop depends on Items()
    // allowing removal during the walk.
    for (COutputWindow* window : m_boundWindows.Items<COutputWindow>())
        DetachOutputWindow(window);
    // The selection refers to commands owned by m_commands, so it is emptied before they are
    // deleted.
    m_selectedCommands.RemoveAll();
    m_commands.DeleteAll();
}

int CDataTargetBase::SendCommand(CUDPTargetCommand&)
{
    return 0;
}

int CDataTargetBase::SendOutputWindowCommand(COutputWindow&)
{
    return 0;
}

bool CDataTargetBase::QueueSerialText(const char*, int)
{
    return false;
}

// Fills the text list and the value list in one walk, holding the lock so that the commands stay
// put meanwhile. The rows carry command pointers, which are valid only until the command is
// deleted.
CommandComboRows CDataTargetBase::FillCommandCombo(qint32 id, bool withValueCommands) const
{
    vx::ModelLocker lock(vx::ModelLock());
    CommandComboRows out;
    for (CUDPTargetCommand* c : m_commands.Items<CUDPTargetCommand>()) {
        const bool chosen = c->id == id;
        ComboRows* rows = nullptr;
        QString text;
        if (c->m_nCommandType == COMMAND_TEXT) {
            // External id "A1", id 12, text "GO" and description "start" give "A1 [12] GO
            // (start)"; without the description the row reads "A1 [12] GO".
            rows = &out.textCommands;
            // one pass each, so that a % in a command's text is never taken for a marker
            text = c->m_strDescription.isEmpty()
                       ? QStringLiteral("%1 [%2] %3").arg(c->m_strExternalId, QString::number(c->id), c->m_strText)
                       : QStringLiteral("%1 [%2] %3 (%4)")
                             .arg(c->m_strExternalId, QString::number(c->id), c->m_strText, c->m_strDescription);
        } else if (c->m_nCommandType == COMMAND_VALUES && withValueCommands) {
            rows = &out.valueCommands;
            text = c->m_strDescription.isEmpty()
                       ? QStringLiteral("[%1] %2").arg(QString::number(c->id), c->m_strText)
                       : QStringLiteral("[%1] %2 (    %3)").arg(QString::number(c->id), c->m_strName, c->m_strDescription);
        } else {
            continue;   // custom-message commands are offered in neither list
        }
        // Read before the row is added, so it is the row's zero-based place in its own list: the
        // third text command gets 2 however many value commands came before it. Commands skipped
        // above keep the index of an earlier fill.
        c->m_nListIndex = int(rows->rows.size());
        rows->Add(text, c, chosen);
        // The first match wins. A matching command that was skipped, such as a value command when
        // withValueCommands is false, does not become the selected one.
        if (chosen && !out.selected)
            out.selected = c;
    }
    return out;
}

// Everything the sender needs is set before Launch, because from then on its thread may already be
// reading it. The result is 0 in every case.
int CDataTargetBase::StartSenderThread(QObject* owner)
{
    auto* sender = new CDataSender;
    sender->SetOwnerWindow(owner);
    sender->SetTarget(this);
    sender->SetSerialMode(Kind() == TARGET_COM);
    sender->SetSenderOption(m_nSenderOption);
    CSystem* system = m_pSystem;
    // The target's own system comes first and the application-wide one is the fallback. When
    // neither exists the sender is given null.
    if (!system) {
        if (const CFrameLinks* core = CFrameLinks::Instance())
            system = core->m_pSystem;
    }
    sender->SetSystem(system);
    sender->SetThreadName((Kind() == TARGET_COM ? QStringLiteral("COMSender ") : QStringLiteral("UDPSender ")) + m_strName);
    m_sender.Launch(sender);
    return 0;
}

// Sends on the calling thread, under the model lock, so the window and its command cannot be
// changed or deleted midway. A caller that passes no `reason` gets just the result; on success
// `reason` is not written.
bool CDataTargetBase::SendWindowCommandNow(COutputWindow& window, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    vx::ModelLocker lock(vx::ModelLock());
    // Null when there is no thread and also when the thread is not a CDataSender; both count as
    // having no sender.
    auto* sender = dynamic_cast<CDataSender*>(m_sender.GetThread());
    if (!sender)
        return fail(QStringLiteral("the target %1 has no sender").arg(m_strName));
    CUDPTargetCommand* command = window.GetCommand(0);
    if (!command)
        return fail(QStringLiteral("the window has no command"));
    // A range test, so it relies on the sendable kinds lying together between COMMAND_TEXT and
    // COMMAND_CUSTOM.
    if (command->m_nCommandType < COMMAND_TEXT || command->m_nCommandType > COMMAND_CUSTOM)
        return fail(QStringLiteral("its command is of a kind that is never sent"));
    const bool sent = Kind() == TARGET_COM
                          ? sender->SendCommandCOM(command, &window, CDataSender::kSerialBytes)
                          : sender->SendCommandUDP(command, &window, CDataSender::kDatagramBytes);
    // sent now: the sender's next pass must not send it a second time
    window.SetActive(false);
    command->m_bActive = false;
    // Tested only after both active flags were cleared, so a failed send is reported to the caller
    // and not left pending for the sender to try again.
    if (!sent)
        return fail(Kind() == TARGET_COM ? QStringLiteral("the serial port of %1 is not open").arg(m_strName)
                                         : QStringLiteral("the datagram to %1 could not be sent").arg(m_strName));
    return true;
}

int CDataTargetBase::BuildCommandText(CUDPTargetCommand& command)
{
    return ComposeCommandText(command, m_nSequence);
}

// The command keeps the id it came with, as none is drawn here. From now on the list owns it and
// deletes it.
void CDataTargetBase::AddCommand(CUDPTargetCommand* command)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_commands.AddTail(command);
}

CUDPTargetCommand* CDataTargetBase::AddCommand(qint32 id, const QString& name, const QString& text)
{
    // The smart pointer owns the command until the list has it, so an exception on the way does
    // not leak it.
    auto command = std::make_unique<CUDPTargetCommand>();
    command->m_strName = name;
    command->m_strText = text;
    vx::ModelLocker lock(vx::ModelLock());
    // The id is settled under the same lock as the insertion, so two threads adding at once cannot
    // settle on the same free id.
    command->id = m_commands.IdOrDrawn(id);
    m_commands.AddTail(command.get());
    return command.release();
}

CUDPTargetCommand* CDataTargetBase::FindCommandById(qint32 id) const
{
    return m_commands.FindAs<CUDPTargetCommand>(id);
}

// Nothing is reserved: until a command with this id is added, another call may return it again.
qint32 CDataTargetBase::NewCommandId() const
{
    return m_commands.GetUniqueRandomId(32000);
}

// The windows and the selection let go of the command before it is deleted; otherwise they would
// keep pointers to freed memory. A null command also returns 0.
int CDataTargetBase::DeleteCommand(CUDPTargetCommand* command)
{
    if (!command)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    DetachCommandWindows(command);
    m_selectedCommands.Remove(command);
    m_commands.RemoveAndDelete(command);
    return 0;
}

void CDataTargetBase::SelectCommand(CUDPTargetCommand* command, bool select, bool clearFirst)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Done before the null test, so a null command with clearFirst set simply empties the
    // selection.
    if (clearFirst)
        ClearCommandSelection();
    if (!command)
        return;
    if (select)
        m_selectedCommands.AddTailOnce(command);
    else
        m_selectedCommands.Remove(command);
    command->m_bSelected = select;
}

int CDataTargetBase::ClearCommandSelection()
{
    vx::ModelLocker lock(vx::ModelLock());
    // The flags are cleared while the list still leads to the commands; emptying it first would
    // leave them marked as selected.
    for (CUDPTargetCommand* command : m_selectedCommands.Items<CUDPTargetCommand>())
        command->m_bSelected = false;
    return m_selectedCommands.RemoveAll();
}

CUDPTargetCommand* CDataTargetBase::GetFirstSelectedCommand() const
{
    return m_selectedCommands.FirstAs<CUDPTargetCommand>();
}

// A slider with message "SPD", value 2.5 and 2 decimals gives "SPD,2.50"; other kinds give their
// message alone. The value passes through float first, so with many decimals the digits are those
// of the float: 0.1 shows as 0.100000001.
QByteArray CDataTargetBase::OutputWindowText(const COutputWindow& window)
{
    QByteArray text = window.m_nKind == OUTPUTWIN_SLIDER
                          ? vx::ToLatin1(window.m_strCustomMessage + QLatin1Char(',')
                                         + vx::FormatFixed(double(float(window.m_dValue)), window.m_nDecimals))
                          : vx::ToLatin1(window.m_strCustomMessage);
    // Cuts the text at its first zero byte, as a C string would end: "AB", a zero and "CD" give
    // "AB".
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    return text;
}

QString CDataTargetBase::PanelTitle() const
{
    return QStringLiteral("%1  Port: %2").arg(m_strName, PanelPortText());
}

// The order of the tests matters: a closed port outranks both running and paused, so neither is
// shown as [ON] while nothing can go out. A paused sender already asked to stop does not count as
// held and, unless still running, shows [OFF].
QString CDataTargetBase::PanelStatus() const
{
    const CMyThread* sender = m_sender.GetThread();
    const bool held = sender && sender->IsPaused() && !sender->IsStopRequested();
    // a sender that runs or waits says nothing of a port that takes nothing
    if ((m_sender.IsRunning() || held) && !TransportOpen())
        return QStringLiteral("Port: %1 [OFF - port closed]").arg(PanelPortText());
    if (m_sender.IsRunning())
        return QStringLiteral("ID: %1, [%2 commands], [ON] %3 dg/sec")
            .arg(QString::number(id), QString::number(GetCommandCount()), vx::Format("%0.1f", m_dDatagramsPerSecond.load()));
    if (held)
        return QStringLiteral("Port: %1 [ON - paused]").arg(PanelPortText());
    return QStringLiteral("Port: %1 [OFF]").arg(PanelPortText());
}

int CDataTargetBase::PanelActivityImage() const
{
    // Needs the open transport too, so the image agrees with the [OFF - port closed] text.
    return m_sender.IsRunning() && TransportOpen() ? kImageSenderRunning : kImageSenderIdle;
}

int CDataTargetBase::PanelRowsImage() const
{
    return m_bShowActivity ? kImageRowsOpen : kImageRowsClosed;
}

QStringList CDataTargetBase::PanelHintLines()
{
    return {QStringLiteral("Outgoing Raw UDP Commands Will Scroll Here..."),
            QStringLiteral("Double click top bar to open or close...")};
}

// Changes the list alone: the window's own target pointer and id are not set, and a window already
// listed is added again. AttachOutputWindow does the full binding.
void CDataTargetBase::AddOutputWindow(COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_boundWindows.AddTail(window);
}

// Returns the number of bound windows, and for a null window just that number, with nothing
// changed.
int CDataTargetBase::AttachOutputWindow(COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (!window)
        return m_boundWindows.GetCount();
    // a window bound elsewhere leaves that target first: its sender must not go on
    // polling a window that now sends for another one
    if (window->m_pTarget && window->m_pTarget != this)
        if (auto* previous = dynamic_cast<CDataTargetBase*>(window->m_pTarget);
            previous && previous->m_boundWindows.Contains(window))
            previous->m_boundWindows.Remove(window);
    // a window without an id cannot be told apart, so it is appended every time
    const bool present = window->id > 0 && m_boundWindows.FindById(window->id);
    if (!present)
        m_boundWindows.AddTail(window);
    // Set even when the window was already listed, so attaching again renews its side of the
    // binding.
    window->m_pTarget = this;
    window->m_nTargetId = id;
    // the port line beside the window names its target
    window->InvalidateStatic();
    return m_boundWindows.GetCount();
}

int CDataTargetBase::DetachOutputWindow(COutputWindow* window)
{
    if (!window)
        return -1;
    vx::ModelLocker lock(vx::ModelLock());
    // a window since bound to another target keeps that binding
    if (window->m_pTarget == this || !window->m_pTarget)
        ClearWindowBinding(*window);
    // Leaves this list in either case, even when the window keeps its binding to another target.
    // The result is 0 whether or not it was listed.
    m_boundWindows.Remove(window);
    return 0;
}

// Returns how many windows were unbound. One slot using the command is enough: the window then
// loses its whole binding, including slots that hold other commands.
int CDataTargetBase::DetachCommandWindows(CUDPTargetCommand* command)
{
    if (!command)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (COutputWindow* window : m_boundWindows.Items<COutputWindow>()) {
        bool uses = window->m_pCommand == command;
        for (const OutputCommandSlot& slot : window->m_Slots)
            uses = uses || slot.pCommand == command;
        if (!uses)
            continue;
        ClearWindowBinding(*window);
        m_boundWindows.Remove(window);
        ++n;
    }
    return n;
}

void CDataTargetBase::SetSelected(bool selected)
{
    m_bSelected = selected;
    // The tree item is optional; without one only the target's own flag changes.
    if (m_pTreeItem)
        m_pTreeItem->m_bHighlighted = selected;
}

// Resets the window's side only and takes no lock: the callers here hold the model lock and remove
// the window from m_boundWindows themselves.
void CDataTargetBase::ClearWindowBinding(COutputWindow& window)
{
    window.m_pTarget = nullptr;
    window.m_nTargetId = 0;
    window.InvalidateStatic();
    window.SetTargetCommand(0, nullptr);
    window.m_nValueIndex = -1;
    window.m_nCommandValueLink = 0;
    for (int slot = 0; slot < COutputWindow::kSlotCount; ++slot)
        window.ClearCommandSlot(slot);
}
