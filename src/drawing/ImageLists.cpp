/*
 * Paints the program's small pictures in code and draws them by list id and cell index. The first
 * request for a list goes from ImageList to BuildList, which takes size and count from SpecOf and
 * lets DrawCell pick the painting routine for each cell; the finished list then stays in a static
 * hash. DrawListImage looks a cell up there and draws it as it is, or at another size through
 * ScaledCell, which keeps recent scaled copies for each thread. Coordinates in most painting
 * routines are fixed for the cell size in SpecOf, so a size changed there needs its routine
 * changed too.
 */
#include "drawing/ImageLists.h"

#include "drawing/FontSet.h"

#include <QConicalGradient>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <vector>

namespace vx {
namespace {

struct ListSpec
{
    int width;
    int height;
    int count;
};

// Size and cell count of a list. An unknown id gives all zeros, which makes BuildList return an
// empty list, so drawing from it does nothing.
ListSpec SpecOf(int id)
{
    switch (id) {
    case IMAGES_16: return {16, 16, 112};
    case IMAGES_24: return {24, 24, 64};
    case IMAGES_32: return {32, 32, 16};
    case IMAGES_RUN: return {24, 24, 14};
    case IMAGES_FACES_BORDERED:
    case IMAGES_441:
    case IMAGES_BEZELS:
    case IMAGES_TICKS_BORDERED_LIGHT:
    case IMAGES_TICKS_BORDERED_DARK:
    case IMAGES_FACES_SIMPLE:
    case IMAGES_TICKS_LIGHT:
    case IMAGES_TICKS_DARK:
    case IMAGES_408:
    case IMAGES_SMALL_PAD: return {128, 128, 24};
    case IMAGES_256: return {256, 256, 12};
    case IMAGES_TABS: return {110, 28, 8};
    default: return {0, 0, 0};
    }
}

// A hue of its own for every index, so that generic cells tell apart.
QColor HueOf(int index, int saturation = 150, int value = 210)
{
    // 47 shares no factor with 360, so hues repeat only after 360 indices: index 1 gives 47, index
    // 8 gives 376 - 360 = 16.
    return QColor::fromHsv((index * 47) % 360, saturation, value);
}

void Lamp(QPainter& p, const QRectF& r, const QColor& c)
{
    // The bright centre sits 15 % of the size up and to the left of the middle, so the lamp looks
    // lit from there; for the 11 pixel lamps of Draw16 that is 1.65 pixels.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.15), r.width() * 0.6);
    g.setColorAt(0.0, c.lighter(170));
    g.setColorAt(0.6, c);
    g.setColorAt(1.0, c.darker(160));
    p.setPen(QPen(c.darker(220), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

// A small badge with one of six glyphs: the cells without a fixed meaning.
void Badge(QPainter& p, int index, int size)
{
    // Held as qreal so that the divisions below keep their fractions. At size 16 the plate spans 1
    // to 15 and the inset of 4 leaves the glyph the square from 5 to 11.
    const qreal s = size;
    const QRectF r(1, 1, s - 2, s - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, HueOf(index).lighter(130));
    g.setColorAt(1, HueOf(index).darker(130));
    p.setPen(QPen(HueOf(index).darker(200), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, s / 5, s / 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QRectF in = r.adjusted(s / 4, s / 4, -s / 4, -s / 4);
    switch (index % 6) {
    case 0: p.drawEllipse(in); break;
    case 1: p.drawRect(in); break;
    case 2: p.drawPolygon(QPolygonF({in.bottomLeft(), QPointF(in.center().x(), in.top()), in.bottomRight()})); break;
    case 3:
        p.drawPolygon(QPolygonF({QPointF(in.center().x(), in.top()), QPointF(in.right(), in.center().y()),
                                 QPointF(in.center().x(), in.bottom()), QPointF(in.left(), in.center().y())}));
        break;
    case 4:
        p.drawRect(QRectF(in.left(), in.center().y() - s / 12, in.width(), s / 6));
        p.drawRect(QRectF(in.center().x() - s / 12, in.top(), s / 6, in.height()));
        break;
    default:
        // Three bars rising from a common bottom edge to 1/3, 2/3 and the full height. Each is a
        // quarter of the width wide on a pitch of a third, which leaves the gaps between them.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(in.left() + i * in.width() / 3, in.bottom() - in.height() * (i + 1) / 3,
                              in.width() / 4, in.height() * (i + 1) / 3));
        break;
    }
}

// The numbered cases are cells whose picture has a meaning, so their index must not move; every
// other index gets a generic badge. Each lamp state differs by colour alone.
void Draw16(QPainter& p, int i)
{
    const QRectF lamp(2.5, 2.5, 11, 11);
    switch (i) {
    case 1: // drag line end: arrow head
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x33, 0x66, 0xCC));
        p.drawPolygon(QPolygonF({QPointF(2, 2), QPointF(14, 8), QPointF(2, 14), QPointF(6, 8)}));
        return;
    case 4: // drag line start: ring
        p.setPen(QPen(QColor(0x33, 0x66, 0xCC), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 10, 10));
        return;
    case 8: // tab marker: a flag
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(4, 2), QPointF(4, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x40, 0x30));
        p.drawPolygon(QPolygonF({QPointF(4.5, 2), QPointF(13, 5), QPointF(4.5, 8)}));
        return;
    case 40: Lamp(p, lamp, QColor(110, 0, 0)); return;            // record, dim phase
    case 42: Lamp(p, lamp, QColor(255, 40, 40)); return;          // record, lit phase
    case 101:                                                      // record, idle
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        return;
    case 47: Lamp(p, lamp, QColor(128, 128, 128)); return;        // unavailable / dark cap
    case 48: Lamp(p, lamp, QColor(235, 170, 30)); return;         // paused, stopped
    case 49: Lamp(p, lamp, QColor(190, 30, 30)); return;          // off
    case 50: Lamp(p, lamp, QColor(40, 200, 60)); return;          // on, linked
    case 51: Lamp(p, lamp, QColor(40, 120, 230)); return;         // current tab
    case 53: Lamp(p, lamp, QColor(225, 225, 230)); return;        // light cap
    case 61:                                                       // list closed
    case 62: {                                                     // list open
        p.setPen(QPen(QColor(230, 230, 230), 1));
        p.setBrush(QColor(70, 80, 95));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        if (i == 61)
            p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(12, 8), QPointF(5, 13)}));
        else
            p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 12)}));
        return;
    }
    default: Badge(p, i, 16); return;
    }
}

