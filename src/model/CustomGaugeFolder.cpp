/*
 * Decides which folder gallery files are written to and which are read, and checks gallery names.
 * Every folder passes through WithSlash, so that paths can be compared as text and joined to a
 * file name directly.
 */
#include "model/CustomGaugeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& FolderOverride()
{
    static QString folder;
    return folder;
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ProgramFolder()
{
    return WithSlash(QCoreApplication::applicationDirPath() + QStringLiteral("/Custom Gauges"));
}

QString UserFolder()
{
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/Custom Gauges"));
}

bool MakeWritable(const QString& folder)
{
    // mkpath also succeeds for a folder that already exists, so being writable is tested
    // separately.
    if (!QDir().mkpath(folder))
        return false;
    return QFileInfo(folder).isWritable();
}

} // namespace

namespace vx {

void SetCustomGaugesFolder(const QString& folder)
{
    FolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString CustomGaugesFolder()
{
    // An override that cannot be made or written gives an empty result; the default folders are
    // not tried instead.
    if (!FolderOverride().isEmpty())
        return MakeWritable(FolderOverride()) ? FolderOverride() : QString();
    // The program folder is used only if it already exists, while the user folder is created on
    // demand.
    if (QFileInfo(ProgramFolder()).isDir() && QFileInfo(ProgramFolder()).isWritable())
        return ProgramFolder();
    return MakeWritable(UserFolder()) ? UserFolder() : QString();
}

QStringList CustomGaugeFolders()
{
    QStringList folders;
    const QString writable = CustomGaugesFolder();
    if (!writable.isEmpty())
        folders << writable;
    // An override replaces both defaults for reading too. Otherwise the writable folder is already
    // listed, and contains() keeps it from appearing twice.
    if (FolderOverride().isEmpty())
        for (const QString& folder : {ProgramFolder(), UserFolder()})
            if (!folders.contains(folder) && QFileInfo(folder).isDir())
                folders << folder;
    return folders;
}

QString CustomGaugeIconPath(const QString& gaugePath, const QString& name)
{
    // "/g/a.vlcg" with the name "Dial" gives "/g/Dial.bmp".
    return WithSlash(QFileInfo(gaugePath).path()) + name + QStringLiteral(".bmp");
}

bool IsValidGalleryName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Two dots are refused anywhere, so "a..b" fails too. The tests use a trimmed copy; the
    // caller's string keeps its spaces.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed.contains(QLatin1String("..")))
        return false;
    return !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char('\\'));
}

} // namespace vx
