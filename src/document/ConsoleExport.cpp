/*
 * Builds a runtime console folder from the open project: screen file, pictures, runtime program
 * and init.dat, in that order. BuildConsole drives the steps; a failed screen file ends the build,
 * while later failures are shown to the user and the remaining steps still run. The screen file is
 * a plain sequence of archive fields, so the order and number of the writes are its format.
 * Pictures are gathered in a staging folder and then moved, leaving out names that belong to the
 * console's own files.
 */
#include "document/ConsoleExport.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "links/DataSourceMgr.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "model/DisplayTabMgr.h"
#include "model/RecordLists.h"
#include "model/System.h"
#include "platform/Archive.h"
#include "platform/CSVFile.h"
#include "platform/FileException.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace {

// The fixed head the runtime console expects before the attribution text.
const QString kScreenFileTag = QStringLiteral("12345123451234512345");
// These counts and the value are part of the screen file's layout; another count would shift every
// field that follows.
constexpr int kHeadIntegers = 4;
constexpr qint32 kHeadIntegerValue = 2;
constexpr int kReservedRecords = 10;
const QString kInitFormatTag = QStringLiteral("v2100");
const QString kInitFileName = QStringLiteral("init.dat");

// A title from the file chooser becomes a folder name: it must stay one plain name.
bool IsPlainName(const QString& name)
{
    // An empty title or "." would mean the parent folder itself, and ".." or a separator would
    // lead out of it. Both kinds of slash are refused on every platform.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Decides whether a missing staging folder is worth reporting. It covers the same three
// collections as ExportConsoleImages, so a new holder of pictures has to be added in both places.
bool HasPictures(CSystem& system, const CDisplayTabMgr& tabs)
{
    const auto image = [](const CGraphic* graphic) { return graphic->m_nKind == GRAPHIC_IMAGE; };
    const auto button = [](const COutputWindow* window) {
        return window->m_nKind == OUTPUTWIN_IMAGEBUTTON && window->m_pImageButton;
    };
    const auto any = [](const auto& items, const auto& test) { return std::any_of(items.begin(), items.end(), test); };
    return any(system.m_graphicMgr.m_graphics.Items<CGraphic>(), image) || any(tabs.m_tabGraphics.Items<CGraphic>(), image)
           || any(system.m_listOutputWindows.Items<COutputWindow>(), button);
}

} // namespace

// ---------------------------------------------------------------------------
// The console screen file

bool CbvxlinkDoc::ExportConsoleFile(const QString& path, const QString& /*fileName*/, const ConsoleOptions& options,
                                    const QString& attribution, QString* why)
{
    // StoreToFile gives an empty text on success and the reason otherwise; the caller's text is
    // written only on failure.
    const QString reason =
        StoreToFile(path, [this, &options, &attribution](CArchive& ar) { WriteConsoleScreen(ar, options, attribution); });
    if (!reason.isEmpty() && why)
        *why = reason;
    return reason.isEmpty();
}

void CbvxlinkDoc::WriteConsoleScreen(CArchive& ar, const ConsoleOptions& options, const QString& attribution)
{
    ar << kScreenFileTag << attribution;
    for (int i = 0; i < kHeadIntegers; ++i)
        ar << kHeadIntegerValue;
    // Each option is stored as a bool, so any value but 0 counts as set, and the size of the
    // options array fixes how many are written.
    for (quint8 flag : options)
        ar << (flag != 0);
    StoreManagerRecords(ar);
    const CDisplayTabMgr& tabs = m_frame.m_displayTabMgr;
    ar << m_system.m_strName << m_system.GetVersion() << m_system.m_nRefreshPeriod;
    // Each reserved record is four fields: 0, false, 0 and an empty text. The casts fix the width
    // of the numbers, which a bare literal would leave to its type.
    for (int i = 0; i < kReservedRecords; ++i)
        ar << qint32(0) << false << qint32(0) << QString();
    // the counts come in another order than the records
    ar << qint32(m_system.m_graphicMgr.GetCount()) << qint32(m_system.m_listInputWindows.GetCount())
       << qint32(m_system.m_listCharts.GetCount()) << qint32(m_system.m_listOutputWindows.GetCount())
       << qint32(tabs.m_tabGraphics.GetCount());
    // Records follow as input windows, output windows, graphics, charts and tab graphics, while
    // the counts above start with graphics and put charts before output windows. Bringing one into
    // the order of the other would change the format.
    vx::WriteRecords<CUDPGauge>(ar, m_system.m_listInputWindows);
    vx::WriteRecords<COutputWindow>(ar, m_system.m_listOutputWindows);
    m_system.m_graphicMgr.Serialize(ar);
    vx::WriteRecords<CChart>(ar, m_system.m_listCharts);
    vx::WriteRecords<CGraphic>(ar, tabs.m_tabGraphics);
}

