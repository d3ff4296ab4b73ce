// The custom gauge: its layout and angles for a gauge placed from the palette,
// range arcs and text items across a resize, an empty range and an unreadable
// picture, the picture of each face kind and of needle and track checked at
// computed places, the split between the cached face and what moves, and its
// record pinned by hand-written bytes, refused when cut short or hostile.
// VISTREL_GAUGE_PICTURES=<dir> keeps the pictures.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ChartTesting.h"
#include "ComponentTesting.h"
#include "PixelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartScale.h"
#include "display/GaugeTextItem.h"
#include "drawing/Arc.h"
#include "platform/Archive.h"
#include "visuals/ChartCustomGauge.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace charttest;

namespace {

constexpr COLORREF kBackground = 0xFF00FF;   // magenta: what lies behind the gauge

// A gauge made the way the palette makes one: 300 x 300, a full circle over 0 to
// 1000 with 10 major and 5 minor divisions.
CChartCustomGauge* PaletteGauge(CChart& chart, int side = 300)
{
    chart.SetKind(CHART_CUSTOMGAUGE);
    auto* gauge = static_cast<CChartCustomGauge*>(chart.CreateCustomGauge());
    chart.Create(StandInView(), nullptr, RECT{0, 0, side, side});
    gauge->SetFullCircle();
    gauge->SetRange(0.0, 1000.0);
    chart.SetRange(0, 360, 10, 5);
    gauge->SetMajorDivisions(10);
    gauge->SetMinorDivisions(5);
    gauge->SetValue(0.0);
    return gauge;
}

void Resize(CChart& chart, int side)
{
    chart.m_rcChart = RECT{0, 0, side, side};
    chart.Resize();
}

QImage Picture(CChartCustomGauge& gauge, const QString& name, bool faceOnly = false)
{
    QImage image(gauge.m_nDiameter, gauge.m_nDiameter, QImage::Format_RGB32);
    image.fill(vx::ToQColor(kBackground));
    QPainter p(&image);
    gauge.Draw(p, faceOnly);
    p.end();
    const QString dir = qEnvironmentVariable("VISTREL_GAUGE_PICTURES");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return image;
}

// Near in every channel: anti-aliased edges and gradients are never compared exactly.
bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    const auto ch = [](COLORREF c, int shift) { return int((c >> shift) & 0xFF); };
    for (int shift : {0, 8, 16})
        if (std::abs(ch(a, shift) - ch(b, shift)) > tolerance)
            return false;
    return true;
}

#define COMPARE_RECORDS(a, b)                                                                                        \
    do {                                                                                                             \
        const QByteArray difference = componenttest::Difference((a), (b));                                                         \
        QVERIFY2(difference.isEmpty(), difference.constData());                                                      \
    } while (false)

int Luma(COLORREF c)
{
    return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF);
}

// The record of the palette gauge above, field by field as the record lays them out.
struct GaugeRecord
{
    qint32 majorDivisions = 10;
    qint32 faceFill = 1;
    qint32 companionId = 0;
    qint32 textItems = 0;
    qint32 extraArcs = 0;
    double value = 0.0;
    double angle = 0.0;
    QString imagePath;
    // hidden range arcs: a gauge's own layout leaves their fraction at 0; loading and
    // copying give every arc its fraction of the gauge's radius
    float hiddenArcFraction = 0.0f;
    float firstArcRadius = 80.0f;
    float gaugeRadius = 150.0f;
    double scaleStart = 0.0;
    double scaleEnd = 360.0;
    bool firstArcShown = false;
    qint32 majorTickLength = 10;
    qint32 tickOffset = 0;
    float labelOffset = 30.0f;
    QByteArray extraArcBytes;   // the records of the extra arcs counted above
};

// An extra arc's record: id, start, stop, radius, fraction, shown, colour, width, name, reserved.
QByteArray ExtraArcBytes(qint32 id, float radius, float fraction)
{
    return ByteBuilder().i32(id).f64(0.0).f64(500.0).f32(radius).f32(fraction).b(true).i32(0xFF).i32(3).str(QString()).zeros(8);
}

QByteArray TextItemBytes(qint32 id, const QString& text, qint32 x, qint32 y, COLORREF colour)
{
    LogFontRecord font = LogFontRecord::Default();
    font.lfHeight = -24;
    return ByteBuilder()
        .bytes(font.ToBytes())
        .i32(id)
        .str(text)
        .i32(x)
        .i32(y)
        .zeros(16)   // the rectangle, measured again before drawing
        .i32(qint32(colour))
        .i32(288);
}

