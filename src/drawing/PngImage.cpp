#include "drawing/PngImage.h"

#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct PngError
{
    std::jmp_buf jump;
    char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    qstrncpy(error->message, message ? message : "unknown error", sizeof(error->message));
    std::longjmp(error->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct FileCloser
{
    void operator()(FILE* f) const
    {
        if (f)
            fclose(f);
    }
};

void Refuse(const QString& path, const QString& why)
{
    qCWarning(lcDisplay) << "PNG refused:" << path << why;
    vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Could not load the PNG image %1: %2").arg(path, why));
}

// Ancillary chunks this reader has no use for (text, colour profiles, ...) are
// skipped unread rather than held; tRNS is kept.
void SkipUnusedChunks(png_structp png)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// Makes room for rows 0 .. y, growing by doubling up to the whole picture, so a file
// cut short never costs the buffer its header claims.
void RowsUpTo(PngImage* image, png_uint_32 y)
{
    const size_t rowBytes = size_t(image->width) * 4;
    const size_t need = (size_t(y) + 1) * rowBytes;
    if (image->pixels.size() >= need)
        return;
    const size_t whole = size_t(image->height) * rowBytes;
    if (image->pixels.capacity() < need)
        image->pixels.reserve(qMin(whole, qMax(need, image->pixels.capacity() * 2)));
    image->pixels.resize(need, 0);
}

// Takes the rows of a picture read one at a time and keeps them shrunk: each target
// pixel sums the premultiplied pixels of the source block it covers.
class RowShrinker
{
public:
    static constexpr int kRowsPerTarget = 4;

    RowShrinker(QSize fit, const std::atomic<bool>* stop) : m_fit(fit), m_stop(stop) {}

    bool Begin(int w, int h)
    {
        m_w = w;
        m_h = h;
        m_W = qBound(1, m_fit.width(), w);
        m_H = qBound(1, m_fit.height(), h);
        // what is held stays within what a picture read whole may hold
        if (qint64(m_W) * m_H > kMaxPngPixels)
            return false;
        m_out = QImage(m_W, m_H, QImage::Format_ARGB32_Premultiplied);
        if (m_out.isNull())
            return false;
        m_row.assign(size_t(w) * 4, 0);
        m_sums.assign(size_t(m_W) * 4, 0);
        m_columnOf.resize(size_t(w));
        m_columns.assign(size_t(m_W), 0);
        for (int x = 0; x < w; ++x) {
            m_columnOf[size_t(x)] = int(qint64(x) * m_W / w);
            ++m_columns[size_t(m_columnOf[size_t(x)])];
        }
        return true;
    }
    quint8* Row() { return m_row.data(); }
    bool Stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    bool Shrinks() const { return m_W != m_w || m_H != m_h; }

    // Whether row y of the source goes into the picture: at most kRowsPerTarget rows,
    // spread over the block, go into a target row, so a picture shrunk far costs its
    // decode, not a sum over every pixel.
    bool Samples(int y) const
    {
        if (!Shrinks())
            return true;
        const int target = int(qint64(y) * m_H / m_h);
        const int first = int((qint64(target) * m_h + m_H - 1) / m_H);
        const int last = int((qint64(target + 1) * m_h + m_H - 1) / m_H);   // past the block
        const int step = qMax(1, (last - first) / kRowsPerTarget);
        return (y - first) % step == 0 && (y - first) / step < kRowsPerTarget;
    }

    // The row just read into Row() is row y of the source.
    void Take(int y)
    {
        if (!Shrinks()) {
            // not shrunk: the row is the picture's row, premultiplied
            auto* line = reinterpret_cast<QRgb*>(m_out.scanLine(y));
            const quint8* p = m_row.data();
            for (int x = 0; x < m_w; ++x, p += 4) {
                const int a = p[3];
                line[x] = qRgba(p[0] * a / 255, p[1] * a / 255, p[2] * a / 255, a);
            }
            return;
        }
        const int target = int(qint64(y) * m_H / m_h);
        if (target != m_nTarget)
            Flush();
        m_nTarget = target;
        if (!Samples(y))
            return;
        ++m_nRows;
        const quint8* p = m_row.data();
        for (int x = 0; x < m_w; ++x, p += 4) {
            quint64* sum = &m_sums[size_t(m_columnOf[size_t(x)]) * 4];
            const quint32 a = p[3];
            sum[0] += p[0] * a;
            sum[1] += p[1] * a;
            sum[2] += p[2] * a;
            sum[3] += a;
        }
    }

    QImage Finish()
    {
        Flush();
        return m_out;
    }

private:
    void Flush()
    {
        if (m_nRows == 0 || m_nTarget < 0 || m_nTarget >= m_H)
            return;
        auto* line = reinterpret_cast<QRgb*>(m_out.scanLine(m_nTarget));
        for (int X = 0; X < m_W; ++X) {
            const quint64 n = quint64(m_columns[size_t(X)]) * quint64(m_nRows);
            quint64* sum = &m_sums[size_t(X) * 4];
            line[X] = n == 0 ? 0
                             : qRgba(int(sum[0] / (255 * n)), int(sum[1] / (255 * n)), int(sum[2] / (255 * n)),
                                     int(sum[3] / n));
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        m_nRows = 0;
    }

    QSize m_fit;
    const std::atomic<bool>* m_stop;
    int m_w = 0, m_h = 0, m_W = 0, m_H = 0;
    QImage m_out;
    std::vector<quint8> m_row;
    std::vector<quint64> m_sums;
    std::vector<int> m_columnOf;
    std::vector<int> m_columns;   // source columns of each target column
    int m_nTarget = -1;
    int m_nRows = 0;              // source rows summed for the target row
};

// Reads the file into image, or, given a shrinker and a file that is not interlaced,
// row by row into the shrinker; false with the reason in error. A damaged or cut file
// is an error, benign ones included: rows that run out are never shown as black.
// Kept free of C++ objects with destructors between setjmp and longjmp.
bool ReadPng(FILE* file, PngImage* image, PngError* error, QString* why, RowShrinker* shrinker = nullptr)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
    if (!png) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *why = QStringLiteral("out of memory");
        return false;
    }
    if (setjmp(error->jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = QString::fromLatin1(error->message);
        return false;
    }
    png_init_io(png, file);
    // a picture read row by row into a shrinker may be larger than one held whole
    const png_uint_32 maxSide = shrinker ? kMaxShrunkPngSide : png_uint_32(vx::kMaxPixelSide);
    png_set_user_limits(png, maxSide, maxSide);
    png_set_benign_errors(png, 0);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    SkipUnusedChunks(png);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || qint64(w) * qint64(h) > (shrinker ? kMaxShrunkPngPixels : kMaxPngPixels)) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = QStringLiteral("the picture is empty or too large");
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = QStringLiteral("unsupported pixel layout");
        return false;
    }
    if (shrinker && passes > 1 && qint64(w) * qint64(h) > kMaxPngPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = QStringLiteral("the picture is interlaced and too large to read whole");
        return false;
    }
    if (shrinker && passes == 1) {
        if (!shrinker->Begin(int(w), int(h))) {
            png_destroy_read_struct(&png, &info, nullptr);
            *why = QStringLiteral("the picture is too large");
            return false;
        }
        for (png_uint_32 y = 0; y < h; ++y) {
            if (shrinker->Stopped()) {
                png_destroy_read_struct(&png, &info, nullptr);
                *why = QStringLiteral("stopped");
                return false;
            }
            png_read_row(png, shrinker->Row(), nullptr);
            shrinker->Take(int(y));
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    image->width = qint32(w);
    image->height = qint32(h);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            RowsUpTo(image, y);
            png_read_row(png, image->Row(int(y)), nullptr);
        }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Premultiplied colour, then the share of the background that shows through.
void Premultiply(PngImage& image)
{
    for (int y = 0; y < image.height; ++y) {
        quint8* p = image.Row(y);
        for (int x = 0; x < image.width; ++x, p += 4) {
            const int a = p[3];
            p[0] = quint8(p[0] * a / 255);
            p[1] = quint8(p[1] * a / 255);
            p[2] = quint8(p[2] * a / 255);
            p[3] = quint8(255 - a);
        }
    }
}

} // namespace

PngImage* LoadPngFile(const QString& path)
{
    QString why;
    PngImage* image = LoadPngFile(path, &why);
    if (!image)
        Refuse(path, why);
    return image;
}

PngImage* LoadPngFile(const QString& path, QString* why)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        *why = QStringLiteral("the file cannot be opened");
        return nullptr;
    }
    auto image = std::make_unique<PngImage>();
    auto error = std::make_unique<PngError>();
    if (!ReadPng(file.get(), image.get(), error.get(), why))
        return nullptr;
    Premultiply(*image);
    return image.release();
}

