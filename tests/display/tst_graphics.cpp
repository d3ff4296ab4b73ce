// Graphics: the record from hand-written bytes, the text format, the frames and
// handles, the hit test, picture loading and export, and the graphic manager's
// arrangement commands.

#include "RectMetaType.h"
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ScriptedUi.h"
#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/GraphicMgr.h"
#include "display/PictureFile.h"
#include "platform/ProjectFiles.h"

#include <cstring>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The rectangle's own geometry as the record keeps it after it.
ByteBuilder& Geometry(ByteBuilder& b, const RECT& r)
{
    // Edges go out in the order left, top, right, bottom, the same for all seven rectangles, and
    // straight into the caller's builder, so the order of the calls below is the order in the
    // record.
    const auto rect = [&b](qint32 l, qint32 t, qint32 rr, qint32 bb) { b.i32(l).i32(t).i32(rr).i32(bb); };
    rect(r.left, r.top, r.right, r.bottom);
    // Each handle is a 10 x 10 square centred on a corner, stored clockwise from the top left. The
    // position here matches the index used elsewhere: m_rcHandles[2] is the bottom right, and
    // SetCorner counts the same way.
    rect(r.left - 5, r.top - 5, r.left + 5, r.top + 5);        // top-left handle
    rect(r.right - 5, r.top - 5, r.right + 5, r.top + 5);      // top-right
    rect(r.right - 5, r.bottom - 5, r.right + 5, r.bottom + 5); // bottom-right
    rect(r.left - 5, r.bottom - 5, r.left + 5, r.bottom + 5);  // bottom-left
    // For the rectangle 100, 100, 300, 140 the inner frame is 105, 105, 295, 135 and the outer one
    // 95, 95, 305, 145.
    rect(r.left + 5, r.top + 5, r.right - 5, r.bottom - 5);    // inner frame
    rect(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5);    // outer frame
    return b;
}

// A text graphic of the given alignments, text format 0x40010 | 0x24 stored.
QByteArray TextGraphicBytes(qint32 horizontal, qint32 vertical, qint32 storedFormat, int boundObjects)
{
    // The fields must be written in exactly the order in which CGraphic reads them, as the record
    // carries no names or tags. Values differ from their neighbours where possible, so that two
    // swapped fields show up in the checks.
    ByteBuilder b;
    b.i32(77)
        .str("Hello")
        .str("Label")
        .str("rsv")
        .str("Arial")
        .str("Courier")
        .str("")
        .str("")
        .str("");
    // Neighbouring flags differ except the seventh and eighth, so a reader that is one flag out
    // fails the checks in recordRoundTripsByteForByte.
    b.b(true).b(false).b(true).b(false).b(true).b(false).b(true).b(true).b(false);   // nine flags
    b.i32(0x112233).i32(0x445566).i32(0xFFFFFF).i32(0x0000FF);                        // fill, line, second, text
    b.i32(-4).i32(5).i32(6).i32(7);                                                   // reserved D, E, C, A
    // The text size (18), the alignments, the kind, the tab id (3) and the text format lie in this
    // run. The stored format goes in as given, even where it disagrees with the alignments, which
    // is what loadingDerivesTheTextFormat needs.
    b.i32(18).i32(11).i32(2).i32(horizontal).i32(vertical).i32(GRAPHIC_TEXT).i32(3).i32(8).i32(storedFormat).i32(9);
    // Twenty numbers in pairs: 100, 200, 101, 201 and so on up to 109, 209. The last one is read
    // back as m_nReservedTable[1][9].
    for (int i = 0; i < 10; ++i)
        b.i32(100 + i).i32(200 + i);
    Geometry(b, RECT{100, 100, 300, 140});
    // With no bound objects this count is the last field of the record.
    // damagedBoundObjectCountIsRefused finds its place from that, so nothing may be written after
    // the objects.
    b.i32(boundObjects);
    for (int i = 0; i < boundObjects; ++i) {
        // Ids run from 500 and the flag is set just for the second object, so a test can tell
        // which object it got and that the order was kept.
        b.i32(500 + i).i32(1).i32(2).i32(3);
        b.bytes(QByteArray("ABCDEFGH", 8));
        b.i32(4).i32(5).b(i == 1).str(QStringLiteral("first%1").arg(i)).str("second");
    }
    return b;
}

// Writes a picture of one colour and hands back its path, so that a call can stand where a path is
// wanted. The format is named outright and not taken from the file name, which lets a test store
// PNG data under a .jpg name; ARGB32 keeps the colour's alpha.
QString WritePng(const QString& file, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(file, "PNG");
    return file;
}

// Puts a new graphic into the manager and, unless told otherwise, adds it to the selection without
// dropping what was selected before. The order of the calls matters to sameSize, where the first
// one selected gives the size.
CGraphic* Add(CGraphicMgr& mgr, const RECT& r, bool select = true)
{
    auto* g = new CGraphic;
    g->id = mgr.m_graphics.GetUniqueRandomId();
    g->SetBounds(r);
    // Sets the text format to the one loading derives from the alignments; otherwise a record
    // stored, loaded and stored again could differ in that field.
    g->SetTextAlignment(0, 0);
    mgr.m_graphics.AddTail(g);
    if (select)
        mgr.Select(g, true, false, false);
    return g;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test of
// its own: it fills the table of rows for the slot of the same name, which then runs once for each
// row and picks its values up with QFETCH, by column name and exact type.
class TestGraphics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordRoundTripsByteForByte();
    void loadingDerivesTheTextFormat_data();
    void loadingDerivesTheTextFormat();
    void damagedBoundObjectCountIsRefused_data();
    void damagedBoundObjectCountIsRefused();
    void truncatedRecordIsRefused();
    void textSettings();
    void geometryAndHitTest_data();
    void geometryAndHitTest();
    void corners();
    void pictureLoading();
    void rectangleFillShowsUnselected_data();
    void rectangleFillShowsUnselected();
    void graphicsNamingOnePictureShareIt();
    void unreadablePictureKeepsItsFrame_data();
    void unreadablePictureKeepsItsFrame();
    void pngPictureWithAlpha_data();
    void pngPictureWithAlpha();
    void pictureDecodedToItsPlace_data();
    void pictureDecodedToItsPlace();
    void picturesPastTheBudgetKeepTheirOutline();
    void wholeDecodesWithinTheBudget_data();
    void wholeDecodesWithinTheBudget();
    void wholeDecodeServesEverySize();
    void picturesFoundBesideTheProject_data();
    void picturesFoundBesideTheProject();
    void missingPictureAfterArchiveKeepsPlace();
    void exportCopiesOnlyPictures();
    void copySettings();
    void align_data();
    void align();
    void distribute_data();
    void distribute();
    void sameSize();
    void deleteAndTexts();
    void managerRecordReadsBack();

private:
    // One object serves the whole run, so lines and messages from earlier tests pile up in it. A
    // test that counts them calls Clear first.
    ScriptedUi m_ui;
};