QByteArray RecordBytes(const GaugeRecord& r, const QByteArray& textItems = QByteArray())
{
    ByteBuilder b;
    b.i32(0).i32(0);                                       // demo period, reserved
    b.i32(1).i32(3).i32(30).i32(5).i32(r.majorTickLength).i32(5).i32(1);  // tick widths, reserved, lengths, border
    b.i32(1).i32(18).i32(10).i32(r.majorDivisions).i32(5);
    b.i32(300).i32(10).i32(30);                            // diameter, dial margin, track width
    b.i32(10).i32(1).i32(28).i32(28).i32(400);
    b.i32(r.tickOffset).i32(0).i32(r.faceFill).i32(r.imagePath.isEmpty() ? 0 : 2);
    b.i32(255).i32(1);
    b.i32(0).i32(0).i32(0).i32(0).i32(0).i32(30);
    b.i32(0).i32(0).i32(0).i32(r.companionId).i32(0);
    b.i32(0).i32(-32);                                     // title offset
    b.zeros(32 + 80 + 4);
    b.b(true).b(true);                                     // companion and source binding shown
    b.zeros(8);
    b.f64(0.0).f64(1000.0).f64(1000.0).f64(r.value).f64(r.angle).f64(r.scaleStart).f64(r.scaleEnd);
    b.b(true).b(true).b(true).b(true).b(true).b(true).b(false).b(true).b(true).b(false);
    b.b(true).b(false).b(false);
    b.b(false).b(false).b(true).b(true).b(false).b(false);
    b.b(false).b(true).b(false).b(true);
    b.f32(141.0f).f32(146.0f).f32(136.0f).f32(146.0f);
    b.f32(1.0f).f32(270.0f).f32(r.gaugeRadius).f32(106.0f).f32(r.labelOffset);
    b.f32(36.0f).f32(7.2f).f32(20.0f).f32(12.0f);
    b.i32(0).i32(0);                                       // image size
    b.str(QStringLiteral("Arial")).str(QString()).str(QString()).str(QStringLiteral("Arial"));
    b.str(r.imagePath).str(QString()).str(QString());
    b.i32(0xFFF8F8).i32(0xF4F4F4).i32(0x0000FF).i32(0).i32(0x5C5C5C).i32(0x808080).i32(0x808080);
    b.i32(0).i32(0).i32(0xFFFFFF).i32(0).i32(0);
    b.i32(0).i32(0).i32(0).i32(0);                         // value offset, image offset
    b.i32(r.textItems).bytes(textItems);
    b.i32(r.extraArcs).bytes(r.extraArcBytes);
    for (int i = 0; i < 4; ++i)
        b.f64(0.0).f64(i == 0 && r.firstArcShown ? 500.0 : 0.0).f32(i == 0 ? r.firstArcRadius : 80.0f)
            .f32(r.hiddenArcFraction).b(i == 0 && r.firstArcShown).i32(0).i32(1)
            .str(QString())
            .zeros(8);
    return b;
}

} // namespace

class TestCustomGauge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paletteLayout();
    void tickPoints_data();
    void tickPoints();
    void needlePolygon_data();
    void needlePolygon();
    void rangeArcsKeepTheirProportion();
    void textItemsKeepTheirPlaceAcrossAResize();
    void semiCircleScale();
    void valuesAreNotClamped();
    void emptyRangeAndEmptyPictureDivideByNothing();
    void colourDerivations();
    void faceKinds_data();
    void faceKinds();
    void pictureFaces_data();
    void pictureFaces();
    void missingPictureIsLookedForInTheGalleryOnly();
    void missingPictureIsNamed();
    void rangeArcSpans_data();
    void rangeArcSpans();
    void bindingLabelsBesideASquarePicture();
    void needleVersusTrack_data();
    void needleVersusTrack();
    void staticThenDynamicIsTheWhole_data();
    void staticThenDynamicIsTheWhole();
    void keptLayersLookAsDrawnDirectly_data();
    void keptLayersLookAsDrawnDirectly();
    void longTextItemIsDrawnAsFarAsItIsSeen_data();
    void longTextItemIsDrawnAsFarAsItIsSeen();
    void aNewValueLeavesTheFaceCached();
    void recordOfThePaletteGauge();
    void recordWithATextItem();
    void recordCutShortIsRefused();
    void hostileRecords_data();
    void hostileRecords();
    void savedFormOfAnAcceptedRecordLoads_data();
    void savedFormOfAnAcceptedRecordLoads();
    void arcBoundsHoldAnyRadius_data();
    void arcBoundsHoldAnyRadius();
    void copyIsDeep();
};

void TestCustomGauge::paletteLayout()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    QCOMPARE(g.m_nDiameter, 300);
    QCOMPARE(g.m_fGaugeRadius, 150.0f);
    QCOMPARE(g.m_rcFace, (RECT{0, 0, 300, 300}));
    QCOMPARE(g.m_rcDial, (RECT{10, 10, 290, 290}));
    QCOMPARE(g.m_rcTrackInner, (RECT{40, 40, 260, 260}));
    QCOMPARE(g.m_ptCentre, (POINT{150, 150}));
    QCOMPARE(g.m_rcCap, (RECT{140, 140, 160, 160}));
    QCOMPARE(g.m_rcValueBox, g.m_rcDial);
    QCOMPARE(g.m_fAxisRadius, 146.0f);
    QCOMPARE(g.m_fTickRadius, 146.0f);
    QCOMPARE(g.m_fMajorTickInnerRadius, 136.0f);
    QCOMPARE(g.m_fLabelRadius, 106.0f);
    QCOMPARE(g.m_fMinorTickOuterRadius, 146.0f);
    QCOMPARE(g.m_fMinorTickInnerRadius, 141.0f);
    QCOMPARE(g.m_fMajorStepAngle, 36.0f);
    QCOMPARE(g.m_fMinorStepAngle, 7.2f);
    QCOMPARE(g.m_dSweep, 360.0);
    // 11 ticks labelled 0 to 1000 in steps of 100, no decimals
    QCOMPARE(g.m_listMajorTicks.GetCount(), 11);
    QStringList labels;
    for (CChartMajorTick* tick : g.m_listMajorTicks.Items<CChartMajorTick>())
        labels << tick->m_strLabel;
    QCOMPARE(labels.first(), QStringLiteral("0"));
    QCOMPARE(labels.at(5), QStringLiteral("500"));
    QCOMPARE(labels.last(), QStringLiteral("1000"));
    // value 0 points straight up; the last label is hidden so it does not overprint the first
    QCOMPARE(g.NeedleTip(g.m_dNeedleAngle), (POINT{150, 10}));
    QVERIFY(!g.m_bShowMaxLabel);
    QCOMPARE(g.m_ptScaleStart, (POINT{150, 4}));
}

void TestCustomGauge::tickPoints_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<POINT>("outer");
    QTest::addColumn<POINT>("inner");
    QTest::newRow("0 at the top") << 0 << POINT{150, 4} << POINT{150, 14};
    QTest::newRow("100") << 1 << POINT{235, 32} << POINT{229, 40};
    QTest::newRow("300") << 3 << POINT{288, 195} << POINT{279, 192};
    QTest::newRow("500 at the bottom") << 5 << POINT{150, 296} << POINT{150, 286};
    QTest::newRow("800") << 8 << POINT{12, 105} << POINT{21, 108};
    QTest::newRow("1000 back at the top") << 10 << POINT{150, 4} << POINT{150, 14};
}

