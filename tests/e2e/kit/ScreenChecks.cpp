/*
 * Finds things on screenshots by exact pixel comparison. Reference pictures are rendered in the
 * test itself from image lists or icon files, then PictureAt compares one at a single position and
 * FindPicture tries the positions of an area. Screens must have 32 bits per pixel, as the scan
 * lines are read as QRgb values.
 */
#include "ScreenChecks.h"

#include "drawing/ImageLists.h"
#include "platform/Color.h"

#include <QIcon>
#include <QPainter>

namespace xkit {

namespace {

// The overlay's title strips are filled with this colour; a run this long is no accident.
constexpr int kStripRun = 40;

} // namespace

QRect FindCanvasView(const QImage& screen, const QRect& window)
{
    const QRgb strip = vx::ToQColor(CStatusOverlay::kTop).rgb();
    const QRect area = window & screen.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            // The alpha byte is masked off, so only the colour counts. A single differing pixel
            // sets the run back to 0.
            run = (line[x] & 0xFFFFFF) == (strip & 0xFFFFFF) ? run + 1 : 0;
            if (run == kStripRun) {
                // the strip starts inside the two-pixel sunken edge, two rows down
                const int left = x - kStripRun + 1 - 2;
                // With the strip starting at x = 302, the run reaches 40 at x = 341, and 341 - 40
                // + 1 - 2 gives a left edge of 300.
                return QRect(QPoint(left, y - 2), QPoint(area.right(), area.bottom()));
            }
        }
    }
    return QRect();
}

OverlayLayout::OverlayLayout(int width)
{
    overlay.Initialize(nullptr, nullptr, RECT{0, 0, width, CStatusOverlay::kHeight});
}

QImage ListPicture(int list, int index)
{
    const QImage& first = vx::ImageList(list).value(index);
    // An index without an image gives a transparent 16 x 16 picture, which PictureAt matches
    // nowhere.
    QImage picture(first.isNull() ? QSize(16, 16) : first.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    vx::DrawListImage(painter, list, index, 0, 0);
    return picture;
}

QImage IconPicture(const QString& svgPath, int size)
{
    return QIcon(svgPath).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool PictureAt(const QImage& screen, const QImage& picture, QPoint at)
{
    int compared = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                continue;
            const QPoint p = at + QPoint(x, y);
            if (!screen.rect().contains(p) || (screen.pixel(p) & 0xFFFFFF) != (line[x] & 0xFFFFFF))
                return false;
            ++compared;
        }
    }
    // A picture without opaque pixels would otherwise match everywhere.
    return compared > 0;
}

QPoint FindPicture(const QImage& screen, const QImage& picture, const QRect& area)
{
    const QRect r = area & screen.rect();
    // The picture has to fit wholly inside the area: 16 pixels wide in columns 0 to 99, the last
    // start is 84.
    for (int y = r.top(); y + picture.height() <= r.bottom() + 1; ++y)
        for (int x = r.left(); x + picture.width() <= r.right() + 1; ++x)
            if (PictureAt(screen, picture, QPoint(x, y)))
                return QPoint(x, y);
    return QPoint();
}

bool ColourNear(const QImage& screen, QPoint at, QRgb expected, int tolerance)
{
    if (!screen.rect().contains(at))
        return false;
    const QRgb c = screen.pixel(at);
    return qAbs(qRed(c) - qRed(expected)) <= tolerance && qAbs(qGreen(c) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(c) - qBlue(expected)) <= tolerance;
}

QString Describe(const QImage& screen, QPoint at)
{
    if (!screen.rect().contains(at))
        return QStringLiteral("(%1,%2) off the screen").arg(at.x()).arg(at.y());
    return QStringLiteral("(%1,%2) is #%3").arg(at.x()).arg(at.y()).arg(screen.pixel(at) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace xkit