namespace vx {

// ---------------------------------------------------------------------------
// "init.dat"

QList<QStringList> ConsoleInitRows(const CDataSourceMgr& sources, const QString& screenFileName)
{
    // The first row names the screen file and the format; one row for each data source follows, in
    // the order of the manager's entries.
    QList<QStringList> rows{{screenFileName, kInitFormatTag}};
    const QString source = QStringLiteral("SOURCE");
    for (CDataSourceVL* entry : sources.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* object = entry->Source();
        // Kind and object are both tested, because the cast below relies on the kind and an entry
        // may have no object.
        if (entry->m_nKind == SOURCE_UDP && object) {
            const auto* udp = static_cast<const CUDPSource*>(object);
            rows.append({source, QStringLiteral("UDP"), QString::number(entry->id), udp->m_strIPAddress,
                         QString::number(udp->m_nPort)});
        } else if (entry->m_nKind == SOURCE_SERIAL && object) {
            const auto* port = static_cast<const CSerialPort*>(object);
            rows.append({source, QStringLiteral("COM"), QString::number(entry->id), QString::number(port->m_nPortNumber),
                         QString::number(port->m_nBaudRate)});
        } else {
            // Any other source, or one without an object, still gets a bare row, so the third
            // entry always stands in the third row after the head.
            rows.append({source});
        }
    }
    return rows;
}

bool WriteConsoleInitFile(const CDataSourceMgr& sources, const QString& folder, const QString& screenFileName,
                          QString* why)
{
    try {
        CCSVFile file(WithSlash(folder) + kInitFileName, true);
        for (const QStringList& row : ConsoleInitRows(sources, screenFileName))
            file.WriteRow(row);
        // Closed inside the try block, so an error that shows up only on closing is reported like
        // one from a row.
        file.Close();
    } catch (const CFileException& e) {
        if (why)
            *why = e.Message();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pictures, folder and runtime program

QStringList ConsoleOwnFiles(const QString& screenFileName)
{
    // ExportConsoleImages refuses these names, so a picture called init.dat cannot replace the
    // real one.
    return {screenFileName, kInitFileName, ConsoleRuntimeName()};
}

int ExportConsoleImages(CSystem& system, const CDisplayTabMgr& tabs, const QString& folder,
                        const QStringList& kept, QStringList* notWritten)
{
    QStringList failed;
    // Runs on every way out, the early return included, so each failed name is logged and handed
    // over once. The caller's list is added to, not replaced.
    const auto report = qScopeGuard([&failed, notWritten, &folder] {
        for (const QString& name : failed)
            WriteOutput(OUTPUT_DESIGN, QStringLiteral("The picture %1 could not be written to the folder %2.")
                                           .arg(name, QDir::toNativeSeparators(folder)));
        if (notWritten)
            notWritten->append(failed);
    });
    // The pictures are copied into a folder of their own first: only there does each
    // show the name it takes, and a name of the console's own is then never written.
    // A folder that cannot hold one (a full disk) leaves them in the temporary folder:
    // each picture then fails by name when it is moved.
    std::optional<QTemporaryDir> staging;
    // A staging folder inside the target keeps the later move on one volume. The X characters are
    // replaced to make a unique name, and the folder is removed, with whatever is left in it, when
    // this function ends.
    staging.emplace(WithSlash(folder) + QStringLiteral(".pictures-XXXXXX"));
    if (!staging->isValid())
        staging.emplace();
    // Reached when the system's temporary folder failed as well. That counts as a failure only if
    // the project has pictures to lose.
    if (!staging->isValid()) {
        if (HasPictures(system, tabs))
            failed << QStringLiteral("(every picture: no folder to gather them in could be made)");
        return 0;
    }
    const QString picturesFolder = staging->path();
    for (CGraphic* graphic : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        graphic->ExportImageFile(picturesFolder, &failed);
    for (CGraphic* graphic : tabs.m_tabGraphics.Items<CGraphic>())
        graphic->ExportImageFile(picturesFolder, &failed);
    for (COutputWindow* window : system.m_listOutputWindows.Items<COutputWindow>()) {
        if (window->m_nKind == OUTPUTWIN_IMAGEBUTTON && window->m_pImageButton)
            window->m_pImageButton->ExportImageFiles(picturesFolder, &failed);
    }

    int copied = 0;
    const QDir pictures(picturesFolder);
    // Hidden and system files are listed too, so a picture whose name starts with a dot is not
    // passed over.
    for (const QString& name : pictures.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // A picture left out for its name is logged but not counted as failed, so it does not turn
        // the build into an error; it goes away with the staging folder.
        if (kept.contains(name, Qt::CaseSensitive)) {
            WriteOutput(OUTPUT_DESIGN, QStringLiteral("The picture %1 has the name of a console file and was not "
                                                      "exported.")
                                           .arg(name));
            continue;
        }
        const QString destination = WithSlash(folder) + name;
        // QFile::rename does not overwrite, so a picture from an earlier build has to go first.
        // When staging is on another volume, Qt copies the file and removes the original.
        QFile::remove(destination);
        if (QFile::rename(pictures.filePath(name), destination))
            ++copied;
        else
            failed << name;
    }
    return copied;
}

// Gives the folder with a trailing slash, or an empty text when the title is no plain name or the
// user did not agree to overwrite.
QString MakeConsoleFolder(const QString& folder, const QString& title)
{
    if (!IsPlainName(title))
        return QString();
    const QString consoleFolder = WithSlash(folder) + title + QLatin1Char('/');
    // an empty folder (one just made in the folder chooser) holds nothing to overwrite
    const QFileInfo existing(consoleFolder.chopped(1));
    const QDir::Filters anything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    // A directory counts only when something is in it, hidden entries included; a plain file of
    // that name always counts.
    const bool holdsSomething = existing.isDir() ? !QDir(existing.filePath()).isEmpty(anything) : existing.exists();
    if (holdsSomething) {
        const int answer = MessageBox(QStringLiteral("There is already a runtime console directory or file with this "
                                                     "name. Do you wish to over-write the contents of this runtime "
                                                     "console?"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        // No and Cancel both stop. After Yes nothing is cleared here: the later steps replace
        // files one by one, and other contents of the folder remain.
        return answer == IDYES ? consoleFolder : QString();
    }
    // a folder that cannot be made is reported by the build's first write
    QDir().mkpath(consoleFolder);
    return consoleFolder;
}

bool CopyConsoleBaseApp(const QString& programFolder, const QString& consoleFolder, const QString& name)
{
    const QString source = WithSlash(programFolder) + name;
    // Tested before the old copy is removed, so a missing program leaves a runtime from an earlier
    // build in place.
    if (!QFileInfo(source).isFile()) {
        MessageBox(QStringLiteral("The Vistrel Console base application (%1) cannot be found in the application "
                                  "directory.\n\nThe console folder holds the screen file, its pictures and init.dat, "
                                  "but no runtime program.")
                       .arg(name),
                   MB_ICONWARNING);
        return false;
    }
    const QString destination = WithSlash(consoleFolder) + name;
    // QFile::copy refuses an existing target, so the old program must be removed first.
    QFile::remove(destination);
    if (!QFile::copy(source, destination)) {
        MessageBox(QStringLiteral("The Vistrel Console base application could not be copied to %1.")
                       .arg(QDir::toNativeSeparators(destination)),
                   MB_ICONWARNING);
        return false;
    }
    return true;
}

ConsoleBuildResult BuildConsole(CbvxlinkDoc& doc, const QString& consoleFolder, const QString& title,
                                const ConsoleOptions& options, const QString& attribution,
                                const QString& programFolder, const std::function<void(int)>& progress)
{
    // The progress callback may be empty; the percentages are fixed marks between the steps, not
    // measured.
    const auto step = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    ConsoleBuildResult result;
    const QString screenFileName = title + ConsoleScreenExtension();
    const QString fullPath = WithSlash(consoleFolder) + screenFileName;
    step(15);
    QString why;
    // Without the screen file the other files would serve nothing, so this is the one failure that
    // returns at once, with nothing listed as written.
    if (!doc.ExportConsoleFile(fullPath, screenFileName, options, attribution, &why)) {
        result.error = QStringLiteral("The console screen file %1 could not be written: %2")
                           .arg(QDir::toNativeSeparators(fullPath), why);
        MessageBox(result.error, MB_ICONERROR);
        WriteOutput(OUTPUT_DESIGN, result.error);
        return result;
    }
    result.screenWritten = true;
    result.written << screenFileName;
    step(35);

    CMainFrameCore& frame = doc.Frame();
    result.pictures = ExportConsoleImages(doc.System(), frame.m_displayTabMgr, consoleFolder,
                                          ConsoleOwnFiles(screenFileName), &result.picturesNotWritten);
    if (!result.picturesNotWritten.isEmpty()) {
        // the screen file names them: the console would show empty frames in their place
        result.error = QStringLiteral("These pictures could not be written to the console folder: %1")
                           .arg(result.picturesNotWritten.join(QStringLiteral(", ")));
        MessageBox(result.error, MB_ICONERROR);
    }
    step(65);

    result.runtimeCopied = CopyConsoleBaseApp(programFolder, consoleFolder, ConsoleRuntimeName());
    if (result.runtimeCopied) {
        result.written << ConsoleRuntimeName();
        // Skipped when the copy failed; progress then goes from 65 straight to 95.
        step(85);
    }

    result.initWritten = WriteConsoleInitFile(frame.m_dataSourceMgr, consoleFolder, screenFileName, &why);
    if (result.initWritten) {
        result.written << kInitFileName;
    } else {
        const QString initError = QStringLiteral("The console file init.dat could not be written: %1").arg(why);
        MessageBox(initError, MB_ICONERROR);
        // Keeps an earlier picture error and adds this one on a new line, so the final log entry
        // names both.
        result.error = result.error.isEmpty() ? initError : result.error + QLatin1Char('\n') + initError;
    }
    step(95);

    const QString folderShown = QDir::toNativeSeparators(consoleFolder);
    if (result.Succeeded()) {
        WriteOutput(OUTPUT_DESIGN, QStringLiteral("Successfully exported console screen: %1 and saved in new folder: %2 "
                                                  "with %3 copied graphic files.")
                                       .arg(screenFileName, folderShown)
                                       .arg(result.pictures));
    } else {
        QString line = QStringLiteral("Exported console screen: %1 to folder: %2 with %3 copied graphic files, but ")
                           .arg(screenFileName, folderShown)
                           .arg(result.pictures);
        // A missing or uncopied runtime sets no error text, since CopyConsoleBaseApp has already
        // told the user. An empty error in this branch therefore stands for that case.
        line += result.error.isEmpty() ? QStringLiteral("the folder holds no runtime program (%1).").arg(ConsoleRuntimeName())
                                       : result.error;
        WriteOutput(OUTPUT_DESIGN, line);
    }
    step(100);
    return result;
}

} // namespace vx
