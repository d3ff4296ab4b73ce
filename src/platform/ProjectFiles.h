#pragma once
// Files a project names (replay files, pictures), found again when the project was
// moved or copied together with them.

#include <QString>

namespace vx {

// The file a project in projectFolder names by path and file name, when the project
// finds it there: a relative path is taken from the project's folder, and a path that
// no longer exists falls back to the file of that name (its bare name only) beside the
// project. Empty when neither applies or no folder is known.
QString ResolveAgainstProject(const QString& path, const QString& fileName, const QString& projectFolder);

// The folder of the project read last (empty before any): its pictures are looked for there.
QString ProjectFolder();
void SetProjectFolder(const QString& folder);

} // namespace vx