// The stored format 0x40035 is the one that alignments 1 and 1 give (0x40011 for the horizontal,
// 0x24 for the vertical, joined by OR). That is why the bytes can come back unchanged although
// loading works the format out anew.
void TestGraphics::recordRoundTripsByteForByte()
{
    const QByteArray bytes = TextGraphicBytes(1, 1, 0x40035, 2);
    CGraphic g;
    QCOMPARE(LoadRecord(g, bytes), 0);
    QCOMPARE(g.id, 77);
    QCOMPARE(g.m_strText, QStringLiteral("Hello"));
    QCOMPARE(g.m_strFontFace2, QStringLiteral("Courier"));
    QVERIFY(g.m_bBold && !g.m_bShowBorder && g.m_bTransparent && !g.m_bPanelLook && g.m_bAutoGradient);
    QVERIFY(!g.m_bTwoColourGradient && g.m_bGradientVertical && g.m_bLocked && !g.m_bMultiLine);
    QCOMPARE(g.m_crText, COLORREF(0xFF));
    QCOMPARE(g.m_nTextSize, 18);
    QCOMPARE(g.m_nTabId, 3);
    QCOMPARE(g.m_nReservedTable[1][9], 209);
    QCOMPARE(g.m_rect, (RECT{100, 100, 300, 140}));
    QCOMPARE(g.m_nTextFormat, 0x40035);   // horizontal 1, vertical 1
    QCOMPARE(g.m_boundObjects.GetCount(), 2);
    auto* second = g.m_boundObjects.AtAs<CGraphicBoundObject>(1);
    QCOMPARE(second->id, 501);
    QVERIFY(second->m_bFlag);
    // The block is eight raw bytes with no terminator, so the length has to be given.
    QCOMPARE(QByteArray(second->m_block, 8), QByteArray("ABCDEFGH"));
    QCOMPARE(second->m_strFirst, QStringLiteral("first1"));
    QCOMPARE(StoreRecord(g), bytes);

    // the reader's pen, brush and font leave the record alone
    g.RecreateGdiObjects();
    QCOMPARE(StoreRecord(g), bytes);
}

// The two alignments add their bits separately, and an unknown value adds none: horizontal 5 with
// vertical 1 leaves 0x24 alone, and horizontal 1 with vertical 7 leaves 0x40011 alone.
void TestGraphics::loadingDerivesTheTextFormat_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("format");
    QTest::newRow("unknown horizontal, centre") << 5 << 1 << 0x24;
    QTest::newRow("left, top") << 0 << 0 << 0x40010;
    QTest::newRow("right, bottom") << 2 << 2 << (0x40012 | 0x40028);
    QTest::newRow("centre, unknown vertical") << 1 << 7 << 0x40011;
}

// The record holds 0x12345, which is none of the expected values, so a match proves that the
// format came from the alignments and not from the file.
void TestGraphics::loadingDerivesTheTextFormat()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, format);
    CGraphic g;
    LoadRecord(g, TextGraphicBytes(horizontal, vertical, 0x12345, 0));
    QCOMPARE(g.m_nTextFormat, format);
}

// The record behind these rows holds two bound objects, so 3 is the smallest count that runs past
// its end.
void TestGraphics::damagedBoundObjectCountIsRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("negative") << -1;
    QTest::newRow("more than the file holds") << 3;
    QTest::newRow("huge") << 0x7FFFFFFF;
}

void TestGraphics::damagedBoundObjectCountIsRefused()
{
    QFETCH(int, count);
    QByteArray bytes = TextGraphicBytes(0, 0, 0, 2);
    // the count sits right before the two bound-object records
    const int countAt = int(TextGraphicBytes(0, 0, 0, 0).size()) - 4;
    qint32 stored = 0;
    std::memcpy(&stored, bytes.constData() + countAt, 4);
    // Makes sure the offset really points at the count. If the layout changed, the overwrite below
    // would damage some other field and the refusal would prove nothing.
    QCOMPARE(stored, 2);
    std::memcpy(bytes.data() + countAt, &count, 4);
    CGraphic g;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(g, bytes));
}

// Tries shortened copies of a good record; -1 means that none of them loaded. The one bound object
// is there so that cuts also fall inside its fields, after the count has been read.
void TestGraphics::truncatedRecordIsRefused()
{
    const QByteArray bytes = TextGraphicBytes(1, 1, 0, 1);
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CGraphic g;
                 LoadRecord(g, cut);
             }),
             -1);
}

// SetFontSize returns the size it replaces, so the first call gives the default of 10 and the
// second gives 24. Sizes below 1 are raised to 1, and the font follows the stored size each time.
void TestGraphics::textSettings()
{
    CGraphic g;
    QCOMPARE(g.SetFontSize(24), 10);
    QCOMPARE(g.SetFontSize(0), 24);
    QCOMPARE(g.m_nTextSize, 1);   // never below 1
    g.DecreaseFontSize();
    QCOMPARE(g.m_nTextSize, 1);
    QCOMPARE(g.m_font.pixelSize(), 1);
    g.IncreaseFontSize();
    QCOMPARE(g.m_nTextSize, 2);

    g.SetTextAlignment(1, 0);
    // -1 leaves that direction as it was: the horizontal stays 1 while the vertical becomes 2,
    // which gives 0x40011 | 0x40028 = 0x40039.
    g.SetTextAlignment(-1, 2);
    QCOMPARE(g.m_nHorzAlign, 1);
    QCOMPARE(g.m_nTextFormat, 0x40039);
    // Each channel is multiplied and held at 255: 100 becomes 135, 200 would be 270 and stops at
    // 255, and 20 becomes 27.
    QCOMPARE(BrightenColor(1.35f, vx::Rgb(100, 200, 20)), vx::Rgb(135, 255, 27));
}

