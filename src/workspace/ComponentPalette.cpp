/*
 * Shows catalogue entries as draggable icons and turns an entry into drag data and back. The fill
 * methods copy an entry's fields into item data; a drag reads them back through EntryAt, and
 * MimeFor writes them as text lines that EntryFrom parses for the receiver. Icons are either drawn
 * here from the image number or read from the entry's own icon file. The item count doubles as the
 * next insertion row, so each fill method sets it before adding.
 */
#include "workspace/ComponentPalette.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "model/OutputTemplate.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

namespace {

// AddEntry writes these roles and EntryAt reads them back. The name has no role because it is the
// item's text.
enum Role { kCategoryRole = Qt::UserRole + 1, kSubtypeRole, kImageRole, kSourceRole, kIconFileRole };

QColor FamilyColour(int category)
{
    switch (category) {
    case COMPONENT_CHART: return QColor(46, 112, 178);
    case COMPONENT_INPUT_WINDOW: return QColor(36, 132, 92);
    case COMPONENT_OUTPUT_WINDOW: return QColor(190, 104, 30);
    default: return QColor(120, 92, 160);
    }
}

// One small pictogram per kind of picture: dials, bars, plots, shapes and controls.
void DrawPictogram(QPainter& p, int image, const QColor& ink)
{
    // Leaves a margin of 4 on each side of the 32 x 32 picture.
    const QRectF box(4, 4, 24, 24);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    switch (image) {
    case 0: case 1: case 15: case 21: case 47:   // round dials
        p.drawEllipse(box);
        // The needle starts at the centre. Image 1 ends it at (22, 8), images 15 and 21 at (26,
        // 12), images 0 and 47 at (22, 12).
        p.drawLine(QPointF(16, 16), QPointF(image == 15 || image == 21 ? 26 : 22, image == 1 ? 8 : 12));
        break;
    case 2:   // semicircle
        // Qt counts arc angles in sixteenths of a degree, so this is 180 degrees counter-clockwise
        // from three o'clock: the upper half.
        p.drawArc(QRectF(4, 10, 24, 24), 0, 180 * 16);
        p.drawLine(QPointF(16, 22), QPointF(22, 13));
        break;
    case 4: case 5: case 33: case 34: case 62: {   // vertical and horizontal bars, slider
        const bool horizontal = image == 5 || image == 34;
        p.drawRect(horizontal ? QRectF(4, 11, 24, 10) : QRectF(11, 4, 10, 24));
        p.fillRect(horizontal ? QRectF(5, 12, 14, 8) : QRectF(12, 14, 8, 13), ink);
        break;
    }
    case 11:   // line chart
        p.drawPolyline(QPolygonF({QPointF(4, 24), QPointF(11, 14), QPointF(18, 19), QPointF(28, 6)}));
        p.drawLine(QPointF(4, 28), QPointF(28, 28));
        break;
    case 12: case 19:   // columns, histogram
        // Top and height use the same sum, so the columns all stand on y 26; their heights are 10,
        // 18, 14 and 22.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(5 + i * 6, 26 - (i % 2 ? 16 : 10) - i * 2, 4, (i % 2 ? 16 : 10) + i * 2), ink);
        break;
    case 8: case 3: case 32:   // stacked rows, scroll, log
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(6, 8 + i * 5), QPointF(26 - (i % 2) * 6, 8 + i * 5));
        p.drawRect(box);
        break;
    case 54: p.fillRect(QRectF(5, 8, 22, 16), ink); break;
    case 55: p.setBrush(ink); p.drawEllipse(QRectF(5, 8, 22, 16)); break;
    case 56:   // text
        p.drawLine(QPointF(8, 8), QPointF(24, 8));
        p.drawLine(QPointF(16, 8), QPointF(16, 26));
        break;
    case 16: case 58:   // four-way pad
        p.drawPolygon(QPolygonF({QPointF(16, 4), QPointF(28, 16), QPointF(16, 28), QPointF(4, 16)}));
        p.drawEllipse(QRectF(13, 13, 6, 6));
        break;
    case 7:   // switch
        p.drawRoundedRect(QRectF(4, 10, 24, 12), 6, 6);
        p.setBrush(ink);
        p.drawEllipse(QRectF(17, 11, 10, 10));
        break;
    case 23:   // 3-D orientation
        p.drawRect(QRectF(6, 12, 14, 14));
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(12, 6), QPointF(26, 6), QPointF(26, 20), QPointF(20, 26)}));
        p.drawLine(QPointF(20, 12), QPointF(26, 6));
        break;
    case 530:   // dynamic map: a closed path with an object on it
        p.drawRect(box);
        p.drawPolygon(QPolygonF({QPointF(8, 22), QPointF(11, 9), QPointF(24, 10), QPointF(22, 24)}));
        p.setBrush(ink);
        p.drawEllipse(QRectF(19, 7, 6, 6));
        break;
    case 90:   // thermal view: a grid of cells with a colour bar
        // i % 3 gives the column and i / 3 the row: cell 5 sits at (16, 14). Even cells take the
        // lighter ink.
        for (int i = 0; i < 9; ++i)
            p.fillRect(QRectF(4 + (i % 3) * 6, 8 + (i / 3) * 6, 5, 5), i % 2 ? ink : ink.lighter(160));
        p.fillRect(QRectF(24, 8, 4, 17), ink);
        break;
    case 91:   // IMU gestures: three bars with their markers
        for (int i = 0; i < 3; ++i) {
            p.drawRect(QRectF(6 + i * 8, 6, 4, 20));
            p.fillRect(QRectF(5 + i * 8, 10 + i * 5, 7, 3), ink);
        }
        break;
    case 120:   // time bar: a bar with ticks and a play-head
        p.drawLine(QPointF(4, 20), QPointF(28, 20));
        for (int x = 4; x <= 28; x += 6)
            p.drawLine(QPointF(x, 17), QPointF(x, 23));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(12, 8), QPointF(20, 8), QPointF(16, 15)}));
        break;
    // A number without a case of its own lands here, so an unknown image still gets an icon.
    default:   // buttons, markers, pictures, values
        p.drawRoundedRect(QRectF(4, 9, 24, 14), 3, 3);
        p.fillRect(QRectF(8, 14, 16, 4), ink);
        break;
    }
}

} // namespace

