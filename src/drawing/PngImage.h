#pragma once
// PNG pictures with transparency for picture graphics, image buttons and custom
// gauges: loaded once into rows of premultiplied pixels, then blended over what
// is already drawn.
//
// Besides 8-bit RGBA, RGB, grey (with or without alpha), palette, 16-bit and
// interlaced files are expanded to 8-bit RGBA on load, so a user's picture never
// silently shows as nothing. A file libpng refuses (not a PNG, damaged, cut short,
// even where libpng would only warn) or one too large to hold loads as nothing,
// with one activity-log line naming it. Rows are allocated as they are read.

#include "platform/Geometry.h"

#include <QSize>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <vector>

class QImage;

struct PngImage
{
    qint32 width = 0;
    qint32 height = 0;
    // height rows of width pixels: red, green, blue premultiplied by alpha
    // (channel * alpha / 255), then 255 - alpha.
    std::vector<quint8> pixels;

    const quint8* Row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
    quint8* Row(int y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
};

// Pictures with more pixels, or a side longer than vx::kMaxPixelSide, are refused.
constexpr qint64 kMaxPngPixels = qint64(vx::kMaxPixelSide) * vx::kMaxPixelSide;
// A picture read shrunk is held only at its shrunk size (at most kMaxPngPixels): its
// file may hold up to this many pixels, a side up to this long.
constexpr qint64 kMaxShrunkPngPixels = qint64(1) << 28;
constexpr unsigned kMaxShrunkPngSide = 1u << 16;
// A chunk other than image data that claims more bytes is damage.
constexpr unsigned kMaxPngChunkBytes = 1024 * 1024;

// A new image, or null (the reason in the activity log).
PngImage* LoadPngFile(const QString& path);
// The same, except that a refusal gives its reason to the caller instead of the log.
PngImage* LoadPngFile(const QString& path, QString* why);
// The image as premultiplied ARGB (a null image for none).
QImage PngToImage(const PngImage& image);
// The picture in the file shrunk to at most fit (each side; never enlarged; a fit as
// large as the picture reads it whole) as premultiplied ARGB, each pixel the mean of
// the pixels it covers (of up to four rows spread over them). Rows are read one at a
// time, so only the shrunk picture is held (an interlaced file is read whole first). A set stop ends the read between rows (null image). A null image with the
// reason in why when the file is refused.
QImage ReadPngFitted(const QString& path, QSize fit, QString* why, const std::atomic<bool>* stop = nullptr);
// A picture decoded whole, shrunk to at most fit (each side; never enlarged) the same
// way, as premultiplied ARGB: only the rows it samples are read. Null when too large.
QImage ShrinkPicture(const QImage& whole, QSize fit);
// Blends the part of the image starting at (sx, sy), at most w x h, onto the
// target at (x, y): background * (255 - alpha) / 256 + premultiplied colour. The
// part is clipped to the image (negative offsets included) and to the target.
void DrawPngImage(QImage& target, int x, int y, int w, int h, const PngImage* image, int sx, int sy);
void FreePngImage(PngImage* image);
