/*
 * Keeps, archives, copies, hit-tests and paints one shape, text or picture. Its geometry hangs on
 * m_rect: UpdateHandles derives frames, anchors and handle squares from it, and HitTest and Draw
 * read those stored results, so a changed rectangle needs a new layout. Pen, brush and font are
 * likewise derived from the stored style; SetStyle builds them together and sets m_bReady, without
 * which Draw paints nothing. After an archive is read, RecreateGdiObjects has to run before the
 * first Draw. A successful picture load replaces m_rect with the natural size at (0, 0), so
 * callers that care about the place put it back.
 */
#include "display/Graphic.h"

#include "drawing/PaintBits.h"
#include "display/PictureFile.h"
#include "display/RecordFields.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace {

using namespace vx;

constexpr COLORREF kPanelFace = 0xF0F0F0;
constexpr COLORREF kPanelShadow = 0x303030;
constexpr int kTextInset = 4;

} // namespace

// One field order serves both directions, so moving a field breaks existing archives. The smallest
// record is kMinRecordBytes: six integers with the id (24), the raw block (8), the flag (1) and
// two strings of at least one byte each, 35 in all.
void CGraphicBoundObject::Serialize(CArchive& ar)
{
    vx::Exchange(ar, id, m_nP, m_nQ, m_nR);
    if (ar.IsStoring())
        ar.Write(m_block, sizeof m_block);
    else
        ar.Read(m_block, sizeof m_block);
    vx::Exchange(ar, m_nS, m_nT, m_bFlag, m_strFirst, m_strSecond);
}

// The id is copied too, so the copy answers to the same id as its source.
void CGraphicBoundObject::CopyFrom(const CGraphicBoundObject& other)
{
    id = other.id;
    m_nP = other.m_nP;
    m_nQ = other.m_nQ;
    m_nR = other.m_nR;
    std::copy(std::begin(other.m_block), std::end(other.m_block), std::begin(m_block));
    m_nS = other.m_nS;
    m_nT = other.m_nT;
    m_bFlag = other.m_bFlag;
    m_strFirst = other.m_strFirst;
    m_strSecond = other.m_strSecond;
}

COLORREF BrightenColor(float factor, COLORREF colour)
{
    // The product is cut to an integer and then capped: with 1.35, a channel of 100 becomes 135
    // and one of 200 becomes 255 instead of 270. Zero stays zero, so black does not brighten.
    const auto channel = [factor](int c) { return std::min(255, int(float(c) * factor)); };
    return vx::Rgb(channel(vx::RedOf(colour)), channel(vx::GreenOf(colour)), channel(vx::BlueOf(colour)));
}

CGraphic::CGraphic()
{
    m_nWord2 = kComponentType;
}

CGraphic::~CGraphic()
{
    m_boundObjects.DeleteAll();
}

// Each alignment adds its own flags, and a value outside 0 to 2 adds none. Horizontal 1 with
// vertical 2 gives DT_CENTER and DT_BOTTOM together with DT_WORD_ELLIPSIS, DT_WORDBREAK and
// DT_SINGLELINE. Left and top have no flag of their own because DT_LEFT and DT_TOP are 0.
qint32 CGraphic::TextFormatOf(qint32 horizontal, qint32 vertical)
{
    qint32 format = 0;
    if (horizontal >= 0 && horizontal <= 2)
        format = DT_WORD_ELLIPSIS | DT_WORDBREAK | (horizontal == 1 ? DT_CENTER : horizontal == 2 ? DT_RIGHT : 0);
    if (vertical == 0)
        format |= DT_WORD_ELLIPSIS | DT_WORDBREAK;
    else if (vertical == 1)
        format |= DT_VCENTER | DT_SINGLELINE;
    else if (vertical == 2)
        format |= DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM;
    return format;
}