void TestCustomGauge::tickPoints()
{
    QFETCH(int, k);
    QFETCH(POINT, outer);
    QFETCH(POINT, inner);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    auto* tick = static_cast<CChartMajorTick*>(g.m_listMajorTicks.GetAt(k));
    QVERIFY(tick);
    QCOMPARE(tick->m_ptOuter, outer);
    QCOMPARE(tick->m_ptInner, inner);
    QCOMPARE(tick->m_fAngle, float(36 * k));
}

void TestCustomGauge::needlePolygon_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<POINT>>("points");
    QTest::newRow("0: up") << 0.0
                           << QList<POINT>{{150, 10}, {147, 113}, {148, 169}, {152, 169}, {153, 113}, {150, 10}};
    QTest::newRow("125: up right") << 125.0
                                   << QList<POINT>{{248, 52}, {173, 122}, {135, 162}, {138, 165}, {178, 127}, {248, 52}};
    QTest::newRow("500: down") << 500.0
                               << QList<POINT>{{150, 290}, {153, 187}, {152, 131}, {148, 131}, {147, 187}, {150, 290}};
}

void TestCustomGauge::needlePolygon()
{
    QFETCH(double, value);
    QFETCH(QList<POINT>, points);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetValue(value);
    const auto polygon = g.NeedlePolygon(g.m_dNeedleAngle);
    QCOMPARE(QList<POINT>(polygon.begin(), polygon.end()), points);
}

void TestCustomGauge::rangeArcsKeepTheirProportion()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetRangeArc(0, QStringLiteral("Low"), 0.0, 500.0, 120, 8, 0x00FF00);
    const CArc& arc = g.m_arcs[0];
    QVERIFY(arc.m_bShown);
    QCOMPARE(arc.m_fRadiusFraction, 0.8f);
    QCOMPARE(arc.m_ptStart, (POINT{150, 31}));
    QCOMPARE(arc.m_ptEnd, (POINT{150, 269}));
    QCOMPARE(arc.m_rcBounds, (RECT{30, 30, 270, 270}));
    QCOMPARE(arc.m_pen.width(), 8);
    // an index outside the four changes nothing
    g.SetRangeArc(4, QStringLiteral("None"), 0.0, 1.0, 10, 1, 0);
    g.SetRangeArc(-1, QStringLiteral("None"), 0.0, 1.0, 10, 1, 0);
    QVERIFY(!g.m_arcs[1].m_bShown && !g.m_arcs[3].m_bShown);

    Resize(chart, 200);
    QCOMPARE(arc.m_fRadius, 80.0f);
    QCOMPARE(arc.m_ptStart, (POINT{100, 21}));
    QCOMPARE(arc.m_ptEnd, (POINT{100, 179}));
    QCOMPARE(arc.m_rcBounds, (RECT{20, 20, 180, 180}));
}

void TestCustomGauge::textItemsKeepTheirPlaceAcrossAResize()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    CGaugeTextItem* item = g.AddTextItem(QStringLiteral("RPM"), 150, 225, 0x0000FF, 24);
    QCOMPARE(item->m_fRelX, 0.5f);
    QCOMPARE(item->m_fRelY, 0.75f);
    QVERIFY(item->id >= 1 && item->id < 32000);
    Resize(chart, 200);
    QCOMPARE(item->m_nX, 100);
    QCOMPARE(item->m_nY, 150);
    Resize(chart, 401);   // the whole-number radius 200 is what positions scale with
    QCOMPARE(item->m_nX, 200);
    QCOMPARE(item->m_nY, 300);
    // selection: clearing the others, then marking one
    CGaugeTextItem* other = g.AddTextItem(QStringLiteral("x"), 10, 10, 0, 12);
    g.SelectTextItem(other, true, true);
    g.SelectTextItem(item, true, true);
    QVERIFY(item->m_bSelected && !other->m_bSelected);
}

void TestCustomGauge::semiCircleScale()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetSemiCircle();
    QVERIFY(g.m_bSemiCircle);
    QCOMPARE(g.m_fStartAngle, 180.0f);
    QCOMPARE(g.m_dSweep, 180.0);
    // from the left over the top to the right
    auto* first = static_cast<CChartMajorTick*>(g.m_listMajorTicks.First());
    auto* last = static_cast<CChartMajorTick*>(g.m_listMajorTicks.Last());
    QCOMPARE(first->m_ptOuter, (POINT{4, 150}));
    QCOMPARE(last->m_ptOuter.y, 150);
    QVERIFY(last->m_ptOuter.x >= 295);
    g.SetValue(500.0);
    QCOMPARE(g.NeedleTip(g.m_dNeedleAngle).x, 150);
    QVERIFY(g.NeedleTip(g.m_dNeedleAngle).y <= 11);
}

void TestCustomGauge::valuesAreNotClamped()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetValue(-100.0);
    QCOMPARE(g.m_dNeedleAngle, -36.0);
    g.SetValue(1500.0);
    QCOMPARE(g.m_dNeedleAngle, 540.0);
    QCOMPARE(g.m_dValue, 1500.0);
}

void TestCustomGauge::emptyRangeAndEmptyPictureDivideByNothing()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetRange(5.0, 5.0);
    g.SetValue(7.0);
    QCOMPARE(g.m_dNeedleAngle, 0.0);
    g.SetRangeArc(0, QStringLiteral("a"), 0.0, 9.0, 100, 4, 0);
    QCOMPARE(g.m_arcs[0].m_ptStart, g.m_arcs[0].m_ptEnd);
    // a file that is no picture loads as nothing: no width to divide by
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    g.SetFaceImage(path, QStringLiteral("broken"), QStringLiteral("jpg"));
    QCOMPARE(g.m_nFaceFill, qint32(GAUGE_FACE_PICTURE));
    QCOMPARE(g.m_nImageWidth, 0);
    QCOMPARE(g.m_fImageAspect, 1.0f);
    const QImage image = Picture(g, QStringLiteral("empty-range"));
    // the needle rests at the start, pointing up
    QVERIFY(!Near(At(image, 150, 60), kBackground));
}

