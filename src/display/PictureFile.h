#pragma once
// Finding, reading and exporting the picture files of graphics and image
// buttons. A picture is named by its full path and, as a fallback, by its file
// name and extension in the current folder.

#include <QImage>
#include <QString>

namespace vx {

enum PictureType { PICTURE_NONE = 0, PICTURE_JPEG = 1, PICTURE_PNG = 2, PICTURE_GIF = 3, PICTURE_BMP = 4 };

// 1 when the path names a file, 2 when "<name>.<extension>" does, else 0;
// found receives the file used.
int LocatePicture(const QString& path, const QString& name, const QString& extension, QString* found);
// The picture type of an extension, ignoring case; 0 for any other.
int PictureTypeOf(const QString& extension);
// The picture in the file, premultiplied ARGB; a null image when it cannot be read
// (why, when given, says what was wrong). A PNG file goes through our own reader.
// Every caller naming the same unchanged file gets the same shared pixels.
QImage ReadPicture(const QString& file, QString* why = nullptr);
// Copies the picture (path, else "<name>.<extension>") into the folder as
// "<name>.<extension>" with any folder part of that name dropped, so nothing is
// written outside the folder. Without a source the warning (with the name in its %s)
// is shown; a source that does not read as a picture is not copied. True when copied.
bool ExportPicture(const QString& folder, const QString& path, const QString& name, const QString& extension,
                   const char* missingWarning);

} // namespace vx
