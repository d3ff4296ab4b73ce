#pragma once
// The drawing helpers every drawing routine shares: two-colour gradients, the
// three-band shaded background, a colour-to-transparent fade, alpha blending,
// 3-D frames, sunken edges, focus rectangles, text with the DrawText flags, the
// anti-aliased lines, ellipses and arcs that blend pixel by pixel, and the line
// rasteriser of the map. They keep no state between calls, but for the layouts of
// drawn text lines (a bounded cache per thread).
//
// Helpers that read and write single pixels take the QImage itself; the others
// take a QPainter (usually open on a QImage). Colours are COLORREF (0x00BBGGRR).

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class QFont;
class QImage;
class QPainter;
class QPoint;
class QLine;
class QPolygon;
class QRegion;
class QRect;
class QRectF;

// DrawText format bits.
enum TextFormat : unsigned {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_END_ELLIPSIS = 0x8000,
};

class CTGraphics
{
public:
    virtual ~CTGraphics() = default;

    // Start colour at the left (top, when vertical) edge, end colour reached at the
    // right (bottom) edge. True when something was filled.
    static bool GradientFillRect(QPainter& painter, const RECT& rect, COLORREF start, COLORREF end, bool vertical);
    // Three bands 0xEAEAEA->0xF8F8F8, 0xF8F8F8->0xF0F0F0, 0xF0F0F0->0xEAEAEA split at the two fractions.
    static void DrawBandedGradient(QPainter& painter, const RECT& rect, bool vertical, double firstSplit,
                                   double secondSplit);
    // The colour fading to transparent (opaque at the bottom-right end, or the
    // top-left end with reverse), blended at constant alpha 63. 0 for an empty rectangle.
    static int DrawFadeRect(QPainter& painter, const RECT& rect, COLORREF colour, bool vertical, bool reverse);

    // Copies src's part onto the painter at dest, with a constant alpha (0..255) and,
    // when perPixelAlpha, the source's own (premultiplied) alpha too.
    static void AlphaBlend(QPainter& painter, const QRect& dest, const QImage& src, const QRect& srcRect,
                           int constantAlpha, bool perPixelAlpha);
    // Draws image with its top-left corner at `at`, only within region (the painter's
    // coordinates), one of its rectangles at a time, and leaves the painter unclipped.
    static void DrawImageWithin(QPainter& painter, const QPoint& at, const QImage& image, const QRegion& region);
    static void FillSolidRect(QPainter& painter, const RECT& rect, COLORREF colour);
    // Top and left edges in topLeft, bottom and right edges in bottomRight, one pixel wide.
    static void Draw3dRect(QPainter& painter, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    // The sunken two-pixel edge around a rectangle.
    static void DrawSunkenEdge(QPainter& painter, const RECT& rect);
    // A dotted frame that drawing twice removes (exclusive-or).
    static void DrawFocusRect(QPainter& painter, const RECT& rect);
    // The text in the rectangle with DT_* format bits, in the painter's pen and font.
    static void DrawText(QPainter& painter, const QString& text, const RECT& rect, unsigned format);
    // The Qt alignment and text flags of DT_* format bits.
    static int TextFlags(unsigned format);
    // The text in the rectangle as QPainter::drawText(rect, flags, text) draws it. One
    // line (no line break, tab or wrap) drawn a second time is laid out once per text,
    // font and resolution and from then on only drawn: texts that stay the same between
    // frames are not shaped again, a text shown once costs a plain draw. Before all
    // that a text is drawn from its characters' glyphs where that gives drawText's
    // pixels (see DrawComposedText): neither shaped nor remembered.
    // With stays (a text known to be drawn again: a row that scrolls on, a label) it
    // is laid out at its first draw.
    static void DrawTextLine(QPainter& painter, const QRect& rect, int flags, const QString& text,
                             bool stays = false);
    // The laid-out path of DrawTextLine alone, laid out at once: false, drawing nothing,
    // for a text it cannot draw as one line (or a painter that scales or turns). When
    // wider is given it is set to whether the text is wider than the rectangle (nothing
    // drawn then).
    static bool DrawLaidText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                             bool* wider = nullptr);
    // The first path of DrawTextLine for a one-line text (a value, a scrolled row):
    // its glyphs placed from each character's own layout, no shaping. False, drawing
    // nothing, for a text with a character or pair of characters that shaping places
    // otherwise (kerning, a ligature, a glyph from another font), or a painter that
    // scales or turns.
    static bool DrawComposedText(QPainter& painter, const QRect& rect, int flags, const QString& text);
    // Whether text in the painter's font drawn in its state comes from images of its
    // glyphs here (false: the painter draws each glyph).
    static bool DrawsFromGlyphImages(QPainter& painter);
    // QFontMetrics(font).horizontalAdvance(text), from its characters' own advances
    // where shaping places them one after another, only the parts between shaped (a
    // time that moves on every frame is then measured without being shaped whole).
    static int TextAdvance(const QFont& font, const QString& text);

    // A polyline of a solid one-pixel pen written straight into the painter's image,
    // each segment with both its ends (a line chart's thousands of short segments cost
    // the raster engine more to set up than to draw), within the painter's clip: a
    // repaint of part of it sets the pixels the whole one sets there. False, with
    // nothing drawn, when anything else is in play: antialiasing, a transform beyond a
    // whole-pixel shift, a translucent or patterned pen, another composition, a clip of
    // more than one rectangle.
    static bool DrawSolidPolyline(QPainter& painter, const QPolygon& points);
    // The same for separate lines, each with both its ends (as the painter draws a
    // line of a one-pixel pen).
    static bool DrawSolidLines(QPainter& painter, const QLine* lines, int count);

    // Anti-aliased helpers: every touched pixel is read and blended; pixels outside the image are skipped.
    static void DrawSmoothLine(QImage& image, int x1, int y1, int x2, int y2, COLORREF colour);
    static void DrawWuLine(QImage& image, int x1, int y1, int x2, int y2, COLORREF colour);
    static void DrawSmoothEllipse(QImage& image, int left, int top, int right, int bottom, COLORREF colour);
    static void DrawSmoothEllipseRect(QImage& image, const RECT& rect, COLORREF colour);
    // Degrees, growing clockwise on the screen from the positive x axis.
    static void DrawSmoothArc(QImage& image, int left, int top, int right, int bottom, float startAngle,
                              float endAngle, COLORREF colour);

    // The pixels strictly between the two ends (a DDA walk), written from index start
    // on with the segment index beside each; always ordered from (x1, y1) towards
    // (x2, y2). Returns how many. At most kMaxSegmentPositions per segment.
    static constexpr int kMaxSegmentPositions = 5000;
    static int RasterizeSegment(quint16 segment, quint16* indexes, POINT* positions, int start, int x1, int y1,
                                int x2, int y2);
    // Every segment of the polyline in turn; the total, 0 without a position array.
    static int RasterizePolyline(quint16* indexes, POINT* positions, const POINT* points, int count);

    // The blend of the anti-aliased helpers: trunc(bg * f) + trunc(c * (1 - f)) per channel.
    static COLORREF BlendChannels(COLORREF background, COLORREF colour, float f);
};
