#pragma once
// Finding, reading and exporting the picture files of graphics and image
// buttons. A picture is named by its full path and, as a fallback, by its file
// name and extension in the current folder.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>

namespace vx {

enum PictureType { PICTURE_NONE = 0, PICTURE_JPEG = 1, PICTURE_PNG = 2, PICTURE_GIF = 3, PICTURE_BMP = 4 };

// 1 when the path names a file, 2 when "<name>.<extension>" does, else 0;
// found receives the file used.
int LocatePicture(const QString& path, const QString& name, const QString& extension, QString* found);
// The picture type of an extension, ignoring case; 0 for any other.
int PictureTypeOf(const QString& extension);
// Decoded pictures held at one time share a budget: a picture that would pass it is
// not decoded and is named, with every other one refused meanwhile, in one message
// (shown from the event loop, or by ReportPicturesOverBudget).
constexpr qint64 kPictureBudgetBytes = qint64(256) << 20;
// The budget in force (kPictureBudgetBytes unless set otherwise); the previous one.
qint64 PictureBudgetBytes();
qint64 SetPictureBudgetBytes(qint64 bytes);

// The picture in the file, premultiplied ARGB; a null image when it cannot be read
// (why, when given, says what was wrong). A PNG file goes through our own reader.
// Given a drawn size, a larger picture is decoded shrunk to it (never enlarged).
// Every caller naming the same unchanged file at the same size gets the same shared
// pixels. A picture whose reader has no scaled decode (GIF, BMP) is decoded whole,
// within the budget, and that decode serves its other sizes until the event loop runs
// again. overBudget, when given, tells a refusal for the budget from the others.
QImage ReadPicture(const QString& file, QString* why = nullptr, QSize drawn = QSize(), bool* overBudget = nullptr);
// Decodes the picture shrunk to at most fit (each side), outside the shared pictures
// and the budget, its sides not held to kMaxPixelSide (a map's world); a set stop
// ends a PNG's read between rows.
QImage DecodePicture(const QString& file, QSize fit, QString& why, const std::atomic<bool>* stop = nullptr);
// The natural size of the picture in the file, from its header; invalid when unknown.
QSize PictureSize(const QString& file);
// The bytes a decode of the picture shrunk to fit holds, from its header: the shrunk
// picture for a PNG or a reader with scaled decode, the whole picture for one without
// (GIF, BMP), which is refused when that passes the budget; -1 when unknown.
qint64 PictureDecodeBytes(const QString& file, QSize fit);
// Decoded bytes of the shared pictures held now.
qint64 PictureBytesHeld();
// Shows the one message naming the pictures refused for the budget since the last,
// if any.
void ReportPicturesOverBudget();
// Copies the picture (path, else "<name>.<extension>") into the folder as
// "<name>.<extension>" with any folder part of that name dropped, so nothing is
// written outside the folder. Without a source the warning (with the name in its %s)
// is shown; a source that does not read as a picture is not copied. True when copied.
// A picture that could not be written there (a full disk) adds its file name to
// notWritten.
bool ExportPicture(const QString& folder, const QString& path, const QString& name, const QString& extension,
                   const char* missingWarning, QStringList* notWritten = nullptr);

} // namespace vx
