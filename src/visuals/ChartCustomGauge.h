#pragma once
// The gauge object of a custom gauge chart: a full or half dial assembled from a
// face (transparent, solid, gradient, metallic or a picture), a border, a scale of
// labelled major ticks and minor ticks, a scale axis, four range arcs, free text
// items, a value read-out and either a needle with its cap or a track filled up to
// the value. It also carries the binding of the value it shows and the companion
// input whose id it displays.
//
// Angles are degrees; the screen y axis grows downward, so 270 points up, 0 right,
// 90 down. Colours are COLORREF (0x00BBGGRR).
//
// Threads: SetValue runs on the receiver thread of the bound source; it publishes
// the value and its needle angle together under the owning chart's lock, and the
// drawing reads the pair under the same lock. Everything else runs on the
// user-interface thread.

#include "charts/ChartHelper.h"
#include "drawing/Arc.h"
#include "drawing/LogFontRecord.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

class CArchive;
class CGaugeTextItem;
class QPainter;
class CUDPSourceSensorItem;
struct CompanionIODescriptor;
struct PngImage;

enum GaugeFaceFill : qint32 {
    GAUGE_FACE_TRANSPARENT = 0,
    GAUGE_FACE_SOLID = 1,
    GAUGE_FACE_GRADIENT = 2,
    GAUGE_FACE_METALLIC = 3,
    GAUGE_FACE_PICTURE = 4,
};

enum GaugeImageKind : qint32 {
    GAUGE_IMAGE_OTHER = 0,
    GAUGE_IMAGE_JPG = 1,
    GAUGE_IMAGE_PNG = 2,
    GAUGE_IMAGE_GIF = 3,
    GAUGE_IMAGE_BMP = 4,
};

// A premultiplied image of something still that a frame blends, trimmed to what it
// paints, and where its top-left corner lies in the gauge.
struct GaugeLayer
{
    QImage image;
    QPoint at;
    QRgb colour = 0;   // of a layer kept as its coverage alone (Format_Alpha8)
};

class CChartCustomGauge : public CChartHelper
{
public:
    static constexpr int kRangeArcs = 4;
    // Counts a record may carry; more is a damaged file.
    static constexpr qint32 kMaxTextItems = 1000;
    static constexpr qint32 kMaxExtraArcs = 1000;
    // Every angle of this subsystem is turned into radians with this factor.
    static constexpr double kRadians = 0.0174532925;

    CChartCustomGauge();
    ~CChartCustomGauge() override;

