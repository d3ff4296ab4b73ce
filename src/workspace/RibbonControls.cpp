/*
 * Builds the popup palettes of the colour and gallery buttons, and the number field with its two
 * spin arrows. Setters on the palette buttons store groups and options and mark the palette stale;
 * the menu is rebuilt when it is about to open or when a caller asks for it. A pick closes the
 * menu, stores the new value and then emits a signal, while setting the value from code emits
 * nothing. The number field holds its value as text and parses it when a spin needs it.
 */
#include "workspace/RibbonControls.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
constexpr int kPaletteColumns = 8;
constexpr int kSwatchSize = 16;

QToolButton* MakeSwatch(QRgb rgb, QWidget* parent)
{
    auto* swatch = new QToolButton(parent);
    swatch->setFixedSize(kSwatchSize + 2, kSwatchSize + 2);
    swatch->setAutoRaise(true);
    QPixmap pm(kSwatchSize, kSwatchSize);
    // QColor ignores the alpha byte of a QRgb, so the swatch is opaque.
    pm.fill(QColor(rgb));
    // The outline reaches one pixel past the given width and height, so 15 by 15 lands on the last
    // row and column of the 16-pixel picture. The temporary painter ends with this statement,
    // before the pixmap goes into the icon.
    QPainter(&pm).drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    swatch->setIcon(QIcon(pm));
    swatch->setIconSize(QSize(kSwatchSize, kSwatchSize));
    swatch->setToolTip(QColor(rgb).name());
    return swatch;
}

// The caption of a palette's group, in bold.
QLabel* GroupTitle(const QString& label, QWidget* parent)
{
    auto* title = new QLabel(label, parent);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}
} // namespace

// ---------------------------------------------------------------- colour button

CRibbonColorButton::CRibbonColorButton(QWidget* parent) : QToolButton(parent)
{
    m_palette = new QMenu(this);
    setPopupMode(QToolButton::InstantPopup);
    // Rebuilding at this point lets a run of setter calls cost a single rebuild.
    connect(m_palette, &QMenu::aboutToShow, this, [this] {
        if (m_bPaletteStale)
            RebuildPalette();
    });
    setMenu(m_palette);
}

// Drops the colour groups only; the automatic entry, the other-colours entry and the current
// colour stay.
void CRibbonColorButton::RemoveAllColors()
{
    m_groups.clear();
    m_bPaletteStale = true;
}

void CRibbonColorButton::AddColorsGroup(const QString& label, const QList<QRgb>& colors)
{
    m_groups.append({label, colors});
    m_bPaletteStale = true;
}

void CRibbonColorButton::SetAutomaticColorButton(const QString& label, QColor color, bool enabled)
{
    m_strAutomaticLabel = label;
    m_automatic = color;
    m_bAutomaticEnabled = enabled;
    m_bPaletteStale = true;
}

// An empty label leaves the entry out, since HasOtherButton tests the label.
void CRibbonColorButton::EnableOtherButton(const QString& label, const QString& tooltip)
{
    m_strOtherLabel = label;
    m_strOtherTooltip = tooltip;
    m_bPaletteStale = true;
}

int CRibbonColorButton::ColorCount() const
{
    int count = 0;
    for (const Group& g : m_groups)
        count += g.m_colors.size();
    return count;
}

// Does not emit colorChosen, so code can show a colour without running the command. The palette
// does not mark the current colour and so need not be rebuilt.
void CRibbonColorButton::SetColor(QColor color)
{
    m_color = color;
    UpdateSwatch();
}

void CRibbonColorButton::UpdateSwatch()
{
    // The base icon is kept because setIcon below replaces the button's icon with the painted one.
    // Once a base is held, an icon set from outside lasts only until the next colour change.
    if (m_baseIcon.isNull())
        m_baseIcon = icon();
    const int side = iconSize().width() > 0 ? iconSize().width() : 16;
    QPixmap pm = m_baseIcon.isNull() ? QPixmap(side, side) : m_baseIcon.pixmap(side, side);
    if (m_baseIcon.isNull())
        pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The bar is a sixth of the side but at least 3 pixels: a side of 16 gives 3 (rows 13 to 15),
    // a side of 32 gives 5 (rows 27 to 31).
    const int bar = qMax(3, side / 6);
    p.fillRect(0, side - bar, side, bar, m_color);
    p.end();
    setIcon(QIcon(pm));
}

// The colour is stored before the signal, so a slot that reads GetColor sees the new one.
void CRibbonColorButton::ChooseColor(QColor color)
{
    SetColor(color);
    Q_EMIT colorChosen(color);
}

