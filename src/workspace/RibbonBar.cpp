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
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;
constexpr int kPageHeight = 96;

// A button that keeps its own label when its action changes (a second place of a
// command may be labelled differently, and large labels break over two lines).
class CRibbonButton : public QToolButton
{
public:
    CRibbonButton(const QString& label, QWidget* parent) : QToolButton(parent), m_strLabel(label) {}

protected:
    void actionEvent(QActionEvent* event) override
    {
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
    QString m_strLabel;
    QString m_strActionText;
};

// Large labels of more than one word go over two lines, split nearest the middle.
QString TwoLines(const QString& label)
{
    if (label.size() <= 12)
        return label;
    int best = -1;
    for (int i = 0; i < label.size(); ++i)
        if (label[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - label.size() / 2) < qAbs(best - label.size() / 2)))
            best = i;
    return best < 0 ? label : label.left(best) + QLatin1Char('\n') + label.mid(best + 1);
}

QIcon ElementIcon(const RibbonElement& e)
{
    return e.m_strIcon.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/vistrel/") + e.m_strIcon);
}

void StyleButton(QToolButton* button, const RibbonElement& e)
{
    button->setAutoRaise(true);
    if (e.m_bLarge) {
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // the style elides a label under the icon that has no spare room
        int widest = 0;
        for (const QString& line : button->text().split(QLatin1Char('\n')))
            widest = qMax(widest, button->fontMetrics().horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        button->setMinimumWidth(qMax(54, widest + 18));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else {
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setToolButtonStyle(e.m_strLabel.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    }
}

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
} // namespace

CMyRibbonBar::CMyRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    m_pages->setFixedHeight(kPageHeight + 22);
    column->addWidget(m_tabs);
    column->addWidget(m_pages);
    setStyleSheet(QStringLiteral(
        "#RibbonBar { background: #dfe9f5; }"
        "#RibbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfdff, stop:1 #e4edf8);"
        "  border-top: 1px solid #a9bfd6; border-bottom: 1px solid #a9bfd6; }"
        "QFrame#RibbonPanel { border-right: 1px solid #c3d3e4; }"
        "QLabel#RibbonPanelCaption { color: #3e5a78; }"
        // the ribbon keeps its light face in every look, so its texts keep a dark ink
        // (the look's palette gives light text in the Black look)
        "#RibbonBar QToolButton, #RibbonBar QCheckBox, #RibbonBar QRadioButton, #RibbonBar QLabel { color: #1b2b3e; }"
        "#RibbonBar QToolButton:disabled, #RibbonBar QCheckBox:disabled, #RibbonBar QRadioButton:disabled"
        "  { color: #8d99a6; }"
        "QTabBar#RibbonTabs::tab { padding: 4px 14px; border: 1px solid transparent; margin-right: 1px; color: #1b2b3e; }"
        "QTabBar#RibbonTabs::tab:selected { background: #fbfdff; border: 1px solid #a9bfd6; border-bottom-color: #fbfdff; }"
        "QTabBar#RibbonTabs::tab:first { background: #2f6db5; color: white; }"));
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        Q_EMIT activeCategoryChanged(index);
    });
}

bool CMyRibbonBar::LoadFromResource(const QString& path)
{
    if (!m_description.Load(path))
        return false;
    for (const RibbonCommand& c : m_description.m_commands) {
        RibbonElement e;
        e.m_nID = c.m_nID;
        e.m_strName = c.m_strName;
        e.m_strLabel = c.m_strLabel;
        MakeAction(e);
    }
    for (int i = 0; i < m_description.m_categories.size(); ++i) {
        const RibbonCategory& category = m_description.m_categories[i];
        m_categoryIds.append(QList<int>());
        // a category wider than the window scrolls rather than squeezing its labels
        auto* scroller = new QScrollArea(m_pages);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* page = new QWidget(scroller);
        page->setObjectName(QStringLiteral("RibbonCategory%1").arg(i));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 0);
        row->setSpacing(0);
        for (const RibbonPanel& panel : category.m_panels)
            row->addWidget(MakePanel(panel, i, page));
        row->addStretch(1);
        scroller->setWidget(page);
        m_pages->addWidget(scroller);
        m_tabs->addTab(category.m_strName);
    }
    for (const RibbonAccelerator& a : m_description.m_accelerators) {
        QAction* action = m_actions.value(a.m_nID);
        if (!action)
            continue;
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(QKeySequence(a.m_strKeys, QKeySequence::PortableText));
        action->setShortcuts(keys);
    }
    // "Home" comes up first
    SetActiveCategory(m_tabs->count() > 1 ? 1 : 0);
    return true;
}

QAction* CMyRibbonBar::MakeAction(const RibbonElement& e)
{
    if (QAction* existing = m_actions.value(e.m_nID))
        return existing;
    const QString text = e.m_strLabel.isEmpty() ? e.m_strTooltip : e.m_strLabel;
    auto* action = new QAction(ElementIcon(e), text, this);
    action->setObjectName(e.m_strName);
    action->setData(e.m_nID);
    action->setCheckable(e.m_bCheckable);
    action->setToolTip(e.m_strTooltip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : e.m_strTooltip);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    const int id = e.m_nID;
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT commandTriggered(id); });
    m_actions.insert(id, action);
    return action;
}

