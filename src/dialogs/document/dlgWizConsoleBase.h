#pragma once
// "Create Stand-alone Console Wizard": four pages (intro, display options, build,
// finish) beside a reduced preview of the console screen. The build page writes the
// console folder: screen file, pictures, "init.dat" and the runtime program when
// there is one; the finish page lists what was written.

#include "document/ConsoleExport.h"

#include <QDialog>
#include <QImage>

class CbvxlinkDoc;
class CDisplay;

namespace Ui {
class dlgWizConsoleBase;
}

class CdlgWizConsoleBase : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;
    static constexpr int kFinishDelayMs = 500;

    // The renderer is the canvas view's: the preview lays it out at the screen's
    // size for a moment and puts it back.
    CdlgWizConsoleBase(CbvxlinkDoc& doc, CDisplay& renderer, QWidget* parent = nullptr);
    ~CdlgWizConsoleBase() override;

    void ShowPage(int n);
    int CurrentPage() const { return m_nPage; }
    void ConsoleDrawPreview();
    // "...": chooses the console folder; the folder's name names the screen file.
    void ConsoleBrowseFile();
    void ConsoleCreateRuntime();

    // Where the runtime program is looked for (the program's folder by default).
    void SetProgramFolder(const QString& folder) { m_strProgramFolder = folder; }

    const ConsoleOptions& Options() const { return m_options; }
    const QString& ConsoleFolder() const { return m_strConsoleFolder; }
    bool RuntimeBuilt() const { return m_bRuntimeBuilt; }
    // The preview at the screen's size, as last drawn.
    const QImage& PreviewScreen() const { return m_screen; }

Q_SIGNALS:
    // A build ended (tests wait for the page change that follows).
    void buildFinished();

private:
    void OnNext();
    void OnBack();
    void PrepareConfigPage();
    void UpdateBuildButtons();
    void SetOption(int option, bool on);
    void SetProgress(int percent);
    // Takes a typed folder; false when one was typed and could not be taken.
    bool OnFolderTyped();
    bool ChooseConsoleFolder(const QString& path);
    QString FinishDetails() const;

    Ui::dlgWizConsoleBase* m_ui;
    CbvxlinkDoc& m_doc;
    CDisplay& m_renderer;
    int m_nPage = 1;
    ConsoleOptions m_options{};
    QString m_strAttribution;
    QString m_strFullPath;
    QString m_strTitle;
    QString m_strName;
    QString m_strConsoleFolder;
    QString m_strProgramFolder;
    bool m_bFileChosen = false;
    bool m_bChoosing = false;
    bool m_bRuntimeBuilt = false;
    bool m_bBuilt = false;
    vx::ConsoleBuildResult m_lastBuild;
    QImage m_screen;
};
