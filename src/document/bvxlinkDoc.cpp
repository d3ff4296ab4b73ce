/*
 * Holds the life cycle of one open project: starting a new one, opening, saving, closing, and
 * tearing down the threads and objects that belong to it. Opening stops the running system, reads
 * the archive into the system model and the frame's managers, and then re-links, because a file
 * holds only ids where running objects need pointers and subscriptions. Registration of sources
 * and targets precedes every lookup by id, and target senders start after the windows are bound.
 * Receiver threads share the model, so binding and deleting windows, as well as the walk that
 * stores them, run under the model lock. A failed load falls back to an empty project, and a
 * failed save reports its reason and leaves the modified flag set.
 */
#include "document/bvxlinkDoc.h"

#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ChartBinder.h"
#include "document/MainFrameCore.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/ConnectionGroup.h"
#include "model/DisplayTab.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"
#include "platform/Logging.h"
#include "platform/ProjectFiles.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"
#include "visuals/ChartCustomGauge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <new>

namespace {

// A consumer subscribes to one element of a template; element -1 binds nothing.
CSubscriber* SubscribeElement(CUDPSourceSensorItem* item, qint32 category, CNode* consumer, qint32 element,
                              bool bind, qint32 channel = 0)
{
    // A null template is accepted here, so callers can pass the result of FindTemplate straight
    // on; the window then simply stays unsubscribed.
    if (!item || element == -1)
        return nullptr;
    CSubscriber* s = item->Subscribe(category, consumer->id, element, consumer, bind);
    // The channel tells a consumer with several subscriptions which of its inputs a value belongs
    // to: a pitch/roll window uses 0 for pitch and 1 for roll. Consumers with one input keep the
    // default 0.
    if (s)
        s->m_nChannel = channel;
    return s;
}

CUDPSourceSensorItem* FindTemplate(const CDataSourceVL* entry, qint32 templateId)
{
    // Id 0 means that no template was chosen, so it is answered without a search. A null entry
    // gives null as well.
    return entry && templateId != 0 ? entry->FindSensorItemById(templateId) : nullptr;
}

// Lists each object (with its kind) in a registry under its own id. One stored
// without an id takes a fresh one, unique among the registry and every object to
// be listed, and adopts it, so that windows and charts can be bound to it again.
template <typename Object, typename Add, typename Adopt>
void RegisterAll(const CNodeList& entries, const QList<QPair<Object*, qint32>>& objects, Add add, Adopt adopt)
{
    // The registry alone is not enough to check: an object further down the list may carry a
    // stored id that is not registered yet. If 17 were handed out now and a later object had 17
    // stored, both would claim the same id.
    const auto taken = [&entries, &objects](qint32 id) {
        if (entries.FindById(id))
            return true;
        for (const auto& o : objects)
            if (o.first->id == id)
                return true;
        return false;
    };
    for (const auto& [object, kind] : objects) {
        if (object->id != 0) {
            add(object->id, kind, object);
            continue;
        }
        // The loop draws again only while the id is positive and taken. A result of zero or less
        // ends it at once, so a generator that has nothing to give cannot keep it spinning.
        qint32 newId = 0;
        do
            newId = entries.GetUniqueRandomId(32000);
        while (newId > 0 && taken(newId));
        // The object adopts the id of the entry that was made, not the one asked for, and keeps 0
        // when no entry came back. Only the adoption needs the model lock.
        if (CNode* entry = add(newId, kind, object)) {
            vx::ModelLocker lock(vx::ModelLock());
            adopt(object, entry->id);
        }
    }
}

} // namespace

// The frame and two of its managers get a bare pointer to the system that is a member of this
// document. The document must therefore outlive their use of it, and the destructor takes the
// pointers back.
CbvxlinkDoc::CbvxlinkDoc(CMainFrameCore& frame) : m_frame(frame)
{
    m_frame.m_pSystem = &m_system;
    m_frame.m_udpManager.m_pSystem = &m_system;
    m_frame.m_csvSourceMgr.m_pSystem = &m_system;
}

CbvxlinkDoc::~CbvxlinkDoc()
{
    // nothing that runs may outlive the model it reads
    if (!m_bClosed)
        ShutdownAll(false);
    // Each pointer is cleared only if it still refers to this document's system, so a system that
    // another document has installed since then stays in place.
    if (m_frame.m_pSystem == &m_system)
        m_frame.m_pSystem = nullptr;
    if (m_frame.m_udpManager.m_pSystem == &m_system)
        m_frame.m_udpManager.m_pSystem = nullptr;
    if (m_frame.m_csvSourceMgr.m_pSystem == &m_system)
        m_frame.m_csvSourceMgr.m_pSystem = nullptr;
}

