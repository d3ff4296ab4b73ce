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

void TakeElementValues(CUDPTargetCommand& to, const CUDPTargetCommand& from)
{
    for (int i = 0; i < CUDPTargetCommand::kElementCount; ++i) {
        to.m_elements[i].m_fValue = from.m_elements[i].m_fValue;
        to.m_elements[i].m_dValue = from.m_elements[i].m_dValue;
    }
}

} // namespace

// ---------------------------------------------------------------- UDP sources

UdpSourceSettings CMainFrameCore::UdpSourceSettingsOf(const CUDPSource& source)
{
    UdpSourceSettings s;
    s.name = source.m_strName;
    s.description = source.m_strDescription;
    s.address = source.m_strIPAddress;
    s.port = source.m_nPort;
    s.commaDelimited = source.m_bCommaDelimited;
    s.keyIsExternalId = source.m_bKeyIsExternalId;
    s.usePrefix = source.m_bUsePrefix;
    s.prefix = source.m_strPrefix;
    s.firstRecordOffset = source.m_nFirstRecordOffset;
    s.multiSensor = source.m_bMultiSensor;
    s.recordStride = source.m_nRecordStride;
    s.valueOffset = source.m_nValueOffset;
    s.showActivity = source.GetShowActivity();
    return s;
}

bool CMainFrameCore::ConfigureUDPSource(CDataSourceVL* entry, const UdpSourceSettings& settings, bool accepted)
{
    auto* source = entry && entry->m_nKind == SOURCE_UDP ? dynamic_cast<CUDPSource*>(entry->Source()) : nullptr;
    if (!accepted || !source)
        return false;
    const bool moved = settings.port != source->m_nPort || settings.address != source->m_strIPAddress;
    {
        vx::ModelLocker lock(vx::ModelLock());
        source->m_strName = settings.name;
        source->m_strDescription = settings.description;
        source->m_strIPAddress = settings.address;
        source->m_nPort = settings.port;
        source->m_bMultiSensor = settings.multiSensor;
        source->m_bCommaDelimited = settings.commaDelimited;
        source->m_bKeyIsExternalId = settings.keyIsExternalId;
        // turning the prefix off keeps its text
        if (settings.usePrefix) {
            const QString prefix = settings.prefix.left(kMaxPrefixCharacters);
            source->SetPrefix(prefix, int(prefix.size()));
        }
        source->m_bUsePrefix = settings.usePrefix;
    }

    // the panel would name a port the socket no longer listens on
    if (moved && source->m_thread.GetThread()) {
        const bool wasRunning = source->m_thread.IsRunning();
        source->StopReceiving();
        source->m_thread.StopThread();
        source->CloseSocket();
        const int result = StartUdpSource(*source);
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Attempting to start %1, on port %2 %3")
                .arg(source->m_strName)
                .arg(source->m_nPort)
                .arg(result == START_SUCCESS ? QStringLiteral("[SUCCESS]") : QStringLiteral("[ISACTIVE]")));
        if (result == START_SUCCESS && !wasRunning)
            source->PauseReceiving();
    }
    if (ShownSource() == entry)
        ShowSource(entry);
    AfterChange();
    return true;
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

std::unique_ptr<CUDPTargetCommand> CMainFrameCore::WorkingCopyOf(const CUDPTargetCommand& command)
{
    auto copy = std::make_unique<CUDPTargetCommand>();
    copy->id = command.id;
    copy->CopyFrom(command);
    // the preview shows the values the command holds
    TakeElementValues(*copy, command);
    return copy;
}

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

bool CMainFrameCore::ApplyTargetCommand(CDataTargetVL* entry, CUDPTargetCommand* command,
                                        const CUDPTargetCommand& copy, bool accepted)
{
    if (!accepted || !entry || !command || entry->FindCommandById(command->id) != command)
        return false;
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
