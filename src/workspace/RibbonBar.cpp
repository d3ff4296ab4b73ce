/*
 * Turns a loaded description into tabs, pages, panels and controls, with one QAction per command
 * id at the centre. A control triggers its action, the action emits commandTriggered with the id,
 * and states come back from the command registry through UpdateStates and ApplyState. Maps keyed
 * by id hold the actions and the places of a command, so a command shown twice has one state.
 * Pages fold panels into menus when the width runs short. The look and the folding work on
 * controls that exist, so both are applied again after loading.
 */
#include "workspace/RibbonBar.h"

#include "workspace/CommandRegistry.h"
#include "workspace/RibbonControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QActionEvent>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// Small elements stacked in one column before MakePanel starts the next.
constexpr int kRowsPerColumn = 3;
constexpr int kPageHeight = 96;

// The ribbon's colours in one look: its ground, the page's gradient, its lines and
// its ink. Boxes and edits keep a white field (and dark text) in every look.
struct RibbonColours
{
    // Its lightness also decides which field colour disabled edits get.
    QColor face;
    // Also the selected tab's background and lower border, so that the tab runs into the page
    // below it.
    QColor pageTop;
    QColor pageBottom;
    QColor line;
    QColor panelLine;
    QColor caption;
    QColor ink;
    // Ink of disabled controls.
    QColor mutedInk;
    // The base from which QPalette derives its lighter and darker button shades.
    QColor button;
};

// The values stand in the field order of RibbonColours. LookLight leaves the switch and takes the
// last return, which also serves a value outside the enum.
RibbonColours ColoursOf(CMyRibbonBar::Look look)
{
    switch (look) {
    case CMyRibbonBar::LookBlue:
        return {QColor(0xbf, 0xd7, 0xf3), QColor(0xea, 0xf2, 0xfd), QColor(0xc2, 0xd9, 0xf5), QColor(0x8d, 0xb2, 0xe3),
                QColor(0xa3, 0xc2, 0xea), QColor(0x15, 0x42, 0x8b), QColor(0x15, 0x42, 0x8b), QColor(0x63, 0x7a, 0x9a),
                QColor(0xdb, 0xe8, 0xf8)};
    case CMyRibbonBar::LookBlack:
        return {QColor(0x2b, 0x2c, 0x30), QColor(0x55, 0x58, 0x5e), QColor(0x3c, 0x3e, 0x43), QColor(0x1c, 0x1c, 0x1f),
                QColor(0x6b, 0x6e, 0x75), QColor(0xcf, 0xd2, 0xd6), QColor(0xf0, 0xf0, 0xf0), QColor(0x9e, 0xa1, 0xa6),
                QColor(0x62, 0x65, 0x6b)};
    case CMyRibbonBar::LookSilver:
        return {QColor(0xdf, 0xe2, 0xe7), QColor(0xf8, 0xf9, 0xfa), QColor(0xdf, 0xe3, 0xe8), QColor(0xa4, 0xab, 0xb5),
                QColor(0xc2, 0xc7, 0xce), QColor(0x4a, 0x51, 0x5a), QColor(0x22, 0x26, 0x2b), QColor(0x80, 0x87, 0x90),
                QColor(0xee, 0xf0, 0xf2)};
    case CMyRibbonBar::LookLight:
        break;
    }
    return {QColor(0xdf, 0xe9, 0xf5), QColor(0xfb, 0xfd, 0xff), QColor(0xe4, 0xed, 0xf8), QColor(0xa9, 0xbf, 0xd6),
            QColor(0xc3, 0xd3, 0xe4), QColor(0x3e, 0x5a, 0x78), QColor(0x1b, 0x2b, 0x3e), QColor(0x8d, 0x99, 0xa6),
            QColor(0xdf, 0xe9, 0xf5)};
}

