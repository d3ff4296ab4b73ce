// The ribbon's and the panes' source, target, template and command commands: each
// opens its wizard or dialog on plain settings and hands the result to the core.

#include "workspace/MainFrame.h"

#include "links/CommandListImport.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/SensorTemplateFile.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UiServices.h"
#include "model/UDPTargetCommand.h"
#include "workspace/CommandRegistry.h"
#include "workspace/SourcePane.h"
#include "workspace/SourceTargetEditing.h"
#include "workspace/TargetPane.h"

namespace {

// Where a button and a menu entry share one operation, both ids are given the same handler in a
// loop further down, so a new twin only needs adding to that loop's list. The int base lets an
// enumerator pass as the plain int id that the registry's Add is called with.
enum SourceTargetCommand : int {
    ID_BUTTON_NEWUDPSOURCE = 32781,
    ID_BUTTON_ADDCOMSOURCE = 33207,
    ID_BUTTON_ADDCSVSOURCE = 33208,
    ID_BUTTON_EDITSOURCE = 32831,
    ID_BUTTON_IMPORTSENSORS = 32832,
    ID_BUTTON_EXPORTSENSORS = 33245,
    ID_BUTTON_ADDSENSOR = 32826,
    ID_BUTTON_NEWUDPTARGET = 32822,
    ID_BUTTON_EDITTARGET = 32920,
    ID_BUTTON_IMPORTCOMMANDS = 32783,
    ID_BUTTON_ADDCOMMAND = 33110,
    ID_MENU_ADDUDPSOURCE = 32872,
    ID_MENU_IMPORTSENSORS = 32870,
    ID_MENU_ADDSENSOR = 32871,
    ID_MENU_SOURCEPROPERTIES = 33300,
    ID_BUTTON_EDITSENSOR = 32827,
    ID_BUTTON_DELETESENSOR = 32829,
    ID_BUTTON_EDITCOMMAND = 33112,
    ID_BUTTON_DELETECOMMAND = 32921,
    ID_MENU_TARGETPROPERTIES = 33204,
    ID_MENU_ADDUDPTARGET = 32874,
};

} // namespace

// Acts on the first selected sensor of the shown source only: with three selected, one call
// removes one. No shown source or no selection ends it silently, so both the ribbon command and
// the source pane's signal may call it without checking first.
void CMainFrame::DeleteSelectedSensor()
{
    CDataSourceVL* entry = m_core.ShownSource();
    CUDPSourceSensorItem* sensor = entry ? entry->GetFirstSelectedSensor() : nullptr;
    if (!sensor)
        return;
    const QString question = QStringLiteral("Are you sure you want to delete the %1 sensor item?").arg(sensor->m_strName);
    // Only an explicit Yes goes on; No and Cancel both leave the sensor and the document
    // untouched.
    if (vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) != vx::IDYES)
        return;
    // The system has to let go of the sensor while the pointer is still good, so this comes before
    // DeleteSensorItem. Swapping the two would hand UnbindSensorItem an item the source has
    // already deleted.
    if (m_core.m_pSystem)
        m_core.m_pSystem->UnbindSensorItem(sensor);
    entry->DeleteSensorItem(sensor);
    SetDocumentModified();
    // The same entry is shown again so that the displayed list follows the deletion, and the view
    // is drawn last, when the model and the pane agree.
    m_core.ShowSource(entry);
    RenderAndPresent();
}

// Like the sensor deletion it takes only the first selected command, but the refresh at the end
// does not depend on the answer: with a target shown, it runs after Yes, No, Cancel or an empty
// selection alike. Only a real deletion marks the document as modified.
void CMainFrame::DeleteSelectedCommand()
{
    CDataTargetVL* entry = m_core.ShownTarget();
    if (!entry)
        return;
    // the target of either kind holds its own commands and unbinds their windows
    CDataTargetBase* target = entry->Target();
    // The command is looked up in the if's initializer and then tested together with the target,
    // since either can be null by itself.
    if (CUDPTargetCommand* command = entry->GetFirstSelectedCommand(); target && command) {
        const QString question = QStringLiteral("Are you sure you want to delete the %1 command?").arg(command->m_strName);
        if (vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) == vx::IDYES) {
            target->DeleteCommand(command);
            SetDocumentModified();
        }
    }
    m_core.ShowTarget(entry, true);
    RenderAndPresent();
}