void CMyRibbonBar::Place(int id, QWidget* control, QWidget* outer)
{
    QList<QWidget*>& places = m_elements[id];
    control->setObjectName(places.isEmpty() ? QStringLiteral("c%1").arg(id)
                                            : QStringLiteral("c%1_%2").arg(id).arg(places.size() + 1));
    places.append(control);
    m_outer.insert(control, outer);
}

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
        button->setDefaultAction(action);
        StyleButton(button, e);
        control = *outer = button;
        break;
    }
    case RibbonElement::Check: {
        auto* box = new QCheckBox(e.m_strLabel, parent);
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        connect(box, &QCheckBox::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, box, [box, action] {
            box->setChecked(action->isChecked());
            box->setEnabled(action->isEnabled());
        });
        control = *outer = box;
        break;
    }
    case RibbonElement::Colour: {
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
        connect(gallery, &CRibbonGallery::itemChosen, action, &QAction::trigger);
        control = *outer = gallery;
        break;
    }
    case RibbonElement::Edit: {
        auto* edit = new CRibbonNumberEdit(e.m_strLabel, e.m_nMin, e.m_nMax, parent);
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
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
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

QWidget* CMyRibbonBar::MakePanel(const RibbonPanel& panel, int category, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("RibbonPanel"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setAccessibleName(panel.m_strName);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 2, 6, 1);
    column->setSpacing(0);
    auto* content = new QHBoxLayout;
    content->setSpacing(2);
    QVBoxLayout* stack = nullptr;
    int rows = 0;
    for (const RibbonElement& e : panel.m_elements) {
        QWidget* outer = nullptr;
        MakeElement(e, frame, &outer);
        if (e.m_nID != 0)
            m_categoryIds[category].append(e.m_nID);
        if (e.m_bLarge) {
            content->addWidget(outer);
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
    if (stack)
        for (; rows < kRowsPerColumn; ++rows)
            stack->addStretch(1);
    column->addLayout(content, 1);
    auto* caption = new QLabel(panel.m_strName, frame);
    caption->setObjectName(QStringLiteral("RibbonPanelCaption"));
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    return frame;
}

QWidget* CMyRibbonBar::FindByID(int id) const
{
    const QList<QWidget*> places = m_elements.value(id);
    return places.isEmpty() ? nullptr : places.first();
}

int CMyRibbonBar::CategoryCount() const
{
    return m_tabs->count();
}

QString CMyRibbonBar::CategoryName(int index) const
{
    return m_tabs->tabText(index);
}

int CMyRibbonBar::ActiveCategory() const
{
    return m_tabs->currentIndex();
}

bool CMyRibbonBar::SetActiveCategory(int index)
{
    if (index < 0 || index >= m_tabs->count() || !m_tabs->isTabVisible(index))
        return false;
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
    return true;
}

bool CMyRibbonBar::IsCategoryVisible(int index) const
{
    return index >= 0 && index < m_tabs->count() && m_tabs->isTabVisible(index);
}

void CMyRibbonBar::ShowContextCategories(int context)
{
    for (int i = 0; i < m_description.m_categories.size(); ++i)
        if (context != 0 && m_description.m_categories[i].m_nContext == context)
            m_tabs->setTabVisible(i, true);
}

void CMyRibbonBar::HideAllContextCategories()
{
    for (int i = 0; i < m_description.m_categories.size(); ++i)
        if (m_description.m_categories[i].m_nContext != 0)
            m_tabs->setTabVisible(i, false);
}

QList<int> CMyRibbonBar::CategoryIds(int index) const
{
    return m_categoryIds.value(index);
}

void CMyRibbonBar::ApplyState(int id, const CCmdUI& ui)
{
    QAction* action = m_actions.value(id);
    if (!action)
        return;
    action->setEnabled(ui.m_bEnabled);
    // any button shows checked when its rule says so
    if (ui.m_bCheckSet && !action->isCheckable())
        action->setCheckable(true);
    if (action->isCheckable())
        action->setChecked(ui.m_bChecked);
    for (QWidget* control : m_elements.value(id)) {
        if (QWidget* outer = m_outer.value(control))
            outer->setEnabled(ui.m_bEnabled);
    }
}

void CMyRibbonBar::UpdateStates(const CCommandRegistry& registry, bool everything)
{
    const QList<int> ids = everything ? m_actions.keys() : CategoryIds(ActiveCategory());
    for (int id : ids)
        ApplyState(id, registry.Update(id));
    if (everything)
        return;
    for (const RibbonCommand& c : m_description.m_commands)
        ApplyState(c.m_nID, registry.Update(c.m_nID));
    // a key reaches its command whatever category shows: its action follows the rule too
    for (const RibbonAccelerator& a : m_description.m_accelerators)
        ApplyState(a.m_nID, registry.Update(a.m_nID));
}

QMenu* CMyRibbonBar::CreateContextMenu(int menuId, const CCommandRegistry& registry, QWidget* parent) const
{
    for (const RibbonMenu& description : m_description.m_menus) {
        if (description.m_nID != menuId)
            continue;
        auto* menu = new QMenu(description.m_strName, parent);
        for (const RibbonMenuItem& item : description.m_items) {
            QAction* action = menu->addAction(item.m_strLabel);
            action->setData(item.m_nID);
            const int id = item.m_nID;
            connect(action, &QAction::triggered, this, [this, id] { Q_EMIT const_cast<CMyRibbonBar*>(this)->commandTriggered(id); });
        }
        const QPointer<const CCommandRegistry> guard(&registry);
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
