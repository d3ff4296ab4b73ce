// Drawing of the attitude input windows: pitch and roll, its extended view, speed and altitude, and the 3-D orientation.

#include "display/GaugeCanvas.h"
#include "display/UDPGauge.h"
#include "display/UDPGaugeDrawKit.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

using namespace vx::gaugedraw;

namespace {

// A pitch past this many degrees puts the ladder far off the ball already.
constexpr double kFarPitch = 1.0e6;

// (x, y) turned about c by the angle whose cosine and sine are given.
POINT Rotate(int x, int y, POINT c, float cosA, float sinA)
{
    const float dx = float(x - c.x);
    const float dy = float(y - c.y);
    return POINT{c.x + qint32(cosA * dx - sinA * dy), c.y + qint32(cosA * dy + sinA * dx)};
}

// The pitch ladder: seven white bars from yFirst upwards, the fourth (the zero
// line) 72 wide and the others 32, each end turned about c with the roll.
void DrawLadder(QPainter& p, const RECT& window, POINT c, int yFirst, int spacing, float cosA, float sinA)
{
    QLineF bars[7];
    for (int i = 0; i < 7; ++i) {
        const int y = yFirst - spacing * i;
        const int half = i == 3 ? 36 : 16;
        const POINT e1 = Rotate(c.x - half, y, c, cosA, sinA);
        const POINT e2 = Rotate(c.x + half, y, c, cosA, sinA);
        bars[i] = QLineF(e1.x, e1.y, e2.x, e2.y);
    }
    const QRect within = ToQ(window);
    SmoothLines(p, bars, 7, 0xFFFFFF, &within);
}

// A steep pitch would carry the ladder out over the labels: it stays on the ball.
// The moving pass already clips to the ball unless a selected window's clip takes
// in its frame.
void DrawLadderOnBall(QPainter& p, const RECT& window, POINT c, int yFirst, int spacing, float cosA, float sinA,
                      bool widerClip)
{
    if (!widerClip) {
        DrawLadder(p, window, c, yFirst, spacing, cosA, sinA);
        return;
    }
    p.save();
    p.setClipRect(ToQ(window), Qt::IntersectClip);
    DrawLadder(p, window, c, yFirst, spacing, cosA, sinA);
    p.restore();
}

} // namespace

void CUDPGauge::DrawPitchRoll(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    const float r = -float(TurnDegrees(v.roll));
    const float pitch = float(Bounded(v.value, kFarPitch));
    const float h = float(R.right - R.left) * 0.5f;
    const POINT C{Trunc(R.left + h), Trunc(R.top + h)};
    const float a = r * float(kDegToRad);
    const float cosA = float(std::cos(double(a)));
    const float sinA = float(std::sin(double(a)));

    // the sky is the whole disc of the picture: only the ground half moves, from the
    // left end of the horizon counter-clockwise to the right end (pen and brush are
    // the caller's to restore)
    p.setPen(Qt::NoPen);
    const int start = std::isfinite(a) ? qRound(-double(a) / kDegToRad * 16.0) : 0;
    p.setBrush(Q(kGround));
    p.drawPie(ToQ(R), start + 180 * 16, 180 * 16);

    const POINT index = Rotate(C.x - 2, R.top + 12, C, cosA, sinA);
    p.fillRect(QRect(index.x, index.y, 3, 3), Q(0x0000FF));

    DrawLadderOnBall(p, R, C, Trunc(C.y + 45 - pitch), 15, cosA, sinA, m_bSelected);
    if (m_bSelected)
        Frame3D(p, R.Inflated(3), kSelection3D, kSelection3D);
    canvas.DrawListImage(p, CGaugeCanvas::kListSimpleTicksLight, 17, R.left, R.top);
    // the readouts stay on the ball, low in its ground half: beside it they covered
    // the neighbouring window, outside what the window repaints
    p.setPen(Qt::white);
    const int half = (R.bottom - R.top) / 2;
    const int line = qBound(8, half / 4, 16);
    const RECT roll{R.left, R.bottom - half / 2 - line, R.right, R.bottom - half / 2};
    Text(p, roll, kCentreBoth, vx::Format("Roll: %0.1f", v.roll));
    Text(p, RECT{roll.left, roll.bottom, roll.right, roll.bottom + line}, kCentreBoth,
         vx::Format("Pitch: %0.1f", v.value));
    p.setPen(Qt::black);
}