// The order of the fields is the archive layout for reading and writing alike, so a new field
// cannot be slipped in without breaking stored data. The selection, m_bReady, the anchors and the
// state of the loaded picture are left out and have to be set up again after reading.
void CGraphic::SerializeFields(CArchive& ar)
{
    vx::Exchange(ar, id, m_strText, m_strName, m_strReservedText, m_strFontFace, m_strFontFace2, m_strImagePath,
                 m_strImageName, m_strImageExt);
    vx::Exchange(ar, m_bBold, m_bShowBorder, m_bTransparent, m_bPanelLook, m_bAutoGradient, m_bTwoColourGradient,
                 m_bGradientVertical, m_bLocked, m_bMultiLine);
    vx::Exchange(ar, m_crFill, m_crLine, m_crSecond, m_crText, m_nReservedD, m_nReservedE, m_nReservedC, m_nReservedA,
                 m_nTextSize, m_nTextSize2, m_nLineWidth, m_nHorzAlign, m_nVertAlign, m_nKind, m_nTabId, m_nReservedF,
                 m_nTextFormat, m_nReservedB);
    // The two rows are interleaved: [0][0], [1][0], [0][1], [1][1] and so on, 20 integers in all.
    for (int i = 0; i < 10; ++i)
        vx::Exchange(ar, m_nReservedTable[0][i], m_nReservedTable[1][i]);
    vx::Exchange(ar, m_rect, m_rcHandles[0], m_rcHandles[1], m_rcHandles[2], m_rcHandles[3], m_rcInner, m_rcOuter);
}

void CGraphic::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeFields(ar);
        vx::WriteCountedRecords<CGraphicBoundObject>(ar, m_boundObjects);
        return;
    }
    SerializeFields(ar);
    // Emptied first, so that reading into a graphic already in use replaces its records instead of
    // adding to them.
    m_boundObjects.DeleteAll();
    vx::ReadCountedRecords<CGraphicBoundObject>(ar, m_boundObjects, kMaxBoundObjects,
                                                CGraphicBoundObject::kMinRecordBytes, "graphic bound object");
    // The archived text format is read to keep the layout in step, then replaced by the one that
    // follows from the alignments.
    m_nTextFormat = TextFormatOf(m_nHorzAlign, m_nVertAlign);
    if (m_nKind == GRAPHIC_IMAGE || m_nKind == GRAPHIC_LIBRARY_IMAGE) {
        // the load takes the picture's natural size; the archived place wins, and the
        // picture is decoded no larger than that place
        const RECT stored = m_rect;
        LoadImageFile(m_strImagePath, m_strImageName, m_strImageExt, QSize(stored.Width(), stored.Height()));
        m_rect = stored;
        // The load may have laid the handles out around the natural size, so they are derived
        // again from the restored rectangle.
        UpdateHandles();
    }
}

// Uses the face, size and weight already stored in the graphic, so those must be set before the
// call or be followed by CreateTextFont.
void CGraphic::SetStyle(const RECT& rect, COLORREF fill, COLORREF line, qint32 lineWidth, bool transparent)
{
    m_rect = rect;
    m_crFill = fill;
    m_crLine = line;
    m_nLineWidth = lineWidth;
    m_bTransparent = transparent;
    UpdateHandles();
    RecreatePenAndBrush();
    CreateTextFont();
    m_bReady = true;
}

void CGraphic::RecreateGdiObjects()
{
    SetStyle(m_rect, m_crFill, m_crLine, m_nLineWidth, m_bTransparent);
}

void CGraphic::SetFillColor(COLORREF colour)
{
    m_crFill = colour;
    RecreatePenAndBrush();
}

void CGraphic::SetLineColor(COLORREF colour)
{
    m_crLine = colour;
    RecreatePenAndBrush();
}