// The ribbon's controls take their colours from this palette, not the application
// look's: a look applied after another restyles the widgets with the palette it
// replaces, and the Black look's dark boxes and edits would otherwise stay.
QPalette RibbonPalette(const RibbonColours& c)
{
    QPalette p(c.button, c.face);
    // Text in fields stays dark because their ground is white; the Black look's own ink, #f0f0f0,
    // would hardly show on it.
    const QColor fieldInk(0x1b, 0x2b, 0x3e);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, c.ink);
        p.setColor(group, QPalette::ButtonText, c.ink);
        p.setColor(group, QPalette::Text, fieldInk);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.mutedInk);
    p.setColor(QPalette::Base, Qt::white);
    // Has to follow the line above, which sets all groups at once. A light face is used as it is;
    // the Black look's #2b2c30 has a lightness of about 45, so it gets the fixed light grey.
    p.setColor(QPalette::Disabled, QPalette::Base, c.face.lightness() > 128 ? c.face : QColor(0xdc, 0xdd, 0xe0));
    p.setColor(QPalette::Highlight, QColor(0x9c, 0xbf, 0xe6));
    p.setColor(QPalette::HighlightedText, fieldInk);
    return p;
}

QString RibbonStyleSheet(const RibbonColours& c)
{
    // The first arg call fills %1 to %8 in one pass and leaves %9 to the second. The rule for the
    // first tab stands last, so it wins over the one for the selected tab and that tab keeps its
    // blue even when selected.
    return QStringLiteral(
               "#RibbonBar { background: %1; }"
               "#RibbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);"
               "  border-top: 1px solid %4; border-bottom: 1px solid %4; }"
               "QFrame#RibbonPanel { border-right: 1px solid %5; }"
               "QLabel#RibbonPanelCaption { color: %6; }"
               // the look's palette gives its own ink (light in the Black look): the
               // ribbon's texts take the ribbon's
               "#RibbonBar QToolButton, #RibbonBar QCheckBox, #RibbonBar QRadioButton, #RibbonBar QLabel { color: %7; }"
               "#RibbonBar QToolButton:disabled, #RibbonBar QCheckBox:disabled, #RibbonBar QRadioButton:disabled"
               "  { color: %8; }"
               // edits keep a white field in every look
               "#RibbonBar QLineEdit { background: white; color: #1b2b3e; }"
               "#RibbonBar QLineEdit:disabled { background: %9; color: %8; }"
               "QTabBar#RibbonTabs::tab { padding: 4px 14px; border: 1px solid transparent; margin-right: 1px; color: %7; }"
               "QTabBar#RibbonTabs::tab:selected { background: %2; border: 1px solid %4; border-bottom-color: %2; }"
               "QTabBar#RibbonTabs::tab:first { background: #2f6db5; color: white; }")
        .arg(c.face.name(), c.pageTop.name(), c.pageBottom.name(), c.line.name(), c.panelLine.name(), c.caption.name(),
             c.ink.name(), c.mutedInk.name())
        .arg(c.face.lightness() > 128 ? c.face.name() : QStringLiteral("#dcdde0"));
}

// A button that keeps its own label when its action changes (a second place of a
// command may be labelled differently, and large labels break over two lines).
class CRibbonButton : public QToolButton
{
public:
    CRibbonButton(const QString& label, QWidget* parent) : QToolButton(parent), m_strLabel(label) {}

protected:
    void actionEvent(QActionEvent* event) override
    {
        // On a change the base class refreshes the button from its action, text included, so the
        // button's own label can only be put back after this call.
        QToolButton::actionEvent(event);
        QAction* action = defaultAction();
        if (event->type() == QEvent::ActionAdded && action)
            m_strActionText = action->text();
        // the description's label stays, unless code gave the action a text of its own
        // (the recent files' names)
        if (action && action->text() != m_strActionText)
            setText(action->text());
        else if (!m_strLabel.isEmpty())
            setText(m_strLabel);
    }

private:
    // Already broken into lines for a large button. When it is empty, the text the base class set
    // stays.
    QString m_strLabel;
    // The action's text when it was attached. A later difference means that code renamed the
    // action, and the new name then wins over the label.
    QString m_strActionText;
};

// Large labels of more than one word go over two lines, split nearest the middle.
QString TwoLines(const QString& label)
{
    // Up to 12 characters stay on one line, spaces or not.
    if (label.size() <= 12)
        return label;
    // Index of the best space so far, -1 for none. "Save Project As" has 15 characters and its
    // middle at 7; the spaces at 4 and 12 are 3 and 5 away, so it splits after "Save". On a tie
    // the earlier space stays, and a label without a space is returned whole.
    int best = -1;
    for (int i = 0; i < label.size(); ++i)
        if (label[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - label.size() / 2) < qAbs(best - label.size() / 2)))
            best = i;
    return best < 0 ? label : label.left(best) + QLatin1Char('\n') + label.mid(best + 1);
}