void CbvxlinkDoc::SetView(CbvxlinkView* view, QObject* viewObject)
{
    m_pView = view;
    m_pViewObject = viewObject;
}

QString CbvxlinkDoc::GetTitle() const
{
    return m_strPathName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_strPathName).fileName();
}

void CbvxlinkDoc::SetPathName(const QString& path)
{
    // An empty path has to stay empty, since that is what marks a project as untitled. Passed
    // through QFileInfo it could turn into a folder name. Any other path is made absolute, so a
    // later change of the working directory does not move it.
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (m_onPathChanged)
        m_onPathChanged(m_strPathName);
}

// ---------------------------------------------------------------------------
// Lifecycle

bool CbvxlinkDoc::OnNewDocument()
{
    // This is asked before anything is stopped: when the user cancels, or the save does not
    // succeed, the open project goes on running untouched.
    if (!SaveModified())
        return false;
    StopSystem();
    StartNewProject();
    return true;
}

// Expects a system that is already stopped and emptied; both callers run StopSystem first.
// Clearing the closed flag makes the destructor shut things down again.
void CbvxlinkDoc::StartNewProject()
{
    m_bClosed = false;
    SetModifiedFlag(false);
    SetPathName(QString());
    StartSystem();
    AddDefaultTab(kNewTabColour);
    RefreshViews();
}

bool CbvxlinkDoc::OnOpenDocument(const QString& path)
{
    // a name that is no file changes nothing: the project open stays, unsaved work included
    if (!QFileInfo(path).isFile()) {
        vx::MessageBox(QStringLiteral("The project \"%1\" could not be opened:\nThe file does not exist.")
                           .arg(QDir::toNativeSeparators(path)),
                       vx::MB_OK | vx::MB_ICONWARNING);
        return false;
    }
    if (!SaveModified())
        return false;
    // From here on the previous project is gone, so a failed read cannot return to it and ends in
    // an empty project instead.
    StopSystem();
    m_bClosed = false;

    // Taken after the stop and before the read. These are the values that the read overwrites and
    // that deleting windows, charts and links would not put back.
    const ProjectSettings before = SaveSettings();
    const QString error = ReadProjectFile(path);
    if (!error.isEmpty()) {
        RecoverFromFailedLoad(before);
        vx::MessageBox(QStringLiteral("The project \"%1\" could not be opened:\n%2\n\n"
                                      "An empty project was started instead; the file was not changed.")
                           .arg(QDir::toNativeSeparators(path), error),
                       vx::MB_OK | vx::MB_ICONWARNING);
        return false;
    }
    SetModifiedFlag(false);
    SetPathName(path);
    StartSystem();
    // LoadArchive adds a tab itself when the stored version is above 0. This covers a file of
    // version 0, whose tab records are not read at all.
    if (m_frame.m_displayTabMgr.m_tabs.GetCount() == 0)
        AddDefaultTab(m_crCanvasBackground);
    RefreshViews();
    return true;
}

