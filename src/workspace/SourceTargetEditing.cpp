/*
 * Opens the dialogs that create or change sources, targets, target commands, sensors and data
 * logs. The usual path is to check the preconditions, run a modal dialog on settings or on a
 * working copy, and hand the result to the main frame with a flag telling whether it was accepted.
 * The frame is called after Cancel as well, so what a cancelled dialog means is settled there.
 * Sensor and data log dialogs work on the existing object instead.
 */
#include "workspace/SourceTargetEditing.h"

#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgCSVSource.h"
#include "dialogs/links/dlgConfigureSource.h"
#include "dialogs/links/dlgSensorDataLog.h"
#include "dialogs/links/dlgSensorProps.h"
#include "dialogs/links/dlgWizCOMSource.h"
#include "dialogs/links/dlgWizUDPSource.h"
#include "dialogs/links/dlgWizUDPTarget.h"
#include "dialogs/links/wizCommandBuilder.h"
#include "model/SensorDataLogger.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

namespace {

const char* const kBuilderCaption = "Command Builder";

bool RunBuilder(CMainFrameCore& frame, CDataTargetVL* entry, CUDPTargetCommand& copy, QWidget* parent)
{
    CWizCommandBuilder wizard(QString::fromLatin1(kBuilderCaption), parent);
    // The wizard works directly on the caller's copy, which must therefore outlive this call.
    wizard.SetCommand(&copy, entry, frame.m_pSystem);
    return wizard.exec() == QDialog::Accepted;
}

} // namespace

CUDPTargetCommand* OpenNewCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, QWidget* parent)
{
    std::unique_ptr<CUDPTargetCommand> copy = frame.NewTargetCommand(entry);
    // Without a command to start from no wizard is opened, and null tells the caller so.
    if (!copy)
        return nullptr;
    const bool accepted = RunBuilder(frame, entry, *copy, parent);
    // Ownership of the copy passes to the main frame whether or not the wizard was accepted; the
    // pointer returned does not own the command.
    return frame.AddTargetCommand(entry, std::move(copy), accepted);
}

bool OpenEditCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, CUDPTargetCommand* command, QWidget* parent)
{
    if (!entry || !command)
        return false;
    std::unique_ptr<CUDPTargetCommand> copy = CMainFrameCore::WorkingCopyOf(*command);
    const bool accepted = RunBuilder(frame, entry, *copy, parent);
    // Here the copy stays owned by this function and ends with it; the listed command is changed
    // only through this call.
    return frame.ApplyTargetCommand(entry, command, *copy, accepted);
}

bool OpenConfigureSource(CMainFrameCore& frame, CDataSourceVL* entry, QWidget* parent)
{
    // A null entry, another kind of source and a failed cast all end in null, and so in false
    // below.
    auto* source = entry && entry->m_nKind == SOURCE_UDP ? dynamic_cast<CUDPSource*>(entry->Source()) : nullptr;
    if (!source)
        return false;
    CdlgConfigureSource dialog(CMainFrameCore::SettingsOf(*source), parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return frame.ConfigureUDPSource(entry, dialog.Settings(), accepted);
}

CDataSourceVL* OpenNewUdpSource(CMainFrameCore& frame, QWidget* parent)
{
    if (!frame.m_pSystem)
        return nullptr;
    UdpSourceSettings settings;
    settings.name = frame.NextUdpSourceName();
    CdlgWizUDPSourceBase wizard(settings, frame.m_udpManager, parent);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    return frame.AddUDPSource(wizard.Settings(), accepted);
}

CDataSourceVL* OpenNewComSource(CMainFrameCore& frame, QWidget* parent)
{
    if (!frame.m_pSystem)
        return nullptr;
    // The port list is renewed first, because the wizard is built from m_portInfos.
    frame.m_serialPortMgr.ReportSerialPorts();
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), frame.m_serialPortMgr.m_portInfos, parent);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    return frame.ConnectCOMSource(wizard.Settings(), accepted);
}

CDataSourceVL* OpenNewCsvSource(CMainFrameCore& frame, QWidget* parent)
{
    if (!frame.m_pSystem)
        return nullptr;
    CsvSourceSettings settings;
    // The dialog opens with a name proposed by the main frame.
    settings.name = frame.NextCsvSourceName();
    CdlgCSVSource dialog(settings, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return frame.AddCSVSource(dialog.Settings(), accepted);
}

CDataTargetVL* OpenNewUdpTarget(CMainFrameCore& frame, QWidget* parent)
{
    if (!frame.m_pSystem)
        return nullptr;
    CdlgWizUDPTargetBase wizard(UdpTargetSettings(), frame.m_udpManager, parent);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    return frame.AddUDPTarget(wizard.Settings(), accepted);
}

bool OpenSensorDialog(CMainFrameCore& frame, CDataSourceVL* entry, CUDPSourceSensorItem* sensor, QWidget* parent)
{
    if (!entry || !entry->Source())
        return false;
    // A null sensor asks for a new one; the result is then true only if one was really added.
    if (!sensor)
        return AddSensorThroughDialog(frame, entry, parent) != nullptr;
    // an existing template takes the dialog's result itself
    CdlgSensorProps dialog(sensor, entry, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool OpenDataLogProperties(CMainFrameCore& frame, CUDPGauge* window, QWidget* parent)
{
    if (!window || window->m_nKind != INPUTWIN_DATALOG || !frame.m_pSystem || frame.m_pSystem->SimulationSenderRuns())
        return false;
    // The logger may not exist before this call, so the pointer is read and tested only
    // afterwards.
    window->CreateOwnedObjects();
    CSensorDataLogger* logger = window->m_pLogger;
    if (!logger)
        return false;
    // The log is closed for the time the dialog is open; the cancel branch has to restore it.
    logger->Close();
    CdlgSensorDataLog dialog(*window, frame.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted) {
        // m_bFileOpen still tells whether the last open succeeded
        if (logger->m_bFileOpen)
            logger->Reopen();
        return false;
    }
    // Reached only after OK, so a cancelled dialog does not get its values applied to the window.
    dialog.ApplyTo(*window, frame.m_dataSourceMgr);
    frame.PostSensorActivity();
    return true;
}
