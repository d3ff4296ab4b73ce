// The live canvas's own pixel work against what the painter does: a blend of a
// premultiplied layer equals QPainter's source-over exactly, cut to both images, and
// queued runs equal the same calls one by one;
// the painted and opaque cells of a layer are the ones holding such pixels; the
// changed cells of a layer drawn anew are the ones holding a differing pixel.

#include "canvas/PixelBlend.h"

#include <QPainter>
#include <QtTest>
#include <vector>

namespace {

// A layer with every kind of pixel: clear, opaque, and antialiased edges of text and shapes.
QImage Layer(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 40, 90, 150));
    p.setPen(QPen(QColor(10, 200, 30), 3));
    p.drawEllipse(QRectF(3.5, 4.5, w * 0.7, h * 0.6));
    p.fillRect(QRect(w / 2, h / 2, w / 4, h / 4), QColor(0, 0, 255));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("42.7 Roll"));
    return image;
}

QImage Canvas(QImage::Format format)
{
    QImage canvas(120, 90, format);
    QPainter p(&canvas);
    QLinearGradient ramp(0, 0, 120, 90);
    ramp.setColorAt(0, QColor(250, 240, 10));
    ramp.setColorAt(1, QColor(5, 60, 200));
    p.fillRect(canvas.rect(), ramp);
    return canvas;
}

} // namespace