// Returns an empty string on success and otherwise the text to show. Exceptions from the archive
// are turned into text here, so the caller has a single failure path to handle.
QString CbvxlinkDoc::ReadProjectFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("The file is too large to be read.");
    }
    // readAll does not report a read error through its result, it just returns what it got.
    // Without this check a partly read file would go on to the archive as if it were whole.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // replay files travel with the project: their paths resolve against its folder
    m_strReadFolder = QFileInfo(path).absolutePath();
    // so are the custom gauges' face pictures and the pictures of graphics and buttons
    CChartCustomGauge::SetPictureFolders({m_strReadFolder});
    vx::SetProjectFolder(m_strReadFolder);
    try {
        CArchive ar(bytes);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("The project needs more memory than is available.");
    } catch (const std::exception& e) {
        // The general handler has to come last: std::bad_alloc is itself a std::exception and
        // would otherwise never reach its own message.
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void CbvxlinkDoc::RecoverFromFailedLoad(const ProjectSettings& settings)
{
    // whatever the partial read built goes; the project stays what "New" makes
    StopSystem();
    // The restored version number is short-lived, because StartNewProject runs StartSystem, which
    // sets the current version. The name, description, flags and catalogue length are what remain.
    RestoreSettings(settings);
    StartNewProject();
}

CbvxlinkDoc::ProjectSettings CbvxlinkDoc::SaveSettings() const
{
    ProjectSettings s;
    s.version = m_system.m_nVersion;
    s.lockControls = m_system.m_bLockControls;
    s.demoMode = m_system.m_bDemoMode;
    s.name = m_system.m_strName;
    s.description = m_system.m_strDescription;
    // Only the length of the catalogue is kept. That suffices because a load appends: everything
    // beyond this count came from the file.
    s.catalogueCount = m_system.m_sensorsMgr.m_sensors.GetCount();
    return s;
}

void CbvxlinkDoc::RestoreSettings(const ProjectSettings& s)
{
    m_system.m_nVersion = s.version;
    m_system.m_bLockControls = s.lockControls;
    m_system.m_bDemoMode = s.demoMode;
    m_system.m_strName = s.name;
    m_system.m_strDescription = s.description;
    // the sensors a failed load appended to the catalogue go again
    CNodeList& catalogue = m_system.m_sensorsMgr.m_sensors;
    // Sensors are taken off the tail until the old length is reached. With 40 sensors before and
    // 43 after the failed read, the last three are deleted. If the read added none, the loop does
    // not run.
    while (catalogue.GetCount() > s.catalogueCount)
        catalogue.RemoveAndDelete(catalogue.Tail()->object);
}

bool CbvxlinkDoc::OnSaveDocument(const QString& path)
{
    const auto fail = [&path](const QString& why) {
        vx::MessageBox(QStringLiteral("The project could not be saved to \"%1\":\n%2\n\nAny earlier file of that name was "
                                      "left as it was.")
                           .arg(QDir::toNativeSeparators(path), why),
                       vx::MB_OK | vx::MB_ICONERROR);
        return false;
    };
    // the CSV sources name their files from the folder written to
    const QString folder = QFileInfo(path).absolutePath();
    // The list of sources is taken once, so the folder is set and later reset on exactly the same
    // objects.
    const auto csvSources = m_frame.m_csvSourceMgr.m_sources.Items<CCSVSource>();
    for (CCSVSource* source : csvSources)
        source->SetStoreFolder(folder);
    const QString why = StoreToFile(path, [this](CArchive& ar) { Serialize(ar); });
    // Reset before the result is looked at, so a save that reports an error does not leave the
    // sources naming their files from that folder.
    for (CCSVSource* source : csvSources)
        source->SetStoreFolder(QString());
    if (!why.isEmpty())
        return fail(why);
    // Reached only after the file was committed. The project path is not touched here; DoSave
    // decides whether the document takes the new name.
    SetModifiedFlag(false);
    return true;
}

// Works in two phases: the callback first fills an archive in memory, and only a complete archive
// is written to disk. An error while serializing therefore never touches the file. Returns an
// empty string on success, else the reason.
QString CbvxlinkDoc::StoreToFile(const QString& path, const std::function<void(CArchive&)>& write)
{
    CArchive ar;
    try {
        // receivers rewrite logged columns and value texts as rows arrive: the walk
        // holds the model lock; the archive is in memory, so the disk write need not
        vx::ModelLocker lock(vx::ModelLock());
        write(ar);
    } catch (const CArchiveException& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory.");
    }
    // Unbuffered, so that a short write (a full disk) is seen here: a buffered flush
    // may drop the rest of a partly written block without an error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    QString why;
    if (!vx::WriteAll(file, ar.Data(), why)) {
        // QSaveFile writes to a temporary file, so cancelling discards that one and the file under
        // the real name keeps its contents.
        file.cancelWriting();
        return why;
    }
    // Only the commit puts the new contents under the real name. It can fail even though every
    // write succeeded, so its result counts as part of the save.
    if (!file.commit())
        return file.errorString();
    return QString();
}

// An empty path means that the user is asked for a name; a path that is given is written without
// any question. Returns false on a cancelled dialog, a refused replacement or a failed save.
bool CbvxlinkDoc::DoSave(const QString& path, bool replacePath)
{
    QString target = path;
    if (target.isEmpty()) {
        const QString initial = m_strPathName.isEmpty() ? GetTitle() + FileExtension() : m_strPathName;
        target = vx::Ui().GetSaveFileName(QStringLiteral("Save As"), initial, FileFilter());
        if (target.isEmpty())
            return false;
        // The extension is added before the check for an existing file, so the question concerns
        // the file that will really be written: "plant" is tested as "plant" plus the extension.
        if (QFileInfo(target).suffix().isEmpty())
            target += FileExtension();
        // Choosing the project's own current file is an ordinary save and is not questioned.
        if (QFileInfo::exists(target) && QFileInfo(target) != QFileInfo(m_strPathName)
            && vx::MessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(target).fileName()),
                              vx::MB_YESNO | vx::MB_ICONQUESTION)
                   != vx::IDYES)
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    if (replacePath)
        SetPathName(target);
    return true;
}

bool CbvxlinkDoc::DoFileSave()
{
    // a file that has become read-only is saved under a new name
    if (!m_strPathName.isEmpty() && QFileInfo(m_strPathName).exists() && !QFileInfo(m_strPathName).isWritable())
        return DoSave(QString());
    // For an untitled project the path is empty, which makes DoSave open its dialog.
    return DoSave(m_strPathName);
}