QImage ReadPngFitted(const QString& path, QSize fit, QString* why, const std::atomic<bool>* stop)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        *why = QStringLiteral("the file cannot be opened");
        return QImage();
    }
    auto image = std::make_unique<PngImage>();
    auto error = std::make_unique<PngError>();
    RowShrinker shrinker(fit, stop);
    if (!ReadPng(file.get(), image.get(), error.get(), why, &shrinker))
        return QImage();
    if (image->width == 0)
        return shrinker.Finish();
    // an interlaced file came whole: shrunk now, then let go
    Premultiply(*image);
    QImage whole = PngToImage(*image);
    image.reset();
    const QSize to(qBound(1, fit.width(), whole.width()), qBound(1, fit.height(), whole.height()));
    return to == whole.size() ? whole : whole.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ShrinkPicture(const QImage& whole, QSize fit)
{
    if (whole.isNull())
        return QImage();
    RowShrinker shrinker(fit, nullptr);
    if (!shrinker.Begin(whole.width(), whole.height()))
        return QImage();
    const int w = whole.width();
    // the kinds a picture decoded whole comes in are read as they are; others a row at a time
    const QImage::Format format = whole.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                        || format == QImage::Format_Indexed8;
    const QList<QRgb> colours = whole.colorTable();
    for (int y = 0; y < whole.height(); ++y) {
        if (!shrinker.Samples(y))
            continue;
        quint8* out = shrinker.Row();
        if (direct) {
            const uchar* line = whole.constScanLine(y);
            for (int x = 0; x < w; ++x, out += 4) {
                QRgb c = 0;
                if (format == QImage::Format_Indexed8)
                    c = line[x] < colours.size() ? colours[line[x]] : 0;
                else
                    c = reinterpret_cast<const QRgb*>(line)[x] | (format == QImage::Format_RGB32 ? 0xFF000000u : 0u);
                out[0] = quint8(qRed(c));
                out[1] = quint8(qGreen(c));
                out[2] = quint8(qBlue(c));
                out[3] = quint8(qAlpha(c));
            }
        } else {
            const QImage row = whole.copy(0, y, w, 1).convertToFormat(QImage::Format_RGBA8888);
            std::memcpy(out, row.constScanLine(0), size_t(w) * 4);
        }
        shrinker.Take(y);
    }
    return shrinker.Finish();
}