void CGraphic::RecreatePenAndBrush()
{
    // A negative width counts as 0, which Qt draws as a one-pixel cosmetic pen. Width 0 therefore
    // does not hide a line by itself; Draw tests m_nLineWidth where no outline is wanted. The
    // mitred joins keep the corners of rectangles sharp.
    m_pen = QPen(vx::ToQColor(m_crLine), std::max(0, m_nLineWidth), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_brush = QBrush(vx::ToQColor(m_crFill));
}

void CGraphic::CreateTextFont()
{
    m_font = QFont(m_strFontFace);
    m_font.setStyleHint(QFont::SansSerif);
    // a size read from a file may be 0 or negative: the font still gets a pixel
    m_font.setPixelSize(std::max(1, m_nTextSize));
    // Bold text uses QFont::Black, which is heavier than QFont::Bold. A change to m_bBold shows
    // after the font has been built again.
    m_font.setWeight(m_bBold ? QFont::Black : QFont::Normal);
}

void CGraphic::SetFontName(const QString& face)
{
    m_strFontFace = face;
    CreateTextFont();
}

qint32 CGraphic::SetFontSize(qint32 size)
{
    const qint32 old = m_nTextSize;
    m_nTextSize = std::max(1, size);
    CreateTextFont();
    return old;
}

void CGraphic::IncreaseFontSize()
{
    SetFontSize(m_nTextSize + 1);
}

// At size 1 this asks for 0, which SetFontSize raises back to 1.
void CGraphic::DecreaseFontSize()
{
    SetFontSize(m_nTextSize - 1);
}

// Other values than -1 are stored as given, even those outside 0 to 2, for which TextFormatOf then
// adds no flags.
void CGraphic::SetTextAlignment(qint32 horizontal, qint32 vertical)
{
    if (horizontal != -1)
        m_nHorzAlign = horizontal;
    if (vertical != -1)
        m_nVertAlign = vertical;
    m_nTextFormat = TextFormatOf(m_nHorzAlign, m_nVertAlign);
}

void CGraphic::SetBounds(const RECT& rect)
{
    m_rect = rect;
    UpdateHandles();
}

// Moves the two edges that meet in the corner and leaves the opposite corner where it is. The
// corner number is the HitTest answer less 2: HIT_BOTTOMRIGHT (4) is corner 2. Other numbers leave
// the rectangle unchanged.
void CGraphic::SetCorner(int corner, qint32 x, qint32 y)
{
    switch (corner) {
    case 0:
        m_rect.left = x;
        m_rect.top = y;
        break;
    case 1:
        m_rect.right = x;
        m_rect.top = y;
        break;
    case 2:
        m_rect.right = x;
        m_rect.bottom = y;
        break;
    case 3:
        m_rect.left = x;
        m_rect.bottom = y;
        break;
    default:
        break;
    }
    UpdateHandles();
}

RECT CGraphic::MeasureText(qint32 trialSize) const
{
    // Works on a copy, so trying out sizes does not disturb the font that Draw uses. The face and
    // weight come from m_font, which CreateTextFont must have built.
    QFont font = m_font;
    font.setPixelSize(std::max(1, trialSize));
    const QRect r = QFontMetrics(font).boundingRect(m_strText);
    return RECT{0, 0, r.width(), r.height()};
}

// Deep copy: each list owns its own records and deletes them. The source must be another graphic,
// since the target list is emptied before the source is walked.
void CGraphic::CopyBoundObjects(const CGraphic& from)
{
    m_boundObjects.DeleteAll();
    for (const CGraphicBoundObject* object : from.m_boundObjects.Items<CGraphicBoundObject>()) {
        auto copy = std::make_unique<CGraphicBoundObject>();
        copy->CopyFrom(*object);
        m_boundObjects.AddTail(copy.release());
    }
}

// The id, the selection and m_bReady are not among the copied fields, so the target stays the same
// object to its surroundings. Without copyBindings it also keeps its own bound objects.
void CGraphic::CopySettings(bool intoThis, CGraphic& other, bool copyBindings)
{
    CGraphic& to = intoThis ? *this : other;
    const CGraphic& from = intoThis ? other : *this;
    // Copying onto itself would delete the bound objects before they could be copied.
    if (&to == &from)
        return;
    to.m_strText = from.m_strText;
    to.m_strName = from.m_strName;
    to.m_strReservedText = from.m_strReservedText;
    to.m_strFontFace = from.m_strFontFace;
    to.m_strFontFace2 = from.m_strFontFace2;
    to.m_strImagePath = from.m_strImagePath;
    to.m_strImageName = from.m_strImageName;
    to.m_strImageExt = from.m_strImageExt;
    to.m_bBold = from.m_bBold;
    to.m_bShowBorder = from.m_bShowBorder;
    to.m_bTransparent = from.m_bTransparent;
    to.m_bPanelLook = from.m_bPanelLook;
    to.m_bAutoGradient = from.m_bAutoGradient;
    to.m_bTwoColourGradient = from.m_bTwoColourGradient;
    to.m_bGradientVertical = from.m_bGradientVertical;
    to.m_bLocked = from.m_bLocked;
    to.m_bMultiLine = from.m_bMultiLine;
    to.m_crFill = from.m_crFill;
    to.m_crLine = from.m_crLine;
    to.m_crSecond = from.m_crSecond;
    to.m_crText = from.m_crText;
    to.m_nReservedD = from.m_nReservedD;
    to.m_nReservedE = from.m_nReservedE;
    to.m_nReservedC = from.m_nReservedC;
    to.m_nReservedA = from.m_nReservedA;
    to.m_nTextSize = from.m_nTextSize;
    to.m_nTextSize2 = from.m_nTextSize2;
    to.m_nLineWidth = from.m_nLineWidth;
    to.m_nHorzAlign = from.m_nHorzAlign;
    to.m_nVertAlign = from.m_nVertAlign;
    to.m_nKind = from.m_nKind;
    to.m_nTabId = from.m_nTabId;
    to.m_nReservedF = from.m_nReservedF;
    to.m_nTextFormat = from.m_nTextFormat;
    to.m_nReservedB = from.m_nReservedB;
    // Both rows lie one after the other in memory, so 2 x 10 entries are copied as one run of 20.
    std::copy(&from.m_nReservedTable[0][0], &from.m_nReservedTable[0][0] + 20, &to.m_nReservedTable[0][0]);
    to.m_rect = from.m_rect;
    std::copy(std::begin(from.m_rcHandles), std::end(from.m_rcHandles), std::begin(to.m_rcHandles));
    to.m_rcInner = from.m_rcInner;
    to.m_rcOuter = from.m_rcOuter;
    if (copyBindings)
        to.CopyBoundObjects(from);
    if (to.m_nKind == GRAPHIC_IMAGE) {
        to.RecreateGdiObjects();
        // Loaded without a drawn size, so at full resolution. The load has put the target at (0,
        // 0), hence the place is taken from the source: a source at (10, 20) with a 200 x 100
        // picture gives (10, 20, 210, 120), whatever size the source was drawn at.
        if (to.LoadImageFile(to.m_strImagePath, to.m_strImageName, to.m_strImageExt) != 0)
            to.m_rect = RECT{from.m_rect.left, from.m_rect.top, from.m_rect.left + to.m_rcImage.Width(),
                             from.m_rect.top + to.m_rcImage.Height()};
        else
            to.m_rect = from.m_rect;   // an unreadable picture keeps its frame
    }
    // Needed after the picture branch, which sets m_rect once the load has already laid out the
    // handles. It also replaces the copied frames with derived ones.
    to.UpdateHandles();
    to.CreateTextFont();
    to.RecreatePenAndBrush();
}

// Must follow every change of m_rect. For (100, 100, 200, 160) the inner frame is (105, 105, 195,
// 155), the outer one (95, 95, 205, 165), and the anchors lie at height 130 on the left and right
// edges of the inner frame.
void CGraphic::UpdateHandles()
{
    const RECT& r = m_rect;
    m_rcInner = r.Inflated(-kFrame);
    m_rcOuter = r.Inflated(kFrame);
    const qint32 midY = (m_rcInner.top + m_rcInner.bottom) / 2;
    m_ptLeftAnchor = POINT{m_rcInner.left, midY};
    m_ptRightAnchor = POINT{m_rcInner.right, midY};
    CornerHandles(m_rcOuter, m_rcInner, m_rcHandles);
}

// Rejects points outside the outer frame, accepts those in the inner one as the body, and then
// looks at the ring between them. Handles are tried just in the strips left and right of the inner
// frame. A ring point on no handle counts as the body if it lies in m_rect: for a rectangle
// starting at x = 100, x = 102 can be the body while x = 97 is a miss.
int CGraphic::HitTest(qint32 x, qint32 y) const
{
    if (!m_rcOuter.PtInRect(x, y))
        return HIT_NONE;
    if (m_rcInner.PtInRect(x, y))
        return HIT_BODY;
    const int inRect = m_rect.PtInRect(x, y) ? HIT_BODY : HIT_NONE;
    if (x < m_rcInner.left) {
        if (m_rcHandles[0].PtInRect(x, y))
            return HIT_TOPLEFT;
        if (m_rcHandles[3].PtInRect(x, y))
            return HIT_BOTTOMLEFT;
        return inRect;
    }
    if (x > m_rcInner.right) {
        if (m_rcHandles[1].PtInRect(x, y))
            return HIT_TOPRIGHT;
        if (m_rcHandles[2].PtInRect(x, y))
            return HIT_BOTTOMRIGHT;
        return inRect;
    }
    return inRect;
}

// Has three outcomes. A file that is not found sets m_bFileMissing and keeps the stored names and
// rectangle. One that is found but unreadable takes the new names, clears m_rcImage and keeps the
// rectangle. A loaded one also replaces m_rect. The first two both return 0, and m_bFileMissing
// tells them apart.
int CGraphic::LoadImageFile(const QString& path, const QString& name, const QString& extension, QSize drawn)
{
    // Cleared before the search, so a failed load cannot leave the previous picture on show.
    m_nImageType = vx::PICTURE_NONE;
    m_image = QImage();
    QString found;
    const int result = vx::LocatePicture(path, name, extension, &found);
    if (result == 0) {
        m_bFileMissing = true;
        return 0;
    }
    m_bFileMissing = false;
    m_strImagePath = path;
    m_strImageName = name;
    m_strImageExt = extension;
    m_nImageType = vx::PictureTypeOf(extension);
    QString why;
    bool overBudget = false;
    m_image = vx::ReadPicture(found, &why, drawn, &overBudget);
    if (m_image.isNull()) {
        // the graphic keeps its frame so that it can still be seen, clicked and fixed;
        // pictures past the budget are named together in one message
        m_rcImage = RECT();
        if (!overBudget)
            vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("The picture %1 could not be read: %2.").arg(found, why));
        return 0;
    }
    // the natural size, also of a picture decoded shrunk to its place
    QSize natural = vx::PictureSize(found);
    if (!natural.isValid())
        natural = m_image.size();
    // Draw compares this size with that of m_image to see whether the picture was shrunk: a 2000 x
    // 1000 file decoded at 200 x 100 still records 2000 x 1000 here.
    m_rcImage = RECT{0, 0, natural.width(), natural.height()};
    m_rect = m_rcImage;
    UpdateHandles();
    return result;
}