// True means that the caller may discard the open project: it was unmodified, was saved, or the
// user declined to save. Cancelling here, cancelling the name dialog and a failed save all give
// false.
bool CbvxlinkDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_strPathName.isEmpty() ? GetTitle() : m_strPathName;
    switch (vx::MessageBox(QStringLiteral("Save changes to %1?").arg(QDir::toNativeSeparators(name)),
                           vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION)) {
    case vx::IDYES: return DoFileSave();
    case vx::IDNO: return true;
    default: return false;
    }
}

void CbvxlinkDoc::OnCloseDocument()
{
    // StopSystem leaves the link sockets open for a following project. Closing the document ends
    // their use too, hence the second shutdown of the UDP manager with true. The flag set
    // afterwards spares the destructor another shutdown.
    StopSystem();
    // everything else went with the stop
    m_frame.m_udpManager.Shutdown(true);
    m_bClosed = true;
}

void CbvxlinkDoc::ShutdownAll(bool closeLinkSockets)
{
    // the simulation sender reads the windows and the link: it goes first, stopped and joined
    m_system.StopSimulationSender();
    // target senders, then source receivers, each stopped and joined before deletion
    m_frame.m_udpManager.Shutdown(closeLinkSockets);
    m_frame.CloseAllSerialPorts();
    m_frame.m_csvSourceMgr.CloseAll();
    m_frame.m_comTargetsMgr.StopAndDeleteAll();
    // The two registries are emptied last, after the managers whose sources and targets they list
    // have shut down.
    m_frame.m_dataSourceMgr.DeleteAll();
    m_frame.m_dataTargetMgr.DeleteAll();
}

// Threads are stopped first and the model is emptied second; the other way round, a receiver or
// sender could still be reading a window while it is deleted. The counts are taken after that, so
// they reflect the emptied lists, and the panes stop showing a deleted source or target.
void CbvxlinkDoc::StopSystem()
{
    IWorkspaceHooks& hooks = m_frame.Hooks();
    hooks.StopSourcePaneTimer();
    // The link sockets stay open because StartSystem sends its queries through the same UDP
    // manager as soon as the next project begins.
    ShutdownAll(false);
    ResetSystem();
    m_system.ClearCompanionDescriptors();
    m_system.CountActiveCommands();
    m_system.CountActiveDataElements();
    m_frame.ShowSource(nullptr);
    m_frame.ShowTarget(nullptr, true);
    if (HasView()) {
        hooks.RenderBackground();
        hooks.RedrawAll();
    }
    RefreshViews();
}

void CbvxlinkDoc::ResetSystem()
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_system.m_listConnectionGroups.DeleteAll();
        // The selection lists only refer to windows and charts, so they are emptied with
        // RemoveAll, while the lists that hold the objects use DeleteAll. Each selection goes
        // before its objects, so it never points at something deleted.
        m_system.m_listSelectedOutputWindows.RemoveAll();
        m_system.m_listSelectedInputWindows.RemoveAll();
        m_system.m_listOutputWindows.DeleteAll();
        m_system.m_listInputWindows.DeleteAll();
        m_system.m_graphicMgr.DeleteAll();
        m_system.m_listSelectedCharts.RemoveAll();
        m_system.m_listCharts.DeleteAll();
    }
    m_frame.m_displayTabMgr.DeleteAll();
}

void CbvxlinkDoc::StartSystem()
{
    // After a load this replaces the version read from the file, so the next save writes the
    // project as the current version.
    m_system.SetVersion(CSystem::kCurrentVersion);
    // Without a view there is neither a simulation sender nor any query on the link; the model is
    // still usable for loading and saving.
    if (HasView()) {
        // Any sender still running is stopped before its event and the sender itself are made
        // anew.
        m_system.StopSimulationSender();
        m_system.CreateSenderEvent();
        m_system.CreateSimulationSender(&m_frame, m_pViewObject);
        CUDPManager& udp = m_frame.m_udpManager;
        udp.SendQueryPresent();
        udp.SendSenderStopping();
        udp.SendQueryInputs();
        udp.SendQueryOutputs();
    }
    m_system.ResetElapsed();
    RefreshViews();
}

void CbvxlinkDoc::AddDefaultTab(COLORREF colour)
{
    CDisplayTabMgr& tabs = m_frame.m_displayTabMgr;
    tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), colour);
    tabs.m_nCurrentTabId = 0;
}

void CbvxlinkDoc::InitFolders()
{
    const QString exe = QCoreApplication::applicationFilePath();
    // Qt gives this path with forward slashes on every platform. The cut keeps the last slash, so
    // "C:/app/tool.exe" becomes "C:/app/" and a file name can be appended directly. Without a
    // slash the folder stays empty.
    const int cut = exe.lastIndexOf(QLatin1Char('/'));
    m_strProgramDir = cut >= 0 ? exe.left(cut + 1) : QString();
    m_strWorkingDir = QDir::currentPath();
    vx::Trace(lcModel, QStringLiteral("Curr Working Dir: %1\n").arg(m_strWorkingDir));
    vx::Trace(lcModel, QStringLiteral("Curr EXE Dir: %1\n").arg(m_strProgramDir));
}