// An element without a picture gives a null icon, which OfferIcon skips.
QIcon ElementIcon(const RibbonElement& e)
{
    return e.m_strIcon.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/vistrel/") + e.m_strIcon);
}

// Measures the button's text for a large element, so the text has to be set before this call.
void StyleButton(QToolButton* button, const RibbonElement& e)
{
    button->setAutoRaise(true);
    if (e.m_bLarge) {
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // the style elides a label under the icon that has no spare room
        int widest = 0;
        // Each line is measured by itself and the widest counts. The '&' marks a mnemonic and is
        // not drawn, so it adds no width.
        for (const QString& line : button->text().split(QLatin1Char('\n')))
            widest = qMax(widest, button->fontMetrics().horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        // A widest line of 30 pixels still gives 54, one of 60 gives 78.
        button->setMinimumWidth(qMax(54, widest + 18));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else {
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setToolButtonStyle(e.m_strLabel.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    }
}

// Returns the new row and not the control: the row is what goes into a panel's layout and what is
// enabled or disabled, so the caption greys together with its control.
QWidget* Captioned(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!caption.isEmpty())
        layout->addWidget(new QLabel(caption, row));
    control->setParent(row);
    layout->addWidget(control, 1);
    return row;
}

// A panel of a category: its elements over its caption. Folded, one large button
// labelled with the panel's name stands in its place and opens the elements below it.
class CRibbonPanel : public QWidget
{
public:
    CRibbonPanel(const QString& name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("RibbonPanel"));
        setAttribute(Qt::WA_StyledBackground, true);
        setAccessibleName(name);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(kMarginLeft, 2, kMarginRight, 1);
        m_column->setSpacing(0);
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("RibbonPanelBody"));
        m_fold = new QToolButton(this);
        m_fold->setObjectName(QStringLiteral("RibbonPanelFold"));
        m_fold->setText(TwoLines(name));
        m_fold->setToolTip(name);
        // A click opens the menu at once; the button has no command of its own.
        m_fold->setPopupMode(QToolButton::InstantPopup);
        m_fold->setAutoRaise(true);
        m_fold->setIconSize(QSize(kLargeIcon, kLargeIcon));
        m_fold->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_fold->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        auto* menu = new QMenu(m_fold);
        // Made without a parent, because the widget action takes ownership of it in
        // setDefaultWidget.
        m_holder = new QWidget;
        auto* held = new QVBoxLayout(m_holder);
        held->setContentsMargins(4, 4, 4, 4);
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(m_holder);
        menu->addAction(action);
        m_fold->setMenu(menu);
        m_fold->hide();
        // The body and the folded button share the space above the caption; SetFolded shows one of
        // them at a time.
        m_column->addWidget(m_body, 1);
        m_column->addWidget(m_fold, 1);
        m_caption = new QLabel(name, this);
        m_caption->setObjectName(QStringLiteral("RibbonPanelCaption"));
        m_caption->setAlignment(Qt::AlignHCenter);
        m_column->addWidget(m_caption);
    }

    QWidget* Body() const { return m_body; }
    // The folded button shows the picture of the panel's first element that has one.
    void OfferIcon(const QIcon& icon)
    {
        if (m_fold->icon().isNull() && !icon.isNull())
            m_fold->setIcon(icon);
    }
    bool IsFolded() const { return m_bFolded; }
    void SetFolded(bool folded)
    {
        // Fit calls this for each panel at each resize. Without the early return the body would
        // change layouts every time.
        if (folded == m_bFolded)
            return;
        m_bFolded = folded;
        if (folded) {
            // The body itself moves into the menu with its controls. Nothing is built twice, so
            // the pointers the ribbon keeps by id stay valid while the panel is folded.
            m_column->removeWidget(m_body);
            m_holder->layout()->addWidget(m_body);
        } else {
            m_holder->layout()->removeWidget(m_body);
            m_body->setParent(this);
            // Index 0 puts the body back above the folded button and the caption, with the stretch
            // it had in the constructor.
            m_column->insertWidget(0, m_body, 1);
        }
        // A change of parent hides a widget, so the body has to be shown again in both directions.
        m_body->show();
        // the folded button carries the panel's name
        m_fold->setVisible(folded);
        m_caption->setVisible(!folded);
    }
    // The width the panel takes, open or folded.
    int Width(bool folded) const
    {
        // Works from size hints and not from current widths, so either answer can be had whatever
        // state the panel is in. A body of 80 under a caption of 95 gives 95 + 4 + 6 = 105.
        const int inner = folded ? m_fold->sizeHint().width()
                                 : qMax(m_body->sizeHint().width(), m_caption->sizeHint().width());
        return inner + kMarginLeft + kMarginRight;
    }

private:
    // Both margins go into the layout and into Width; the folding sums are right only while the
    // two agree.
    static constexpr int kMarginLeft = 4;
    static constexpr int kMarginRight = 6;
    QVBoxLayout* m_column;
    QWidget* m_body;
    // Sits in the folded button's menu and takes the body while the panel is folded.
    QWidget* m_holder;
    QToolButton* m_fold;
    QLabel* m_caption;
    bool m_bFolded = false;
};