void CUDPGauge::DrawPitchRollExtended(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    const float r = -float(TurnDegrees(v.roll));
    const float pitch = float(Bounded(v.value, kFarPitch));
    const float a = r * float(kDegToRad);
    const float cosA = float(std::cos(double(a)));
    const float sinA = float(std::sin(double(a)));
    const int H = R.bottom - R.top;
    const POINT C{Trunc(float(R.right - R.left) * 0.5f + float(R.left)), R.top + H / 2};

    const float d = float(H / 2) * sinA;
    const int y1 = Trunc(C.y - d);
    const int y2 = Trunc(C.y + d);
    // pen and brush are the caller's to restore
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon sky({QPoint(R.left, y1), QPoint(R.left, R.top), QPoint(R.right, R.top), QPoint(R.right, y2)});
    const QPolygon ground({QPoint(R.left, y1), QPoint(R.right, y2), QPoint(R.right, R.bottom), QPoint(R.left, R.bottom)});
    p.setBrush(Q(kSky));
    p.drawPolygon(sky, Qt::OddEvenFill);
    p.setBrush(Q(kGround));
    p.drawPolygon(ground, Qt::OddEvenFill);
    p.setRenderHint(QPainter::Antialiasing, smooth);

    DrawLadderOnBall(p, R, C, Trunc(C.y + 75 - pitch), 25, cosA, sinA, m_bSelected);
    if (m_bSelected)
        Frame3D(p, R.Inflated(3), kSelection3D, kSelection3D);
    canvas.DrawListImage(p, CGaugeCanvas::kListSimpleTicksLight, 22, R.left + 36, (R.top + R.bottom) / 2 - 2, 128, 10);
    canvas.DrawListImage(p, CGaugeCanvas::kListBackdrops, 5, R.left, (R.top + R.bottom) / 2 - 100, 256, 128);
    POINT index = Rotate(C.x - 2, R.top + 50, C, cosA, sinA);
    // a window narrower than the mark keeps it at its left edge
    index.x = qBound(R.left, index.x, std::max(R.left, R.right - 3));
    p.fillRect(QRect(index.x, index.y, 3, 3), Q(0x0000FF));

    // heading tape along the top
    const int M = (R.left + R.right) / 2;
    // (the tape is placed by a heading held where nothing overflows; the box reads the value)
    const double hd = Bounded(v.bindings[0], 1.0e6);
    int xN = 0;
    int xE = 0;
    int xS = 0;
    int xW = 0;
    int x = 0;
    double angle = 0.0;
    if (hd < 180.0) {
        xN = M - Trunc(2 * hd);
        xE = xN + 180;
        xS = xN + 360;
        xW = xN - 180;
        x = xW;
        angle = 270.0;
    } else {
        xS = M - Trunc(2 * (hd - 180.0));
        xW = xS + 180;
        xN = xS + 360;
        xE = xS - 180;
        x = xE;
        angle = 90.0;
    }
    p.setPen(Qt::white);
    bool longTick = false;
    // a heading far outside 0..360 would walk a long way: the walk is bounded by the tape
    for (int guard = 0; x < R.right && guard < 100000; ++guard) {
        angle += 5.0;
        if (angle > 359.0)
            angle -= 360.0;
        x += 10;
        if (x > R.left) {
            if (longTick) {
                p.fillRect(QRect(x, R.top, 1, 6), Qt::white);
                if (std::fmod(angle, 9.0) != 0.0)
                    TextAt(p, x - 3, R.top + 8, vx::Format("%0.0f", angle / 10.0));
            } else {
                p.fillRect(QRect(x, R.top, 1, 3), Qt::white);
            }
        }
        longTick = !longTick;
    }
    const RECT headingBox{R.left + 75, R.top + 24, R.left + 125, R.top + 40};
    // a narrow window shows no heading box: nothing of it is drawn
    const bool headingShows = ToQ(headingBox).intersects(ToQ(R));
    if (headingShows)
        Fill(p, headingBox, 0x000000);
    p.fillRect(QRect(M - 2, R.top, 2, 24), Qt::black);
    p.setFont(canvas.Font(6));
    const struct
    {
        int x;
        const char* letter;
    } marks[4] = {{xN, "N"}, {xS, "S"}, {xE, "E"}, {xW, "W"}};
    for (const auto& mark : marks) {
        if (mark.x > R.left && mark.x < R.right) {
            p.fillRect(QRect(mark.x, R.top, 2, 9), Qt::white);
            p.setPen(Qt::white);
            TextAt(p, mark.x - 5, R.top + 11, QString::fromLatin1(mark.letter));
        }
    }
    if (headingShows) {
        p.setFont(canvas.Font(4));
        p.setPen(Qt::white);
        Text(p, headingBox, kCentreBoth, vx::Format("%0.1f", v.bindings[0]));
        Frame3D(p, headingBox, 0xFFFFFF, 0xFFFFFF);
    }

    DrawSpeedAltitude(p, canvas, v.bindings[2], false, R);
    DrawSpeedAltitude(p, canvas, v.bindings[1], true, R);

    // the speed and altitude tapes left the readouts' font set
    const auto readout = [&](RECT box, const char* label, double value) {
        p.setPen(Qt::white);
        TextAt(p, box.left, box.top, QString::fromLatin1(label));
        box.Offset(0, 14);
        Fill(p, box, 0x000000);
        Frame(p, box, Qt::white);
        Text(p, RECT{box.left + 6, box.top, box.right, box.bottom}, kLeftMiddle, vx::Format("%0.1f", value));
    };
    readout(RECT{M - 54, R.bottom - 60, M, R.bottom - 42}, "Pitch:", v.value);
    readout(RECT{M + 4, R.bottom - 60, M + 54, R.bottom - 42}, "Roll:", v.roll);
    p.setPen(Qt::black);
}