void DrawRun(QPainter& p, int i)
{
    // Frames 0..5 (right button) and 7..12 (left button): a play mark with a turning light.
    const bool right = i < 7;
    // Both halves count from 0, so cell 9 is frame 2 of the left button. Cells 6 and 13 give frame
    // 6, a full turn, and look like frame 0.
    const int frame = right ? i : i - 7;
    const QRectF r(1.5, 1.5, 21, 21);
    QRadialGradient g(r.center(), 12);
    g.setColorAt(0, right ? QColor(70, 170, 90) : QColor(70, 130, 200));
    g.setColorAt(1, right ? QColor(20, 90, 40) : QColor(20, 60, 120));
    p.setPen(QPen(QColor(230, 230, 230), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(QPen(QColor(255, 230, 120), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise when positive. The minus
    // sign therefore moves the 60 degree light clockwise by its own length per frame: frame 2
    // starts at -120 degrees.
    p.drawArc(r.adjusted(2, 2, -2, -2), -frame * 60 * 16, 60 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (right)
        p.drawPolygon(QPolygonF({QPointF(9, 7), QPointF(17, 12), QPointF(9, 17)}));
    else
        p.drawPolygon(QPolygonF({QPointF(15, 7), QPointF(7, 12), QPointF(15, 17)}));
}

void DrawSpinner(QPainter& p, int i, int size)
{
    const QPointF c(size / 2.0, size / 2.0);
    for (int k = 0; k < 8; ++k) {
        // Eight dots 45 degrees apart, brighter with growing k (value 120 up to 232). Each cell
        // turns the whole ring 33 degrees further, clockwise because y grows downwards, so playing
        // the cells in order makes the bright end run round.
        const double a = (k * 45 + i * 33) * M_PI / 180.0;
        QColor dot = HueOf(i, 120, 120 + k * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * size * 0.33, size * 0.08, size * 0.08);
    }
}

void DrawFace(QPainter& p, int i, bool bordered)
{
    // dark where the window's ink turns light on it; a hue of its own for every face
    const bool dark = vx::IsDarkDialFace(bordered, i);
    // A bordered face has the same rectangle as the hole in DrawBezel's ring, so the two meet
    // without a gap when laid over each other. A simple face has no bezel and fills nearly the
    // whole cell.
    const QRectF r = bordered ? QRectF(10, 10, 108, 108) : QRectF(4, 4, 120, 120);
    QRadialGradient g(QPointF(54, 48), 70);
    const int hue = (i * 47) % 360;
    // The light base has little headroom: 232 raised by 108 % is about 250 and still fits below
    // 255, while the 130 % used for dark faces would overflow and wash the hue out.
    const QColor base = dark ? QColor::fromHsv(hue, 60, 60) : QColor::fromHsv(hue, 70, 232);
    // a light face keeps its tint up to its bright centre
    g.setColorAt(0, base.lighter(dark ? 130 : 108));
    g.setColorAt(1, base.darker(dark ? 140 : 120));
    p.setPen(QPen(base.darker(200), 1.5));
    p.setBrush(g);
    p.drawEllipse(r);
    // minor ticks
    p.setPen(QPen(dark ? QColor(220, 220, 220) : QColor(40, 40, 40), 1));
    for (int k = 0; k < 36; ++k) {
        const double a = k * 10 * M_PI / 180.0;
        const QPointF d(std::cos(a), std::sin(a));
        // Each tick starts 3 pixels inside the rim and runs inwards, 4 pixels long, or 8 at every
        // third one, which is every 30 degrees. On a bordered face with radius 54 that is 51 to
        // 47, or 51 to 43.
        p.drawLine(QPointF(64, 64) + d * (r.width() / 2 - 3), QPointF(64, 64) + d * (r.width() / 2 - (k % 3 ? 7 : 11)));
    }
}

void DrawBezel(QPainter& p, int i)
{
    // The first and last colours are equal, so the gradient closes without a seam. The start angle
    // turns by 15 degrees per cell, which gives the 24 bezels 24 different directions of shine.
    QConicalGradient g(QPointF(64, 64), 45 + i * 15);
    g.setColorAt(0, QColor(240, 240, 245));
    g.setColorAt(0.5, QColor(90, 95, 105));
    g.setColorAt(1, QColor(240, 240, 245));
    // Two ellipses in one path: under the path's default odd-even fill the inner one becomes a
    // hole, and the face below shows through.
    QPainterPath ring;
    ring.addEllipse(QRectF(1, 1, 126, 126));
    ring.addEllipse(QRectF(10, 10, 108, 108));
    p.setPen(QPen(QColor(50, 50, 55), 1));
    p.setBrush(g);
    p.drawPath(ring);
}

// One scale: its value range, the degrees it covers and a code for where it begins, which
// DrawTicks turns into an angle. The values are doubles so that the label steps divide without
// truncation.
struct TickPreset
{
    double min;
    double max;
    double sweep;
    int startCode;
};

// The scale presets in their order: the overlay of preset n is image n.
constexpr TickPreset kTickPresets[] = {
    {0, 360, 360, 3},  {0, 12, 360, 3},     {0, 360, 360, 3},  {0, 10, 360, 3},  {0, 100, 360, 3},
    {-1, 1, 270, 1},   {0, 100, 270, 1},    {0, 120, 270, 1},  {0, 240, 270, 1}, {20, 240, 320, 3},
    {0, 1000, 330, 3}, {0, 10000, 330, 3},  {-1, 1, 180, 2},   {0, 10, 180, 2},  {0, 100, 180, 2},
    {-90, 90, 180, 2}, {0, 100, 180, 2},
};

QString TickLabel(int preset, double v)
{
    // The compass is labelled at 0, 90, 180 and 270, which index the four letters directly; the
    // modulo brings 360 back to N.
    if (preset == 0) {
        static const char* compass[] = {"N", "E", "S", "W"};
        return QString::fromLatin1(compass[int(v / 90) % 4]);
    }
    if (preset == 1 && v == 0)
        return QStringLiteral("12");
    // A value within rounding error of a whole number is printed without decimals, so 3 never
    // shows as a fraction. Others, such as -0.5, get two significant digits.
    if (std::fabs(v - std::round(v)) < 1e-9)
        return QString::number(qint64(std::round(v)));
    return QString::number(v, 'g', 2);
}

// Writes the labels of preset i around the cell's centre at the given radius. darkText picks the
// ink for a light face, so the lists named LIGHT pass true. Indices past the preset table get a
// plain ring instead, which keeps the table lookup in range.
void DrawTicks(QPainter& p, int i, bool darkText, int radius)
{
    const QColor ink = darkText ? QColor(20, 20, 20) : QColor(245, 245, 245);
    const int presetCount = int(sizeof(kTickPresets) / sizeof(kTickPresets[0]));
    if (i >= presetCount) {
        // spare cells: a plain ring of twelve ticks
        p.setPen(QPen(ink, 2));
        for (int k = 0; k < 12; ++k) {
            const double a = k * 30 * M_PI / 180.0;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(QPointF(64, 64) + d * (radius + 6), QPointF(64, 64) + d * (radius + 12));
        }
        return;
    }
    const TickPreset& t = kTickPresets[i];
    // The angle of the lowest value. By the needle's rule 0 points left, 90 points up and -45
    // points to the lower left, so a 270 degree scale from -45 ends at 225, the lower right, with
    // its gap at the bottom.
    const double w = t.startCode == 0 ? -90 : t.startCode == 1 ? -45 : t.startCode == 3 ? 90 : 0;
    const bool fullCircle = t.sweep >= 360;
    // Number of intervals: four compass points, twelve hours, eight for other full circles, four
    // for short ranges so that -1 to 1 steps by 0.5, and five for the rest, so that 0 to 100 steps
    // by 20.
    const int steps = i == 0 ? 4 : i == 1 ? 12 : fullCircle ? 8 : (t.max - t.min) <= 2 ? 4 : 5;
    QFont font = CFontSet::MakeFont(i == 11 ? 10 : 12, 700);
    p.setFont(font);
    p.setPen(ink);
    // On a full circle the highest value falls on the lowest one's place, so its label is left
    // out; an open scale shows both ends.
    const int last = fullCircle ? steps - 1 : steps;
    for (int k = 0; k <= last; ++k) {
        // Preset 6 runs from 0 to 100 over 270 degrees: k = 2 gives v = 40, which lies 108 degrees
        // on from -45, at 63 degrees, in the upper left of the dial.
        const double v = t.min + (t.max - t.min) * k / steps;
        // the needle's rule: value v points along -(cos a, sin a)
        const double a = ((v - t.min) * t.sweep / (t.max - t.min) + w) * M_PI / 180.0;
        const QPointF at = QPointF(64, 64) - QPointF(std::cos(a), std::sin(a)) * radius;
        QString label = TickLabel(i, v);
        // The scale to 10000 has labels too wide for its dial, so thousands are shortened: 2000
        // becomes 2k, while 0 stays 0. The smaller font chosen above serves the same preset.
        if (i == 11 && v >= 1000)
            label = QString::number(qint64(v / 1000)) + QLatin1Char('k');
        p.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, label);
    }
}

// A round pad with four arrows. pressed is the highlighted direction, or 0 for none, in which case
// the hub is drawn lighter instead. All measures are fractions of size, so the 128 and 256 pixel
// pads look alike.
void DrawPad(QPainter& p, int pressed, int size)
{
    const qreal s = size;
    const QPointF c(s / 2, s / 2);
    QRadialGradient g(c, s / 2);
    g.setColorAt(0, QColor(90, 96, 110));
    g.setColorAt(1, QColor(40, 44, 52));
    p.setPen(QPen(QColor(20, 20, 25), 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
    // 1 up, 2 right, 3 down, 4 left
    for (int dir = 1; dir <= 4; ++dir) {
        const double a = (dir - 1) * 90 * M_PI / 180.0;
        // d points outwards and n across it. Direction 1 gives (0, -1), up on the screen, and
        // direction 2 gives (1, 0), right. The triangle runs from 0.2 to 0.42 of the size along d
        // and 0.12 to either side along n.
        const QPointF d(std::sin(a), -std::cos(a));
        const QPointF n(-d.y(), d.x());
        const QPointF tip = c + d * s * 0.42;
        const QPointF base = c + d * s * 0.2;
        p.setPen(Qt::NoPen);
        p.setBrush(dir == pressed ? QColor(255, 200, 60) : QColor(210, 215, 225));
        p.drawPolygon(QPolygonF({tip, base + n * s * 0.12, base - n * s * 0.12}));
    }
    p.setBrush(pressed == 0 ? QColor(120, 126, 140) : QColor(70, 76, 90));
    p.drawEllipse(c, s * 0.1, s * 0.1);
}

void DrawBackdrop(QPainter& p, int i)
{
    QRadialGradient g(QPointF(128, 128), 128);
    g.setColorAt(0, HueOf(i, 40, 120));
    g.setColorAt(0.85, HueOf(i, 60, 60));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, 256, 256));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Rings at radius 40, 64, 88 and 112; the next, 136, would lie outside the disc.
    for (int r = 40; r < 128; r += 24)
        p.drawEllipse(QPointF(128, 128), r, r);
}

void DrawTab(QPainter& p, int i)
{
    // This button fills only the upper left 64 x 24 of the 110 x 28 cell; the rest stays
    // transparent.
    if (i == 7) {   // the new-tab button, 64 x 24
        QLinearGradient g(0, 0, 0, 24);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(205, 210, 220));
        p.setPen(QPen(QColor(140, 145, 155), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 63, 23), 4, 4);
        p.setPen(QPen(QColor(60, 120, 60), 2.5));
        p.drawLine(QPointF(32, 6), QPointF(32, 18));
        p.drawLine(QPointF(26, 12), QPointF(38, 12));
        return;
    }
    // Cell 2 is the current tab and cell 1 an ordinary one, both shaded; the remaining cells take
    // a flat pale hue of their own. The half-pixel coordinates of the outline centre the one pixel
    // pen on pixel rows.
    const bool current = i == 2;
    QLinearGradient g(0, 0, 0, 28);
    g.setColorAt(0, current ? QColor(255, 255, 255) : QColor(235, 238, 242));
    g.setColorAt(1, current ? QColor(225, 235, 250) : QColor(200, 205, 212));
    QPainterPath tab;
    tab.moveTo(0.5, 27.5);
    tab.lineTo(6, 1.5);
    tab.lineTo(104, 1.5);
    tab.lineTo(109.5, 27.5);
    p.setPen(QPen(current ? QColor(70, 120, 200) : QColor(150, 155, 165), 1));
    p.setBrush(i == 1 || current ? QBrush(g) : QBrush(HueOf(i, 40, 230)));
    p.drawPath(tab);
}

// Routes a cell to its painter. The routines leave pen and brush as they last set them, which is
// harmless because each cell gets a painter of its own. spec serves only the generic plates at the
// end.
void DrawCell(int id, int i, QPainter& p, const ListSpec& spec)
{
    switch (id) {
    case IMAGES_16: Draw16(p, i); break;
    case IMAGES_24: Badge(p, i, 24); break;
    case IMAGES_32: DrawSpinner(p, i, 32); break;
    case IMAGES_RUN: DrawRun(p, i); break;
    case IMAGES_FACES_BORDERED: DrawFace(p, i, true); break;
    case IMAGES_FACES_SIMPLE:
        // These two cells of the face list are switches, not dials: 13 has a red knob in the lower
        // half, 14 a green one in the upper half.
        if (i == 13 || i == 14) {   // switch images: zero and non-zero
            p.setPen(QPen(QColor(40, 40, 40), 2));
            p.setBrush(QColor(70, 75, 85));
            p.drawRoundedRect(QRectF(34, 14, 60, 100), 12, 12);
            p.setBrush(i == 14 ? QColor(60, 200, 80) : QColor(200, 60, 50));
            p.drawRoundedRect(QRectF(40, i == 14 ? 20 : 64, 48, 44), 8, 8);
        } else {
            DrawFace(p, i, false);
        }
        break;
    case IMAGES_BEZELS: DrawBezel(p, i); break;
    case IMAGES_TICKS_BORDERED_LIGHT: DrawTicks(p, i, true, 38); break;
    case IMAGES_TICKS_BORDERED_DARK: DrawTicks(p, i, false, 38); break;
    case IMAGES_TICKS_LIGHT:
        if (i == 19) {   // the black plate
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(12, 12, 14));
            p.drawEllipse(QRectF(2, 2, 124, 124));
        } else {
            DrawTicks(p, i, true, 44);
        }
        break;
    case IMAGES_TICKS_DARK: DrawTicks(p, i, false, 44); break;
    // The five pad states repeat through the list, so cell 7 shows direction 2 pressed.
    case IMAGES_SMALL_PAD: DrawPad(p, i % 5, 128); break;
    case IMAGES_256:
        if (i < 5)
            DrawPad(p, i, 256);
        else
            DrawBackdrop(p, i);
        break;
    case IMAGES_TABS: DrawTab(p, i); break;
    // The list id goes into the hue, so equal indices of the two lists differ in colour. The badge
    // is drawn from the cell's origin and therefore sits in the upper left corner.
    default: {   // 441, 408: plates with a hue of their own
        QRadialGradient g(QPointF(spec.width / 2.0, spec.height / 2.0), spec.width / 2.0);
        g.setColorAt(0, HueOf(i + id, 70, 235));
        g.setColorAt(1, HueOf(i + id, 110, 120));
        p.setPen(QPen(HueOf(i + id, 120, 70), 2));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(4, 4, spec.width - 8, spec.height - 8), 16, 16);
        Badge(p, i, spec.width / 3);
        break;
    }
    }
}

QList<QImage> BuildList(int id)
{
    const ListSpec spec = SpecOf(id);
    QList<QImage> cells;
    cells.reserve(spec.count);
    for (int i = 0; i < spec.count; ++i) {
        QImage cell(spec.width, spec.height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the painting routines leave parts of the cell
        // untouched, so it has to be cleared first.
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        DrawCell(id, i, p, spec);
        // Ended before the append, so that the list can share the finished pixels rather than copy
        // an image still being painted.
        p.end();
        cells.append(cell);
    }
    return cells;
}

// A cell scaled to w x h as the painter's drawImage scales it, kept for the next draw
// at that size (a view that scales the same cells on every frame), or null where the
// painter would sample it differently than at the origin: anything but a whole-pixel
// shift, or a destination other than the canvas' layers. Each thread keeps its own,
// the last few sizes asked for.
const QImage* ScaledCell(const QPainter& painter, int listId, int index, const QImage& cell, int w, int h)
{
    // At four bytes a pixel, the largest kept image takes 1 MiB, so a thread keeps at most 16 MiB.
    constexpr qint64 kMostPixels = 512 * 512;
    constexpr size_t kKept = 16;
    const QTransform& device = painter.deviceTransform();
    const QImage* target = painter.device() && painter.device()->devType() == QInternal::Image
                               ? static_cast<const QImage*>(painter.device())
                               : nullptr;
    // Scaling, rotation and fractional shifts change how the samples fall, so those draws go back
    // to the caller. The null target test comes before target is used, and the product is taken in
    // 64 bits so that large sizes cannot overflow.
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx())
        || device.dy() != std::floor(device.dy()) || !target
        || target->format() != QImage::Format_ARGB32_Premultiplied || qint64(w) * h > kMostPixels)
        return nullptr;
    // A kept image together with all that decides its pixels, apart from its size, which the image
    // itself carries. The source key changes when the cell's image changes, so an outdated copy is
    // never matched.
    struct Scaled
    {
        int listId;
        int index;
        qint64 source;   // the cell's image
        bool smooth;
        QImage image;
    };
    // The pointer returned from here lasts only until this thread's next call, which may grow the
    // vector or overwrite the slot. Use it at once and do not store it.
    thread_local std::vector<Scaled> kept;
    thread_local size_t next = 0;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    for (const Scaled& s : kept) {
        if (s.listId == listId && s.index == index && s.source == cell.cacheKey() && s.smooth == smooth
            && s.image.size() == QSize(w, h))
            return &s.image;
    }
    // drawn over clear pixels the scaled draw leaves exactly its samples: the kept image
    // then blends onto the canvas as the scaled draw would have
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        p.drawImage(QRect(0, 0, w, h), cell);
    }
    Scaled made{listId, index, cell.cacheKey(), smooth, std::move(image)};
    if (kept.size() < kKept) {
        kept.push_back(std::move(made));
        return &kept.back().image;
    }
    // Once all 16 places are filled, they are replaced in the order they were made: the 17th image
    // takes place 0, the next place 1. A hit does not renew an entry.
    Scaled& slot = kept[next];
    next = (next + 1) % kKept;
    slot = std::move(made);
    return &slot.image;
}

} // namespace

