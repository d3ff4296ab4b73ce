#pragma once
// The document: the project's system model and everything that happens around a
// project change. Before a project is created, opened or closed everything that
// runs is stopped (worker threads stopped and joined, sockets and ports closed)
// and the registries and the model are emptied; after it, the simulation sender
// is started and the companion program greeted. The project file is one archive
// (Serialize); after a load every source and target is registered and started
// again and every stored id is turned back into a pointer (RelinkAfterLoad).
//
// The run-time managers belong to the main frame (CMainFrameCore); the document
// works on them and points the frame at its system model. No widget here: the
// application tells the document about its view (SetView), tests run without one.
// User-interface thread only.

#include "document/ConsoleExport.h"
#include "model/System.h"
#include "platform/Color.h"

#include <QString>
#include <functional>

class CArchive;
class CbvxlinkView;
class CChart;
class CMainFrameCore;
class COutputWindow;
class CUDPGauge;
class QObject;

class CbvxlinkDoc
{
public:
    // Number of reserved int32 and strings after the tab counts.
    static constexpr int kReservedInts = 3;
    static constexpr int kReservedStrings = 10;
    // Version written for a model still at version 0.
    static constexpr qint32 kFirstStoredVersion = 11;
    // Background of the tab a load adds when the file holds none.
    static constexpr COLORREF kLoadedTabColour = 0xD2D2D2;
    static constexpr COLORREF kNewTabColour = 0xFFFFFF;
    // File chooser filter and extension of project files.
    static QString FileFilter() { return QStringLiteral("VhVistrel Files (*.bvxl)"); }
    static QString FileExtension() { return QStringLiteral(".bvxl"); }

    explicit CbvxlinkDoc(CMainFrameCore& frame);
    // Stops what still runs and lets go of the frame.
    ~CbvxlinkDoc();
    CbvxlinkDoc(const CbvxlinkDoc&) = delete;
    CbvxlinkDoc& operator=(const CbvxlinkDoc&) = delete;

    // The canvas view. viewObject non-null means "a view exists": the simulation
    // sender is created and the canvas is redrawn; view is what output windows keep.
    void SetView(CbvxlinkView* view, QObject* viewObject);
    bool HasView() const { return m_pViewObject != nullptr; }
    CbvxlinkView* GetFirstView() const { return m_pView; }

    // New project: after the save prompt, everything stopped and emptied, then
    // started again with one tab "Main View". The model keeps its name, description
    // and settings. False (nothing stopped) when the prompt was cancelled or failed.
    bool OnNewDocument();
    // Opens a project file. False when the prompt was cancelled (nothing stopped), or
    // when the file could not be read: the user is told which file and why, and an
    // empty new project with "Main View" is left; the file is never written.
    bool OnOpenDocument(const QString& path);
    // Writes the project through a temporary file renamed into place; a failure is
    // reported in one message and leaves any previous file as it was.
    bool OnSaveDocument(const QString& path);
    // Stops everything and closes the companion link's sockets too.
    void OnCloseDocument();
    // "Save changes to %s?" while modified: Yes saves (asking for a name when there
    // is none), No goes on, Cancel stops. True when the caller may go on.
    bool SaveModified();
    // Save (to the current path, or asking for one) and Save As (always asking).
    bool DoFileSave();
    bool DoSave(const QString& path, bool replacePath = true);

    // Stop, start and empty, in the order the lifecycle needs.
    void StopSystem();
    void StartSystem();
    void ResetSystem();

    void InitFolders();
    // The file path, empty for a project never saved.
    QString GetProjectTitle() const { return m_strPathName; }
    QString GetPathName() const { return m_strPathName; }
    // The file name, or "Untitled".
    QString GetTitle() const;
    void RefreshViews();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // The project archive, both ways. Loading reads into a stopped, empty project
    // (OnOpenDocument stops it first) and ends with RelinkAfterLoad.
    void Serialize(CArchive& ar);
    // Registers, starts and re-links everything the managers and the model hold.
    void RelinkAfterLoad();
    // Binds every output window to its target and resolves its commands.
    void RelinkOutputWindowTargets();
    // The component clipboard onto the tab: pasted output windows are bound to their
    // targets and pasted windows and charts subscribed at once, as loaded ones are.
    CPastedComponents PasteComponents(qint32 tabId, const std::function<void(const QString&)>& log = {});

    // Called after the file path changed (opened, saved, new) with the new path.
    void SetPathChangedHandler(std::function<void(const QString&)> handler) { m_onPathChanged = std::move(handler); }

    // The console screen file of the project for the stand-alone console, written
    // whole or not at all; false with the reason when it could not be written. The
    // file name does not change what is written.
    bool ExportConsoleFile(const QString& path, const QString& fileName, const ConsoleOptions& options,
                           const QString& attribution, QString* why = nullptr);
    void WriteConsoleScreen(CArchive& ar, const ConsoleOptions& options, const QString& attribution);

    CSystem& System() { return m_system; }
    CMainFrameCore& Frame() { return m_frame; }

    QString m_strWorkingDir;
    QString m_strProgramDir;
    // The background of the canvas, given to a tab added after an open.
    COLORREF m_crCanvasBackground = kNewTabColour;

private:
    // The project's own fields that a failed load must not leave half-read.
    struct ProjectSettings
    {
        qint32 version = 0;
        bool lockControls = false;
        bool demoMode = false;
        QString name;
        QString description;
        int catalogueCount = 0;
    };
    // Writes what write puts in an archive to the file, whole or not at all: a
    // temporary file renamed into place. The reason when it failed, else empty.
    static QString StoreToFile(const QString& path, const std::function<void(CArchive&)>& write);
    ProjectSettings SaveSettings() const;
    void RestoreSettings(const ProjectSettings& settings);

    void LoadArchive(CArchive& ar);
    // The source, target and tab managers' records, as the project and the console screen file hold them.
    void StoreManagerRecords(CArchive& ar);
    void StoreArchive(CArchive& ar);
    // Reads the file into the model; an error text, empty on success.
    QString ReadProjectFile(const QString& path);
    // After a failed load: stopped, emptied, started again as a new project.
    void RecoverFromFailedLoad(const ProjectSettings& settings);
    // After the stop: untitled, unmodified, started, one tab "Main View".
    void StartNewProject();
    // The simulation sender, then every source and target stopped and deleted and
    // the registries emptied; the link sockets closed when asked.
    void ShutdownAll(bool closeLinkSockets);
    void AddDefaultTab(COLORREF colour);
    void SetPathName(const QString& path);

    // Re-linking steps.
    void RegisterSources();
    void RegisterTargets();
    void RelinkInputWindow(CUDPGauge* window);
    void RelinkOutputWindowTarget(COutputWindow* window);
    void RelinkOutputWindowSensor(COutputWindow* window);
    void RelinkChart(CChart* chart);
    void StartTargets();

    CMainFrameCore& m_frame;
    CSystem m_system;
    CbvxlinkView* m_pView = nullptr;
    QObject* m_pViewObject = nullptr;
    QString m_strPathName;
    QString m_strReadFolder;   // the folder of the project file being read
    bool m_bModified = false;
    bool m_bClosed = false;
    std::function<void(const QString&)> m_onPathChanged;
};