// Either pane may be null. Its edit commands and signal connections are then left out, while the
// other commands are still registered because they reach the source or target through the core.
// The enable lambdas hold only the frame and ask the core afresh on each call, so they follow a
// change of document or selection.
void CMainFrame::RegisterSourceTargetCommands(CPaneUDPSource* sourcePane, CPaneUDPTarget* targetPane)
{
    using R = CCommandRegistry;
    const auto withDocument = [this](CCmdUI& ui) { ui.Enable(m_core.m_pSystem != nullptr); };
    const auto withSource = [this](CCmdUI& ui) { ui.Enable(m_core.ShownSource() != nullptr); };
    const auto withTarget = [this](CCmdUI& ui) { ui.Enable(m_core.ShownTarget() != nullptr); };

    const auto withSensor = [this](CCmdUI& ui) {
        // The test counts the selection, while the edit and delete handlers take the first
        // selected item. With three sensors selected the buttons are therefore enabled, yet one
        // sensor is acted on.
        const CDataSourceVL* entry = m_core.ShownSource();
        ui.Enable(entry && entry->GetSelectedSensorCount() > 0);
    };
    const auto withCommand = [this](CCmdUI& ui) {
        const CDataTargetVL* entry = m_core.ShownTarget();
        ui.Enable(entry && entry->GetSelectedCommandCount() > 0);
    };
    // a new UDP source or target waits until the live system stops writing
    const auto notLive = [this](CCmdUI& ui) {
        // The null test must stay on the left: without a document the && stops there and the
        // sender is not asked.
        ui.Enable(m_core.m_pSystem != nullptr && !m_core.m_pSystem->SimulationSenderRuns());
    };

    for (int id : {int(ID_BUTTON_NEWUDPSOURCE), int(ID_MENU_ADDUDPSOURCE)})
        m_commands.Add(R::Frame, id, [this] {
            OpenNewUdpSource(m_core, this);
            // The redraw follows whatever the call came to; no result is looked at here.
            RedrawAll();
        }, notLive);
    m_commands.Add(R::Frame, ID_BUTTON_ADDCOMSOURCE, [this] { OpenNewComSource(m_core, this); }, withDocument);
    m_commands.Add(R::Frame, ID_BUTTON_ADDCSVSOURCE, [this] { OpenNewCsvSource(m_core, this); }, withDocument);
    for (int id : {int(ID_BUTTON_NEWUDPTARGET), int(ID_MENU_ADDUDPTARGET)})
        m_commands.Add(R::Frame, id, [this] { OpenNewUdpTarget(m_core, this); }, notLive);
    // The handlers keep the raw pane pointer, so the pane has to live as long as these commands
    // can be run.
    if (sourcePane)
        for (int id : {int(ID_BUTTON_EDITSOURCE), int(ID_MENU_SOURCEPROPERTIES)})
            m_commands.Add(R::Frame, id, [sourcePane] { sourcePane->EditCurrentSource(); }, withSource);
    if (targetPane)
        for (int id : {int(ID_BUTTON_EDITTARGET), int(ID_MENU_TARGETPROPERTIES)})
            m_commands.Add(R::Frame, id, [targetPane] { targetPane->EditCurrentTarget(); }, withTarget);
    m_commands.Add(R::Frame, ID_BUTTON_EDITSENSOR, [this] {
        CDataSourceVL* entry = m_core.ShownSource();
        // The selection is looked up again here instead of relying on the enable state, which was
        // worked out earlier. The list is shown again only when the dialog reports true.
        if (CUDPSourceSensorItem* sensor = entry ? entry->GetFirstSelectedSensor() : nullptr)
            if (OpenSensorDialog(m_core, entry, sensor, this))
                m_core.ShowSource(entry);
    }, withSensor);
    m_commands.Add(R::Frame, ID_BUTTON_DELETESENSOR, [this] { DeleteSelectedSensor(); }, withSensor);
    m_commands.Add(R::Frame, ID_BUTTON_EDITCOMMAND, [this] {
        CDataTargetVL* entry = m_core.ShownTarget();
        if (CUDPTargetCommand* command = entry ? entry->GetFirstSelectedCommand() : nullptr)
            OpenEditCommandBuilder(m_core, entry, command, this);
    }, withCommand);
    m_commands.Add(R::Frame, ID_BUTTON_DELETECOMMAND, [this] { DeleteSelectedCommand(); }, withCommand);
    for (int id : {int(ID_BUTTON_IMPORTSENSORS), int(ID_MENU_IMPORTSENSORS)})
        m_commands.Add(R::Frame, id, [this] {
            // The result is used as a count: 3 imported sensors show the source again, 0 leaves
            // the pane as it is.
            if (SensorTemplateFile::ImportWithChooser(m_core.ShownSource()) > 0)
                m_core.ShowSource(m_core.ShownSource());
        }, withSource);
    // Export asks for sensors in the source, not for a selection: five sensors with none selected
    // enable it, an empty source disables it.
    m_commands.Add(R::Frame, ID_BUTTON_EXPORTSENSORS, [this] { SensorTemplateFile::ExportWithChooser(m_core.ShownSource()); },
                   [this](CCmdUI& ui) {
                       const CDataSourceVL* entry = m_core.ShownSource();
                       ui.Enable(entry && entry->GetSensorItemCount() > 0);
                   });
    for (int id : {int(ID_BUTTON_ADDSENSOR), int(ID_MENU_ADDSENSOR)})
        m_commands.Add(R::Frame, id, [this] { OpenSensorDialog(m_core, m_core.ShownSource(), nullptr, this); }, withSource);
    m_commands.Add(R::Frame, ID_BUTTON_IMPORTCOMMANDS, [this] {
        CDataTargetVL* entry = m_core.ShownTarget();
        // Target() is dereferenced for the import, so it must be tested first; an entry can be
        // shown without having a target.
        if (entry && entry->Target() && CommandListImport::ImportWithChooser(*entry->Target()) > 0)
            m_core.ShowTarget(entry, true);
    }, withTarget);
    m_commands.Add(R::Frame, ID_BUTTON_ADDCOMMAND, [this] { OpenNewCommandBuilder(m_core, m_core.ShownTarget(), this); },
                   withTarget);

    // the panes' own buttons ask for the same operations
    if (sourcePane) {
        // The frame is the context object of these connections, so Qt drops them when the frame is
        // destroyed and no lambda runs with a dangling this. The signal brings its own entry,
        // which is used in place of asking the core for the shown source.
        connect(sourcePane, &CPaneUDPSource::AddSensorRequested, this,
                [this](CDataSourceVL* entry) { OpenSensorDialog(m_core, entry, nullptr, this); });
        connect(sourcePane, &CPaneUDPSource::EditSensorRequested, this,
                [this](CDataSourceVL* entry, CUDPSourceSensorItem* sensor) {
                    if (OpenSensorDialog(m_core, entry, sensor, this))
                        m_core.ShowSource(entry);
                });
        // Going through the same method as the ribbon keeps the confirmation and the unbinding in
        // one place.
        connect(sourcePane, &CPaneUDPSource::DeleteSensorRequested, this, &CMainFrame::DeleteSelectedSensor);
        connect(sourcePane, &CPaneUDPSource::ExportSensorsRequested, this,
                [](CDataSourceVL* entry) { SensorTemplateFile::ExportWithChooser(entry); });
    }
    if (targetPane) {
        connect(targetPane, &CPaneUDPTarget::ImportCommandsRequested, this, [this](CDataTargetVL* entry) {
            // A signal does not pass through withTarget, so the null tests are needed here as
            // well.
            if (entry && entry->Target() && CommandListImport::ImportWithChooser(*entry->Target()) > 0)
                m_core.ShowTarget(entry, true);
        });
        connect(targetPane, &CPaneUDPTarget::AddCommandRequested, this,
                [this] { OpenNewCommandBuilder(m_core, m_core.ShownTarget(), this); });
        connect(targetPane, &CPaneUDPTarget::DeleteCommandRequested, this, &CMainFrame::DeleteSelectedCommand);
        connect(targetPane, &CPaneUDPTarget::EditCommandRequested, this, [this](CUDPTargetCommand* command) {
            // The command comes from the signal but the target from the core, so the two fit
            // together only while the pane lists the commands of the core's shown target.
            OpenEditCommandBuilder(m_core, m_core.ShownTarget(), command, this);
        });
    }
}