void CbvxlinkDoc::RefreshViews()
{
    if (!HasView())
        return;
    IWorkspaceHooks& hooks = m_frame.Hooks();
    hooks.RenderBackground();
    hooks.RedrawAll();
    hooks.RefreshTree();
}

// ---------------------------------------------------------------------------
// Archive

void CbvxlinkDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreArchive(ar);
    else
        LoadArchive(ar);
}

void CbvxlinkDoc::StoreArchive(CArchive& ar)
{
    // Version 0 must not reach the file: LoadArchive reads the records after the UDP manager only
    // for versions above 0, and would then reject the file because of the bytes left over.
    if (m_system.GetVersion() == 0)
        m_system.SetVersion(kFirstStoredVersion);
    m_system.Serialize(ar);
    StoreManagerRecords(ar);
    CDisplayTabMgr& tabs = m_frame.m_displayTabMgr;
    // LoadArchive reads these three numbers back in the same order, and the two counts tell it how
    // many graphics and extra tab records follow the reserved fields.
    ar << tabs.m_nCurrentTabId << qint32(tabs.m_tabGraphics.GetCount()) << qint32(tabs.m_tabs.GetCount());
    // The reserved numbers and strings take up a fixed place in the file. Their counts must match
    // those in LoadArchive, otherwise every later record is read from the wrong position.
    for (int i = 0; i < kReservedInts; ++i)
        ar << qint32(0);
    for (int i = 0; i < kReservedStrings; ++i)
        ar << QString();
    for (CGraphic* graphic : tabs.m_tabGraphics.Items<CGraphic>())
        graphic->Serialize(ar);
    tabs.WriteTabExtraData(ar);
}

// The order UDP, serial, CSV, COM, tabs is part of the file format; LoadArchive reads the records
// in just this order.
void CbvxlinkDoc::StoreManagerRecords(CArchive& ar)
{
    m_frame.m_udpManager.m_pSystem = &m_system;
    m_frame.m_udpManager.Serialize(ar);
    m_frame.m_serialPortMgr.Serialize(ar);
    m_frame.m_csvSourceMgr.Serialize(ar);
    m_frame.m_comTargetsMgr.Serialize(ar);
    m_frame.m_displayTabMgr.Serialize(ar);
}

void CbvxlinkDoc::LoadArchive(CArchive& ar)
{
    // every string of a project is written in the Unicode form
    ar.SetUnicodeStringsOnly(true);
    m_system.Serialize(ar);
    m_frame.m_udpManager.m_pSystem = &m_system;
    m_frame.m_udpManager.Serialize(ar);
    // The version was filled in by the system's own Serialize just above, so the system record
    // must be read before this decision.
    if (m_system.GetVersion() > 0) {
        m_frame.m_csvSourceMgr.m_pSystem = &m_system;
        m_frame.m_serialPortMgr.Serialize(ar);
        m_frame.m_csvSourceMgr.Serialize(ar);
        m_frame.m_comTargetsMgr.Serialize(ar);
        CDisplayTabMgr& tabs = m_frame.m_displayTabMgr;
        tabs.Serialize(ar);
        // Ensures that a tab exists before the graphics and extra data, which belong to tabs, are
        // read.
        if (tabs.m_tabs.GetCount() == 0)
            tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), kLoadedTabColour);
        tabs.m_nCurrentTabId = ar.ReadInt();
        const qint32 graphics = ar.ReadInt();
        const qint32 extraData = ar.ReadInt();
        for (int i = 0; i < kReservedInts; ++i)
            ar.ReadInt();
        for (int i = 0; i < kReservedStrings; ++i)
            ar.ReadString();
        tabs.ReadTabGraphics(ar, graphics);
        tabs.ReadTabExtraData(ar, extraData);
    }
    // bytes after the last record mean that reading went astray somewhere
    if (ar.BytesLeft() > 0)
        ar.ThrowBadData(QStringLiteral("Damaged file: %1 bytes follow the last record").arg(ar.BytesLeft()));
    // Linking waits until the whole archive has been accepted. Damage found above throws before
    // this step starts receivers, replays or senders.
    RelinkAfterLoad();
}

// ---------------------------------------------------------------------------
// Re-linking after a load