int CGraphic::ExportImageFile(const QString& folder, QStringList* notWritten) const
{
    // Library images are not exported and report 0, just like a copy that failed.
    if (m_nKind != GRAPHIC_IMAGE)
        return 0;
    return vx::ExportPicture(folder, m_strImagePath, m_strImageName, m_strImageExt,
                             "The image: %s could not be found. Please serach your system and place this file in the "
                             "console export directory when complete. Exporting will continue...",
                             notWritten)
               ? 1
               : 0;
}

void CGraphic::Draw(QPainter& painter, qint32 dx, qint32 dy, const QImage& icons) const
{
    if (!m_bReady)
        return;
    // The offset goes to a local copy, so m_rect and the stored handles stay in the graphic's own
    // coordinates.
    RECT p = m_rect;
    p.Offset(dx, dy);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Painted before the shape, so the shape covers the focus frame and handles where they
    // overlap.
    if (m_bSelected) {
        const RECT focus = p.Inflated(2);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // QPainter::drawRect with a one-pixel pen covers one pixel more than the given width and
        // height, hence the -1: a frame from 98 to 202 is passed as 103 wide and paints 98 to 201.
        painter.drawRect(QRect(focus.left, focus.top, focus.Width() - 1, focus.Height() - 1));
        for (int corner = 0; corner < 4; ++corner) {
            RECT handle = m_rcHandles[corner];
            handle.Offset(dx, dy);
            // The bottom-right handle of a text has an icon of its own. If the strip has no such
            // cell to draw, a black square two pixels smaller on each side stands in.
            const int icon = corner == 2 && m_nKind == GRAPHIC_TEXT ? kTextSizeIcon : kHandleIcon;
            if (!vx::DrawStripCell(painter, icons, icon, handle.left, handle.top))
                vx::FillRect(painter, handle.Inflated(-2), 0x000000);
        }
    }
    switch (m_nKind) {
    case GRAPHIC_RECTANGLE:
        // The panel look comes first and ignores the fill, transparency and border settings.
        if (m_bPanelLook) {
            vx::FillRect(painter, p, kPanelFace);
            vx::Draw3dFrame(painter, p, 0xFFFFFF, kPanelShadow);
        } else {
            if (!m_bTransparent) {
                // The automatic gradient wins over the two-colour one and is on by default, so
                // m_bTwoColourGradient and m_crSecond take effect once m_bAutoGradient is off.
                if (m_bAutoGradient)
                    vx::GradientFillRect(painter, p, m_crFill, BrightenColor(1.35f, m_crFill), m_bGradientVertical);
                else if (m_bTwoColourGradient)
                    vx::GradientFillRect(painter, p, m_crFill, m_crSecond, m_bGradientVertical);
                else
                    vx::FillRect(painter, p, m_crFill);
            }
            // Stands apart from the fill, so a transparent rectangle can still show its outline.
            if (m_nLineWidth > 0 && m_bShowBorder) {
                painter.setPen(m_pen);
                // an outline only: the caller's brush would paint over the fill
                painter.setBrush(Qt::NoBrush);
                const QPoint corners[] = {{p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}};
                painter.drawPolygon(corners, 4);
            }
        }
        break;
    case GRAPHIC_ELLIPSE:
        if (m_bTransparent) {
            if (m_nLineWidth > 0 && m_bShowBorder) {
                painter.setPen(m_pen);
                painter.setBrush(Qt::NoBrush);
                vx::DrawEllipse(painter, p);
            }
        } else {
            // a filled ellipse always shows at least a one-pixel outline
            painter.setPen(m_pen);
            painter.setBrush(m_brush);
            vx::DrawEllipse(painter, p);
        }
        break;
    case GRAPHIC_TEXT: {
        painter.setFont(m_font);
        painter.setPen(vx::ToQColor(m_crText));
        // Text that is not multi-line may run past its rectangle instead of being cut off;
        // multi-line text wraps within it. Either flag is added to those that come from the
        // alignments.
        const qint32 format = m_nTextFormat | (m_bMultiLine ? DT_WORDBREAK : DT_NOCLIP);
        vx::DrawText(painter, p.Inflated(-kTextInset), m_strText, format);
        break;
    }
    case GRAPHIC_IMAGE:
    case GRAPHIC_LIBRARY_IMAGE:
        // Tested before the picture itself: m_image is null for a missing file as well, and the
        // message would otherwise give way to the empty frame of an unreadable one.
        if (m_bFileMissing) {
            painter.setPen(Qt::black);
            painter.setBrush(Qt::white);
            painter.drawRect(QRect(p.left, p.top, p.Width() - 1, p.Height() - 1));
            vx::DrawText(painter, p, QStringLiteral("Oops! File missing: %1").arg(m_strImagePath),
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        } else if (!m_image.isNull()) {
            // a PNG shows at its natural size; one decoded shrunk to its place fills it
            if (m_nKind == GRAPHIC_IMAGE && m_nImageType == vx::PICTURE_PNG
                && m_image.size() == QSize(m_rcImage.Width(), m_rcImage.Height())) {
                painter.drawImage(QPoint(p.left, p.top), m_image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(p.ToQRect(), m_image);
            }
        } else {
            // an unreadable picture leaves an empty frame to click and fix
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(p.left, p.top, p.Width() - 1, p.Height() - 1));
        }
        break;
    default:
        break;
    }
    painter.restore();
}