// The one rule for which faces are dark. DrawFace paints by it, so code that chooses ink for a
// face should ask here too; a separate list could put dark ink on a dark face.
bool IsDarkDialFace(bool bordered, int face)
{
    if (bordered)
        return face == 5 || face == 6 || face == 8 || face == 12 || face == 22 || face == 25;
    return face != 0 && face != 3;
}

// Builds a list on its first use and keeps it for the life of the process. A later insert may move
// the hash's values, so ask again for each draw instead of holding the reference while another
// list is requested.
const QList<QImage>& ImageList(int listId)
{
    static QHash<int, QList<QImage>> lists;
    auto it = lists.find(listId);
    if (it == lists.end())
        it = lists.insert(listId, BuildList(listId));
    return it.value();
}

// Read from the specification, so asking for a size does not build the list; an unknown id gives
// 0.
int ImageListCellWidth(int listId)
{
    return SpecOf(listId).width;
}

int ImageListCellHeight(int listId)
{
    return SpecOf(listId).height;
}

// Draws the cell at its own size. An index outside the list draws nothing, so callers may pass -1
// for no picture.
void DrawListImage(QPainter& painter, int listId, int index, int x, int y)
{
    const QList<QImage>& list = ImageList(listId);
    if (index >= 0 && index < list.size())
        painter.drawImage(QPoint(x, y), list[index]);
}

void DrawListImage(QPainter& painter, int listId, int index, int x, int y, int w, int h)
{
    const QList<QImage>& list = ImageList(listId);
    if (index < 0 || index >= list.size() || w <= 0 || h <= 0)
        return;
    const QImage& cell = list[index];
    // A cell already of the wanted size needs no scaled copy. When ScaledCell declines, the
    // painter scales the cell itself, which gives the same picture but repeats the work on each
    // draw.
    const QImage* scaled = cell.size() != QSize(w, h) ? ScaledCell(painter, listId, index, cell, w, h) : nullptr;
    if (scaled)
        painter.drawImage(QPoint(x, y), *scaled);
    else
        painter.drawImage(QRect(x, y, w, h), cell);
}

} // namespace vx
