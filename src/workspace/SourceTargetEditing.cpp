#include "workspace/SourceTargetEditing.h"

#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "links/dialogs/dlgConfigureSource.h"
#include "links/dialogs/wizCommandBuilder.h"
#include "model/UDPTargetCommand.h"

namespace {

const char* const kBuilderCaption = "Command Builder";

bool RunBuilder(CMainFrameCore& frame, CDataTargetVL* entry, CUDPTargetCommand& copy, QWidget* parent)
{
    CWizCommandBuilder wizard(QString::fromLatin1(kBuilderCaption), parent);
    wizard.SetCommand(&copy, entry, frame.m_pSystem);
    return wizard.exec() == QDialog::Accepted;
}

} // namespace

CUDPTargetCommand* OpenNewCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, QWidget* parent)
{
    std::unique_ptr<CUDPTargetCommand> copy = frame.NewTargetCommand(entry);
    if (!copy)
        return nullptr;
    const bool accepted = RunBuilder(frame, entry, *copy, parent);
    return frame.AddTargetCommand(entry, std::move(copy), accepted);
}

bool OpenEditCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, CUDPTargetCommand* command, QWidget* parent)
{
    if (!entry || !command)
        return false;
    std::unique_ptr<CUDPTargetCommand> copy = CMainFrameCore::WorkingCopyOf(*command);
    const bool accepted = RunBuilder(frame, entry, *copy, parent);
    return frame.ApplyTargetCommand(entry, command, *copy, accepted);
}

bool OpenConfigureSource(CMainFrameCore& frame, CDataSourceVL* entry, QWidget* parent)
{
    auto* source = entry && entry->m_nKind == SOURCE_UDP ? dynamic_cast<CUDPSource*>(entry->Source()) : nullptr;
    if (!source)
        return false;
    CdlgConfigureSource dialog(CMainFrameCore::UdpSourceSettingsOf(*source), parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return frame.ConfigureUDPSource(entry, dialog.Settings(), accepted);
}
