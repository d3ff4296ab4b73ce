/*
 * Locates files that a project names, and keeps one process-wide project folder behind a mutex.
 * The lookup works on the folder passed to it and never reads the shared one.
 */
#include "platform/ProjectFiles.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace vx {

namespace {

std::mutex g_folderLock;
QString g_projectFolder;   // g_folderLock

} // namespace

QString ResolveAgainstProject(const QString& path, const QString& fileName, const QString& projectFolder)
{
    if (projectFolder.isEmpty())
        return QString();
    const QDir folder(projectFolder);
    // Returned without checking that the file exists: "img/../a.png" under /p gives /p/a.png.
    if (!path.isEmpty() && QDir::isRelativePath(path))
        return QDir::cleanPath(folder.filePath(path));
    // only the bare name: a stored name cannot reach other folders
    const QString bare = QFileInfo(fileName).fileName();
    if (!QFileInfo::exists(path) && !bare.isEmpty() && QFileInfo::exists(folder.filePath(bare)))
        return QDir::cleanPath(folder.filePath(bare));
    return QString();
}

QString ProjectFolder()
{
    std::lock_guard lock(g_folderLock);
    // The returned copy is made before the lock is released.
    return g_projectFolder;
}

void SetProjectFolder(const QString& folder)
{
    std::lock_guard lock(g_folderLock);
    g_projectFolder = folder;
}

} // namespace vx