void CbvxlinkDoc::RelinkAfterLoad()
{
    // Registration comes first because all later steps look up sources and targets by id, and
    // objects stored without an id get theirs here.
    RegisterSources();
    RegisterTargets();

    // receivers, port monitors and replays start before their consumers subscribe:
    // rows arriving meanwhile are counted but reach nobody yet
    m_frame.m_udpManager.StartSourceReceivers(&m_system, &m_frame);
    m_frame.m_serialPortMgr.ReopenAll(&m_system, &m_frame);
    // Replay paths must be resolved before StartAll opens the files. With no read folder set they
    // are used as they stand.
    if (!m_strReadFolder.isEmpty())
        for (CCSVSource* source : m_frame.m_csvSourceMgr.m_sources.Items<CCSVSource>())
            source->ResolveFileAgainst(m_strReadFolder);
    m_frame.m_csvSourceMgr.StartAll(&m_system, &m_frame);

    m_system.RelinkCompanionOutputs();
    m_system.RelinkCompanionInputs();
    // Windows are attached to their targets before StartTargets runs, so a sender finds commands
    // and slots already linked when it begins.
    RelinkOutputWindowTargets();

    for (CUDPGauge* window : m_system.m_listInputWindows.Items<CUDPGauge>())
        RelinkInputWindow(window);
    for (COutputWindow* window : m_system.m_listOutputWindows.Items<COutputWindow>())
        RelinkOutputWindowSensor(window);
    for (CChart* chart : m_system.m_listCharts.Items<CChart>())
        RelinkChart(chart);

    m_frame.ShowSource(m_frame.m_dataSourceMgr.m_entries.FirstAs<CDataSourceVL>());
    m_frame.ShowTarget(m_frame.m_dataTargetMgr.m_entries.FirstAs<CDataTargetVL>(), true);

    StartTargets();

    // Counted at the end, when all subscriptions and command links of the loaded windows and
    // charts exist.
    m_system.CountActiveDataElements();
    m_system.CountActiveCommands();
    RefreshViews();
}

// Pasted components go through the same relink steps as loaded ones, one at a time, so a new kind
// of window needs its binding added only there. The sources and targets they name must already be
// registered.
CPastedComponents CbvxlinkDoc::PasteComponents(qint32 tabId, const std::function<void(const QString&)>& log)
{
    CPastedComponents pasted = m_system.m_clipboard.Paste(tabId, log);
    for (CUDPGauge* window : pasted.inputWindows)
        RelinkInputWindow(window);
    for (COutputWindow* window : pasted.outputWindows) {
        RelinkOutputWindowTarget(window);
        RelinkOutputWindowSensor(window);
    }
    for (CChart* chart : pasted.charts)
        RelinkChart(chart);
    // Companion links and counts concern the system as a whole, so they are renewed once after all
    // pasted components are bound, and not at all when nothing was pasted.
    if (pasted.Count() > 0) {
        m_system.RelinkCompanionInputs();
        m_system.RelinkCompanionOutputs();
        m_system.CountActiveDataElements();
        m_system.CountActiveCommands();
    }
    return pasted;
}

void CbvxlinkDoc::RegisterSources()
{
    CDataSourceMgr& registry = m_frame.m_dataSourceMgr;
    QList<QPair<CDataSourceBase*, qint32>> sources;
    for (CUDPSource* s : m_frame.m_udpManager.m_sources.Items<CUDPSource>())
        sources.append({s, SOURCE_UDP});
    for (CSerialPort* s : m_frame.m_serialPortMgr.m_ports.Items<CSerialPort>())
        sources.append({s, SOURCE_SERIAL});
    for (CCSVSource* s : m_frame.m_csvSourceMgr.m_sources.Items<CCSVSource>())
        sources.append({s, SOURCE_CSV});
    RegisterAll(
        registry.m_entries, sources,
        [&registry](qint32 id, qint32 kind, CDataSourceBase* s) { return registry.AddSource(id, kind, s); },
        [](CDataSourceBase* s, qint32 id) {
            // The templates of a source carry its id as well. They have to follow the new one, or
            // they would go on naming source 0.
            s->id = id;
            for (CUDPSourceSensorItem* item : s->m_sensors.Items<CUDPSourceSensorItem>())
                item->m_nSourceId = id;
        });
}

void CbvxlinkDoc::RegisterTargets()
{
    CDataTargetMgr& registry = m_frame.m_dataTargetMgr;
    QList<QPair<CDataTargetBase*, qint32>> targets;
    for (CUDPTarget* t : m_frame.m_udpManager.m_targets.Items<CUDPTarget>())
        targets.append({t, TARGET_UDP});
    for (CCOMTarget* t : m_frame.m_comTargetsMgr.m_targets.Items<CCOMTarget>())
        targets.append({t, TARGET_COM});
    RegisterAll(
        registry.m_entries, targets,
        [&registry](qint32 id, qint32 kind, CDataTargetBase* t) { return registry.AddTarget(id, kind, t); },
        [](CDataTargetBase* t, qint32 id) { t->id = id; });
}

