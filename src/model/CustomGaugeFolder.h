#pragma once
// Where custom gauge files live: "<program folder>/Custom Gauges" when that can be
// written, else "Custom Gauges" under the user's data folder. Both are read.

#include <QString>
#include <QStringList>

namespace vx {

// The folder new gallery entries are written to, with a trailing '/'; created when
// missing. Empty when no folder can be made.
QString CustomGaugesFolder();
// Every folder the catalogue reads, the writable one first.
QStringList CustomGaugeFolders();
// Tests (and a portable install) point both at one folder; empty restores the default.
void SetCustomGaugesFolder(const QString& folder);

// "<folder of path>/<name>.bmp": the icon beside a gallery file.
QString CustomGaugeIconPath(const QString& gaugePath, const QString& name);

// A gallery name must stay a plain file name inside the folder.
bool IsValidGalleryName(const QString& name);

} // namespace vx