// For a graphic from 100 to 200 the handles reach 5 to either side of each corner. The point 150,
// 102 lies above the inner frame but within the bounds and counts as the body; 203, 150 lies
// within the outer frame, yet outside the bounds and away from the handles, and hits nothing.
void TestGraphics::geometryAndHitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("hit");
    QTest::newRow("top-left handle") << 97 << 97 << int(CGraphic::HIT_TOPLEFT);
    QTest::newRow("bottom-left handle") << 96 << 204 << int(CGraphic::HIT_BOTTOMLEFT);
    QTest::newRow("body") << 150 << 150 << int(CGraphic::HIT_BODY);
    QTest::newRow("top edge") << 150 << 102 << int(CGraphic::HIT_BODY);
    QTest::newRow("right of the inner frame, outside") << 203 << 150 << int(CGraphic::HIT_NONE);
    QTest::newRow("top-right handle") << 198 << 98 << int(CGraphic::HIT_TOPRIGHT);
    QTest::newRow("bottom-right handle") << 204 << 204 << int(CGraphic::HIT_BOTTOMRIGHT);
    QTest::newRow("outside") << 94 << 150 << int(CGraphic::HIT_NONE);
}

void TestGraphics::geometryAndHitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, hit);
    CGraphic g;
    g.SetBounds(RECT{100, 100, 200, 200});
    QCOMPARE(g.m_rcInner, (RECT{105, 105, 195, 195}));
    // The anchor sits on the left edge of the inner frame, halfway down: 100 + 5 across and (100 +
    // 200) / 2 down.
    QCOMPARE(g.m_ptLeftAnchor, (POINT{105, 150}));
    QCOMPARE(g.m_rcHandles[2], (RECT{195, 195, 205, 205}));
    QCOMPARE(g.HitTest(x, y), hit);
}

// A corner takes its two edges along and the opposite corner stays put: corner 1 (top right) sets
// right and top, corner 3 (bottom left) sets left and bottom. An index that names no corner
// changes nothing.
void TestGraphics::corners()
{
    CGraphic g;
    g.SetBounds(RECT{0, 0, 100, 100});
    g.SetCorner(1, 120, 10);
    QCOMPARE(g.m_rect, (RECT{0, 10, 120, 100}));
    g.SetCorner(3, 4, 90);
    QCOMPARE(g.m_rect, (RECT{4, 10, 120, 90}));
    g.SetCorner(9, 1, 1);
    QCOMPARE(g.m_rect, (RECT{4, 10, 120, 90}));
    // Frames and handles are worked out again after each corner move; here the outer frame is 4 -
    // 5, 10 - 5, 120 + 5 and 90 + 5.
    QCOMPARE(g.m_rcOuter, (RECT{-1, 5, 125, 95}));
}

// LoadImageFile answers 0 when no picture was loaded, 1 when it came from the path given and 2
// when it was found somewhere else. Called without a size, a successful load replaces the
// graphic's place with the picture's natural size at 0, 0.
void TestGraphics::pictureLoading()
{
    QTemporaryDir dir;
    const QString png = WritePng(dir.filePath("pic.PNG"), 30, 20, Qt::red);
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    g.SetBounds(RECT{50, 50, 60, 60});
    QCOMPARE(g.LoadImageFile(dir.filePath("gone.png"), "gone", "png"), 0);
    QVERIFY(g.m_bFileMissing);
    QCOMPARE(g.m_rect, (RECT{50, 50, 60, 60}));   // strings and place unchanged
    QCOMPARE(g.m_strImagePath, QString());

    QCOMPARE(g.LoadImageFile(png, "pic", "PNG"), 1);
    QVERIFY(!g.m_bFileMissing);
    QCOMPARE(g.m_nImageType, 2);   // capitals select the PNG reader
    QCOMPARE(g.m_rect, (RECT{0, 0, 30, 20}));
    QCOMPARE(g.m_rcImage, (RECT{0, 0, 30, 20}));

    // by name and extension in the current folder
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The result is kept and compared only after the folder is set back. A failing QCOMPARE leaves
    // the function at once, and the rest of the run would then work in a folder that is about to
    // be removed.
    const int byName = g.LoadImageFile(QStringLiteral("/nowhere/pic.PNG"), "pic", "PNG");
    QDir::setCurrent(previous);
    QCOMPARE(byName, 2);
    // The path is kept as it was given, not as it was found, so a project saved now still names
    // the original place.
    QCOMPARE(g.m_strImagePath, QStringLiteral("/nowhere/pic.PNG"));
}

// Eight graphics naming one picture decoded it eight times (1.15 GB for one 8 KB
// file of 8,192 x 8,192 pixels): graphics and buttons now share one copy, and a
// file changed on disk is read anew.
void TestGraphics::graphicsNamingOnePictureShareIt()
{
    QTemporaryDir dir;
    const QString png = WritePng(dir.filePath("shared.png"), 40, 30, Qt::blue);
    // The graphics stay alive together, so that the copy loaded for the first is still held when
    // the others ask for it.
    std::vector<std::unique_ptr<CGraphic>> graphics;
    for (int i = 0; i < 8; ++i) {
        graphics.push_back(std::make_unique<CGraphic>());
        graphics.back()->m_nKind = GRAPHIC_IMAGE;
        QCOMPARE(graphics.back()->LoadImageFile(png, "shared", "png"), 1);
    }
    CGraphicButton button;
    QCOMPARE(button.LoadNormalImage(png, "shared", "png"), 1);
    // QImage shares its pixels between copies, so equal addresses mean one block of memory.
    // constBits is needed here: bits would detach and give each image a block of its own.
    const uchar* pixels = graphics.front()->m_image.constBits();
    for (const auto& g : graphics)
        QCOMPARE(g->m_image.constBits(), pixels);
    QCOMPARE(button.m_normal.image.constBits(), pixels);

    // changed on disk (another size): read again
    WritePng(png, 41, 30, Qt::green);
    CGraphic changed;
    changed.m_nKind = GRAPHIC_IMAGE;
    QCOMPARE(changed.LoadImageFile(png, "shared", "png"), 1);
    QCOMPARE(changed.m_image.width(), 41);
    QCOMPARE(QColor(changed.m_image.pixel(0, 0)), QColor(Qt::green));
    // A graphic loaded before the change keeps its old pixels, as only a new load looks at the
    // file again.
    QCOMPARE(graphics.front()->m_image.width(), 40);
}

void TestGraphics::unreadablePictureKeepsItsFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");   // "cut" : a real PNG cut short
    QTest::newRow("not a picture") << "bad.jpg" << QByteArray("not a picture at all");
    QTest::newRow("PNG cut short") << "cut.png" << QByteArray("cut");
    QTest::newRow("PNG signature only") << "sig.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