void TestCustomGauge::colourDerivations()
{
    CChartCustomGauge g;
    g.SetFaceColour(vx::Rgb(100, 200, 50));
    // light: x + 0.4 (255 - x); dark: x - 0.4 (255 - x)
    QCOMPARE(g.m_crGradientLight, vx::Rgb(162, 222, 132));
    QCOMPARE(g.m_crGradientDark, vx::Rgb(38, 178, 0));
    // the lift of the lit half comes from the red channel, for all three
    g.SetNeedleColour(vx::Rgb(55, 10, 250));
    QCOMPARE(g.m_crNeedleHighlight, vx::Rgb(135, 90, 255));
}

void TestCustomGauge::faceKinds_data()
{
    QTest::addColumn<int>("fill");
    QTest::newRow("transparent") << int(GAUGE_FACE_TRANSPARENT);
    QTest::newRow("solid") << int(GAUGE_FACE_SOLID);
    QTest::newRow("gradient") << int(GAUGE_FACE_GRADIENT);
    QTest::newRow("metallic") << int(GAUGE_FACE_METALLIC);
}

void TestCustomGauge::faceKinds()
{
    QFETCH(int, fill);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    const COLORREF face = vx::Rgb(0, 160, 0);
    g.SetFaceColour(face);
    g.m_nFaceFill = fill;
    g.m_bShowValue = false;
    const QImage image = Picture(g, QStringLiteral("face-%1").arg(fill));
    // (90, 150) and (210, 150): 60 pixels left and right of the centre, clear of
    // ticks, labels, the needle and the cap
    const COLORREF left = At(image, 90, 150);
    const COLORREF right = At(image, 210, 150);
    // every face is round: the corners show what lies behind
    QCOMPARE(At(image, 2, 2), kBackground);
    switch (fill) {
    case GAUGE_FACE_TRANSPARENT:
        QCOMPARE(left, kBackground);
        // the border is still drawn
        QVERIFY(!Near(At(image, 150, 0), kBackground));
        break;
    case GAUGE_FACE_SOLID:
        QCOMPARE(left, face);
        QCOMPARE(right, face);
        break;
    case GAUGE_FACE_GRADIENT:
        // from the light colour at the left to the dark one at the right
        QVERIFY(Luma(left) > Luma(right));
        // inside the scale axis (radius 146)
        QVERIFY(Near(At(image, 7, 150), g.m_crGradientLight, 12));
        QVERIFY(Near(At(image, 292, 150), g.m_crGradientDark, 12));
        break;
    case GAUGE_FACE_METALLIC:
        // three grey bands, whatever the face colour
        QVERIFY(Near(left, 0xF0F0F0, 12));
        QCOMPARE(int(left & 0xFF), int((left >> 8) & 0xFF));
        break;
    }
}

void TestCustomGauge::pictureFaces_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("clippedToTheCircle");
    QTest::newRow("png, drawn square") << QStringLiteral("png") << false;
    QTest::newRow("PNG in capitals") << QStringLiteral("PNG") << false;
    QTest::newRow("bmp, clipped") << QStringLiteral("bmp") << true;
    QTest::newRow("jpeg: another kind, still loaded") << QStringLiteral("jpeg") << true;
}

void TestCustomGauge::pictureFaces()
{
    QFETCH(QString, extension);
    QFETCH(bool, clippedToTheCircle);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.") + extension);
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    const QByteArray format = extension.toLower() == QLatin1String("jpeg") ? "JPG" : extension.toUpper().toLatin1();
    QVERIFY(picture.save(path, format.constData()));

    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.m_bShowValue = false;
    g.SetFaceImage(path, QStringLiteral("face"), extension);
    QCOMPARE(g.m_nFaceFill, qint32(GAUGE_FACE_PICTURE));
    QVERIFY(g.m_bImageValid);
    QCOMPARE(g.m_nImageWidth, 300);
    const QImage image = Picture(g, QStringLiteral("picture-") + extension);
    QVERIFY(Near(At(image, 90, 150), vx::Rgb(0, 0, 255), 10));
    if (clippedToTheCircle)
        QCOMPARE(At(image, 2, 2), kBackground);
    else
        QVERIFY(Near(At(image, 2, 2), vx::Rgb(0, 0, 255), 10));

    // a path where nothing is changes nothing but the kind
    const qint32 fill = g.m_nFaceFill;
    g.SetFaceImage(dir.filePath(QStringLiteral("gone.png")), QStringLiteral("gone"), QStringLiteral("png"));
    QCOMPARE(g.m_nImageKind, qint32(GAUGE_IMAGE_OTHER));
    QCOMPARE(g.m_nFaceFill, fill);
    QCOMPARE(g.m_strImageTitle, QStringLiteral("face"));
}

