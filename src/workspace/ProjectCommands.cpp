// The "File" and "Help and About" commands that the canvas handles before the
// application does: save with its question, save as, project information, help
// pages, and undo (which only reports).

#include "workspace/MainFrame.h"

#include "document/bvxlinkDoc.h"
#include "dialogs/document/dlgWizConsoleBase.h"
#include "model/System.h"
#include "dialogs/model/dlgProjectInfo.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "workspace/CommandRegistry.h"
#include "workspace/bvxlinkView.h"
#include "dialogs/workspace/dlgUpdateCheck.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>

namespace {

enum ProjectCommand : int {
    ID_BUTTON_SAVE = 1105,
    ID_FILE_SAVE = 57603,
    ID_BUTTON_SAVEAS = 32860,
    ID_BUTTON_PROJECTSETTINGS = 32905,
    ID_BUTTON_CREATECONSOLE = 33244,
    ID_BUTTON_HELP = 32797,
    ID_BUTTON_ABOUTVARNHOLD = 32798,
    ID_BUTTON_CHECKFORUPDATES = 32799,
    ID_EDIT_UNDO = 57643,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

// The maker's web address (setting "HomeBase"), ending in '/'.
QString MakerHomePage()
{
    const QSettings settings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
    QString base = settings.value(QStringLiteral("HomeBase"), QStringLiteral("https://www.varnhold.com/")).toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("default.php");
}

} // namespace

bool CMainFrame::EditProjectInfo()
{
    CSystem* system = m_core.m_pSystem;
    if (!system)
        return false;
    const QString name = system->m_strName;
    const QString description = system->m_strDescription;
    CdlgProjectInfo dlg(*system, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (system->m_strDescription != description || system->m_strName != name)
        SetDocumentModified();
    // the tree's root item shows the name
    if (system->m_strName != name)
        m_core.Hooks().RefreshTree();
    return true;
}

void CMainFrame::RegisterProjectCommands()
{
    using R = CCommandRegistry;
    // "New" and "Open..." stay the application's: both ask about unsaved changes first
    // printing: the print dialog first, or straight to the default printer, or a preview;
    // a page no printer took is said, not dropped
    const auto print = [this](QPrinter& printer) {
        if (m_pView->PrintCanvas(printer))
            return;
        const QString text = printer.printerName().isEmpty() && printer.outputFileName().isEmpty()
                                 ? QStringLiteral("The canvas was not printed: there is no printer.")
                                 : QStringLiteral("The canvas was not printed: %1 did not take the page.")
                                       .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                            : printer.printerName());
        vx::MessageBox(text, vx::MB_OK | vx::MB_ICONWARNING);
    };
    m_commands.Add(R::View, ID_FILE_PRINT, [this, print] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            print(printer);
    });
    m_commands.Add(R::View, ID_FILE_PRINT_DIRECT, [print] {
        QPrinter printer(QPrinter::HighResolution);
        print(printer);
    });
    m_commands.Add(R::View, ID_FILE_PRINT_PREVIEW, [this] {
        QPrintPreviewDialog preview(this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { m_pView->PrintCanvas(*printer); });
        preview.exec();
    });
    m_commands.Add(R::View, ID_BUTTON_SAVE, [this] {
        if (m_pDoc)
            m_pDoc->SaveModified();
    }, [this](CCmdUI& ui) { ui.Enable(m_pDoc && m_pDoc->IsModified()); });
    // Ctrl+S saves at once, as on the desktop (a new project asks for its file only);
    // the ribbon's "Save" asks first whether to save the changes
    m_commands.Add(R::View, ID_FILE_SAVE, [this] {
        if (m_pDoc)
            m_pDoc->DoFileSave();
    }, [this](CCmdUI& ui) { ui.Enable(m_pDoc && m_pDoc->IsModified()); });
    m_commands.Add(R::View, ID_BUTTON_SAVEAS, [this] {
        if (!m_pDoc)
            return;
        m_pDoc->DoSave(QString());
        m_pView->RedrawAll();
    });
    m_commands.Add(R::View, ID_BUTTON_PROJECTSETTINGS, [this] { EditProjectInfo(); });
    m_commands.Add(R::View, ID_BUTTON_CREATECONSOLE, [this] {
        if (!m_pDoc)
            return;
        CdlgWizConsoleBase wizard(*m_pDoc, m_pView->Display(), this);
        wizard.exec();
        // whatever the wizard did to the renderer's layout, the view lays it out again
        m_pView->LayoutCanvas();
        m_pView->RedrawAll();
    });
    m_commands.Add(R::View, ID_BUTTON_HELP, [] { vx::OpenHelpPage(QStringLiteral("default")); });
    m_commands.Add(R::View, ID_BUTTON_ABOUTVARNHOLD, [] { vx::Ui().OpenUrl(MakerHomePage()); });
    m_commands.Add(R::View, ID_BUTTON_CHECKFORUPDATES, [this] {
        CdlgUpdateCheck dialog(this);
        dialog.exec();
    });
    // nothing is undone: the count goes to the debug output
    m_commands.Add(R::View, ID_EDIT_UNDO, [] { qCDebug(lcWorkspace, "Number of Undo Levels: %d", 0); });
}