// The file is there but cannot be decoded. The load must then answer 0 and leave the graphic's
// place alone, with no image and an empty natural size, so that the frame can still be drawn and
// saved.
void TestGraphics::unreadablePictureKeepsItsFrame()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    if (bytes == "cut") {
        const QString whole = WritePng(dir.filePath("whole.png"), 40, 30, Qt::red);
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Sixty bytes take in the PNG signature (8) and the header chunk (25), so the size can be
        // read and decoding fails only later. This is a different path from the row with the bare
        // signature.
        bytes = file.readAll().left(60);
    }
    QFile bad(dir.filePath(name));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(bytes);
    bad.close();
    m_ui.Clear();
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    g.SetBounds(RECT{10, 10, 90, 70});
    QCOMPARE(g.LoadImageFile(bad.fileName(), QFileInfo(name).completeBaseName(), QFileInfo(name).suffix()), 0);
    QCOMPARE(g.m_rect, (RECT{10, 10, 90, 70}));
    QCOMPARE(g.m_rcImage, RECT());
    QVERIFY(g.m_image.isNull());
    // one line, naming the file
    QCOMPARE(m_ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    QVERIFY(m_ui.Lines(vx::OUTPUT_DESIGN).first().contains(name));
}

// The last row holds PNG data under a .jpg name: it must load with its alpha, so the content has
// to count for more than the extension.
void TestGraphics::pngPictureWithAlpha_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("alpha");
    QTest::newRow("opaque") << "a.png" << 255;
    QTest::newRow("half") << "b.png" << 128;
    QTest::newRow("clear") << "c.png" << 0;
    QTest::newRow("a PNG named .jpg") << "d.jpg" << 64;
}

void TestGraphics::pngPictureWithAlpha()
{
    QFETCH(QString, name);
    QFETCH(int, alpha);
    QTemporaryDir dir;
    const QString path = WritePng(dir.filePath(name), 16, 12, QColor(255, 100, 0, alpha));
    m_ui.Clear();
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    QCOMPARE(g.LoadImageFile(path, QFileInfo(name).completeBaseName(), QFileInfo(name).suffix()), 1);
    QCOMPARE(g.m_rcImage, (RECT{0, 0, 16, 12}));
    QCOMPARE(g.m_image.format(), QImage::Format_ARGB32_Premultiplied);
    // premultiplied: each channel times alpha / 255
    const QRgb pixel = g.m_image.pixel(8, 6);
    QCOMPARE(qAlpha(pixel), alpha);
    const QColor straight = g.m_image.pixelColor(8, 6);
    // With alpha 0 the premultiplied channels are all 0 and the colour cannot be got back, so
    // there is nothing to compare.
    if (alpha > 0) {
        QVERIFY(qAbs(straight.red() - 255) <= 2);
        // Premultiplying rounds, and dividing by a small alpha enlarges the error, so the
        // tolerance grows as alpha falls. At alpha 64, green 100 is stored as 25 and comes back as
        // about 99.6, with 7 allowed; at alpha 128, 3 are allowed.
        QVERIFY(qAbs(straight.green() - 100) <= 2 * 255 / alpha);
    }
    // Reads the stored word itself, without the conversion pixelColor makes. Blue is the low byte
    // of this format and must be 0, as the colour written has none.
    QCOMPARE(reinterpret_cast<const QRgb*>(g.m_image.constScanLine(6))[8] & 0xFF, 0u);   // no blue
    QVERIFY(m_ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
}

// Width and height are limited separately, each to the smaller of drawn and natural size: 400 x
// 300 drawn at 100 x 600 decodes to 100 x 300, and drawn at 800 x 600 it stays at 400 x 300.
void TestGraphics::pictureDecodedToItsPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("PNG, a tenth") << "a.png" << "PNG" << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("PNG, narrower only") << "b.png" << "PNG" << QSize(100, 600) << QSize(100, 300);
    QTest::newRow("PNG, larger than the picture") << "c.png" << "PNG" << QSize(800, 600) << QSize(400, 300);
    QTest::newRow("BMP, a tenth") << "d.bmp" << "BMP" << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("JPEG, a quarter") << "e.jpg" << "JPG" << QSize(100, 75) << QSize(100, 75);
}