void TestCustomGauge::missingPictureIsLookedForInTheGalleryOnly()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("gallery")));
    const QString gallery = root.filePath(QStringLiteral("gallery"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(QDir(gallery).filePath(QStringLiteral("dial.bmp")), "BMP"));
    // beside the gallery folder, not in it
    QVERIFY(picture.save(root.filePath(QStringLiteral("outside.bmp")), "BMP"));
    CChartCustomGauge::SetPictureFolders({gallery});

    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.m_nFaceFill = GAUGE_FACE_PICTURE;
    g.m_nImageKind = GAUGE_IMAGE_BMP;
    g.m_strImagePath = root.filePath(QStringLiteral("moved/dial.bmp"));
    g.m_strImageTitle = QStringLiteral("dial");
    g.m_strImageExtension = QStringLiteral("bmp");
    g.LoadFaceImage();
    QVERIFY(g.m_bImageValid);
    QCOMPARE(g.m_nImageWidth, 64);
    QCOMPARE(g.m_fImageAspect, 0.5f);

    // a title that names another folder finds nothing there
    g.m_strImageTitle = QStringLiteral("../outside");
    g.LoadFaceImage();
    QVERIFY(!g.m_bImageValid);
    g.m_bShowValue = false;
    const QImage image = Picture(g, QStringLiteral("no-valid-file"));
    // the solid face stays, with its message 40 pixels above the middle
    QCOMPARE(At(image, 90, 150), g.m_crFace);
    CChartCustomGauge::SetPictureFolders({});
}

// Dark pixels in the rows under "No Valid File Yet", between the labels of the scale.
int InkUnderTheMessage(const QImage& image)
{
    int ink = 0;
    for (int y = 121; y <= 140; ++y)
        for (int x = 80; x <= 220; ++x)
            ink += Luma(At(image, x, y)) < 300 ? 1 : 0;
    return ink;
}

// "No Valid File Yet" alone left the user guessing which file had gone: the line
// under it names the file.
void TestCustomGauge::missingPictureIsNamed()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.m_nFaceFill = GAUGE_FACE_PICTURE;
    g.m_nImageKind = GAUGE_IMAGE_PNG;
    g.LoadFaceImage();
    QVERIFY(!g.m_bImageValid);
    QCOMPARE(InkUnderTheMessage(Picture(g, QStringLiteral("no-file-named"), true)), 0);
    QTemporaryDir dir;
    g.m_strImagePath = dir.filePath(QStringLiteral("dial-gone.png"));
    g.m_strImageTitle = QStringLiteral("dial-gone");
    g.m_strImageExtension = QStringLiteral("png");
    g.LoadFaceImage();
    QVERIFY(!g.m_bImageValid);
    QVERIFY(InkUnderTheMessage(Picture(g, QStringLiteral("missing-file-named"), true)) > 20);
}

void TestCustomGauge::rangeArcSpans_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("probe");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("zero span: nowhere") << 300.0 << 300.0 << 800.0 << false;
    QTest::newRow("zero span: nowhere, beside it") << 300.0 << 300.0 << 320.0 << false;
    QTest::newRow("a span: inside it") << 300.0 << 600.0 << 450.0 << true;
    QTest::newRow("a span: not outside it") << 300.0 << 600.0 << 800.0 << false;
    QTest::newRow("the whole scale: a full ring") << 0.0 << 1000.0 << 800.0 << true;
}

void TestCustomGauge::rangeArcSpans()
{
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, probe);
    QFETCH(bool, drawn);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.m_bShowValue = false;
    g.SetRangeArc(0, QString(), start, stop, 70, 6, vx::Rgb(255, 0, 0));
    const QImage image = Picture(g, QStringLiteral("range-arc"), true);
    const POINT at = g.PointAt(g.ScreenAngle(g.RelativeAngle(probe)), 70.0);
    QCOMPARE(Near(At(image, at.x, at.y), vx::Rgb(255, 0, 0), 60), drawn);
}

// A square picture face covers the corners where the binding labels stood: they
// move out above and below the gauge.
void TestCustomGauge::bindingLabelsBesideASquarePicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.png"));
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    QVERIFY(picture.save(path, "PNG"));
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetFaceImage(path, QStringLiteral("square"), QStringLiteral("png"));
    QVERIFY(g.m_bImageValid);
    g.m_nSourceId = 3;
    QImage canvas(600, 600, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const RECT R{150, 150, 450, 450};
    {
        QPainter p(&canvas);
        g.DrawBindingLabels(p, R, 20);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (At(canvas, x, y) == 0xFFFFFF)
                continue;
            (R.PtInRect(x, y) ? inside : outside) += 1;
        }
    QCOMPARE(inside, 0);
    QVERIFY(outside > 50);
}

void TestCustomGauge::needleVersusTrack_data()
{
    QTest::addColumn<bool>("needle");
    QTest::addColumn<double>("value");
    QTest::newRow("needle down") << true << 500.0;
    QTest::newRow("needle up") << true << 0.0;
    QTest::newRow("track half full") << false << 500.0;
    QTest::newRow("track empty") << false << 0.0;
}

void TestCustomGauge::needleVersusTrack()
{
    QFETCH(bool, needle);
    QFETCH(double, value);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    const COLORREF face = vx::Rgb(255, 255, 255);
    const COLORREF red = vx::Rgb(255, 0, 0);
    g.SetFaceColour(face);
    g.SetNeedleColour(red);
    g.SetTrackColour(vx::Rgb(0, 0, 255));
    g.SetTrackBaseColour(vx::Rgb(0, 200, 0));
    g.m_bShowValue = false;
    g.m_bNeedleMode = needle;
    g.SetValue(value);
    const QImage image = Picture(g, QStringLiteral("mode-%1-%2").arg(needle).arg(value));
    // 60 pixels below and above the centre, on the needle's line
    const COLORREF below = At(image, 150, 210);
    const COLORREF above = At(image, 150, 90);
    // in the ring between radius 110 and 140: right and left of the centre
    const COLORREF ringRight = At(image, 275, 150);
    const COLORREF ringLeft = At(image, 25, 150);
    if (needle) {
        QCOMPARE(value == 500.0 ? below : above, red);
        QCOMPARE(value == 500.0 ? above : below, face);
        QCOMPARE(ringRight, face);
        QCOMPARE(ringLeft, face);
        return;
    }
    // no needle: only the track shows the value; the scale runs clockwise from the top
    QCOMPARE(below, face);
    QCOMPARE(above, face);
    QCOMPARE(ringLeft, vx::Rgb(0, 200, 0));
    QCOMPARE(ringRight, value == 500.0 ? vx::Rgb(0, 0, 255) : vx::Rgb(0, 200, 0));
}