// A category's page: its panels in a row. When the ribbon is narrower than the row,
// panels fold from the right until the rest fits (a row that cannot fit even so
// scrolls).
class CRibbonPage : public QScrollArea
{
public:
    explicit CRibbonPage(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The page widget follows the area's width but is not squeezed below its minimum; past
        // that the area scrolls.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    }
    // Keeps only a pointer, as the panel belongs to the page widget. Panels have to come in from
    // left to right, because Fit folds from the end of the list.
    void AddPanel(CRibbonPanel* panel) { m_panels.append(panel); }
    // Folds what the width `room` cannot hold; the layout follows at once, so that a
    // page shown next is drawn as folded.
    void Fit(int room)
    {
        // Each call begins with all panels open, so panels unfold again when the ribbon grows. The
        // decisions are collected first and applied together, so no panel is moved back and forth
        // while the sum is worked out.
        QList<bool> folded(m_panels.size(), false);
        int total = kPageMargins;
        for (const CRibbonPanel* panel : m_panels)
            total += panel->Width(false);
        // Panels of 200, 150 and 100, each 60 when folded, make 454 with the margins. For a room
        // of 400 the last one folds and leaves 414, then the middle one leaves 324, and the first
        // stays open.
        for (int i = int(m_panels.size()) - 1; i >= 0 && total > room; --i) {
            total -= m_panels[i]->Width(false) - m_panels[i]->Width(true);
            folded[i] = true;
        }
        for (int i = 0; i < m_panels.size(); ++i)
            m_panels[i]->SetFolded(folded[i]);
        if (widget() && widget()->layout())
            widget()->layout()->activate();
    }
    // Left and right margin together; the row's layout gets half of it on each side.
    static constexpr int kPageMargins = 4;

private:
    QList<CRibbonPanel*> m_panels;
};
} // namespace

CMyRibbonBar::CMyRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonBar"));
    // A subclass of QWidget paints the background from a style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    // A fixed height keeps the ribbon from changing size with the category or the folding.
    m_pages->setFixedHeight(kPageHeight + 22);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_pages);
    // Sets m_look and colours the empty bar; LoadFromResource applies the look again to the
    // controls it adds.
    SetLook(LookLight);
    // A click on a tab, SetActiveCategory and the hiding of the current tab all end up here, so
    // the page follows the tab in each case.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        Q_EMIT activeCategoryChanged(index);
    });
}