// A picture is decoded no larger than it is drawn: its left half red, its right half
// of black and white columns, which the shrunk picture shows as their mean grey.
void TestGraphics::pictureDecodedToItsPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QSize, drawn);
    QFETCH(QSize, decoded);
    QTemporaryDir dir;
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, x < 200 ? qRgb(255, 0, 0) : (x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)));
    const QString path = dir.filePath(name);
    // Quality 100 keeps JPEG losses small enough for the colour limits below.
    QVERIFY(image.save(path, format.toLatin1().constData(), 100));
    m_ui.Clear();
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    QVERIFY(g.LoadImageFile(path, QFileInfo(name).completeBaseName(), QFileInfo(name).suffix(), drawn) != 0);
    QCOMPARE(g.m_image.size(), decoded);
    QCOMPARE(g.m_rcImage, (RECT{0, 0, 400, 300}));   // the natural size stays known
    const int y = decoded.height() / 2;
    // An eighth of the width lies well inside the red half and seven eighths inside the striped
    // half, at each decoded size: at 40 wide these are columns 5 and 35. This keeps both samples
    // away from the border, where the halves mix.
    const QColor red = g.m_image.pixelColor(decoded.width() / 8, y);
    QVERIFY2(red.red() > 240 && red.green() < 20, qPrintable(red.name()));
    const QColor grey = g.m_image.pixelColor(decoded.width() * 7 / 8, y);
    if (decoded != QSize(400, 300))
        QVERIFY2(qAbs(grey.red() - 128) < 24 && qAbs(grey.green() - 128) < 24, qPrintable(grey.name()));

    // a graphic read from a project decodes to its archived place and fills it
    CGraphic placed;
    placed.m_nKind = GRAPHIC_IMAGE;
    // The path and name are set by hand and nothing is loaded here, so the place set below is what
    // goes into the record and what the loading graphic has to decode to.
    placed.m_strImagePath = path;
    placed.m_strImageName = QFileInfo(name).completeBaseName();
    placed.m_strImageExt = QFileInfo(name).suffix();
    placed.m_nImageType = vx::PictureTypeOf(placed.m_strImageExt);
    placed.SetBounds(RECT{10, 10, 10 + drawn.width(), 10 + drawn.height()});
    CGraphic back;
    QCOMPARE(LoadRecord(back, StoreRecord(placed)), qint64(0));
    QCOMPARE(back.m_image.size(), decoded);
    QCOMPARE(back.m_rect, placed.m_rect);
    QImage canvas(900, 700, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // Loading through the manager leaves this flag set, as managerRecordReadsBack checks. This
    // graphic was loaded on its own, so the test sets it before drawing.
    back.m_bReady = true;
    back.Draw(p, 0, 0, QImage());
    p.end();
    // (a PNG no larger than its place shows at its natural size)
    const QColor inside = canvas.pixelColor(10 + decoded.width() / 8, 10 + decoded.height() / 2);
    QVERIFY2(inside.red() > 240 && inside.green() < 20, qPrintable(inside.name()));
    QVERIFY(m_ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
}

// Decoded pictures share a budget: those past it are not decoded, keep their frame
// as an outline and are named together in one message; once pictures are let go the
// budget has room again.
void TestGraphics::picturesPastTheBudgetKeepTheirOutline()
{
    QTemporaryDir dir;
    // room for two pictures of 100 x 100 (40,000 bytes each), not three
    const qint64 previous = vx::SetPictureBudgetBytes(100000);
    // Budget and pictures are shared by the whole program. The guard puts the budget back on every
    // way out, including a failed check, so that later tests are not starved.
    const auto restore = qScopeGuard([previous] { vx::SetPictureBudgetBytes(previous); });
    m_ui.Clear();
    std::vector<std::unique_ptr<CGraphic>> graphics;
    for (int i = 0; i < 4; ++i) {
        // Each file has its own name, as graphics naming the same picture would share one copy and
        // the budget would not fill up.
        const QString png = WritePng(dir.filePath(QStringLiteral("p%1.png").arg(i)), 100, 100, QColor(i * 60, 0, 0));
        auto g = std::make_unique<CGraphic>();
        g->m_nKind = GRAPHIC_IMAGE;
        g->SetBounds(RECT{0, 0, 100, 100});
        QCOMPARE(g->LoadImageFile(png, QStringLiteral("p%1").arg(i), QStringLiteral("png"), QSize(100, 100)),
                 i < 2 ? 1 : 0);
        graphics.push_back(std::move(g));
    }
    // Two pictures of 100 x 100 x 4 bytes. The total is for the whole program, so the check also
    // needs the pictures of earlier tests to have been let go.
    QCOMPARE(vx::PictureBytesHeld(), qint64(80000));
    for (int i = 2; i < 4; ++i) {
        QVERIFY(graphics[size_t(i)]->m_image.isNull());
        QCOMPARE(graphics[size_t(i)]->m_rect, (RECT{0, 0, 100, 100}));
        QImage canvas(120, 120, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        graphics[size_t(i)]->m_bReady = true;
        // The offsets are added to the graphic's place, so its left edge at 0 is drawn in column
        // 10.
        graphics[size_t(i)]->Draw(p, 10, 10, QImage());
        p.end();
        QCOMPARE(canvas.pixelColor(10, 50), QColor(Qt::black));     // the outline
        QCOMPARE(canvas.pixelColor(50, 50), QColor(Qt::white));     // nothing inside
    }
    // no line for each: one message, from the event loop, naming both
    QVERIFY(m_ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
    // The message is sent from the event loop, which QTRY_COMPARE keeps running while it waits.
    // The short wait further down gives a second message the chance to turn up before the count is
    // checked again.
    QTRY_COMPARE(m_ui.Messages().size(), 1);
    QVERIFY(m_ui.Messages().first().text.contains(QStringLiteral("p2.png")));
    QVERIFY(m_ui.Messages().first().text.contains(QStringLiteral("p3.png")));
    QVERIFY(!m_ui.Messages().first().text.contains(QStringLiteral("p1.png")));
    QTest::qWait(10);
    QCOMPARE(m_ui.Messages().size(), 1);

    // the first picture let go: the third fits now
    graphics[0].reset();
    QCOMPARE(graphics[2]->LoadImageFile(dir.filePath("p2.png"), "p2", "png", QSize(100, 100)), 1);
    QCOMPARE(vx::PictureBytesHeld(), qint64(80000));
}

// A reader without scaled decode (BMP, GIF) holds the whole picture while it decodes,
// however small the graphic: one whose whole size would pass the budget is refused
// from its header, as a picture past the budget is, while a PNG of the same size is
// read row by row and shrunk.
void TestGraphics::wholeDecodesWithinTheBudget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("shown");
    // budget 100,000 bytes; drawn at 20 x 20 (1,600 bytes)
    QTest::newRow("BMP whole past the budget") << "big.bmp" << 200 << false;
    // At four bytes a pixel the whole picture takes 150 x 150 x 4 = 90,000 bytes, which fits,
    // while a side of 200 takes 160,000, which does not.
    QTest::newRow("BMP whole within it") << "small.bmp" << 150 << true;
    QTest::newRow("PNG whole past the budget") << "big.png" << 200 << true;
}

void TestGraphics::wholeDecodesWithinTheBudget()
{
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const qint64 previous = vx::SetPictureBudgetBytes(100000);
    const auto restore = qScopeGuard([previous] { vx::SetPictureBudgetBytes(previous); });
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 0));
    const QString path = dir.filePath(name);
    QVERIFY(image.save(path));
    m_ui.Clear();
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    g.SetBounds(RECT{0, 0, 20, 20});
    const QFileInfo info(path);
    QCOMPARE(g.LoadImageFile(path, info.completeBaseName(), info.suffix(), QSize(20, 20)), shown ? 1 : 0);
    QCOMPARE(g.m_image.isNull(), !shown);
    QCOMPARE(g.m_image.size(), shown ? QSize(20, 20) : QSize(0, 0));
    if (shown) {
        QCOMPARE(g.m_image.pixelColor(10, 10), QColor(0, 160, 0));
        return;
    }
    QCOMPARE(g.m_rect, (RECT{0, 0, 20, 20}));   // its outline stays
    QTRY_COMPARE(m_ui.Messages().size(), 1);
    QVERIFY(m_ui.Messages().first().text.contains(name));
    // The figure is what decoding needs at its peak, not what the result takes up: 160,000 bytes
    // for this BMP, although the picture drawn would need only 1,600.
    QCOMPARE(vx::PictureDecodeBytes(path, QSize(20, 20)), qint64(side) * side * 4);
}

