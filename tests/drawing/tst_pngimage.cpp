// PNG files made here with libpng: which variants load (expanded to RGBA and
// premultiplied), which are refused (null and one activity-log line), and that
// drawing never reads outside the picture or writes outside the target.

#include "drawing/PngImage.h"
#include "AllocationTesting.h"
#include "ScriptedUi.h"

#include <QtEndian>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// Describes one variant to write; the defaults give a plain 8-bit RGBA picture. The tests fill it
// by position, so the order of the fields matters. The paletteAlpha flag has an effect only with
// the palette colour type.
struct PngSpec
{
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    bool paletteAlpha = false;
};

// A 3 x 2 picture. Every pixel is (200, 100, 50) with alpha 128 where the variant
// has alpha; grey variants are grey 90.
bool WritePng(const QString& path, const PngSpec& spec)
{
    FILE* f = fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by jumping back to this point, where its structures and the
    // file are released and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    const int w = 3;
    const int h = 2;
    png_set_IHDR(png, info, w, h, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Entry 0 is the picture's colour and the one the pixels refer to; entry 1 is not used by
        // a pixel.
        png_color palette[2] = {{200, 100, 50}, {0, 0, 0}};
        png_set_PLTE(png, info, palette, 2);
        if (spec.paletteAlpha) {
            // One alpha byte covers entry 0 only. Palette entries beyond the end of this table
            // count as opaque.
            png_byte alpha[1] = {128};
            png_set_tRNS(png, info, alpha, 1, nullptr);
        }
    }
    // Writes out the chunks that precede the image data, so the header, palette and transparency
    // must be set before it.
    png_write_info(png, info);
    int channels = 1;
    switch (spec.colourType) {
    case PNG_COLOR_TYPE_RGBA: channels = 4; break;
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    default: channels = 1; break;
    }
    const int bytesPerSample = spec.bitDepth == 16 ? 2 : 1;
    // Holds one row of 3 pixels: 3 bytes for 8-bit grey or palette, 24 for 16-bit RGBA (3 x 4 x
    // 2).
    std::vector<png_byte> row(size_t(w * channels * bytesPerSample));
    for (int x = 0; x < w; ++x) {
        const int rgba[4] = {200, 100, 50, 128};
        const int grey[2] = {90, 128};
        for (int c = 0; c < channels; ++c) {
            // A palette pixel is the index 0, not a colour. Grey variants take grey and alpha from
            // the short table; RGB stops after the first three entries of the long one.
            int v = spec.colourType == PNG_COLOR_TYPE_PALETTE ? 0
                    : (spec.colourType == PNG_COLOR_TYPE_GRAY || spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                        ? grey[c]
                        : rgba[c];
            png_byte* at = row.data() + size_t((x * channels + c) * bytesPerSample);
            if (bytesPerSample == 2) {
                at[0] = png_byte(v);   // 16-bit: high byte v, low byte v (v * 257)
                at[1] = png_byte(v);
            } else {
                at[0] = png_byte(v);
            }
        }
    }
    // This is 7 for an interlaced picture and 1 otherwise. Full rows are passed in each time and
    // libpng picks the pixels that belong to the pass; one buffer serves for both rows since they
    // are alike.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return true;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray PngImageReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed check leaves this helper only: the failure is recorded, but the calling test
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A picture of known pixels without a file: opaque red left half, clear right half.
PngImage* MadeImage(int w, int h)
{
    auto* image = new PngImage;
    image->width = w;
    image->height = h;
    image->pixels.assign(size_t(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The fourth byte holds 255 - alpha, so 0 is opaque and 255 is clear. With a width of
            // 4, columns 0 and 1 are red and 2 and 3 are clear. The caller releases the picture
            // with FreePngImage.
            quint8* p = image->Row(y) + x * 4;
            if (x < w / 2) {
                p[0] = 255;
                p[3] = 0;
            } else {
                p[3] = 255;
            }
        }
    return image;
}

// PNG files written byte by byte, for damage libpng's writer would never make.
quint32 Crc32(const QByteArray& bytes)
{
    // The CRC-32 that PNG requires, worked bit by bit: it starts with all bits set and is inverted
    // at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended into the upper bits where
        // char is signed.
        crc ^= quint8(c);
        // For each bit, 0u - (crc & 1u) is all ones if the lowest bit is set and zero if not, so
        // the polynomial is applied only in the first case, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(quint32 v)
{
    // PNG stores its numbers with the high byte first whatever the machine does: 8192 becomes 00
    // 00 20 00.
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// One chunk; length, when given, is the length the chunk claims instead of its own.
QByteArray Chunk(const char* type, const QByteArray& data, qint64 length = -1)
{
    // The checksum covers the type and the data but not the length, so a chunk with a false length
    // still carries the right checksum for its real bytes.
    const QByteArray body = QByteArray(type) + data;
    return BigEndian(quint32(length < 0 ? data.size() : length)) + body + BigEndian(Crc32(body));
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray Header(quint32 w, quint32 h, int bitDepth, int colourType)
{
    // The data is 13 bytes: width, height, bit depth, colour type and three zeros for compression,
    // filter and no interlacing. With length, type and checksum the chunk takes 25 bytes.
    return Chunk("IHDR", BigEndian(w) + BigEndian(h) + QByteArray(1, char(bitDepth)) + QByteArray(1, char(colourType))
                             + QByteArray(3, '\0'));
}

// An 8,192 x 8,192 one-bit grey picture (256 MB once expanded) of which only the
// first `rows` rows are in its image data: 8 KB on disk when whole.
QByteArray HugeSparsePng(int rows)
{
    const int side = 8192;
    // A row is one filter byte and 8192 / 8 = 1024 bytes of pixels. All 8192 rows make about 8 MB
    // of zeros, which is why they compress to so little.
    const QByteArray raw(qsizetype(rows) * (1 + side / 8), '\0');
    // qCompress puts a 4-byte length of its own before the zlib stream; image data must begin with
    // the stream itself, so those bytes are cut off.
    return kSignature + Header(side, side, 1, PNG_COLOR_TYPE_GRAY) + Chunk("IDAT", qCompress(raw, 9).mid(4))
           + Chunk("IEND", QByteArray());
}

} // namespace

class TestPngImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loads_data();
    void loads();
    void refused_data();
    void refused();
    void hugeTextChunkIsRefusedWithoutItsMemory();
    void cutPictureAllocatesOnlyRowsRead();
    void pictureWhoseRowsRunOutIsRefused_data();
    void pictureWhoseRowsRunOutIsRefused();
    void drawing();
    void drawingClips_data();
    void drawingClips();
};

void TestPngImage::loads_data()
{
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("paletteAlpha");
    QTest::addColumn<QList<int>>("pixel");   // stored bytes: premultiplied r, g, b, then 255 - alpha
    // In whole numbers this is 100, 50, 25 and 127: 200 * 128 / 255 is 100.39 and loses its
    // fraction, and 255 - 128 is 127.
    const QList<int> halfAlpha{200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 127};
    const QList<int> opaque{200, 100, 50, 0};
    QTest::newRow("8-bit RGBA") << int(PNG_COLOR_TYPE_RGBA) << 8 << false << false << halfAlpha;
    QTest::newRow("RGB") << int(PNG_COLOR_TYPE_RGB) << 8 << false << false << opaque;
    QTest::newRow("grey") << int(PNG_COLOR_TYPE_GRAY) << 8 << false << false << QList<int>{90, 90, 90, 0};
    QTest::newRow("grey with alpha") << int(PNG_COLOR_TYPE_GRAY_ALPHA) << 8 << false << false
                                     << QList<int>{90 * 128 / 255, 90 * 128 / 255, 90 * 128 / 255, 127};
    QTest::newRow("palette") << int(PNG_COLOR_TYPE_PALETTE) << 8 << false << false << opaque;
    QTest::newRow("palette with transparency") << int(PNG_COLOR_TYPE_PALETTE) << 8 << false << true << halfAlpha;
    // Both bytes of a 16-bit sample are equal, so reducing it to 8 bits gives the same value
    // whether the low byte is dropped or the sample is scaled.
    QTest::newRow("16-bit RGBA") << int(PNG_COLOR_TYPE_RGBA) << 16 << false << false << halfAlpha;
    QTest::newRow("interlaced RGBA") << int(PNG_COLOR_TYPE_RGBA) << 8 << true << false << halfAlpha;
}

void TestPngImage::loads()
{
    QFETCH(int, colourType);
    QFETCH(int, bitDepth);
    QFETCH(bool, interlaced);
    QFETCH(bool, paletteAlpha);
    QFETCH(QList<int>, pixel);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(WritePng(path, PngSpec{colourType, bitDepth, interlaced, paletteAlpha}));
    // Created after the picture is written and before it is loaded, so that the lines it collects
    // come from the load. A picture that loads must log nothing.
    ScriptedUi ui;
    PngImage* image = LoadPngFile(path);
    QVERIFY(image);
    QCOMPARE(image->width, 3);
    QCOMPARE(image->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const quint8* p = image->Row(y) + x * 4;
            QCOMPARE((QList<int>{p[0], p[1], p[2], p[3]}), pixel);
        }
    FreePngImage(image);
    QVERIFY(ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
}

void TestPngImage::refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("not a PNG") << "text";
    QTest::newRow("zero size") << "empty";
    QTest::newRow("signature only") << "signature";
    QTest::newRow("damaged data") << "damaged";
}

void TestPngImage::refused()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    QVERIFY(WritePng(good, PngSpec{}));
    const QByteArray bytes = PngImageReadAll(good);
    const QString path = dir.filePath(QStringLiteral("bad.png"));
    // The kind "missing" matches none of these branches, so the file at this path is never
    // created.
    if (kind == QLatin1String("truncated"))
        WriteBytes(path, bytes.left(bytes.size() / 2));
    else if (kind == QLatin1String("text"))
        WriteBytes(path, "This is not a picture, only a text file named .png\n");
    else if (kind == QLatin1String("empty"))
        WriteBytes(path, QByteArray());
    else if (kind == QLatin1String("signature"))
        WriteBytes(path, bytes.left(8));
    else if (kind == QLatin1String("damaged")) {
        QByteArray damaged = bytes;
        // Signature and header chunk take the first 33 bytes and stay intact, so the size is still
        // readable. The last 12 bytes are spared too; they are the empty end chunk. The damage
        // falls on what lies between.
        for (qsizetype i = 40; i < damaged.size() - 12; ++i)
            damaged[i] = char(damaged[i] ^ 0x5A);
        WriteBytes(path, damaged);
    }
    ScriptedUi ui;
    QVERIFY(!LoadPngFile(path));
    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    // A refusal is reported once, not once for each libpng message, and the line names the file.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(path));
}

// A 52-byte file whose text chunk claimed 1.5 GB: libpng only warned, and the
// reader allocated it.
void TestPngImage::hugeTextChunkIsRefusedWithoutItsMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.png"));
    // The size adds up from 8 bytes of signature, 25 of header chunk and 19 of text chunk.
    const QByteArray bytes =
        kSignature + Header(1, 1, 8, PNG_COLOR_TYPE_RGBA) + Chunk("tEXt", "Comment\0abc", 1'500'000'000).left(19);
    QCOMPARE(bytes.size(), 52);
    WriteBytes(path, bytes);
    ScriptedUi ui;
    PngImage* image = nullptr;
    const size_t largest = allocationtest::LargestAllocation([&] { image = LoadPngFile(path); });
    QVERIFY(!image);
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    // 16 MB is far more than a picture of one pixel needs and far less than the 1.5 GB claimed, so
    // the limit separates the two cases without depending on libpng's own small allocations.
    QVERIFY2(largest < 16u * 1024 * 1024, qPrintable(QString::number(largest)));
}

// A picture cut after 100 bytes allocated the 256 MB its header claims before the
// first row was read.
void TestPngImage::cutPictureAllocatesOnlyRowsRead()
{
    // The size of the largest allocation is the point of this test, so it is skipped where that
    // cannot be measured.
    if (!allocationtest::CanWatch())
        QSKIP("allocations are watched in sanitised builds only");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.png"));
    // Signature and header use 33 of the 100 bytes and the start of the image chunk 8 more, which
    // leaves 59 bytes of compressed data.
    WriteBytes(path, HugeSparsePng(8192).left(100));
    ScriptedUi ui;
    PngImage* image = nullptr;
    const size_t largest = allocationtest::LargestAllocation([&] { image = LoadPngFile(path); });
    QVERIFY(!image);
    QVERIFY2(largest < 16u * 1024 * 1024, qPrintable(QString::number(largest)));
}

void TestPngImage::pictureWhoseRowsRunOutIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut after 70 bytes") << HugeSparsePng(8192).left(70);
    // This file is complete, with right checksums and an end chunk; only the rows are missing, 10
    // of 8192. The refusal therefore cannot rest on the file being cut.
    QTest::newRow("image data ends after 10 rows") << HugeSparsePng(10);
    // The 12 bytes taken off are exactly the end chunk, so the file stops right after its short
    // image data.
    QTest::newRow("image data ends early, file cut") << HugeSparsePng(10).chopped(12);
}

// A 70-byte file claiming 8,192 x 8,192 pixels was decoded into the whole 256 MB
// buffer although cut short: it is refused where its rows run out.
void TestPngImage::pictureWhoseRowsRunOutIsRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.png"));
    WriteBytes(path, bytes);
    ScriptedUi ui;
    PngImage* image = nullptr;
    const size_t largest = allocationtest::LargestAllocation([&] { image = LoadPngFile(path); });
    QVERIFY(!image);
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    // An expanded row takes 8192 x 4 = 32,768 bytes, so 16 MB is reached at 512 rows. The ten rows
    // present need about 320 KB, well below the limit.
    QVERIFY2(largest < 16u * 1024 * 1024, qPrintable(QString::number(largest)));
}

void TestPngImage::drawing()
{
    PngImage* image = MadeImage(4, 4);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(qRgb(200, 100, 40));
    // Covers columns 2 to 5 and rows 3 to 6 of the target.
    DrawPngImage(target, 2, 3, 4, 4, image, 0, 0);
    // opaque red replaces the background, the clear half keeps 255/256 of it
    QCOMPARE(target.pixel(2, 3), qRgb(255, 0, 0));
    // The clear half multiplies the background by 255 and shifts by 8, so 200, 100 and 40 become
    // 199, 99 and 39.
    QCOMPARE(target.pixel(5, 6), qRgb(200 * 255 >> 8, 100 * 255 >> 8, 40 * 255 >> 8));
    // These three pixels touch the drawn area on the left, on the right and below, and must keep
    // the background.
    QCOMPARE(target.pixel(1, 3), qRgb(200, 100, 40));
    QCOMPARE(target.pixel(6, 3), qRgb(200, 100, 40));
    QCOMPARE(target.pixel(2, 7), qRgb(200, 100, 40));
    FreePngImage(image);
}

void TestPngImage::drawingClips_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("sx");
    QTest::addColumn<int>("sy");
    QTest::addColumn<int>("touched");   // target pixels changed
    QTest::newRow("whole") << 0 << 0 << 8 << 8 << 0 << 0 << 64;
    QTest::newRow("larger than the picture") << 0 << 0 << 200 << 200 << 0 << 0 << 64;
    QTest::newRow("source beyond the width") << 0 << 0 << 8 << 8 << 9 << 0 << 0;
    // Source row 8 is the first one past the picture, whose last row is 7.
    QTest::newRow("height clipped to 0") << 0 << 0 << 8 << 8 << 0 << 8 << 0;
    // The first three columns would come from left of the picture and are left out: 5 columns by 8
    // rows are 40 pixels. In the next case 3 rows by 8 columns remain, which is 24.
    QTest::newRow("negative source x") << 0 << 0 << 8 << 8 << -3 << 0 << 40;
    QTest::newRow("negative source y") << 0 << 0 << 8 << 8 << 0 << -5 << 24;
    QTest::newRow("far negative source") << 0 << 0 << 8 << 8 << -100000 << -100000 << 0;
    // At 4 bytes a pixel this offset no longer fits an int, so it has to be found out of range
    // before a byte position is worked out from it.
    QTest::newRow("huge source offset") << 0 << 0 << 8 << 8 << 2147483600 << 2147483600 << 0;
    QTest::newRow("huge size") << 0 << 0 << 2147483600 << 2147483600 << 0 << 0 << 64;
    QTest::newRow("off the target") << 20 << 20 << 8 << 8 << 0 << 0 << 0;
    // Columns 16 to 19 and rows 0 to 3 are still on the 20 x 20 target, which makes 4 x 4 = 16
    // pixels.
    QTest::newRow("partly off the target") << 16 << -4 << 8 << 8 << 0 << 0 << 16;
    QTest::newRow("negative size") << 0 << 0 << -8 << 8 << 0 << 0 << 0;
}

void TestPngImage::drawingClips()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, sx);
    QFETCH(int, sy);
    QFETCH(int, touched);
    // every pixel opaque so that each drawn pixel shows
    PngImage* image = MadeImage(8, 8);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            quint8* p = image->Row(row) + col * 4;
            // Opaque blue also overwrites the clear right half from MadeImage, which would hardly
            // change the background and so spoil the count.
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = 0;
        }
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    DrawPngImage(target, x, y, w, h, image, sx, sy);
    int changed = 0;
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 20; ++col)
            changed += target.pixel(col, row) != qRgb(255, 255, 255);
    QCOMPARE(changed, touched);
    FreePngImage(image);
}

QTEST_MAIN(TestPngImage)
#include "tst_pngimage.moc"