// Appends tabs, pages and id lists without clearing earlier ones, so it should succeed only once
// per bar. When the description does not load, it returns before making any control.
bool CMyRibbonBar::LoadFromResource(const QString& path)
{
    if (!m_description.Load(path))
        return false;
    // Commands come first, so their name and label settle the action; an element with the same id
    // then finds that action in place.
    for (const RibbonCommand& c : m_description.m_commands) {
        RibbonElement e;
        e.m_nID = c.m_nID;
        e.m_strName = c.m_strName;
        e.m_strLabel = c.m_strLabel;
        MakeAction(e);
    }
    // Index i means the same category in the description, the tabs, the pages and m_categoryIds.
    // Code that adds to one of them has to keep the others in step.
    for (int i = 0; i < m_description.m_categories.size(); ++i) {
        const RibbonCategory& category = m_description.m_categories[i];
        // Has to exist before MakePanel runs, which appends ids to the list at this index.
        m_categoryIds.append(QList<int>());
        // a category wider than the window folds panels rather than squeezing its labels
        auto* scroller = new CRibbonPage(m_pages);
        auto* page = new QWidget(scroller);
        page->setObjectName(QStringLiteral("RibbonCategory%1").arg(i));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(CRibbonPage::kPageMargins / 2, 2, CRibbonPage::kPageMargins / 2, 0);
        row->setSpacing(0);
        for (const RibbonPanel& panel : category.m_panels) {
            // The cast holds because MakePanel creates a CRibbonPanel and returns it under its
            // base type.
            auto* made = static_cast<CRibbonPanel*>(MakePanel(panel, i, page));
            row->addWidget(made);
            scroller->AddPanel(made);
        }
        // Takes up the spare width, so the panels stay together at the left.
        row->addStretch(1);
        scroller->setWidget(page);
        m_pages->addWidget(scroller);
        m_tabs->addTab(category.m_strName);
    }
    // Comes after all actions are made, since a key can only be put on an action that exists. Keys
    // are added to those already there, so one command may have several.
    for (const RibbonAccelerator& a : m_description.m_accelerators) {
        QAction* action = m_actions.value(a.m_nID);
        if (!action)
            continue;
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(QKeySequence(a.m_strKeys, QKeySequence::PortableText));
        action->setShortcuts(keys);
    }
    // the new controls take the ribbon's colours
    SetLook(m_look);
    // Folds for the present width; resizeEvent does the same for later ones.
    FitPages();
    // "Home" comes up first
    SetActiveCategory(m_tabs->count() > 1 ? 1 : 0);
    return true;
}

QAction* CMyRibbonBar::MakeAction(const RibbonElement& e)
{
    // One action per id: the first element seen decides its text, icon and checkable flag, and
    // later places share it.
    if (QAction* existing = m_actions.value(e.m_nID))
        return existing;
    // A command without a label is named by its tooltip.
    const QString text = e.m_strLabel.isEmpty() ? e.m_strTooltip : e.m_strLabel;
    auto* action = new QAction(ElementIcon(e), text, this);
    action->setObjectName(e.m_strName);
    action->setData(e.m_nID);
    action->setCheckable(e.m_bCheckable);
    action->setToolTip(e.m_strTooltip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : e.m_strTooltip);
    // The key works anywhere in the ribbon's window. This context needs the action to belong to a
    // widget there, which addAction below sees to.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    // Copied for the lambda, because the element may be gone when the action triggers, as the
    // local one in LoadFromResource is.
    const int id = e.m_nID;
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT commandTriggered(id); });
    m_actions.insert(id, action);
    return action;
}

// Records a control under its id, together with the widget that stands for it in the layout;
// FindByID and ApplyState read these two maps.
void CMyRibbonBar::Place(int id, QWidget* control, QWidget* outer)
{
    QList<QWidget*>& places = m_elements[id];
    // The first place of id 1105 is named c1105 and the second c1105_2.
    control->setObjectName(places.isEmpty() ? QStringLiteral("c%1").arg(id)
                                            : QStringLiteral("c%1_%2").arg(id).arg(places.size() + 1));
    places.append(control);
    m_outer.insert(control, outer);
}