QMenu* CRibbonColorButton::Palette()
{
    if (m_bPaletteStale)
        RebuildPalette();
    return m_palette;
}

void CRibbonColorButton::RebuildPalette()
{
    m_bPaletteStale = false;
    // Clearing deletes the menu's own actions, and the QWidgetAction takes its content widget with
    // it, so the old swatches and their connections go too.
    m_palette->clear();
    auto* content = new QWidget(m_palette);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    if (m_bAutomaticEnabled) {
        auto* automatic = new QToolButton(content);
        automatic->setText(m_strAutomaticLabel);
        automatic->setAutoRaise(true);
        connect(automatic, &QToolButton::clicked, this, [this] {
            // A button inside a QWidgetAction does not close the menu by itself. Closing it first
            // also means that the slots of colorChosen run with the palette gone.
            m_palette->close();
            ChooseColor(m_automatic);
        });
        column->addWidget(automatic);
    }
    for (const Group& group : m_groups) {
        if (!group.m_strLabel.isEmpty()) {
            QLabel* title = GroupTitle(group.m_strLabel, content);
            title->setObjectName(QStringLiteral("colorGroupLabel"));
            column->addWidget(title);
        }
        auto* grid = new QGridLayout;
        grid->setSpacing(1);
        for (int i = 0; i < group.m_colors.size(); ++i) {
            const QRgb rgb = group.m_colors[i];
            QToolButton* swatch = MakeSwatch(rgb, content);
            connect(swatch, &QToolButton::clicked, this, [this, rgb] {
                m_palette->close();
                ChooseColor(QColor(rgb));
            });
            // Fills row by row: colour 10 of a group goes to row 1, column 2.
            grid->addWidget(swatch, i / kPaletteColumns, i % kPaletteColumns);
        }
        column->addLayout(grid);
    }
    auto* action = new QWidgetAction(m_palette);
    // The action owns the content from here on.
    action->setDefaultWidget(content);
    m_palette->addAction(action);
    if (HasOtherButton()) {
        m_palette->addSeparator();
        QAction* other = m_palette->addAction(m_strOtherLabel);
        other->setToolTip(m_strOtherTooltip);
        connect(other, &QAction::triggered, this, [this] {
            const QColor picked = QColorDialog::getColor(m_color, window());
            // A cancelled dialog returns an invalid colour, which leaves the button as it was.
            if (picked.isValid())
                ChooseColor(picked);
        });
    }
}

// ---------------------------------------------------------------- number edit

CRibbonNumberEdit::CRibbonNumberEdit(const QString& label, int min, int max, QWidget* parent)
    : QWidget(parent), m_nMin(min), m_nMax(max)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_caption = new QLabel(label, this);
    m_edit = new QLineEdit(this);
    m_edit->setFixedWidth(52);
    auto* spins = new QVBoxLayout;
    spins->setSpacing(0);
    for (int step : {1, -1}) {
        auto* spin = new QToolButton(this);
        spin->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        spin->setFixedSize(14, 10);
        spin->setAutoRaise(true);
        // The step is captured by value, because the loop variable is gone when the click comes.
        connect(spin, &QToolButton::clicked, this, [this, step] { Spin(step); });
        spins->addWidget(spin);
    }
    row->addWidget(m_caption);
    row->addStretch(1);
    row->addWidget(m_edit);
    row->addLayout(spins);
    // Enter passes the text on as typed; only Spin applies the range, so a slot must bound the
    // value itself.
    connect(m_edit, &QLineEdit::returnPressed, this, &CRibbonNumberEdit::commit);
}