    // ---- CChartHelper
    void LayoutIn(const RECT& bitmap) override { Layout(bitmap); }
    // One bound element shown by the needle or the track; a demo swing over the range;
    // the companion program's input named beside the dial; drawn over the canvas.
    std::vector<ChartBinding> Bindings() const override;
    void ForgetSourceId(qint32 sourceId) override;
    void OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item) override;
    bool OnValue(int channel, double value, ChartValueRow& row) override;
    bool DemoStep(quint32 tick) override;
    bool ResetDemo() override;
    qint32 CompanionInputId() const override { return m_nCompanionInputId; }
    bool LinkCompanionInput(CompanionIODescriptor* descriptor) override;
    bool DrawsOverCanvas() const override { return true; }
    bool RendersBitmap() const override { return false; }
    // Face, border, scale, range arcs, text items, track base and the cap of a track gauge.
    void DrawStatic(QPainter& painter) override;
    // Needle and cap, or the track fill, glare and value read-out.
    void DrawDynamic(QPainter& painter) override;
    // The title above and the binding labels beside the gauge.
    void DrawStaticOnCanvas(QPainter& canvas, const QPoint& origin) override;

    // ---- Value intake (any thread)
    void SetValue(double value);
    // The value and needle angle as one pair.
    void GetValue(double& value, double& needleAngle) const;

    // ---- Range and scale
    double SetRange(double minimum, double maximum);
    double SetScaleArc(double start, double end);
    void SetFullCircle();
    void SetSemiCircle();
    void SetMajorDivisions(qint32 n);
    void SetMinorDivisions(qint32 n);
    void SetMajorTickLength(qint32 length);
    void SetTickOffset(qint32 pixels);
    void SetMinorTickLength(qint32 length);
    void SetLabelOffset(float offset);
    void SetTickPrecision(qint32 n);
    void SetValuePrecision(qint32 n) { m_nValuePrecision = n; }
    void SetTickLabelSize(qint32 pixels);
    void SetTickLabelFont(const LogFontRecord& font);
    void UpdateTickLabelFont();
    QString GetTickLabelFace() const { return m_strTickLabelFace; }
    void UpdateScaleGeometry();
    void Layout(const RECT& rc);

    // ---- Colours, widths and fonts
    void SetFaceColour(COLORREF c);
    void SetTrackColour(COLORREF c) { m_crTrack = c; Invalidate(); }
    void SetTrackBaseColour(COLORREF c) { m_crTrackBase = c; Invalidate(); }
    void SetMajorTickColour(COLORREF c) { m_crMajorTick = c; Invalidate(); }
    void SetMinorTickColour(COLORREF c) { m_crMinorTick = c; Invalidate(); }
    void SetNeedleColour(COLORREF c);
    void SetCapFillColour(COLORREF c) { m_crCapFill = c; Invalidate(); }
    void SetValueTextColour(COLORREF c) { m_crValue = c; }
    void SetBorderWidth(qint32 width) { m_nBorderWidth = width; }
    void SetCapBorderWidth(qint32 width) { m_nCapBorderWidth = width; Invalidate(); }
    void SetTrackWidth(qint32 width);
    void RecreateAxisPen() {}   // pens are made as they are drawn; kept for the callers
    void RecreateValueFont();

    // ---- Range arcs
    void SetRangeArc(int index, const QString& name, double start, double stop, qint32 radius, qint32 width,
                     COLORREF colour);
    void UpdateRangeArc(int index);
    void UpdateArcGeometry(CArc& arc);
    void UpdateRangeArcs();

    // ---- Text items
    CGaugeTextItem* AddTextItem(const QString& text, qint32 x, qint32 y, COLORREF colour, qint32 size);
    int SelectTextItem(CGaugeTextItem* item, bool selected, bool clearOthers);
    void UpdateTextItemPositions();

    // ---- Face picture
    void SetFaceImage(const QString& path, const QString& title, const QString& extension);
    void LoadFaceImage();
    // Extra folders (the project's, the gallery's) where a picture missing at its
    // stored path is looked for by its file name; nothing else is searched.
    static void SetPictureFolders(const QStringList& folders);

    // ---- Bindings
    void SetCompanionInput(CompanionIODescriptor* descriptor) { m_pCompanionInput = descriptor; }
    // The template the gauge shows, or none; its number and element name are kept as
    // text, so the labels never reach into a template that was deleted since.
    void SetBoundSensor(const CUDPSourceSensorItem* sensor);

    // ---- Copy and record
    void CopyFrom(const CChartCustomGauge& other);
    void Serialize(CArchive& ar);

    // ---- Drawing
    // The whole gauge in one pass; faceOnly leaves out the value read-out and the
    // needle (the exported face).
    void Draw(QPainter& painter, bool faceOnly);
    void DrawFaceOutline(QPainter& painter);
    void DrawScale(QPainter& painter);
    void DrawRangeArcs(QPainter& painter);
    void DrawMinorTicks(QPainter& painter);
    void DrawMajorTicks(QPainter& painter);
    // R: the chart's rectangle on the canvas; x: the horizontal offset of the labels.
    void DrawBindingLabels(QPainter& painter, const RECT& R, int x);

    // ---- Geometry helpers
    // The screen angle of a relative angle, degrees.
    double ScreenAngle(double relative) const;
    // The point at radius r on a screen angle (degrees) around the centre, products truncated.
    POINT PointAt(double screenAngle, double r) const;
    // The relative angle of a value; 0 for an empty range.
    double RelativeAngle(double value) const;
    // The six points of the needle polygon for a needle angle (P0 and P5 the tip).
    std::array<POINT, 6> NeedlePolygon(double needleAngle) const;
    POINT NeedleTip(double needleAngle) const;
    const QImage& FaceImage() const { return m_faceImage; }
    const PngImage* FacePng() const { return m_pPngImage; }

    // ---- Fields (defaults of construction)
    qint32 m_nReserved0 = 0;
    RECT m_rcFace;
    RECT m_rcDial;
    RECT m_rcTrackInner;
    POINT m_ptNeedleTip;
    POINT m_ptCentre;
    POINT m_ptCapCentre;
    CNodeList m_listExtraArcs;   // CArc, owned; read, copied and written, never drawn
    CNodeList m_listTextItems;   // CGaugeTextItem, owned
    CNodeList m_listMajorTicks;  // CChartMajorTick, owned
    CArc m_arcs[kRangeArcs];
    qint32 m_nDiameter = 300;
    qint32 m_nDialMargin = 10;
    qint32 m_nTrackWidth = 30;
    float m_fDirection = 1.0f;
    float m_fStartAngle = 270.0f;
    bool m_bNeedleMode = true;
    qint32 m_nDemoPeriod = 0;
    double m_dScaleStart = 0.0;
    double m_dScaleEnd = 360.0;
    double m_dSweep = 360.0;
    double m_dMinimum = 0.0;
    double m_dMaximum = 0.0;
    double m_dRange = 0.0;
    bool m_bRangeSet = false;
    double m_dValue = 0.0;
    double m_dNeedleAngle = 0.0;
    qint32 m_nMinorTickWidth = 1;
    qint32 m_nMajorTickWidth = 3;
    qint32 m_nReserved30 = 30;
    qint32 m_nReserved5 = 5;
    qint32 m_nMajorTickLength = 10;
    qint32 m_nMinorTickLength = 5;
    qint32 m_nBorderWidth = 1;
    COLORREF m_crMajorTick = 0x5C5C5C;
    COLORREF m_crMinorTick = 0x808080;
    COLORREF m_crTrackBase = 0xF4F4F4;
    COLORREF m_crFace = 0xFFF8F8;
    COLORREF m_crTrack = 0x0000FF;
    COLORREF m_crBorder = 0x808080;
    COLORREF m_crGradientLight = 0;
    COLORREF m_crGradientDark = 0;
    bool m_bShowMajorTicks = true;
    bool m_bShowMinorTicks = true;
    float m_fMinorTickInnerRadius = 0.0f;
    float m_fMinorTickOuterRadius = 0.0f;
    float m_fMajorTickInnerRadius = 0.0f;
    float m_fAxisRadius = 0.0f;
    float m_fGaugeRadius = 0.0f;
    float m_fLabelRadius = 0.0f;
    qint32 m_nTickLabelSize = 18;
    qint32 m_nNeedleOutlineWidth = 1;
    qint32 m_nCapRadius = 10;
    qint32 m_nMajorDivisions = 12;
    qint32 m_nMinorDivisions = 5;
    QFont m_tickLabelFont;
    RECT m_rcCap;
    bool m_bShowTickLabels = true;
    COLORREF m_crTickLabel = 0x000000;
    COLORREF m_crNeedle = 0x000000;
    COLORREF m_crNeedleHighlight = 0x000000;
    bool m_bShowValue = true;
    RECT m_rcValueBox;
    bool m_bShowCap = true;
    COLORREF m_crCapFill = 0xFFFFFF;
    QString m_strImagePath;
    QString m_strImageTitle;
    QString m_strImageExtension;
    float m_fLabelOffset = 30.0f;
    float m_fMajorStepAngle = 0.0f;
    float m_fMinorStepAngle = 0.0f;
    bool m_bTickLabelBold = false;
    QString m_strTickLabelFace = QStringLiteral("Arial");
    QString m_strReserved1;
    QString m_strReserved2;
    bool m_bReservedTrue = true;
    COLORREF m_crValue = 0x000000;
    bool m_bTransparent = false;
    qint32 m_nNeedleWidth = 10;
    float m_fNeedleTailLength = 20.0f;
    float m_fNeedleTailWidth = 12.0f;
    bool m_bNeedleBody = true;
    qint32 m_nCapBorderWidth = 1;
    COLORREF m_crCapBorder = 0x000000;
    bool m_bSemiCircle = false;
    qint32 m_nBaseHeight = 28;
    QFont m_valueFont;
    qint32 m_nValueFontHeight = 28;
    qint32 m_nValueFontWeight = 400;
    QString m_strValueFontFace = QStringLiteral("Arial");
    bool m_bValueFontItalic = false;
    qint32 m_nTickOffset = 0;
    qint32 m_nMinorTickOffset = 0;
    POINT m_ptValueOffset;
    bool m_bHighlight = false;
    bool m_bNarrowNeedle = false;
    bool m_bShowTextItems = true;
    bool m_bShowMinLabel = true;
    bool m_bShowMaxLabel = false;
    bool m_bReservedFalse = false;
    qint32 m_nFaceFill = GAUGE_FACE_SOLID;
    bool m_bTickLabelItalic = false;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nCompanionInputId = 0;
    qint32 m_nElementIndex = 0;
    qint32 m_nImageKind = GAUGE_IMAGE_OTHER;
    bool m_bImageValid = true;
    POINT m_ptImageOffset;
    qint32 m_nImageAlpha = 255;
    float m_fImageAspect = 1.0f;
    POINT m_ptScaleStart;
    POINT m_ptScaleEnd;
    bool m_bShowScaleAxis = true;
    qint32 m_nAxisWidth = 1;
    COLORREF m_crAxis = 0x000000;
    qint32 m_nImageWidth = 0;
    qint32 m_nImageHeight = 0;
    bool m_bRotateTickLabels = false;
    float m_fTickRadius = 0.0f;
    qint32 m_nTickLabelPlacement = 0;   // -1 "-90", 0 "0", +1 "+90"
    qint32 m_nTickPrecision = 0;
    qint32 m_nValuePrecision = 0;
    qint32 m_nReserved3 = 0;
    qint32 m_nReserved4 = 0;
    qint32 m_nTrackWidthCopy = 30;
    bool m_bShowTrackBase = true;
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
    POINT m_ptTitleOffset{0, -32};
    const CUDPSourceSensorItem* m_pBoundSensor = nullptr; // run time; compared, never followed
    QString m_strBoundSensorLabel;                         // "[SENS ID: ...]"
    QString m_strBoundElementName;
    bool m_bShowSourceBinding = true;
    bool m_bShowCompanionBinding = true;