QImage PngToImage(const PngImage& image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    for (int y = 0; y < image.height; ++y) {
        const quint8* p = image.Row(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width; ++x, p += 4)
            line[x] = qRgba(p[0], p[1], p[2], 255 - p[3]);
    }
    return out;
}

void DrawPngImage(QImage& target, int x, int y, int w, int h, const PngImage* image, int sx, int sy)
{
    if (!image || target.isNull() || w <= 0 || h <= 0)
        return;
    // Clip the source part to the image: negative offsets move the destination too.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    if (qint64(sx) + w > image->width)
        w = image->width - sx;
    if (qint64(sy) + h > image->height)
        h = image->height - sy;
    // And to the target.
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    w = qMin(w, target.width() - x);
    h = qMin(h, target.height() - y);
    if (w <= 0 || h <= 0)
        return;
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32
        && target.format() != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        const quint8* src = image->Row(sy + row) + size_t(sx) * 4;
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y + row)) + x;
        for (int col = 0; col < w; ++col, src += 4) {
            const int k = src[3];
            const QRgb d = dst[col];
            dst[col] = qRgba(quint8(((qRed(d) * k) >> 8) + src[0]), quint8(((qGreen(d) * k) >> 8) + src[1]),
                             quint8(((qBlue(d) * k) >> 8) + src[2]), qAlpha(d));
        }
    }
}

void FreePngImage(PngImage* image)
{
    delete image;
}