void TestCustomGauge::staticThenDynamicIsTheWhole_data()
{
    QTest::addColumn<bool>("needle");
    QTest::addColumn<bool>("highlight");
    QTest::newRow("needle") << true << false;
    QTest::newRow("needle with glare") << true << true;
    QTest::newRow("track") << false << false;
    QTest::newRow("track with glare") << false << true;
}

void TestCustomGauge::staticThenDynamicIsTheWhole()
{
    QFETCH(bool, needle);
    QFETCH(bool, highlight);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.m_bNeedleMode = needle;
    g.m_bHighlight = highlight;
    g.AddTextItem(QStringLiteral("kPa"), 120, 200, 0, 18);
    g.SetRangeArc(1, QStringLiteral("High"), 700.0, 1000.0, 120, 10, vx::Rgb(255, 0, 0));
    g.SetValue(420.0);
    const QImage whole = Picture(g, QStringLiteral("whole"));
    QImage split(300, 300, QImage::Format_RGB32);
    split.fill(vx::ToQColor(kBackground));
    {
        QPainter p(&split);
        g.DrawStatic(p);
        g.DrawDynamic(p);
    }
    QCOMPARE(split, whole);
}

void TestCustomGauge::keptLayersLookAsDrawnDirectly_data()
{
    QTest::addColumn<bool>("needle");
    QTest::addColumn<bool>("semiCircle");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("faceOnly");
    QTest::newRow("track") << false << false << 420.0 << false;
    QTest::newRow("track past half") << false << false << 870.0 << false;
    QTest::newRow("semicircle track") << false << true << 420.0 << false;
    QTest::newRow("needle") << true << false << 420.0 << false;
    // (the cap lies over a track on the face alone)
    QTest::newRow("track, face alone") << false << false << 420.0 << true;
    QTest::newRow("needle, face alone") << true << false << 420.0 << true;
}

// What moves is blended from kept layers on a raster painter; a painter moved by a
// fraction of a pixel gets everything drawn directly. The two look the same but for
// antialiasing: the fill's edges blended once, not twice, and nothing left out.
void TestCustomGauge::keptLayersLookAsDrawnDirectly()
{
    QFETCH(bool, needle);
    QFETCH(bool, semiCircle);
    QFETCH(double, value);
    QFETCH(bool, faceOnly);
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart, 100);
    if (semiCircle)
        g.SetSemiCircle();
    g.m_nFaceFill = GAUGE_FACE_GRADIENT;
    g.m_bNeedleMode = needle;
    g.m_bHighlight = true;
    g.AddTextItem(QStringLiteral("kPa"), 30, 60, 0, 18);
    g.SetRangeArc(1, QStringLiteral("High"), 700.0, 1000.0, 40, 4, vx::Rgb(255, 0, 0));
    g.SetValue(value);
    const auto draw = [&](double dx) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(dx, 0.0);
        g.Draw(p, faceOnly);
        return image;
    };
    const QImage blended = draw(0.0);
    const QImage direct = draw(1e-5);
    // a pixel of a flat neighbourhood equal but for rounding; an edge within what
    // flattening the fill's round edge at other places moves it by
    for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 99; ++x) {
            bool flat = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    flat = flat && At(direct, x + dx, y + dy) == At(direct, x, y);
            QVERIFY2(Near(At(blended, x, y), At(direct, x, y), flat ? 3 : 24),
                     qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
        }
}

void TestCustomGauge::longTextItemIsDrawnAsFarAsItIsSeen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("x");
    QTest::newRow("wide letters") << QString(80, QLatin1Char('W')) << 90 << 5;
    QTest::newRow("narrow letters") << QString(200, QLatin1Char('i')) << 90 << 5;
    QTest::newRow("kerned pairs") << QStringLiteral("AV").repeated(60) << 70 << 30;
    QTest::newRow("marks on letters") << QStringLiteral("e\u0301W").repeated(40) << 60 << 0;
    QTest::newRow("starting left of the picture") << QString(80, QLatin1Char('M')) << 80 << -150;
}

// Only the characters that can reach the picture (and a diameter past it) are laid
// out and drawn: what the picture shows is what the whole text would show.
void TestCustomGauge::longTextItemIsDrawnAsFarAsItIsSeen()
{
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(int, x);
    CGaugeTextItem item;
    item.SetText(text);
    item.m_nX = x;
    item.m_nY = 10;
    item.m_font.setPixelSize(pixels);
    const QRect picture(0, 0, 200, 120);
    const auto draw = [&](const QRect& reach) {
        QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        item.Draw(p, reach, 0);
        return image;
    };
    const QImage whole = draw(QRect());
    QCOMPARE(draw(picture.adjusted(-100, -100, 100, 100)), whole);
}

void TestCustomGauge::aNewValueLeavesTheFaceCached()
{
    CChart chart;
    PaletteGauge(chart);
    QImage canvas(400, 400, QImage::Format_RGB32);
    QPainter p(&canvas);
    chart.DrawStaticOn(p, 0, 0);
    QVERIFY(!chart.IsStaticStale());
    chart.TakeChanged();
    chart.HelperAs<CChartCustomGauge>()->SetValue(250.0);
    QVERIFY(!chart.IsStaticStale());
    QVERIFY(chart.TakeChanged());
    // a setting makes the face anew
    chart.HelperAs<CChartCustomGauge>()->SetMajorDivisions(4);
    QVERIFY(chart.IsStaticStale());
}