private:
    void ReleaseResources();
    // The gauge drawn on the painter; faceOnly as Draw. staticPart/dynamicPart choose
    // which half of the steps run (both for Draw).
    void DrawSteps(QPainter& painter, bool faceOnly, bool staticPart, bool dynamicPart);
    void DrawFace(QPainter& painter);
    // The track with its clip path: the empty track, the fill up to the needle angle,
    // both, or the whole track in the fill's colour.
    enum class TrackPart { Base, Fill, BaseAndFill, Whole };
    void DrawTrack(QPainter& painter, double needleAngle, TrackPart part);
    // The fill up to the needle angle, cut from the layer of the whole track.
    void DrawTrackFill(QPainter& painter, double needleAngle);
    // What lies over a track's fill below the value: range arcs, ticks, labels, axis, glare.
    void DrawOverTrack(QPainter& painter);
    void DrawTextItems(QPainter& painter);
    void DrawHighlight(QPainter& painter);
    void DrawValue(QPainter& painter, double value);
    void DrawNeedle(QPainter& painter, double needleAngle);
    void DrawCap(QPainter& painter);
    // Whether what the dynamic half draws changes the track (the scale is then drawn over it).
    bool TrackMode() const { return !m_bNeedleMode; }
    // Whether the empty track lies in the still part: a round one has only the fill
    // drawn over it; a half one is drawn with the face's inner half over it and the
    // fill, which must lie under that half.
    bool TrackBaseIsStill() const { return TrackMode() && !m_bSemiCircle; }
    void Invalidate();
    void MarkChanged();
    // The layers a frame blends (see ChartCustomGaugeDraw.cpp), the size of the gauge.
    QSize LayerSize() const;
    void MakeLayers(bool cap);

    QImage m_faceImage;          // pictures other than PNG
    PngImage* m_pPngImage = nullptr;
    // The track's ring, made again only when the dial or the track's inner edge changes.
    QPainterPath m_trackRing;
    RECT m_trackRingDial{};
    RECT m_trackRingInner{};
    // Made anew when the still part is drawn or the size changes.
    QSize m_layerSize;            // the bitmap laid out in
    QSize m_layersMadeFor;
    bool m_bLayersStale = true;
    GaugeLayer m_layerTrackBase;  // an empty half track (a round one lies in the still part)
    GaugeLayer m_layerOverTrack;  // what lies over the fill
    GaugeLayer m_layerTexts;      // the text items, over the value
    GaugeLayer m_layerCap;
    bool m_bCapLayerMade = false;
    GaugeLayer m_layerTrackWhole; // the whole track in the fill's colour
};