void CUDPGauge::DrawSpeedAltitude(QPainter& p, const CGaugeCanvas& canvas, double value, bool speed, const RECT& R)
{
    const int Ym = (R.top + R.bottom) / 2;
    const int bandTop = R.top + 30;
    const int labelBottom = R.bottom - 20;
    const double step = speed ? 100.0 : 40.0;
    const double perLabel = speed ? 100.0 : 1000.0;
    int y = Trunc(Ym + (speed ? value : 0.04 * value));
    double n = 0.0;
    // labels start at 0 and grow upwards: skip those below the band
    while (y >= labelBottom && n < 1e7) {
        y -= Trunc(step);
        n += perLabel;
    }
    p.setFont(canvas.Font(3));
    p.setPen(Qt::white);
    for (int guard = 0; y > bandTop && guard < 10000; ++guard) {
        if (y < labelBottom) {
            const int markX = speed ? R.left : R.right - 7;
            p.fillRect(QRect(markX, y - 1, 6, 3), Qt::white);
            TextAt(p, speed ? R.left + 8 : R.right - 34, speed ? y - 4 : y - 6, vx::Format("%0.0f", n));
            const int minor = speed ? 10 : 4;
            for (int y2 = y; y2 > bandTop && y2 > y - Trunc(step); y2 -= minor)
                p.fillRect(QRect(speed ? R.left : R.right - 5, y2, 5, 1), Qt::white);
        }
        y -= Trunc(step);
        n += perLabel;
    }
    const RECT box = speed ? RECT{R.left + 2, Ym - 8, R.left + 46, Ym + 8} : RECT{R.right - 48, Ym - 8, R.right - 4, Ym + 8};
    TextAt(p, box.left + 4, box.top - 14, QString::fromLatin1(speed ? "Spd:" : "Alt:"));
    Fill(p, box, 0x000000);
    Text(p, box, kCentreBoth, vx::Format("%0.0f", value));
    const int middle = (box.top + box.bottom) / 2;
    p.fillRect(QRect(speed ? R.left : box.right, middle - 1, 4, 3), Qt::black);
    Frame3D(p, box, 0xFFFFFF, 0xFFFFFF);
}