// Graphics showing one BMP at several sizes were each given a decode of the whole
// file: one decode now serves every size while the project is read. The file is
// changed behind the reader's back (same length, same time): the sizes asked for
// before the event loop runs still show the first decode, a later one the new file.
void TestGraphics::wholeDecodeServesEverySize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tank.bmp"));
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(200, 0, 0));
    QVERIFY(image.save(path));
    // Taken before the file is rewritten, and put back afterwards. With the same length as well,
    // as a BMP of the same size and format has, neither mark gives the change away.
    const QDateTime written = QFileInfo(path).lastModified();
    const auto load = [&](QSize drawn) {
        auto g = std::make_unique<CGraphic>();
        g->m_nKind = GRAPHIC_IMAGE;
        g->SetBounds(RECT{0, 0, drawn.width(), drawn.height()});
        g->LoadImageFile(path, QStringLiteral("tank"), QStringLiteral("bmp"), drawn);
        return g;
    };
    const auto first = load(QSize(30, 20));
    QCOMPARE(first->m_image.size(), QSize(30, 20));

    image.fill(QColor(0, 0, 200));
    QVERIFY(image.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time must be set after the new picture has been written, as writing moves it, and the
    // file has to be open for that.
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    for (const QSize drawn : {QSize(40, 30), QSize(60, 45), QSize(120, 90)}) {
        const auto g = load(drawn);
        QCOMPARE(g->m_image.size(), drawn);
        // Red is the first content. Blue here would mean that the file had been decoded again for
        // this size.
        QCOMPARE(g->m_image.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(200, 0, 0));
    }
    QCoreApplication::processEvents();   // the read is over: the whole decode goes
    // This size has not been asked for before, so no picture already made at that size can answer
    // the request.
    const auto later = load(QSize(50, 40));
    QCOMPARE(later->m_image.pixelColor(25, 20), QColor(0, 0, 200));
}

// A project copied elsewhere with its pictures beside it finds them there, as it
// finds its replay files: a stored path that is gone falls back to the file name
// beside the project, and a relative path is taken from the project's folder.
void TestGraphics::picturesFoundBesideTheProject_data()
{
    // The result tells how the picture was found: 1 by the stored path, taken from the project
    // folder if it is relative, 2 by the name beside the project, 0 not at all. In the relative
    // row the name is a different one, so only the path can lead to the file.
    QTest::addColumn<QString>("path");     // as stored; "@" stands for the project folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("found");    // below the project folder; empty: none
    QTest::newRow("old full path") << "/gone/old project/valve.png" << "valve" << 2 << "valve.png";
    QTest::newRow("full path still there") << "@/parts/valve.png" << "valve" << 1 << "parts/valve.png";
    QTest::newRow("relative path") << "parts/valve.png" << "other" << 1 << "parts/valve.png";
    QTest::newRow("name reaching out") << "/gone/pump.png" << "../outside/pump" << 0 << "";
    QTest::newRow("nothing beside") << "/gone/pump.png" << "pump" << 0 << "";
}

// Checks the search by itself through LocatePicture, then the load that rests on it; both must
// give the same result for a row.
void TestGraphics::picturesFoundBesideTheProject()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, found);
    QTemporaryDir root;
    const QString project = root.filePath(QStringLiteral("new place"));
    QVERIFY(QDir().mkpath(project + "/parts") && QDir().mkpath(root.filePath("outside")));
    // The three pictures differ in width (12, 14 and 16), so the width of the loaded image tells
    // which file was used.
    WritePng(project + "/valve.png", 12, 10, Qt::red);
    WritePng(project + "/parts/valve.png", 14, 10, Qt::green);
    // This file does exist where the name with ".." points. The row fails because such a name is
    // refused, not because there is nothing to find.
    WritePng(root.filePath("outside/pump.png"), 16, 10, Qt::blue);
    const QString previous = vx::ProjectFolder();
    vx::SetProjectFolder(project);
    const auto restore = qScopeGuard([previous] { vx::SetProjectFolder(previous); });
    path.replace(QLatin1Char('@'), project);

    QString located;
    QCOMPARE(vx::LocatePicture(path, name, QStringLiteral("png"), &located), result);
    QCOMPARE(located, found.isEmpty() ? QString() : QDir(project).filePath(found));
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    QCOMPARE(g.LoadImageFile(path, name, QStringLiteral("png")), result);
    QCOMPARE(g.m_bFileMissing, result == 0);
    if (result != 0) {
        QCOMPARE(g.m_strImagePath, path);   // the stored strings stay as they were
        QCOMPARE(g.m_image.width(), found.startsWith("parts") ? 14 : 12);
    }
}

// A graphic read from a project keeps its archived place whether or not its picture is found,
// unlike a direct load without a size, which takes the natural size.
void TestGraphics::missingPictureAfterArchiveKeepsPlace()
{
    QTemporaryDir dir;
    const QString png = WritePng(dir.filePath("p.png"), 8, 8, Qt::blue);
    for (qint32 kind : {GRAPHIC_IMAGE, GRAPHIC_LIBRARY_IMAGE}) {
        CGraphic g;
        g.m_nKind = kind;
        g.SetTextAlignment(0, 0);   // loading derives the format from the alignments
        QCOMPARE(g.LoadImageFile(png, "p", "png"), 1);
        // Has to follow the load, which has just set the place to the picture's natural 8 x 8.
        g.SetBounds(RECT{40, 40, 140, 90});
        const QByteArray bytes = StoreRecord(g);
        CGraphic back;
        LoadRecord(back, bytes);
        QCOMPARE(back.m_rect, (RECT{40, 40, 140, 90}));
        QVERIFY(!back.m_image.isNull());   // kind 4 loads its picture like kind 3
        QVERIFY(QFile::remove(png));
        // The first two graphics still hold the decoded picture at this point. Even so, a graphic
        // whose file is gone must be marked as missing.
        CGraphic missing;
        LoadRecord(missing, bytes);
        QVERIFY(missing.m_bFileMissing);
        QCOMPARE(missing.m_rect, (RECT{40, 40, 140, 90}));
        // Saving a project while its picture is missing must lose nothing, so that the picture
        // shows again once the file is back.
        QCOMPARE(StoreRecord(missing), bytes);
        // The file was removed above, and the next kind needs it again.
        WritePng(png, 8, 8, Qt::blue);
    }
}

