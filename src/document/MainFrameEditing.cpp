// The main frame's side of the configuration dialog and the command builder: the
// dialogs edit copies, these operations take the results over. User-interface
// thread only.

#include "document/MainFrameCore.h"

#include "display/OutputWindow.h"
#include "links/DataTargetBase.h"
#include "links/UDPSource.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/UiServices.h"

namespace {

// What a UDP source's prefix field holds.
constexpr int kMaxPrefixCharacters = 31;

// Both callers run this right after CopyFrom, to carry over the float and double value of each
// element slot.
void TakeElementValues(CUDPTargetCommand& to, const CUDPTargetCommand& from)
{
    for (int i = 0; i < CUDPTargetCommand::kElementCount; ++i) {
        to.m_elements[i].m_fValue = from.m_elements[i].m_fValue;
        to.m_elements[i].m_dValue = from.m_elements[i].m_dValue;
    }
}

} // namespace

// ---------------------------------------------------------------- UDP sources

bool CMainFrameCore::ConfigureUDPSource(CDataSourceVL* entry, const UdpSourceSettings& settings, bool accepted)
{
    // the dialog edits the same settings the wizard does; the prefix field holds 31 characters
    UdpSourceSettings cut = settings;
    // A shorter prefix passes through whole, and a 40-character one keeps its first 31. The
    // caller's settings stay as they were, because only the local copy is cut.
    cut.prefix = settings.prefix.left(kMaxPrefixCharacters);
    return EditUDPSource(entry, cut, accepted);
}

// ---------------------------------------------------------------- commands

std::unique_ptr<CUDPTargetCommand> CMainFrameCore::NewTargetCommand(CDataTargetVL* entry) const
{
    if (!entry || !entry->Target())
        return nullptr;
    auto command = std::make_unique<CUDPTargetCommand>();
    command->id = entry->NewCommandId();
    command->m_strName = QStringLiteral("Command Name Here");
    command->m_strExternalId = QStringLiteral("0");
    return command;
}

// Gives the builder an object of its own to edit, so giving up the dialog leaves the live command
// untouched. ApplyTargetCommand later writes the result back.
std::unique_ptr<CUDPTargetCommand> CMainFrameCore::WorkingCopyOf(const CUDPTargetCommand& command)
{
    auto copy = std::make_unique<CUDPTargetCommand>();
    copy->id = command.id;
    copy->CopyFrom(command);
    // the preview shows the values the command holds
    TakeElementValues(*copy, command);
    return copy;
}

// Ties each used element that names an output window to that window, with the element index as the
// window's value index. Ids of zero or less and ids that match no window are passed over.
void CMainFrameCore::BindCommandValues(CDataTargetVL* entry, CUDPTargetCommand& command)
{
    if (command.m_nCommandType != COMMAND_VALUES || !m_pSystem)
        return;
    for (int i = 0; i < CUDPTargetCommand::kElementCount; ++i) {
        const CUDPTargetCommandElement& e = command.m_elements[i];
        if (!e.m_bUsed || e.m_nSourceWindowId <= 0)
            continue;
        auto* window = m_pSystem->m_listOutputWindows.FindAs<COutputWindow>(e.m_nSourceWindowId);
        if (!window)
            continue;
        // A window feeds one element at a time. If elements 0 and 3 both name window 7, element 0
        // sets its link to 1, and element 3 then gets the message and stays unbound. The model
        // lock is taken further down, so it is not held while the message box waits.
        if (window->m_nCommandValueLink != 0) {
            vx::MessageBox(QStringLiteral("The %1 (ID: %2) output window is currently not available.")
                               .arg(window->m_strName)
                               .arg(window->id));
            continue;
        }
        entry->AttachOutputWindow(window);
        vx::ModelLocker lock(vx::ModelLock());
        window->SetTargetCommand(command.id, &command);
        window->m_nValueIndex = i;
        window->m_nCommandValueLink = 1;
    }
}

// Takes ownership of the copy. A refused call destroys it on return, and an accepted one hands it
// to the entry, whose pointer is then returned.
CUDPTargetCommand* CMainFrameCore::AddTargetCommand(CDataTargetVL* entry, std::unique_ptr<CUDPTargetCommand> copy,
                                                    bool accepted)
{
    if (!accepted || !copy || !entry || !entry->Target())
        return nullptr;
    CUDPTargetCommand* command = copy.release();
    entry->BuildCommandText(*command);
    entry->AddCommand(command);
    BindCommandValues(entry, *command);
    if (ShownTarget() == entry)
        ShowTarget(entry);
    AfterChange();
    return command;
}

// The live command object is kept and refilled, so pointers to it stay valid. The id lookup must
// return this very object, which refuses a command of another target.
bool CMainFrameCore::ApplyTargetCommand(CDataTargetVL* entry, CUDPTargetCommand* command,
                                        const CUDPTargetCommand& copy, bool accepted)
{
    if (!accepted || !entry || !command || entry->FindCommandById(command->id) != command)
        return false;
    // Windows are detached while the elements still name the old ones. BindCommandValues also
    // skips a window whose link is still set, so binding again has to come after this.
    entry->DetachCommandWindows(command);
    {
        vx::ModelLocker lock(vx::ModelLock());
        command->CopyFrom(copy);
        // the values typed in the builder count too, or a changed static value would be lost
        TakeElementValues(*command, copy);
    }
    entry->BuildCommandText(*command);
    BindCommandValues(entry, *command);
    if (ShownTarget() == entry)
        ShowTarget(entry);
    AfterChange();
    return true;
}