namespace palette {

QString MimeType()
{
    return QStringLiteral("application/x-vistrel-component");
}

QMimeData* MimeFor(const COutputTemplate& entry)
{
    // The order is the one EntryFrom expects. The name and the path must hold no line break,
    // because EntryFrom accepts exactly five lines. The icon file does not travel with the drag.
    const QStringList lines{QString::number(entry.m_nCategory), QString::number(entry.Subtype()),
                            QString::number(entry.m_nImage), entry.m_strName, entry.m_strSourceFile};
    auto* data = new QMimeData;
    data->setData(MimeType(), lines.join(QLatin1Char('\n')).toUtf8());
    // A drop target that knows only plain text receives the name.
    data->setText(entry.m_strName);
    return data;
}

bool EntryFrom(const QMimeData* data, COutputTemplate& entry)
{
    if (!data || !data->hasFormat(MimeType()))
        return false;
    const QStringList lines = QString::fromUtf8(data->data(MimeType())).split(QLatin1Char('\n'));
    // split() keeps empty parts, so an entry without a source file still has five lines, the last
    // one empty.
    if (lines.size() != 5)
        return false;
    bool ok[3] = {};
    const int category = lines[0].toInt(&ok[0]);
    const int subtype = lines[1].toInt(&ok[1]);
    const int image = lines[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    // The caller's entry is first written here, after all three numbers have parsed, so refused
    // data leaves it as it was.
    entry = COutputTemplate(subtype, lines[3], category, image);
    entry.m_strSourceFile = lines[4];
    return true;
}

QIcon IconFor(int image, int category)
{
    QImage picture(CListModels::kIconSize, CListModels::kIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this the pictogram would stand on random
    // ones.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPictogram(p, image, FamilyColour(category));
    // The painter must release the image before it is converted below.
    p.end();
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace palette

CListModels::CListModels(int controlId, QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("c%1").arg(controlId));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(QSize(kIconSize, kIconSize));
    setGridSize(QSize(96, 64));
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt switches dragging off when the movement becomes Static, so this has to come after
    // setMovement.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QListWidgetItem* CListModels::AddEntry(const COutputTemplate& entry, const QIcon& icon)
{
    auto* item = new QListWidgetItem(icon, entry.m_strName);
    item->setData(kCategoryRole, entry.m_nCategory);
    item->setData(kSubtypeRole, entry.Subtype());
    item->setData(kImageRole, entry.m_nImage);
    item->setData(kSourceRole, entry.m_strSourceFile);
    item->setData(kIconFileRole, entry.m_strIconFile);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    insertItem(m_nItemCount, item);
    ++m_nItemCount;
    return item;
}

void CListModels::FillCategory(const CNodeList& catalogue, int category, bool clearFirst)
{
    if (clearFirst)
        clear();
    // Gives 0 after a clear; when appending, the rows already present, so new items follow them.
    m_nItemCount = count();
    for (COutputTemplate* entry : catalogue.Items<COutputTemplate>()) {
        if (entry->m_nCategory != category)
            continue;
        // An entry whose icon file exists is left to FillCustomGauges. One that names a file which
        // is not there stays in this list and gets a drawn pictogram.
        if (!entry->m_strIconFile.isEmpty() && QFileInfo::exists(entry->m_strIconFile))
            continue;
        AddEntry(*entry, palette::IconFor(entry->m_nImage, entry->m_nCategory));
    }
}

void CListModels::FillCustomGauges(const CNodeList& catalogue)
{
    clear();
    m_nItemCount = 0;
    QList<const COutputTemplate*> unreadable;   // told once per file, many in one line
    for (COutputTemplate* entry : catalogue.Items<COutputTemplate>()) {
        if (entry->m_strIconFile.isEmpty())
            continue;
        const QImage picture = QImageReader(entry->m_strIconFile).read();
        // Null covers a missing file as well as one that Qt cannot decode.
        if (picture.isNull()) {
            // The set outlives a refill, so a path already reported stays quiet when the catalogue
            // is shown again, and two entries sharing one bad file are told once.
            if (!m_reportedIcons.contains(entry->m_strIconFile)) {
                m_reportedIcons.insert(entry->m_strIconFile);
                unreadable << entry;
            }
            continue;
        }
        // Must come before AddEntry, which raises the count. Skipped entries take no row number,
        // so the rows stay without gaps.
        entry->m_nRow = m_nItemCount;
        // scaled() ignores the aspect ratio by default: a 64 x 32 picture is squeezed to 32 x 32.
        AddEntry(*entry, QIcon(QPixmap::fromImage(picture.scaled(kIconSize, kIconSize))));
    }
    if (unreadable.isEmpty())
        return;
    // Names the first entry in full and only counts the others: with three unreadable files the
    // text ends in "nor those of 2 more custom gauges".
    const COutputTemplate& first = *unreadable.first();
    QString text = QStringLiteral("Cannot find the icon bitmap file (%1) for the custom gauge (%2)")
                       .arg(first.m_strIconFile, first.m_strName);
    if (unreadable.size() > 1)
        text += QStringLiteral(", nor those of %1 more custom gauges").arg(unreadable.size() - 1);
    qCWarning(lcWorkspace).noquote() << text;
    vx::WriteOutput(vx::OUTPUT_DESIGN, text);
}

void CListModels::ClearAll()
{
    clear();
    m_nItemCount = 0;
}

bool CListModels::EntryAt(int row, COutputTemplate& entry) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return false;
    entry = COutputTemplate(it->data(kSubtypeRole).toInt(), it->text(), it->data(kCategoryRole).toInt(),
                            it->data(kImageRole).toInt());
    entry.m_strSourceFile = it->data(kSourceRole).toString();
    entry.m_strIconFile = it->data(kIconFileRole).toString();
    return true;
}

QStringList CListModels::mimeTypes() const
{
    return {palette::MimeType()};
}

QMimeData* CListModels::mimeData(const QList<QListWidgetItem*>& items) const
{
    COutputTemplate entry;
    // The list allows a single selection, so the first item is the whole drag. Qt starts no drag
    // when this method returns null.
    if (items.isEmpty() || !EntryAt(row(items.first()), entry))
        return nullptr;
    return palette::MimeFor(entry);
}

// Adds the kinds that have a palette label, with the kind as subtype under COMPONENT_CHART, so a
// dragged kind has the same form as a catalogue chart. Rows already present are not compared, so a
// second call without a clear lists the kinds twice.
void CListModels::AddChartKinds()
{
    m_nItemCount = count();
    for (const ChartKindEntry* kind : ChartKindEntries())
        if (kind->paletteLabel)
            AddEntry(COutputTemplate(kind->kind, QString::fromLatin1(kind->paletteLabel), COMPONENT_CHART,
                                     kind->paletteImage),
                     palette::IconFor(kind->paletteImage, COMPONENT_CHART));
}