// Returns the control that answers to the id and passes back through outer the widget to lay out.
// The two differ only for a combo, whose outer widget also holds the caption. A label has neither
// action nor place: it returns null but still sets outer.
QWidget* CMyRibbonBar::MakeElement(const RibbonElement& e, QWidget* parent, QWidget** outer)
{
    *outer = nullptr;
    if (e.m_type == RibbonElement::Label) {
        auto* label = new QLabel(e.m_strLabel, parent);
        label->setWordWrap(true);
        label->setMaximumWidth(120);
        *outer = label;
        return nullptr;
    }
    QAction* action = MakeAction(e);
    QWidget* control = nullptr;
    switch (e.m_type) {
    case RibbonElement::Button:
    case RibbonElement::Radio: {
        auto* button = new CRibbonButton(e.m_bLarge ? TwoLines(e.m_strLabel) : e.m_strLabel, parent);
        // The default action does the rest: a click triggers it, and its icon, enabled state and
        // check mark show on the button.
        button->setDefaultAction(action);
        StyleButton(button, e);
        control = *outer = button;
        break;
    }
    case RibbonElement::Check: {
        auto* box = new QCheckBox(e.m_strLabel, parent);
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        connect(box, &QCheckBox::clicked, action, &QAction::trigger);
        // The way back from the action to the box. setChecked emits no clicked, so this does not
        // trigger the action again, and naming the box as context ends the connection with it.
        connect(action, &QAction::changed, box, [box, action] {
            box->setChecked(action->isChecked());
            box->setEnabled(action->isEnabled());
        });
        control = *outer = box;
        break;
    }
    case RibbonElement::Colour: {
        // This button gets no default action, so text, tooltip and icon are set by hand. Its
        // enabled state comes from ApplyState through the outer widget.
        auto* button = new CRibbonColorButton(parent);
        button->setText(e.m_bLarge ? TwoLines(e.m_strLabel) : e.m_strLabel);
        button->setToolTip(action->toolTip());
        button->setIcon(ElementIcon(e));
        StyleButton(button, e);
        button->SetColor(Qt::white);
        connect(button, &CRibbonColorButton::colorChosen, action, &QAction::trigger);
        control = *outer = button;
        break;
    }
    case RibbonElement::Gallery: {
        auto* gallery = new CRibbonGallery(parent);
        gallery->setText(TwoLines(e.m_strLabel));
        gallery->setIcon(ElementIcon(e));
        StyleButton(gallery, e);
        // The action tells only that something was chosen; it carries the id and not the item.
        connect(gallery, &CRibbonGallery::itemChosen, action, &QAction::trigger);
        control = *outer = gallery;
        break;
    }
    case RibbonElement::Edit: {
        auto* edit = new CRibbonNumberEdit(e.m_strLabel, e.m_nMin, e.m_nMax, parent);
        // A separate flag tells an initial value of 0 from none.
        if (e.m_bHasInitial)
            edit->SetEditText(QString::number(e.m_nInitial));
        connect(edit, &CRibbonNumberEdit::commit, action, &QAction::trigger);
        control = *outer = edit;
        break;
    }
    case RibbonElement::Combo:
    case RibbonElement::FontCombo: {
        QComboBox* combo = nullptr;
        if (e.m_type == RibbonElement::FontCombo) {
            auto* fonts = new QFontComboBox(parent);
            fonts->setEditable(e.m_bEditable);
            combo = fonts;
        } else {
            combo = new QComboBox(parent);
            combo->addItems(e.m_items);
        }
        combo->setMaximumWidth(150);
        combo->setMinimumContentsLength(10);
        // The width comes from the ten characters above and not from the entries, so a long entry
        // cannot widen the panel and make it fold sooner.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // activated comes from a user's choice, also of the same entry again, and not from
        // setCurrentIndex; code can therefore set the box without starting the command.
        connect(combo, qOverload<int>(&QComboBox::activated), action, [action] { action->trigger(); });
        *outer = Captioned(e.m_strLabel, combo, parent);
        control = combo;
        break;
    }
    case RibbonElement::Label:
        break;
    }
    if (control && !e.m_strLabel.isEmpty() && control->toolTip().isEmpty())
        control->setToolTip(QString(e.m_strLabel).remove(QLatin1Char('&')));
    Place(e.m_nID, control, *outer);
    return control;
}