void TestGraphics::exportCopiesOnlyPictures()
{
    QTemporaryDir source, target;
    const QString png = WritePng(source.filePath("logo.png"), 4, 4, Qt::green);
    CGraphic g;
    g.m_nKind = GRAPHIC_ELLIPSE;
    g.m_strImagePath = png;
    g.m_strImageName = "logo";
    g.m_strImageExt = "png";
    // The kind decides, not the strings: an ellipse that carries a path and name is not exported.
    QCOMPARE(g.ExportImageFile(target.path()), 0);
    g.m_nKind = GRAPHIC_IMAGE;
    QCOMPARE(g.ExportImageFile(target.path()), 1);
    QVERIFY(QFile::exists(target.filePath("logo.png")));

    // a name from a file never leaves the chosen folder: only its bare name is used
    QDir(target.path()).mkdir("inner");
    // Taken literally, this name would put the file one level up, in the target folder itself. The
    // two checks below look in both places.
    g.m_strImageName = "../escape";
    QCOMPARE(g.ExportImageFile(target.filePath("inner")), 1);
    QVERIFY(QFile::exists(target.filePath("inner/escape.png")));
    QVERIFY(!QFile::exists(target.filePath("escape.png")));

    m_ui.Clear();
    // A source that is gone gives 0 and one message that names the picture by its stored name, not
    // by its path.
    g.m_strImagePath = source.filePath("none.png");
    g.m_strImageName = "none";
    QCOMPARE(g.ExportImageFile(target.path()), 0);
    QCOMPARE(m_ui.Messages().size(), 1);
    QVERIFY(m_ui.Messages().first().text.startsWith(QStringLiteral("The image: none could not be found.")));
}

// The first argument sets the direction: true copies from the other graphic into this one, false
// from this one into the other. The last argument tells whether the bound objects go along.
void TestGraphics::copySettings()
{
    CGraphic a;
    a.m_strText = "T";
    a.m_nKind = GRAPHIC_TEXT;
    a.m_nTextSize = 22;
    a.m_crSecond = 0x123456;
    a.m_nReservedTable[0][3] = 9;
    a.SetBounds(RECT{1, 2, 30, 40});
    auto* bound = new CGraphicBoundObject;
    bound->id = 4;
    bound->m_strSecond = "x";
    a.m_boundObjects.AddTail(bound);
    CGraphic b;
    b.CopySettings(true, a, true);
    QCOMPARE(b.m_strText, QStringLiteral("T"));
    QCOMPARE(b.m_nTextSize, 22);
    QCOMPARE(b.m_font.pixelSize(), 22);
    QCOMPARE(b.m_crSecond, COLORREF(0x123456));
    QCOMPARE(b.m_nReservedTable[0][3], 9);
    // The frames go with the place: the outer frame is 1 - 5, 2 - 5, 30 + 5 and 40 + 5.
    QCOMPARE(b.m_rcOuter, (RECT{-4, -3, 35, 45}));
    QCOMPARE(b.m_boundObjects.GetCount(), 1);
    QCOMPARE(b.m_boundObjects.FirstAs<CGraphicBoundObject>()->m_strSecond, QStringLiteral("x"));
    // The bound object has to be a copy with the same contents. If both lists held the same
    // object, changing or removing it through one graphic would affect the other.
    QVERIFY(b.m_boundObjects.First() != bound);
    CGraphic c;
    a.CopySettings(false, c, false);
    QCOMPARE(c.m_boundObjects.GetCount(), 0);
    QCOMPARE(c.m_nTextSize, 22);
}

// The edges of the whole selection are the guide, not the first graphic. The two span 0 to 130
// across and 0 to 60 down, so aligning right moves both right edges to 130 and aligning at the
// bottom moves both lower edges to 60. Sizes stay the same.
void TestGraphics::align_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<RECT>("first");
    QTest::addColumn<RECT>("second");
    QTest::newRow("left") << 1 << RECT{0, 0, 50, 20} << RECT{0, 40, 30, 60};
    QTest::newRow("right") << 2 << RECT{80, 0, 130, 20} << RECT{100, 40, 130, 60};
    QTest::newRow("top") << 3 << RECT{0, 0, 50, 20} << RECT{100, 0, 130, 20};
    QTest::newRow("bottom") << 4 << RECT{0, 40, 50, 60} << RECT{100, 40, 130, 60};
    // the centre commands put the top or left edges on the centre line
    QTest::newRow("vertical centre") << 5 << RECT{0, 30, 50, 50} << RECT{100, 30, 130, 50};
    // The centre line is the middle of the whole span, (0 + 130) / 2 = 65 across and, in the row
    // above, (0 + 60) / 2 = 30 down.
    QTest::newRow("horizontal centre") << 6 << RECT{65, 0, 115, 20} << RECT{65, 40, 95, 60};
    QTest::newRow("unknown mode") << 9 << RECT{0, 0, 50, 20} << RECT{100, 40, 130, 60};
}

void TestGraphics::align()
{
    QFETCH(int, mode);
    QFETCH(RECT, first);
    QFETCH(RECT, second);
    CGraphicMgr mgr;
    CGraphic* a = Add(mgr, RECT{0, 0, 50, 20});
    CGraphic* b = Add(mgr, RECT{100, 40, 130, 60});
    QCOMPARE(mgr.AlignSelected(mode), 0);
    QCOMPARE(a->m_rect, first);
    QCOMPARE(b->m_rect, second);
    // Moving a graphic must take its frames along, or the handles and the hit test would stay at
    // the old place.
    QCOMPARE(b->m_rcInner.left, second.left + 5);
}

// The outermost graphics stay and the gaps between become equal. For starts 0, 50 and 90 with a
// size of 10, the span of 100 less 30 leaves 70, so each gap is 35 and the middle one starts at 0
// + 10 + 35 = 45. The order is by position, while the results are listed in the order of adding.
void TestGraphics::distribute_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("vertical, by top edge") << true << QList<int>{90, 0, 50} << QList<int>{90, 0, 45};
    QTest::newRow("horizontal") << false << QList<int>{0, 50, 90} << QList<int>{0, 45, 90};
    // The three overlap, so the span of 14 less 30 leaves no room. They are spread with a gap of 1
    // instead, which pushes the last one out from 4 to 22.
    QTest::newRow("crowded: space raised to n") << true << QList<int>{0, 2, 4} << QList<int>{0, 11, 22};
    QTest::newRow("one graphic changes nothing") << true << QList<int>{30} << QList<int>{30};
}