void TestCustomGauge::recordOfThePaletteGauge()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.SetValue(250.0);
    GaugeRecord r;
    r.value = 250.0;
    r.angle = 90.0;
    COMPARE_RECORDS(StoreRecord(g), RecordBytes(r));

    // hand-written bytes read into a gauge that writes them back unchanged
    r.hiddenArcFraction = 80.0f / 150.0f;
    r.companionId = 77;
    r.faceFill = GAUGE_FACE_GRADIENT;
    const QByteArray bytes = RecordBytes(r);
    CChartCustomGauge loaded;
    QCOMPARE(LoadRecord(loaded, bytes), qint64(0));
    QCOMPARE(loaded.m_listMajorTicks.GetCount(), 11);
    QCOMPARE(loaded.m_nCompanionInputId, 77);
    QCOMPARE(loaded.m_nFaceFill, qint32(GAUGE_FACE_GRADIENT));
    // its value and needle angle are those stored until the next value arrives
    QCOMPARE(loaded.m_dValue, 250.0);
    QCOMPARE(loaded.m_dNeedleAngle, 90.0);
    QCOMPARE(loaded.m_ptTitleOffset, (POINT{0, -32}));
    COMPARE_RECORDS(StoreRecord(loaded), bytes);

    // the stored division count makes the ticks
    r.majorDivisions = 4;
    CChartCustomGauge four;
    LoadRecord(four, RecordBytes(r));
    QCOMPARE(four.m_listMajorTicks.GetCount(), 5);
}

void TestCustomGauge::recordWithATextItem()
{
    GaugeRecord r;
    r.hiddenArcFraction = 80.0f / 150.0f;
    r.textItems = 2;
    const QByteArray items = TextItemBytes(1234, QStringLiteral("RPM"), 150, 225, 0x0000FF)
                             + TextItemBytes(99, QStringLiteral("x 100"), 30, 60, 0);
    const QByteArray bytes = RecordBytes(r, items);
    CChartCustomGauge g;
    QCOMPARE(LoadRecord(g, bytes), qint64(0));
    QCOMPARE(g.m_listTextItems.GetCount(), 2);
    auto* first = g.m_listTextItems.FirstAs<CGaugeTextItem>();
    QCOMPARE(first->id, 1234);
    QCOMPARE(first->m_strText, QStringLiteral("RPM"));
    QCOMPARE(first->m_fRelX, 0.5f);   // 150 / (2 x 150)
    QCOMPARE(first->m_fRelY, 0.75f);
    COMPARE_RECORDS(StoreRecord(g), bytes);
}

void TestCustomGauge::recordCutShortIsRefused()
{
    GaugeRecord r;
    r.textItems = 1;
    const QByteArray bytes = RecordBytes(r, TextItemBytes(5, QStringLiteral("T"), 1, 2, 3));
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CChartCustomGauge g;
                 LoadRecord(g, cut);
             }),
             qint64(-1));
}

void TestCustomGauge::hostileRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    GaugeRecord r;
    r.textItems = 0x7FFFFFFF;
    QTest::newRow("a huge text item count") << RecordBytes(r) << QStringLiteral("text items");
    r = GaugeRecord();
    r.textItems = -1;
    QTest::newRow("a negative text item count") << RecordBytes(r) << QStringLiteral("text items");
    r = GaugeRecord();
    r.extraArcs = 1000000;
    QTest::newRow("a huge extra arc count") << RecordBytes(r) << QStringLiteral("extra arcs");
    r = GaugeRecord();
    r.majorDivisions = 0;
    QTest::newRow("no major division") << RecordBytes(r) << QStringLiteral("divisions");
    r.majorDivisions = 2000000000;
    QTest::newRow("two billion divisions") << RecordBytes(r) << QStringLiteral("divisions");
    QByteArray wide = RecordBytes(GaugeRecord());
    const qint32 huge = 1 << 30;
    wide.replace(14 * 4, 4, reinterpret_cast<const char*>(&huge), 4);   // the diameter
    QTest::newRow("a diameter of a billion") << wide << QStringLiteral("sizes");
    // lengths the layout adds up: the dial margin, the cap radius
    for (const auto& [field, value] : {std::pair{15, qint32(-2147483647)}, std::pair{11, qint32(2000000000)}}) {
        QByteArray longer = RecordBytes(GaugeRecord());
        longer.replace(field * 4, 4, reinterpret_cast<const char*>(&value), 4);
        QTest::newRow(qPrintable(QStringLiteral("field %1 at %2").arg(field).arg(value))) << longer
                                                                                          << QStringLiteral("lengths");
    }
    // stored floats that become coordinates: the arc's bounding square, the layout's radii
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float radius : {-1.5e20f, 1.5e20f, inf, nan}) {
        r = GaugeRecord();
        r.firstArcRadius = radius;
        QTest::newRow(qPrintable(QStringLiteral("arc radius %1").arg(double(radius)))) << RecordBytes(r)
                                                                                       << QStringLiteral("arc radius");
    }
    r = GaugeRecord();
    r.hiddenArcFraction = -3e30f;
    QTest::newRow("arc radius fraction -3e30") << RecordBytes(r) << QStringLiteral("arc radius");
    r = GaugeRecord();
    r.gaugeRadius = nan;
    QTest::newRow("gauge radius NaN") << RecordBytes(r) << QStringLiteral("radii and angles");
    r = GaugeRecord();
    r.gaugeRadius = 4e9f;
    QTest::newRow("gauge radius 4e9") << RecordBytes(r) << QStringLiteral("radii and angles");
    r = GaugeRecord();
    r.textItems = 1;
    QTest::newRow("a text item two billion out")
        << RecordBytes(r, TextItemBytes(5, QStringLiteral("T"), 2000000000, 2, 0)) << QStringLiteral("text item lies");
    r = GaugeRecord();
    r.scaleEnd = 1e300;
    QTest::newRow("scale end 1e300") << RecordBytes(r) << QStringLiteral("scale arc");
}

