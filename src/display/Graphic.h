#pragma once
// A drawn shape or picture on a display tab; also the background picture of a tab.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <QStringList>

class CArchive;
class QPainter;

enum GraphicKind : qint32 {
    GRAPHIC_RECTANGLE = 0,
    GRAPHIC_ELLIPSE = 1,
    GRAPHIC_TEXT = 2,
    GRAPHIC_IMAGE = 3,
    GRAPHIC_LIBRARY_IMAGE = 4,   // read from projects only
};

// A binding record that graphics carry through archives and copies; nothing reads it.
class CGraphicBoundObject : public CNode
{
public:
    static constexpr qint32 kMinRecordBytes = 6 * 4 + 8 + 1 + 2;

    void Serialize(CArchive& ar);
    void CopyFrom(const CGraphicBoundObject& other);

    qint32 m_nP = 0;
    qint32 m_nQ = 0;
    qint32 m_nR = 0;
    char m_block[8] = {};
    qint32 m_nS = 0;
    qint32 m_nT = 0;
    bool m_bFlag = false;
    QString m_strFirst;
    QString m_strSecond;
};

class CGraphic : public CNode
{
public:
    static constexpr qint32 kComponentType = 25;
    static constexpr qint32 kMaxBoundObjects = 10000;
    static constexpr int kFrame = 5;   // the frames lie 5 pixels outside and inside the rectangle
    // Hit test answers.
    enum Hit { HIT_NONE = 0, HIT_BODY = 1, HIT_TOPLEFT = 2, HIT_TOPRIGHT = 3, HIT_BOTTOMRIGHT = 4, HIT_BOTTOMLEFT = 5 };

    CGraphic();
    ~CGraphic() override;
    CGraphic(const CGraphic&) = delete;
    CGraphic& operator=(const CGraphic&) = delete;

    void Serialize(CArchive& ar);

    // Stores the style, lays out frames and handles, rebuilds pen, brush and font.
    void SetStyle(const RECT& rect, COLORREF fill, COLORREF line, qint32 lineWidth, bool transparent);
    // SetStyle with the graphic's own values (after reading or copying).
    void RecreateGdiObjects();
    void SetFillColor(COLORREF colour);
    void SetLineColor(COLORREF colour);
    void RecreatePenAndBrush();
    void CreateTextFont();
    void SetFontName(const QString& face);
    // Stores the size (at least 1) and returns the previous one.
    qint32 SetFontSize(qint32 size);
    void IncreaseFontSize();
    void DecreaseFontSize();
    // -1 keeps the current value; the text format follows both.
    void SetTextAlignment(qint32 horizontal, qint32 vertical);
    void SetBounds(const RECT& rect);
    // Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left moves to (x, y).
    void SetCorner(int corner, qint32 x, qint32 y);
    // The text on one line in the font of the trial size.
    RECT MeasureText(qint32 trialSize) const;
    // With intoThis the other graphic's settings come here, otherwise this one's go there.
    void CopySettings(bool intoThis, CGraphic& other, bool copyBindings);
    // Frames, anchors and handle squares from the rectangle.
    void UpdateHandles();
    int HitTest(qint32 x, qint32 y) const;

    // 0 not loaded, 1 from the path, 2 from "<name>.<extension>".
    // Given the size the picture is drawn at, a larger picture is decoded shrunk to it.
    int LoadImageFile(const QString& path, const QString& name, const QString& extension, QSize drawn = QSize());
    // Kind 3: copies the picture file into the folder; 1 when copied.
    int ExportImageFile(const QString& folder, QStringList* notWritten = nullptr) const;

    // The shape at its rectangle moved by (dx, dy), with its focus frame and handle
    // icons while selected (cells of the 16 x 16 icon strip; plain squares without one).
    void Draw(QPainter& painter, qint32 dx, qint32 dy, const QImage& icons = QImage()) const;
    static constexpr int kHandleIcon = 36;
    static constexpr int kTextSizeIcon = 100;

    // The text format of the alignments (draw-text flags).
    static qint32 TextFormatOf(qint32 horizontal, qint32 vertical);

    RECT m_rect;
    RECT m_rcHandles[4];   // top-left, top-right, bottom-right, bottom-left
    RECT m_rcInner;
    RECT m_rcOuter;
    QString m_strText;
    CNodeList m_boundObjects;   // CGraphicBoundObject, owned
    QString m_strFontFace = QStringLiteral("Arial");
    QString m_strFontFace2 = QStringLiteral("Arial");
    qint32 m_nTextFormat = 0;
    COLORREF m_crFill = 0;
    COLORREF m_crLine = 0;
    bool m_bBold = false;
    bool m_bTransparent = false;
    bool m_bReady = false;   // pen, brush and font exist
    qint32 m_nTextSize = 10;
    qint32 m_nTextSize2 = 10;
    qint32 m_nLineWidth = 0;
    qint32 m_nVertAlign = 0;   // 0 top, 1 centre, 2 bottom
    qint32 m_nHorzAlign = 0;   // 0 left, 1 centre, 2 right
    qint32 m_nReservedA = 0;
    bool m_bShowBorder = true;
    bool m_bPanelLook = false;
    qint32 m_nTabId = 0;       // 0: the first tab
    POINT m_ptLeftAnchor;
    POINT m_ptRightAnchor;
    QString m_strName;
    bool m_bSelected = false;
    qint32 m_nReservedB = 0;
    QString m_strReservedText;
    QString m_strImagePath;
    QString m_strImageName;
    QString m_strImageExt;
    qint32 m_nReservedC = 0;
    COLORREF m_crText = 0;
    qint32 m_nReservedD = 0;
    qint32 m_nReservedE = 0;
    qint32 m_nReservedTable[2][10] = {};
    qint32 m_nReservedF = 0;
    qint32 m_nKind = GRAPHIC_RECTANGLE;
    RECT m_rcImage;            // (0, 0, width, height) of the last picture loaded
    QImage m_image;            // the picture, premultiplied; null when none
    qint32 m_nImageType = 0;   // not archived
    bool m_bAutoGradient = true;
    bool m_bGradientVertical = true;
    bool m_bTwoColourGradient = false;
    COLORREF m_crSecond = 0xFFFFFF;
    bool m_bLocked = false;     // left out of drags
    bool m_bMultiLine = false;
    bool m_bFileMissing = false;   // not archived
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;

private:
    void SerializeFields(CArchive& ar);
    void CopyBoundObjects(const CGraphic& from);
};

// Each channel times the factor, truncated, at most 255.
COLORREF BrightenColor(float factor, COLORREF colour);