void CUDPGauge::DrawOrientation3D(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R)
{
    const int w = qMax(1, m_rcWindow.Width());
    const int h = qMax(1, m_rcWindow.Height());
    static const struct
    {
        const char* label;
        double yawOffset;
        bool invertPitch;
    } views[4] = {{"View: Left Side", 0, true}, {"View: Back", 90, true}, {"View: Right Side", 180, false},
                  {"View: Front", -90, false}};
    const auto& view = views[(m_nStartAngleCode >= 0 && m_nStartAngleCode <= 3) ? m_nStartAngleCode : 3];
    // nothing is drawn past the window's edge, as on a picture of the window's size
    p.save();
    p.setClipRect(QRect(R.left, R.top, w, h), Qt::IntersectClip);
    if (canvas.DrawsStatic()) {
        // the face and the name of the view stay; the model and the readouts move over them
        p.fillRect(QRect(R.left, R.top, w, h), Q(m_crBackground));
        p.setFont(canvas.Font(3));
        p.setPen(Q(m_crText));
        Text(p, RECT{R.left, R.top, R.left + w, R.top + h - 4}, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
             QString::fromLatin1(view.label), true);
    }
    if (!canvas.DrawsDynamic()) {
        p.restore();
        return;
    }
    const float roll = float(TurnDegrees(v.bindings[1]) * kDegToRad);
    const float yaw = float(TurnDegrees(view.yawOffset + v.bindings[2]) * kDegToRad);
    float pitch = float(TurnDegrees(v.bindings[0]) * kDegToRad);
    if (view.invertPitch)
        pitch = -pitch;
    p.setFont(canvas.Font(2));
    p.setPen(Q(0x0000FF));
    TextAt(p, R.left + 4, R.top + 4, vx::Format("P: %0.1f", v.bindings[0]) + QChar(0x00B0));
    p.setPen(Q(0x00FF00));
    TextAt(p, R.left + 4, R.top + 14, vx::Format("R: %0.1f", v.bindings[1]) + QChar(0x00B0));
    p.setPen(Q(0xFF0000));
    TextAt(p, R.left + 4, R.top + 28, vx::Format("Y: %0.1f", v.bindings[2]) + QChar(0x00B0));

    struct Vec
    {
        float x, y, z;
    };
    // each turn's cosine and sine, worked out once for all the points
    struct Turn
    {
        float c, s;
    };
    const auto turnBy = [](float t) { return Turn{float(std::cos(double(t))), float(std::sin(double(t)))}; };
    const Turn byRoll = turnBy(roll), byYaw = turnBy(yaw), byPitch = turnBy(pitch);
    const auto rot = [](Vec in, Vec u, Turn t) {
        const float c = t.c;
        const float s = t.s;
        const float q1 = 1.0f - c;
        return Vec{(q1 * u.x * u.x + c) * in.x + (q1 * u.x * u.y + s * u.z) * in.y + (q1 * u.x * u.z - s * u.y) * in.z,
                   (q1 * u.x * u.y - s * u.z) * in.x + (q1 * u.y * u.y + c) * in.y + (q1 * u.y * u.z + s * u.x) * in.z,
                   (q1 * u.x * u.z + s * u.y) * in.x + (q1 * u.y * u.z - s * u.x) * in.y + (q1 * u.z * u.z + c) * in.z};
    };
    const auto turn = [&](Vec in) {
        return rot(rot(rot(in, Vec{1, 0, 0}, byRoll), Vec{0, 1, 0}, byYaw), Vec{0, 0, 1}, byPitch);
    };
    // in the window's own pixels (truncated there), then placed
    const int cx = w / 2;
    const int cy = h / 2;
    const QPointF centre(R.left + cx, R.top + cy);
    const auto project = [&](Vec in) { return QPointF(R.left + Trunc(cx + in.x), R.top + Trunc(cy + in.y)); };
    QPointF body[kModelPointCount];
    for (int i = 0; i < kModelPointCount; ++i) {
        const ModelPoint& m = m_ModelPoints[i];
        body[i] = project(turn(Vec{m.x * 10, m.y * 10, m.z * 10}));
    }
    const QRect within(R.left, R.top, w, h);
    const COLORREF axisColours[3] = {0x00FF00, 0xFF0000, 0x0000FF};
    for (int i = 0; i < kAxisPointCount; ++i) {
        const ModelPoint& m = m_AxisPoints[i];
        const QLineF axis(centre, project(turn(Vec{m.x, m.y, m.z})));
        SmoothLines(p, &axis, 1, axisColours[i], &within);
    }
    static const int edges[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 6}, {6, 7},
                                   {7, 4}, {5, 1}, {6, 2}, {7, 3}, {8, 0}, {8, 1}, {8, 2}, {8, 3}};
    QLineF lines[std::size(edges)];
    for (size_t i = 0; i < std::size(edges); ++i)
        lines[i] = QLineF(body[edges[i][0]], body[edges[i][1]]);
    SmoothLines(p, lines, int(std::size(edges)), 0x000000, &within);
    // the border lies over the model where the model reaches it
    if (m_nBorderImage != -1)
        Frame3D(p, RECT{R.left, R.top, R.left + w, R.top + h}, m_crOutline, m_crOutline);
    p.restore();
}