// Large elements get a column each and small ones stack three to a column. Two small elements, a
// large one and a small one give three columns.
QWidget* CMyRibbonBar::MakePanel(const RibbonPanel& panel, int category, QWidget* parent)
{
    auto* frame = new CRibbonPanel(panel.m_strName, parent);
    QWidget* body = frame->Body();
    auto* content = new QHBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(2);
    QVBoxLayout* stack = nullptr;
    int rows = 0;
    for (const RibbonElement& e : panel.m_elements) {
        QWidget* outer = nullptr;
        // The returned control is not needed here, as Place has already stored it under its id.
        MakeElement(e, body, &outer);
        frame->OfferIcon(ElementIcon(e));
        // UpdateStates walks this list for the active category; labels have no command to ask
        // about.
        if (e.m_nID != 0)
            m_categoryIds[category].append(e.m_nID);
        if (e.m_bLarge) {
            content->addWidget(outer);
            // Closes the open stack, so the next small element begins a new one to the right and
            // the described order is kept.
            stack = nullptr;
            continue;
        }
        if (!stack || rows == kRowsPerColumn) {
            stack = new QVBoxLayout;
            stack->setSpacing(1);
            content->addLayout(stack);
            rows = 0;
        }
        stack->addWidget(outer);
        ++rows;
    }
    // A last column with one element gets two stretches, which hold it in the top row.
    if (stack)
        for (; rows < kRowsPerColumn; ++rows)
            stack->addStretch(1);
    return frame;
}

void CMyRibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPages();
}

// The cast holds because only LoadFromResource adds pages, and it adds CRibbonPage objects. A
// resize before loading finds no pages and does nothing.
void CMyRibbonBar::FitPages()
{
    // every page at once: a hidden page learns its size only when shown
    for (int i = 0; i < m_pages->count(); ++i)
        static_cast<CRibbonPage*>(m_pages->widget(i))->Fit(width());
}

// The order of steps matters: old sheet off, old palettes off, new palette and sheet on, and only
// then are the inks read back from each control.
void CMyRibbonBar::SetLook(Look look)
{
    m_look = look;
    const RibbonColours colours = ColoursOf(look);
    // A control under a style sheet takes the roles the sheet leaves open from the
    // application's palette whenever that changes (the Black look's dark fields): each
    // control holds the ribbon's palette with the ink the sheet gives it. The sheet
    // starts from what a control has, so the previous look's is taken off first.
    setStyleSheet(QString());
    // The search follows object parents at any depth, so it also reaches the bodies that folded
    // panels keep in their menus.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* control : controls)
        control->setPalette(QPalette());
    const QPalette palette = RibbonPalette(colours);
    setPalette(palette);
    setStyleSheet(RibbonStyleSheet(colours));
    for (QWidget* control : controls) {
        // Starts from the ribbon's palette and takes over only the two ink roles, which the sheet
        // may have set differently for this control, as for a panel's caption.
        QPalette own = palette;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
                own.setBrush(group, role, control->palette().brush(group, role));
        // Marks each role as set explicitly, so that none is filled in from the application's
        // palette.
        own.setResolveMask(~QPalette::ResolveMask(0));
        control->setPalette(own);
    }
}

// For a command with several places this is the one made first; an unknown id gives null.
QWidget* CMyRibbonBar::FindByID(int id) const
{
    const QList<QWidget*> places = m_elements.value(id);
    return places.isEmpty() ? nullptr : places.first();
}

int CMyRibbonBar::CategoryCount() const
{
    return m_tabs->count();
}

// An index outside the tabs gives an empty name.
QString CMyRibbonBar::CategoryName(int index) const
{
    return m_tabs->tabText(index);
}

// Gives -1 while there are no tabs.
int CMyRibbonBar::ActiveCategory() const
{
    return m_tabs->currentIndex();
}

// Refuses a hidden category as well as an index out of range, so a context category has to be
// shown before it can be made active.
bool CMyRibbonBar::SetActiveCategory(int index)
{
    if (index < 0 || index >= m_tabs->count() || !m_tabs->isTabVisible(index))
        return false;
    m_tabs->setCurrentIndex(index);
    // The tab bar signals only a change. Setting the page here also covers a tab that was current
    // already.
    m_pages->setCurrentIndex(index);
    return true;
}

bool CMyRibbonBar::IsCategoryVisible(int index) const
{
    return index >= 0 && index < m_tabs->count() && m_tabs->isTabVisible(index);
}