// The bounding square is worked out in double and held to the range of placed
// coordinates: radii no file can hold any more (copies, older builds) stay defined.
void TestCustomGauge::arcBoundsHoldAnyRadius_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<QRect>("edges");   // left, top, right, bottom as x, y, width, height fields
    const int m = vx::kMaxFileCoordinate;
    QTest::newRow("plain") << 80.5f << QRect(19, -60, 180, 100);
    QTest::newRow("-1.5e20") << -1.5e20f << QRect(m, m, -m, -m);
    QTest::newRow("1.5e20") << 1.5e20f << QRect(-m, -m, m, m);
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << QRect(-m, -m, m, m);
    QTest::newRow("NaN: the centre") << std::numeric_limits<float>::quiet_NaN() << QRect(100, 20, 100, 20);
}

void TestCustomGauge::arcBoundsHoldAnyRadius()
{
    QFETCH(float, radius);
    QFETCH(QRect, edges);
    CArc arc;
    arc.m_fRadius = radius;
    arc.SetCentre(100, 20);
    QCOMPARE(QRect(arc.m_nLeft, arc.m_nTop, arc.m_nRight, arc.m_nBottom), edges);
    QCOMPARE(arc.m_rcBounds, (RECT{edges.x(), edges.y(), edges.width(), edges.height()}));
}

// A record whose every value passes the reader, but whose derived values (an arc's
// share of the radius, a text item's place, the radii and steps the layout works
// out) would not: loaded on a chart, saved and loaded again, twice over.
void TestCustomGauge::savedFormOfAnAcceptedRecordLoads_data()
{
    QTest::addColumn<QByteArray>("gauge");
    const int m = vx::kMaxFileCoordinate;
    GaugeRecord r;
    r.gaugeRadius = 0.001f;
    r.firstArcShown = true;
    r.firstArcRadius = 10000.0f;
    r.hiddenArcFraction = 1.0f;
    QTest::newRow("a shown range arc of an ordinary radius on a tiny gauge") << RecordBytes(r);
    r = GaugeRecord();
    r.gaugeRadius = 0.001f;
    r.extraArcs = 1;
    r.extraArcBytes = ExtraArcBytes(5, 10000.0f, 1.0f);
    QTest::newRow("an extra arc of an ordinary radius on a tiny gauge") << RecordBytes(r);
    r = GaugeRecord();
    r.gaugeRadius = 1.0f;
    r.textItems = 1;
    QTest::newRow("a text item far out on a tiny gauge") << RecordBytes(r, TextItemBytes(9, QStringLiteral("far"), m, -m, 0));
    r = GaugeRecord();
    r.tickOffset = -m;
    r.majorTickLength = -m;
    r.labelOffset = float(-m);
    QTest::newRow("tick offset, length and label offset at the bounds") << RecordBytes(r);
    r = GaugeRecord();
    r.majorDivisions = 1;
    r.scaleStart = -m;
    r.scaleEnd = m;
    QTest::newRow("a scale arc over the whole stored range") << RecordBytes(r);
}

void TestCustomGauge::savedFormOfAnAcceptedRecordLoads()
{
    QFETCH(QByteArray, gauge);
    CChart palette;
    CChartCustomGauge& g = *PaletteGauge(palette);
    const QByteArray whole = StoreRecord(palette);
    const QByteArray own = StoreRecord(g);
    QVERIFY(whole.endsWith(own));
    QByteArray record = whole.left(whole.size() - own.size()) + gauge;
    for (int round = 0; round < 3; ++round) {
        CChart chart;
        try {
            QCOMPARE(LoadRecord(chart, record), 0);
        } catch (const CArchiveException& e) {
            QFAIL(qPrintable(QStringLiteral("round %1 refused: %2").arg(round).arg(e.Message())));
        }
        // placed as a loaded project places it, drawn, then saved
        chart.Create(StandInView(), nullptr, chart.m_rcChart);
        chart.Resize();
        Picture(*chart.HelperAs<CChartCustomGauge>(), QStringLiteral("saved-form"));
        record = StoreRecord(chart);
    }
}

void TestCustomGauge::hostileRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    CChartCustomGauge g;
    try {
        LoadRecord(g, bytes);
        QFAIL("a hostile record loaded");
    } catch (const CArchiveException& e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

void TestCustomGauge::copyIsDeep()
{
    CChart chart;
    CChartCustomGauge& g = *PaletteGauge(chart);
    g.AddTextItem(QStringLiteral("A"), 10, 20, 0, 12);
    g.SetRangeArc(2, QStringLiteral("Mid"), 300.0, 600.0, 100, 6, 0x00FFFF);
    g.m_nCompanionInputId = 12;
    g.m_bNeedleMode = false;
    g.SetValue(640.0);
    // a copy gives the hidden arcs their fraction of the radius; so does this
    for (int i = 0; i < CChartCustomGauge::kRangeArcs; ++i)
        g.UpdateRangeArc(i);
    CChartCustomGauge copy;
    copy.CopyFrom(g);
    COMPARE_RECORDS(StoreRecord(copy), StoreRecord(g));
    // the copy's items are its own
    QVERIFY(copy.m_listTextItems.First() != g.m_listTextItems.First());
    g.m_listTextItems.FirstAs<CGaugeTextItem>()->m_strText = QStringLiteral("changed");
    QCOMPARE(copy.m_listTextItems.FirstAs<CGaugeTextItem>()->m_strText, QStringLiteral("A"));
    QCOMPARE(copy.m_arcs[2].m_ptStart, g.m_arcs[2].m_ptStart);

    // through the chart's copy: laid out at the source's size, the same picture
    CChart pasted;
    pasted.SetKind(CHART_CUSTOMGAUGE);
    pasted.Create(StandInView(), nullptr, RECT{0, 0, 300, 300});
    pasted.CopySettings(true, chart);
    auto* to = pasted.HelperAs<CChartCustomGauge>();
    QVERIFY(to);
    COMPARE_RECORDS(StoreRecord(*to), StoreRecord(g));
    QCOMPARE(Picture(*to, QStringLiteral("pasted")), Picture(g, QStringLiteral("source")));
}

QTEST_MAIN(TestCustomGauge)
#include "tst_customgauge.moc"