class TestPixelBlend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blendEqualsThePainters_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("source");
        const int rgb = QImage::Format_RGB32;
        const int argb = QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("whole layer inside") << rgb << QPoint(10, 7) << QRect(0, 0, 61, 47);
        QTest::newRow("odd part, odd width") << rgb << QPoint(33, 20) << QRect(5, 3, 37, 29);
        QTest::newRow("past the right and bottom") << rgb << QPoint(90, 70) << QRect(0, 0, 61, 47);
        QTest::newRow("past the left and top") << rgb << QPoint(-20, -9) << QRect(0, 0, 61, 47);
        QTest::newRow("source beyond the layer") << rgb << QPoint(4, 4) << QRect(40, 30, 50, 50);
        QTest::newRow("premultiplied canvas") << argb << QPoint(12, 5) << QRect(1, 2, 59, 44);
    }

    void blendEqualsThePainters()
    {
        QFETCH(int, format);
        QFETCH(QPoint, at);
        QFETCH(QRect, source);
        const QImage layer = Layer(61, 47);
        QImage painted = Canvas(QImage::Format(format));
        QImage blended = painted.copy();
        {
            QPainter p(&painted);
            p.drawImage(at, layer, source);
        }
        vx::BlendOver(blended, at, layer, source);
        QCOMPARE(blended, painted);
    }

    // Queued copies and blends give what the same calls give one by one, in order:
    // overlapping runs, runs cut by either image and runs with nothing left.
    void queuedRunsEqualOneByOne()
    {
        const QImage layer = Layer(61, 47);
        const QImage base = Canvas(QImage::Format_RGB32);
        const std::vector<vx::PixelRun> runs = {
            {&base, QPoint(0, 0), QRect(0, 0, 120, 90), false},
            {&layer, QPoint(10, 7), QRect(0, 0, 61, 47), true},
            {&base, QPoint(20, 16), QRect(20, 16, 24, 8), false},    // a copy under what was blended
            {&layer, QPoint(16, 12), QRect(8, 8, 24, 16), true},     // blended again over it
            {&layer, QPoint(100, 80), QRect(0, 0, 40, 40), true},    // past the right and bottom
            {&layer, QPoint(-8, -5), QRect(0, 0, 30, 20), false},    // past the left and top
            {&layer, QPoint(5, 5), QRect(70, 50, 8, 8), true},       // beyond the layer: nothing
            {&base, QPoint(130, 2), QRect(0, 0, 8, 8), false},       // beyond the canvas: nothing
        };
        QImage queued(120, 90, QImage::Format_RGB32);
        queued.fill(Qt::black);
        QImage single = queued.copy();
        vx::RunAll(queued, runs);
        const auto oneByOne = [&](QImage& into) {
            for (const vx::PixelRun& run : runs) {
                if (run.blend)
                    vx::BlendOver(into, run.to, *run.src, run.from);
                else
                    vx::CopyRect(into, run.to, *run.src, run.from);
            }
        };
        oneByOne(single);
        QCOMPARE(queued, single);
        QImage painted = Canvas(QImage::Format_RGB32);
        {
            QPainter p(&painted);
            p.drawImage(QPoint(10, 7), layer);
        }
        QCOMPARE(queued.copy(60, 40, 10, 10), painted.copy(60, 40, 10, 10));   // untouched by later runs
        // runs with nothing left leave a layer that shares its pixels shared (no copy of it),
        // where one with something left writes into a copy of its own
        QImage shared = queued;
        vx::RunAll(shared, {runs[6], runs[7]});
        QCOMPARE(shared.constBits(), queued.constBits());
        vx::RunAll(shared, {runs[2]});
        QVERIFY(shared.constBits() != queued.constBits());
        QCOMPARE(queued, single);
        // a shared layer over memory of a wider stride: its copy for writing is laid out
        // anew, and the runs land where they belong in it
        const qsizetype wide = 120 * 4 + 64;
        std::vector<uchar> memory(size_t(wide) * 90, 0);
        for (const bool queue : {true, false}) {
            QImage outer(memory.data(), 120, 90, wide, QImage::Format_RGB32);
            outer.fill(Qt::black);
            QImage layout = outer;
            if (queue)
                vx::RunAll(layout, runs);
            else
                oneByOne(layout);
            QVERIFY(layout.bytesPerLine() != wide);
            QCOMPARE(layout, single);
            QImage black(120, 90, QImage::Format_RGB32);
            black.fill(Qt::black);
            QCOMPARE(outer, black);   // the memory it shared left as it was
        }
    }

    void cellsHoldingPaintAndOpaquePixels()
    {
        // 21 x 13: three columns and two rows of 8-pixel cells, the last ones cut
        QImage image(21, 13, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixel(9, 2, qRgba(0, 0, 0, 1));   // a faint pixel paints its cell
        for (int y = 8; y < 13; ++y)
            for (int x = 16; x < 21; ++x)
                image.setPixel(x, y, qRgba(255, 0, 0, 255));   // the cut corner cell, opaque
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, qRgba(0, 0, 255, 255));
        image.setPixel(7, 7, qRgba(0, 0, 100, 254));   // one pixel short of opaque
        std::vector<bool> cells;
        std::vector<bool> opaque;
        int columns = 0;
        const QRect bounds = vx::MarkPaintedCells(image, 8, cells, columns, &opaque);
        QCOMPARE(columns, 3);
        QCOMPARE(cells, (std::vector<bool>{true, true, false, false, false, true}));
        QCOMPARE(opaque, (std::vector<bool>{false, false, false, false, false, true}));
        QCOMPARE(bounds, image.rect());

        QImage clear(10, 10, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        QVERIFY(vx::MarkPaintedCells(clear, 8, cells, columns).isEmpty());
        QCOMPARE(cells, std::vector<bool>(4, false));
    }

    void cellsWhereTwoLayersDiffer_data()
    {
        QTest::addColumn<QList<QPoint>>("changed");
        QTest::addColumn<QRect>("within");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QList<bool>>("cells");
        const QRect all(0, 0, 21, 13);
        QTest::newRow("equal") << QList<QPoint>{} << all << QRect() << QList<bool>{};
        QTest::newRow("one pixel in the cut corner cell")
            << QList<QPoint>{{20, 12}} << all << QRect(16, 8, 5, 5) << QList<bool>{true};
        QTest::newRow("two apart, the cell between them equal")
            << QList<QPoint>{{1, 1}, {17, 2}} << all << QRect(0, 0, 21, 8) << QList<bool>{true, false, true};
        QTest::newRow("a row of cells apart")
            << QList<QPoint>{{9, 0}, {9, 12}} << all << QRect(8, 0, 8, 13) << QList<bool>{true, true};
        QTest::newRow("outside the area is not looked at")
            << QList<QPoint>{{1, 1}, {17, 10}} << QRect(8, 0, 13, 13) << QRect(16, 8, 5, 5) << QList<bool>{true};
        QTest::newRow("area starting inside a cell")
            << QList<QPoint>{{9, 9}} << QRect(9, 9, 3, 3) << QRect(8, 8, 8, 5) << QList<bool>{true};
    }

    void cellsWhereTwoLayersDiffer()
    {
        QFETCH(QList<QPoint>, changed);
        QFETCH(QRect, within);
        QFETCH(QRect, bounds);
        QFETCH(QList<bool>, cells);
        const QImage before = Layer(21, 13);
        QImage after = before;
        for (const QPoint& at : changed)
            after.setPixel(at, after.pixel(at) ^ 0x00010000u);   // one step of red, alpha kept
        std::vector<bool> found{true};
        QCOMPARE(vx::MarkDifferingCells(after, before, 8, within, found), bounds);
        QCOMPARE(QList<bool>(found.begin(), found.end()), cells);
    }

    // A layer wide enough for many cells, areas cut anywhere, with and without the
    // marks of the layer shown: the cells found and the marks made are those a
    // pixel-by-pixel look gives.
    void cellsThatDifferAcrossAWideLayer_data()
    {
        QTest::addColumn<QRect>("within");
        QTest::addColumn<bool>("marks");
        QTest::newRow("whole layer, marked") << QRect(0, 0, 83, 29) << true;
        QTest::newRow("whole layer") << QRect(0, 0, 83, 29) << false;
        QTest::newRow("cells' corner, cut right and bottom") << QRect(8, 16, 61, 11) << false;
        QTest::newRow("cut on every side") << QRect(3, 5, 70, 17) << false;
        QTest::newRow("inside one cell") << QRect(17, 9, 5, 4) << false;
    }

    void cellsThatDifferAcrossAWideLayer()
    {
        QFETCH(QRect, within);
        QFETCH(bool, marks);
        const QImage before = Layer(83, 29);
        QImage after = before.copy();
        // changes in scattered cells, on cells' edges, in the cut last column and row
        // and in cells that were clear
        const QPoint at[] = {{0, 0}, {7, 7}, {8, 0}, {31, 12}, {40, 20}, {63, 3}, {64, 28}, {80, 15}, {82, 28}, {19, 10}};
        for (const QPoint& p : at)
            after.setPixel(p, after.pixel(p) ^ 0x01000100u);
        for (int x = 44; x < 52; ++x)   // a cell cleared whole
            for (int y = 8; y < 16; ++y)
                after.setPixel(x, y, 0);
        const QRect r = within & after.rect();
        QRect expected;
        int differing = 0;
        for (int cy = r.top() / 8; cy * 8 <= r.bottom(); ++cy)
            for (int cx = r.left() / 8; cx * 8 <= r.right(); ++cx) {
                const QRect cellArea = QRect(cx * 8, cy * 8, 8, 8) & r;
                bool differs = false;
                for (int y = cellArea.top(); y <= cellArea.bottom() && !differs; ++y)
                    for (int x = cellArea.left(); x <= cellArea.right(); ++x)
                        differs |= after.pixel(x, y) != before.pixel(x, y);
                if (differs) {
                    expected |= QRect(cx * 8, cy * 8, 8, 8);
                    ++differing;
                }
            }
        expected &= after.rect();
        std::vector<bool> painted;
        std::vector<bool> opaque;
        int columns = 0;
        vx::MarkPaintedCells(before, 8, painted, columns, &opaque);
        std::vector<bool> found;
        QCOMPARE(vx::MarkDifferingCells(after, before, 8, within, found, marks ? &painted : nullptr,
                                        marks ? &opaque : nullptr),
                 expected);
        QCOMPARE(int(std::count(found.begin(), found.end(), true)), differing);
        if (marks) {
            std::vector<bool> fresh;
            std::vector<bool> freshOpaque;
            vx::MarkPaintedCells(after, 8, fresh, columns, &freshOpaque);
            QCOMPARE(painted, fresh);
            QCOMPARE(opaque, freshOpaque);
        }
    }

    void meetIsTheIntersection()
    {
        const QRect a(10, 20, 30, 40);
        const QRect cases[] = {QRect(0, 0, 5, 5),     QRect(39, 59, 10, 10), QRect(40, 20, 5, 5), QRect(15, 25, 5, 5),
                               QRect(0, 0, 100, 100), QRect(12, 0, 0, 80),   QRect(),             QRect(-5, 30, 16, 2)};
        // (an empty intersection only needs to be empty)
        const auto same = [](const QRect& meet, const QRect& qt) { return qt.isEmpty() ? meet.isEmpty() : meet == qt; };
        for (const QRect& b : cases) {
            const QString at = QStringLiteral("%1,%2 %3x%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
            QVERIFY2(same(vx::Meet(a, b), a & b), qPrintable(at));
            QVERIFY(same(vx::Meet(b, a), b & a));
        }
    }

    // A layer drawn anew keeps the old one's marks where the two are equal and is
    // marked anew where they differ: the marks then equal the new layer's own.
    void marksFollowTheCellsThatDiffer()
    {
        QImage before(21, 13, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::transparent);
        before.setPixel(2, 2, 0x80402010u);                  // painted, not opaque
        for (int y = 8; y < 13; ++y)                          // the cut corner cell, opaque
            for (int x = 16; x < 21; ++x)
                before.setPixel(x, y, 0xFF102030u);
        before.setPixel(12, 3, 0xFF000000u);                  // a cell that stays as it is
        QImage after = before.copy();
        after.setPixel(2, 2, 0);                              // cleared
        after.setPixel(20, 12, 0x40101010u);                  // no longer opaque
        for (int y = 8; y < 13; ++y)                          // newly opaque
            for (int x = 0; x < 8; ++x)
                after.setPixel(x, y, 0xFFFFFFFFu);
        std::vector<bool> painted;
        std::vector<bool> opaque;
        int columns = 0;
        vx::MarkPaintedCells(before, 8, painted, columns, &opaque);
        std::vector<bool> changed;
        vx::MarkDifferingCells(after, before, 8, after.rect(), changed, &painted, &opaque);
        std::vector<bool> fresh;
        std::vector<bool> freshOpaque;
        const QRect bounds = vx::MarkPaintedCells(after, 8, fresh, columns, &freshOpaque);
        QCOMPARE(painted, fresh);
        QCOMPARE(opaque, freshOpaque);
        QCOMPARE(vx::BoundsOfCells(painted, columns, 8, after.size()), bounds);
    }
};

QTEST_MAIN(TestPixelBlend)
#include "tst_pixelblend.moc"