// Only reveals tabs: it hides no other context's and does not switch to the new ones. Context 0
// marks the ordinary categories, which are not touched here.
void CMyRibbonBar::ShowContextCategories(int context)
{
    for (int i = 0; i < m_description.m_categories.size(); ++i)
        if (context != 0 && m_description.m_categories[i].m_nContext == context)
            m_tabs->setTabVisible(i, true);
}

// If the active tab is among those hidden, the tab bar picks another one and its signal takes the
// page along.
void CMyRibbonBar::HideAllContextCategories()
{
    for (int i = 0; i < m_description.m_categories.size(); ++i)
        if (m_description.m_categories[i].m_nContext != 0)
            m_tabs->setTabVisible(i, false);
}

// An index without a category, -1 included, gives an empty list, so UpdateStates can pass the
// active index unchecked.
QList<int> CMyRibbonBar::CategoryIds(int index) const
{
    return m_categoryIds.value(index);
}

// Brings one command's state to its action and from there to all its places. An id without an
// action is ignored.
void CMyRibbonBar::ApplyState(int id, const CCmdUI& ui)
{
    QAction* action = m_actions.value(id);
    if (!action)
        return;
    action->setEnabled(ui.m_bEnabled);
    // any button shows checked when its rule says so
    if (ui.m_bCheckSet && !action->isCheckable())
        action->setCheckable(true);
    // setChecked does not emit triggered, so refreshing a state never starts the command.
    if (action->isCheckable())
        action->setChecked(ui.m_bChecked);
    // Edits, combos, galleries and colour buttons do not follow the action by themselves, so the
    // outer widgets are set directly.
    for (QWidget* control : m_elements.value(id)) {
        if (QWidget* outer = m_outer.value(control))
            outer->setEnabled(ui.m_bEnabled);
    }
}

void CMyRibbonBar::UpdateStates(const CCommandRegistry& registry, bool everything)
{
    // The short form asks only for the category on show, which spares the rules of controls nobody
    // sees; a category opened later needs a call of its own.
    const QList<int> ids = everything ? m_actions.keys() : CategoryIds(ActiveCategory());
    for (int id : ids)
        ApplyState(id, registry.Update(id));
    // The keys of m_actions already cover the commands and accelerators handled below.
    if (everything)
        return;
    // These actions need not be in any category's list, so the active category alone would leave
    // them out of date.
    for (const RibbonCommand& c : m_description.m_commands)
        ApplyState(c.m_nID, registry.Update(c.m_nID));
    // a key reaches its command whatever category shows: its action follows the rule too
    for (const RibbonAccelerator& a : m_description.m_accelerators)
        ApplyState(a.m_nID, registry.Update(a.m_nID));
}

// The items get actions of their own, linked to the ribbon's only by the id, and report through
// the same commandTriggered. An unknown menu id gives null. Without a parent the caller has to
// delete the menu.
QMenu* CMyRibbonBar::CreateContextMenu(int menuId, const CCommandRegistry& registry, QWidget* parent) const
{
    for (const RibbonMenu& description : m_description.m_menus) {
        if (description.m_nID != menuId)
            continue;
        auto* menu = new QMenu(description.m_strName, parent);
        for (const RibbonMenuItem& item : description.m_items) {
            QAction* action = menu->addAction(item.m_strLabel);
            // Read back when the menu opens, to ask for the item's state.
            action->setData(item.m_nID);
            const int id = item.m_nID;
            // The signal is not const while this method is, hence the cast.
            connect(action, &QAction::triggered, this, [this, id] { Q_EMIT const_cast<CMyRibbonBar*>(this)->commandTriggered(id); });
        }
        // The menu may outlive the registry. The pointer is null then, and the items keep their
        // last state.
        const QPointer<const CCommandRegistry> guard(&registry);
        // States are asked for each time the menu opens, so a menu kept for later use does not
        // show those of the moment it was made.
        connect(menu, &QMenu::aboutToShow, menu, [menu, guard] {
            if (!guard)
                return;
            for (QAction* action : menu->actions()) {
                const CCmdUI ui = guard->Update(action->data().toInt());
                action->setEnabled(ui.m_bEnabled);
                action->setCheckable(ui.m_bCheckSet);
                action->setChecked(ui.m_bChecked);
            }
        });
        return menu;
    }
    return nullptr;
}