// For example, "-1,250 mm" gives -1250 with removeCommas and -1 without it.
int CRibbonNumberEdit::ReadInteger(const QString& text, bool removeCommas)
{
    QString s = text;
    if (removeCommas)
        s.remove(QLatin1Char(','));
    int i = 0;
    const int n = s.size();
    // Codes 9 to 13 are the tab and line-break characters that C's isspace accepts besides the
    // blank.
    while (i < n && (s[i] == QLatin1Char(' ') || (s[i] >= QChar(9) && s[i] <= QChar(13))))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negative = s[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (s[i].unicode() - '0');
        // the C library's result past the int range is undefined: hold it at the edge
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // The loop holds the magnitude at 2147483648, one past INT_MAX, so that a negative number can
    // still reach INT_MIN. A positive one is cut to 2147483647 here.
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

QString CRibbonNumberEdit::GetEditText() const
{
    return m_edit->text();
}

void CRibbonNumberEdit::SetEditText(const QString& text)
{
    m_edit->setText(text);
}

// The range applies to the sum, so text outside it jumps to the nearest edge: with a range of 1 to
// 100, "500" and a step up give 100. The text is rewritten before commit, so slots read the new
// value.
void CRibbonNumberEdit::Spin(int step)
{
    const int value = qBound(m_nMin, ReadInteger(m_edit->text(), true) + step, m_nMax);
    m_edit->setText(QString::number(value));
    Q_EMIT commit();
}

// ---------------------------------------------------------------- gallery

namespace {
constexpr int kGalleryColumns = 8;
}

CRibbonGallery::CRibbonGallery(QWidget* parent) : QToolButton(parent)
{
    m_menu = new QMenu(this);
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_bPaletteStale)
            RebuildPalette();
    });
}

// The selection goes with the items, as its index would otherwise point into the next set.
void CRibbonGallery::Clear()
{
    m_groups.clear();
    m_nSelected = -1;
    m_bPaletteStale = true;
}

void CRibbonGallery::AddGroup(const QString& label, const QList<QImage>& items)
{
    m_groups.append({label, items});
    m_bPaletteStale = true;
}

int CRibbonGallery::ItemCount() const
{
    int count = 0;
    for (const Group& g : m_groups)
        count += g.m_items.size();
    return count;
}

QStringList CRibbonGallery::GroupLabels() const
{
    QStringList labels;
    for (const Group& g : m_groups)
        labels << g.m_strLabel;
    return labels;
}

// Item indexes run on across the groups, so each group passed takes its size off the index. With
// groups of 3 and 5 items, index 4 becomes item 1 of the second group. A negative or too large
// index gives a null image.
QImage CRibbonGallery::ItemPicture(int index) const
{
    for (const Group& g : m_groups) {
        if (index >= 0 && index < g.m_items.size())
            return g.m_items[index];
        index -= g.m_items.size();
    }
    return QImage();
}

// The index is checked against the items present now, so groups must be added before selecting.
// The palette goes stale even for the same index, because a click toggles the item's check mark
// and the rebuild restores it.
void CRibbonGallery::SelectItem(int index)
{
    m_nSelected = index >= 0 && index < ItemCount() ? index : -1;
    m_bPaletteStale = true;
}

// A null picture keeps the present icon.
void CRibbonGallery::SetButtonPicture(const QImage& picture)
{
    if (!picture.isNull())
        setIcon(QIcon(QPixmap::fromImage(picture)));
}

QMenu* CRibbonGallery::Palette()
{
    if (m_bPaletteStale)
        RebuildPalette();
    return m_menu;
}

// An index out of range changes nothing and emits nothing, whereas SelectItem would drop the
// selection.
void CRibbonGallery::ChooseItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    SelectItem(index);
    Q_EMIT itemChosen(index);
}

void CRibbonGallery::RebuildPalette()
{
    m_bPaletteStale = false;
    m_menu->clear();
    if (m_groups.isEmpty()) {
        m_menu->addAction(QStringLiteral("(no items)"))->setEnabled(false);
        return;
    }
    auto* content = new QWidget(m_menu);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    // Counts across all groups, unlike i, which restarts in each group for the grid position.
    int index = 0;
    for (const Group& group : m_groups) {
        if (!group.m_strLabel.isEmpty())
            column->addWidget(GroupTitle(group.m_strLabel, content));
        auto* grid = new QGridLayout;
        grid->setSpacing(1);
        for (int i = 0; i < group.m_items.size(); ++i, ++index) {
            auto* item = new QToolButton(content);
            item->setObjectName(QStringLiteral("galleryItem%1").arg(index));
            item->setAutoRaise(true);
            item->setCheckable(true);
            item->setChecked(index == m_nSelected);
            item->setIconSize(QSize(kItemSize, kItemSize));
            item->setIcon(QIcon(QPixmap::fromImage(group.m_items[i])));
            item->setFixedSize(kItemSize + 6, kItemSize + 6);
            connect(item, &QToolButton::clicked, this, [this, index] {
                m_menu->close();
                ChooseItem(index);
            });
            grid->addWidget(item, i / kGalleryColumns, i % kGalleryColumns);
        }
        column->addLayout(grid);
    }
    auto* action = new QWidgetAction(m_menu);
    action->setDefaultWidget(content);
    m_menu->addAction(action);
}