void CbvxlinkDoc::RelinkOutputWindowTargets()
{
    // Held across the whole loop so that other threads see all windows attached or none.
    // RelinkOutputWindowTarget takes the same lock again, which requires the lock to be
    // re-entrant.
    vx::ModelLocker lock(vx::ModelLock());
    for (COutputWindow* window : m_system.m_listOutputWindows.Items<COutputWindow>())
        RelinkOutputWindowTarget(window);
}

void CbvxlinkDoc::RelinkOutputWindowTarget(COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    window->m_pView = m_pView;
    // Target ids start at 1; anything lower means no target. If the target is not found, the
    // window is left unattached with its stored ids unchanged.
    CDataTargetVL* entry = window->m_nTargetId >= 1 ? m_frame.FindDataTarget(window->m_nTargetId) : nullptr;
    if (!entry)
        return;
    entry->AttachOutputWindow(window);
    if (window->m_nKind == OUTPUTWIN_FOURWAY || window->m_nKind == OUTPUTWIN_SWITCH) {
        // A four-way window uses the slots from 1 up to the last and leaves slot 0 out, while a
        // switch uses slots 0 and 1. Slots with command id 0 are unassigned and keep their action.
        const int first = window->m_nKind == OUTPUTWIN_FOURWAY ? 1 : 0;
        const int last = window->m_nKind == OUTPUTWIN_FOURWAY ? COutputWindow::kSlotCount - 1 : 1;
        for (int i = first; i <= last; ++i) {
            OutputCommandSlot& slot = window->m_Slots[i];
            if (slot.nCommandId == 0)
                continue;
            slot.pCommand = entry->FindCommandById(slot.nCommandId);
            slot.nValueIndex = -1;
            // the slot sends its command; its companion output id stays (a four-way
            // direction is found by it when the companion lists its outputs)
            slot.nAction = SLOT_COMMAND;
        }
    } else if (window->m_nCommandId != 0) {
        // The other kinds have a single command. It is set only when the target still has it;
        // otherwise the window keeps the stored id.
        if (CUDPTargetCommand* command = entry->FindCommandById(window->m_nCommandId))
            window->SetTargetCommand(window->m_nCommandId, command);
    }
}

void CbvxlinkDoc::RelinkInputWindow(CUDPGauge* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    // A window without a source, or with one that is not registered, skips all subscriptions but
    // still gets its group membership below.
    CDataSourceVL* entry = window->m_nSourceId != 0 ? m_frame.FindDataSource(window->m_nSourceId) : nullptr;
    if (entry) {
        switch (window->m_nKind) {
        case INPUTWIN_PITCHROLL:
            if (window->m_nSensorItemId != 0) {
                CUDPSourceSensorItem* item = FindTemplate(entry, window->m_nSensorItemId);
                // SubscribeElement copes with a template that was not found, and the window's
                // pointer then becomes null rather than keeping an earlier value.
                SubscribeElement(item, SUBSCRIBER_INPUT_WINDOW, window, window->m_nElement, true, 0);
                window->m_pSensorItem = item;
            }
            if (window->m_nRollSensorItemId != 0) {
                CUDPSourceSensorItem* item = FindTemplate(entry, window->m_nRollSensorItemId);
                SubscribeElement(item, SUBSCRIBER_INPUT_WINDOW, window, window->m_nRollElement, true, 1);
                window->m_pRollSensorItem = item;
            }
            // The extended form adds three bindings in the same source. Channels 0 and 1 belong to
            // pitch and roll, so binding i uses i + 2, giving 2, 3 and 4. A binding whose template
            // is not found is skipped and keeps its stored ids.
            if (window->m_nSubKind == 1) {
                for (int i = 0; i < 3; ++i) {
                    CGaugeChannelBinding& binding = window->m_Bindings[i];
                    CUDPSourceSensorItem* item = FindTemplate(entry, binding.m_nSensorItemId);
                    if (!item)
                        continue;
                    SubscribeElement(item, SUBSCRIBER_INPUT_WINDOW, window, binding.m_nElement, true, i + 2);
                    binding.m_pSensorItem = item;
                }
            }
            break;
        case INPUTWIN_ORIENTATION3D:
            // Here the three bindings are the only inputs, so binding i uses channel i directly,
            // without the offset of the pitch/roll kind.
            for (int i = 0; i < 3; ++i) {
                CGaugeChannelBinding& binding = window->m_Bindings[i];
                CUDPSourceSensorItem* item = FindTemplate(entry, binding.m_nSensorItemId);
                if (!item) {
                    // the binding names a template that is gone: it is saved as unbound
                    binding.m_nElement = -1;
                    binding.m_pSensorItem = nullptr;
                    continue;
                }
                SubscribeElement(item, SUBSCRIBER_INPUT_WINDOW, window, binding.m_nElement, true, i);
                binding.m_pSensorItem = item;
            }
            break;
        default:
            if (CUDPSourceSensorItem* item = FindTemplate(entry, window->m_nSensorItemId)) {
                // A stack subscribes directly with bind set to false, and so bypasses the check in
                // SubscribeElement that refuses element -1.
                if (window->m_nKind == INPUTWIN_STACK)
                    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, window->m_nElement, window, false);
                else
                    SubscribeElement(item, SUBSCRIBER_INPUT_WINDOW, window, window->m_nElement, true);
                window->m_pSensorItem = item;
            }
            break;
        }
    }
    if ((window->m_nKind == INPUTWIN_VALUE || window->m_nKind == INPUTWIN_RANGED_VALUE) && window->m_nGroupId >= 1) {
        if (auto* group = m_system.m_listConnectionGroups.FindAs<CConnectionGroup>(window->m_nGroupId)) {
            group->AddMember(window);
            // Side links are stored as ids and resolved among the input windows, so all windows
            // must be in the list before this runs. They stay unresolved when the window's group
            // does not exist.
            for (GaugeSideLink& link : window->m_SideLinks)
                if (link.m_nLinkedId != 0)
                    link.m_pLinked = m_system.m_listInputWindows.FindAs<CUDPGauge>(link.m_nLinkedId);
        }
    }
}

