#pragma once
// The stand-alone console export: a console folder holding the console screen file
// (".vlcf", CbvxlinkDoc::ExportConsoleFile), copies of the pictures the project uses,
// "init.dat" listing the data sources, and the runtime program when there is one.
// Everything the project names is written inside the console folder. No widget here:
// the wizard drives these steps and shows their progress.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class CbvxlinkDoc;
class CDataSourceMgr;
class CDisplayTabMgr;
class CSystem;

// The console's display options as the screen file holds them: 13 flags of 0 or 1.
using ConsoleOptions = std::array<quint8, 13>;
enum ConsoleOption : int { CONSOLE_SHOW_ATTRIBUTION = 2, CONSOLE_SHOW_GRID = 4, CONSOLE_SHOW_TABS = 10 };

namespace vx {

// The runtime program the console folder gets, taken from the program folder. No file
// of the console names it, so it goes by this platform's name for a program.
#ifdef Q_OS_WIN
inline QString ConsoleRuntimeName() { return QStringLiteral("scrivane.exe"); }
#else
inline QString ConsoleRuntimeName() { return QStringLiteral("scrivane"); }
#endif
inline QString ConsoleScreenExtension() { return QStringLiteral(".vlcf"); }

// The rows of "init.dat": the screen file's name with the format tag, then one row per
// data source in registry order.
QList<QStringList> ConsoleInitRows(const CDataSourceMgr& sources, const QString& screenFileName);
// Writes "init.dat" into the folder (replacing one there); false with the reason when it fails.
bool WriteConsoleInitFile(const CDataSourceMgr& sources, const QString& folder, const QString& screenFileName,
                          QString* why = nullptr);

// Copies the pictures of every image graphic, tab graphic and image button into the
// folder under their bare file names; only files that read as pictures are copied.
// A picture named like one of the kept files (the console's own: screen file,
// "init.dat", runtime program) is skipped with a line in the log; names compare as
// the file system does. The number of files copied; the file names of pictures that
// could not be written into the folder (a full disk, something in the way) go to
// notWritten.
int ExportConsoleImages(CSystem& system, const CDisplayTabMgr& tabs, const QString& folder,
                        const QStringList& kept = {}, QStringList* notWritten = nullptr);
// The console's own files, which no picture may replace.
QStringList ConsoleOwnFiles(const QString& screenFileName);

// "<folder>/<title>/" created; when it exists, the user is asked whether to overwrite
// its contents. Empty when declined, or when the title is no plain name.
QString MakeConsoleFolder(const QString& folder, const QString& title);

// Copies the runtime program from the program folder into the console folder. When it
// is missing (there is none for this platform) the user is warned and false returned.
bool CopyConsoleBaseApp(const QString& programFolder, const QString& consoleFolder, const QString& name);

struct ConsoleBuildResult
{
    bool screenWritten = false;
    bool runtimeCopied = false;
    bool initWritten = false;
    int pictures = 0;
    QStringList picturesNotWritten;
    QString error;          // what stopped or spoilt the build, empty when nothing did
    QStringList written;    // the files written, for the finish page
    bool Succeeded() const { return screenWritten && initWritten && runtimeCopied && error.isEmpty(); }
};

// The "Create Runtime" step: screen file, pictures, runtime program and "init.dat" in
// the console folder, the progress (15, 35, 65, 85, 95, 100) reported on the way and
// the outcome logged on tab 1. A screen file that cannot be written stops the build;
// a picture that cannot be written spoils it.
ConsoleBuildResult BuildConsole(CbvxlinkDoc& doc, const QString& consoleFolder, const QString& title,
                                const ConsoleOptions& options, const QString& attribution,
                                const QString& programFolder, const std::function<void(int)>& progress = {});

} // namespace vx