void TestGraphics::distribute()
{
    QFETCH(bool, vertical);
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, expected);
    CGraphicMgr mgr;
    QList<CGraphic*> graphics;
    for (int s : starts)
        graphics.append(Add(mgr, vertical ? RECT{0, s, 10, s + 10} : RECT{s, 0, s + 10, 10}));
    mgr.AlignSelected(vertical ? CGraphicMgr::DISTRIBUTE_VERT : CGraphicMgr::DISTRIBUTE_HORZ);
    for (int i = 0; i < graphics.size(); ++i) {
        const RECT& r = graphics[i]->m_rect;
        QCOMPARE(vertical ? r.top : r.left, expected[i]);
        QCOMPARE(r.Width(), 10);
        QCOMPARE(r.Height(), 10);
    }
}

// The first graphic selected gives the size, and the others change their right or lower edge while
// left and top stay. The result counts the selected graphics including that first one, so it is 2
// here, and 0 with nothing selected.
void TestGraphics::sameSize()
{
    CGraphicMgr mgr;
    QCOMPARE(mgr.MakeSameWidth(), 0);
    CGraphic* a = Add(mgr, RECT{0, 0, 50, 20});
    CGraphic* b = Add(mgr, RECT{100, 40, 130, 100});
    // Not selected, so it must be left out of the counts that follow.
    Add(mgr, RECT{200, 200, 210, 210}, false);
    QCOMPARE(mgr.MakeSameWidth(), 2);
    QCOMPARE(b->m_rect, (RECT{100, 40, 150, 100}));
    QCOMPARE(mgr.MakeSameHeight(), 2);
    QCOMPARE(b->m_rect, (RECT{100, 40, 150, 60}));
    b->SetBounds(RECT{1, 1, 2, 2});
    QCOMPARE(mgr.MakeSameSize(), 2);
    QCOMPARE(b->m_rect, (RECT{1, 1, 51, 21}));
    QCOMPARE(a->m_rect, (RECT{0, 0, 50, 20}));
}

void TestGraphics::deleteAndTexts()
{
    CGraphicMgr mgr;
    CGraphic* a = Add(mgr, RECT{0, 0, 5, 5});
    CGraphic* b = Add(mgr, RECT{0, 0, 5, 5});
    a->m_strText = "a";
    b->m_strText = "b";
    // -1 keeps the vertical alignment that Add set to 0, and 2 for the horizontal gives 0x40012.
    mgr.SetTextAlignment(2, -1);
    QCOMPARE(a->m_nTextFormat, 0x40012);
    // False as the second argument takes the graphic out of the selection, so the next call clears
    // the text of the other one alone.
    mgr.Select(b, false, false, false);
    mgr.ClearSelectedText();
    QVERIFY(a->m_strText.isEmpty());
    QCOMPARE(b->m_strText, QStringLiteral("b"));
    mgr.Select(b, true, false, false);
    QCOMPARE(mgr.DeleteGraphic(b), 1);
    // Both were selected before the delete. The deleted graphic must leave the selection too, or
    // the selection would go on pointing at an object that is no longer in the manager.
    QCOMPARE(mgr.m_selection.GetCount(), 1);
    QCOMPARE(mgr.DeleteGraphic(nullptr), 1);
}

void TestGraphics::managerRecordReadsBack()
{
    CGraphicMgr mgr;
    CGraphic* a = Add(mgr, RECT{0, 0, 5, 5});
    a->m_nKind = GRAPHIC_ELLIPSE;
    Add(mgr, RECT{10, 10, 50, 50})->m_strText = "two";
    const QByteArray bytes = StoreRecord(mgr);
    CGraphicMgr back;
    QCOMPARE(LoadRecord(back, bytes), 0);
    QCOMPARE(back.GetCount(), 2);
    QVERIFY(back.m_graphics.FirstAs<CGraphic>()->m_bReady);
    QCOMPARE(StoreRecord(back), bytes);
    QByteArray damaged = bytes;
    const qint32 tooMany = 3;
    // The manager's record begins with the number of graphics. It now says three while two follow,
    // so the reader runs out of data and must refuse the record.
    std::memcpy(damaged.data(), &tooMany, 4);
    CGraphicMgr refused;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(refused, damaged));
}

// Three looks, each with and without the selection, as the fill must not depend on whether the
// graphic is selected.
void TestGraphics::rectangleFillShowsUnselected_data()
{
    QTest::addColumn<int>("look");   // 0 plain, 1 automatic gradient, 2 two colours
    QTest::addColumn<bool>("selected");
    for (int look = 0; look < 3; ++look)
        for (bool selected : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QStringList{"plain", "auto gradient", "two colours"}[look],
                                                                  selected ? "selected" : "unselected")))
                << look << selected;
}

// The outline took the canvas's white brush: a rectangle's fill showed only while
// it was selected (the selection drawing happened to clear the brush).
void TestGraphics::rectangleFillShowsUnselected()
{
    QFETCH(int, look);
    QFETCH(bool, selected);
    const COLORREF fill = 0x3C8C28;   // green, away from white and black
    CGraphic g;
    g.m_nKind = GRAPHIC_RECTANGLE;
    g.SetStyle(RECT{20, 20, 120, 80}, fill, 0x000000, 1, false);
    g.m_bAutoGradient = look == 1;
    g.m_bTwoColourGradient = look == 2;
    g.m_crSecond = 0x202080;
    g.m_bSelected = selected;
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The pen and brush set here
        // are the state that Draw has to replace with its own: a shape filled with the leftover
        // brush would be white at the centre.
        QPainter painter(&image);
        // what the canvas leaves set when it draws the graphics
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        g.Draw(painter, 0, 0, QImage());
    }
    // The middle of the rectangle, (20 + 120) / 2 and (20 + 80) / 2. Only the plain look has a
    // known colour there; for the gradients it is enough that the centre is not white.
    const QColor centre = image.pixelColor(70, 50);
    QVERIFY2(centre != QColor(Qt::white), qPrintable(centre.name()));
    if (look == 0)
        QCOMPARE(centre, vx::ToQColor(fill));
    QCOMPARE(image.pixelColor(20, 50), QColor(Qt::black));   // the outline
}

// Supplies main with an application object, whose event loop the tests with delayed messages
// depend on. The .moc file has to be included after the class because a Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TestGraphics)
#include "tst_graphics.moc"