void CbvxlinkDoc::RelinkOutputWindowSensor(COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    window->m_pView = m_pView;
    // Only bridges and switches listen to a sensor among the output windows. The view is set
    // before this test because every kind needs it.
    if ((window->m_nKind != OUTPUTWIN_BRIDGE && window->m_nKind != OUTPUTWIN_SWITCH) || window->m_nSourceId < 1)
        return;
    // bridges and switches on serial and CSV sources are bound again like those on UDP sources
    CDataSourceVL* entry = m_frame.FindDataSource(window->m_nSourceId);
    // The template is found by the sensor's external id or its text, not by a template id as for
    // input windows. When nothing is found, SubscribeElement leaves the window unsubscribed.
    CUDPSourceSensorItem* item =
        FindTemplateByKeyOrName(entry ? entry->Source() : nullptr, window->m_nSensorExtId, window->m_strSensorText);
    SubscribeElement(item, SUBSCRIBER_OUTPUT_WINDOW, window, window->m_nElementIndex, true);
}

void CbvxlinkDoc::RelinkChart(CChart* chart)
{
    vx::ModelLocker lock(vx::ModelLock());
    chart->m_pSystem = &m_system;
    // Subscriptions are made before the chart is created or drawn, for both kinds of chart below.
    // The system pointer is set ahead of them.
    BindChart(m_frame, *chart);
    if (!chart->m_pHelper) {
        // bound to the view: fonts, demo traces, bitmap and layout, then drawn once
        chart->Create(m_pView, &m_system, chart->m_rcChart);
        chart->Render();
        return;
    }
    // a helper kind: plot area at the chart's corner, frames, layout; a chart read from
    // a file is bound to the view here
    chart->m_rcPlot.MoveTo(chart->m_rcChart.left, chart->m_rcChart.top);
    chart->UpdateFrameRects();
    // A chart that already exists in the view is not created a second time; it only gets its new
    // frames and the helper's follow-up step.
    if (!chart->IsCreated()) {
        chart->Create(m_pView, &m_system, chart->m_rcChart);
        chart->Render();
    }
    // Runs last, when the subscriptions, the frame rectangles and the created chart are all in
    // place for the helper.
    chart->m_pHelper->AfterBind();
}

void CbvxlinkDoc::StartTargets()
{
    // For each target the socket and the start event exist before the sender thread is started,
    // and Start follows once the thread is there.
    for (CUDPTarget* target : m_frame.m_udpManager.m_targets.Items<CUDPTarget>()) {
        target->m_pSystem = &m_system;
        target->CreateSocket(target->m_strIPAddress, target->m_nPort);
        target->m_sender.CreateStartEvent();
        target->StartSenderThread(&m_frame);
        target->Start();
    }
    // Ports are bound to the COM targets first, because the test on GetPort in the loop below
    // depends on it. Serial ports were reopened earlier in RelinkAfterLoad.
    m_frame.m_comTargetsMgr.BindPorts(m_frame.m_serialPortMgr, &m_system);
    for (CCOMTarget* target : m_frame.m_comTargetsMgr.m_targets.Items<CCOMTarget>()) {
        // a target whose port is gone gets no sender
        if (!target->GetPort())
            continue;
        target->m_sender.CreateStartEvent();
        target->StartSenderThread(&m_frame);
        target->Start();
    }
}
