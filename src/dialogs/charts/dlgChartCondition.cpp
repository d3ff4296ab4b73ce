/*
 * Builds the condition monitor's property dialog and keeps its on-screen state in step with one
 * working copy, m_work. Styles, the enabled flag and both lists change in m_work as soon as the
 * user acts, while the two state texts are read from their edits in accept(). Each list row
 * carries the id of its test or action, and the two selected pointers follow the current rows.
 * After a change to a list, handlers call FillLists() and then UpdateControls(), in that order,
 * because button states depend on the pointers that FillLists() settles.
 */
#include "dialogs/charts/dlgChartCondition.h"

#include "dialogs/charts/dlgChartConditionAction.h"
#include "dialogs/charts/dlgChartConditionTest.h"
#include "dialogs/display/DialogKit.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CdlgChartCondition::CdlgChartCondition(const CChartCondition* monitor, CDataSourceMgr& sources,
                                       CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_sources(sources), m_targets(targets)
{
    setWindowTitle(QStringLiteral("Condition Monitor Component Properties"));
    // A null monitor leaves m_work as default-constructed. The copy has to come before the column
    // table below, which takes its starting texts from m_work.
    if (monitor)
        m_work.CopyFrom(*monitor);
    auto* layout = new QVBoxLayout(this);

    auto* look = new QGroupBox(QStringLiteral("Appearance "), this);
    auto* grid = new QGridLayout(look);
    // One row of settings per state. The text is a copy used only to fill the edit, whereas style
    // points into m_work, so changes through it land in the working copy. The numbers are control
    // ids, and UpdateControls() and accept() look up several of them again as literals, so both
    // places must agree.
    struct Column
    {
        const char* title;
        QString text;
        CInfoText* style;
        int edit, font, colour, background, border, borderWidth, borderSpin, transparent;
    };
    const Column columns[] = {
        {"Normal:", m_work.m_strNormalText, &m_work.m_normalStyle, 1012, 1291, 1439, 1441, 1442, 1292, 1293, 1008},
        {"Triggered:", m_work.m_strTriggeredText, &m_work.m_triggeredStyle, 1014, 1294, 1443, 1444, 1445, 1295, 1296, 1009},
    };
    int col = 0;
    for (const Column& c : columns) {
        // The lambdas below outlive the local table, so they capture this pointer by value and not
        // the loop's reference. It stays valid because it addresses a member of the dialog.
        CInfoText* style = c.style;
        grid->addWidget(new QLabel(QString::fromLatin1(c.title), look), 0, col, 1, 2);
        grid->addWidget(vx::Named(new QLineEdit(c.text, look), c.edit), 1, col, 1, 2);
        auto* font = vx::NamedButton(QStringLiteral("Font..."), c.font, look);
        grid->addWidget(font, 2, col, 1, 2);
        connect(font, &QPushButton::clicked, this, [this, style] { ChooseFont(*style); });
        auto* colour = vx::Named(new CColorButton(look), c.colour);
        auto* background = vx::Named(new CColorButton(look), c.background);
        grid->addWidget(new QLabel(QStringLiteral("Color:"), look), 3, col);
        grid->addWidget(colour, 3, col + 1);
        grid->addWidget(new QLabel(QStringLiteral("Background Color:"), look), 4, col);
        grid->addWidget(background, 4, col + 1);
        connect(colour, &CColorButton::colorChosen, this, [style](COLORREF chosen) { style->m_crText = chosen; });
        connect(background, &CColorButton::colorChosen, this,
                [style](COLORREF chosen) { style->m_crBackground = chosen; });
        // the monitor has no border; the controls are shown disabled
        auto* border = vx::Named(new CColorButton(look), c.border);
        border->setEnabled(false);
        grid->addWidget(new QLabel(QStringLiteral("Border Color:"), look), 5, col);
        grid->addWidget(border, 5, col + 1);
        auto* width = vx::Named(new QLineEdit(QStringLiteral("0"), look), c.borderWidth);
        width->setEnabled(false);
        grid->addWidget(new QLabel(QStringLiteral("Border Width:"), look), 6, col);
        grid->addWidget(width, 6, col + 1);
        auto* transparent = vx::Named(new QCheckBox(QStringLiteral("Transparent"), look), c.transparent);
        grid->addWidget(transparent, 7, col, 1, 2);
        // Uses clicked, which setChecked() does not emit. With toggled, the UpdateControls() call
        // at the end of the constructor would flip a stored true back to false. The flag is
        // inverted, not read from the box, which works because UpdateControls() keeps the two
        // equal: flag false, a click ticks the box, the flag becomes true.
        connect(transparent, &QCheckBox::clicked, this, [this, style] {
            style->m_bTransparent = !style->m_bTransparent;
            UpdateControls();
        });
        // Each state takes two grid columns, label and control: Normal uses 0 and 1, Triggered 2
        // and 3.
        col += 2;
    }
    layout->addWidget(look);

    // Builds one list box with its button row and returns the list. Captions are matched to the id
    // and slot pairs by position, so callers must pass them in the order add, edit, delete, delete
    // all, and no more than four.
    const auto listGroup = [this, layout](const QString& title, const QString& hint, const QString& label, int listId,
                                          std::initializer_list<std::pair<int, void (CdlgChartCondition::*)()>> buttons) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        auto* text = new QLabel(hint, box);
        text->setWordWrap(true);
        v->addWidget(text);
        v->addWidget(new QLabel(label, box));
        auto* list = vx::Named(new QListWidget(box), listId);
        v->addWidget(list);
        auto* row = new QHBoxLayout;
        const QStringList captions = {QStringLiteral("Add..."), QStringLiteral("Edit..."), QStringLiteral("Delete..."),
                                      QStringLiteral("Delete All")};
        int i = 0;
        for (const auto& [id, slot] : buttons) {
            auto* b = vx::NamedButton(captions[i++], id, box);
            connect(b, &QPushButton::clicked, this, slot);
            row->addWidget(b);
        }
        v->addLayout(row);
        layout->addWidget(box);
        return list;
    };
    m_tests = listGroup(QStringLiteral("Condition Tests "),
                        QStringLiteral("Add as many conditional tests as necessary to determine this particular condition."),
                        QStringLiteral("Current Tests:"), 1438,
                        {{401, &CdlgChartCondition::AddTest}, {404, &CdlgChartCondition::EditTest},
                         {423, &CdlgChartCondition::DeleteTest}, {1437, &CdlgChartCondition::DeleteAllTests}});
    m_actions = listGroup(QStringLiteral("Actions to Take on Condition"),
                          QStringLiteral("When all tests are true, then the condition is met and all actions are taken. "
                                         "Enter one or more actions here:"),
                          QStringLiteral("Actions on Condition:"), 400,
                          {{402, &CdlgChartCondition::AddAction}, {403, &CdlgChartCondition::EditAction},
                           {424, &CdlgChartCondition::DeleteAction}, {1440, &CdlgChartCondition::DeleteAllActions}});
    // Connected only once both lists exist, since the handler's UpdateControls() looks up buttons
    // from both groups.
    connect(m_tests, &QListWidget::currentRowChanged, this, [this] {
        m_pSelectedTest = SelectedTest();
        UpdateControls();
    });
    connect(m_actions, &QListWidget::currentRowChanged, this, [this] {
        m_pSelectedAction = SelectedAction();
        UpdateControls();
    });

    auto* bottom = new QHBoxLayout;
    auto* enabled = vx::Named(new QCheckBox(QStringLiteral("Enabled"), this), 1131);
    enabled->setChecked(m_work.m_bEnabled);
    connect(enabled, &QCheckBox::toggled, this, [this](bool on) { m_work.m_bEnabled = on; });
    bottom->addWidget(enabled);
    auto* help = vx::NamedButton(QStringLiteral("Help..."), 1013, this);
    help->setEnabled(false);
    bottom->addWidget(help);
    bottom->addWidget(vx::OkCancelBox(this));
    layout->addLayout(bottom);
    // Runs last because UpdateControls() looks controls up by id and needs them all created. No
    // test or action is selected yet, so the Edit and Delete buttons start disabled.
    FillLists();
    UpdateControls();
}

// Goes from the current row to the object through the id stored in the item, not through the row
// number or name. Ids must therefore be unique within the list. Returns null when there is no
// current row.
CChartConditionTest* CdlgChartCondition::SelectedTest() const
{
    QListWidgetItem* item = m_tests->currentItem();
    return item ? m_work.m_tests.FindAs<CChartConditionTest>(item->data(Qt::UserRole).toInt()) : nullptr;
}

CChartConditionAction* CdlgChartCondition::SelectedAction() const
{
    QListWidgetItem* item = m_actions->currentItem();
    return item ? m_work.m_actions.FindAs<CChartConditionAction>(item->data(Qt::UserRole).toInt()) : nullptr;
}

void CdlgChartCondition::FillLists()
{
    // clear() and setCurrentItem() would otherwise emit currentRowChanged, and the handler would
    // reset the selected pointer to null before the loops below could use it to find the row to
    // reselect.
    const QSignalBlocker blockTests(m_tests);
    const QSignalBlocker blockActions(m_actions);
    m_tests->clear();
    m_actions->clear();
    for (CChartConditionTest* t : m_work.m_tests.Items<CChartConditionTest>()) {
        auto* item = new QListWidgetItem(t->m_strName, m_tests);
        item->setData(Qt::UserRole, t->id);
        if (t == m_pSelectedTest)
            m_tests->setCurrentItem(item);
    }
    for (CChartConditionAction* a : m_work.m_actions.Items<CChartConditionAction>()) {
        auto* item = new QListWidgetItem(a->m_strName, m_actions);
        item->setData(Qt::UserRole, a->id);
        if (a == m_pSelectedAction)
            m_actions->setCurrentItem(item);
    }
    // Signals were blocked, so the pointers are brought in line by hand. If no item matched the
    // old pointer, the list has no current row and the pointer ends up null.
    m_pSelectedTest = SelectedTest();
    m_pSelectedAction = SelectedAction();
}

// Pushes state from m_work and the selected pointers to the controls, never the other way. Edit
// and Delete need a selection; Delete All needs only a non-empty list.
void CdlgChartCondition::UpdateControls()
{
    vx::Control<QWidget>(*this, 404)->setEnabled(m_pSelectedTest);
    vx::Control<QWidget>(*this, 423)->setEnabled(m_pSelectedTest);
    vx::Control<QWidget>(*this, 1437)->setEnabled(!m_work.m_tests.IsEmpty());
    vx::Control<QWidget>(*this, 403)->setEnabled(m_pSelectedAction);
    vx::Control<QWidget>(*this, 424)->setEnabled(m_pSelectedAction);
    vx::Control<QWidget>(*this, 1440)->setEnabled(!m_work.m_actions.IsEmpty());
    vx::Control<CColorButton>(*this, 1439)->SetColor(m_work.m_normalStyle.m_crText);
    vx::Control<CColorButton>(*this, 1441)->SetColor(m_work.m_normalStyle.m_crBackground);
    vx::Control<CColorButton>(*this, 1443)->SetColor(m_work.m_triggeredStyle.m_crText);
    vx::Control<CColorButton>(*this, 1444)->SetColor(m_work.m_triggeredStyle.m_crBackground);
    vx::Control<QCheckBox>(*this, 1008)->setChecked(m_work.m_normalStyle.m_bTransparent);
    vx::Control<QCheckBox>(*this, 1009)->setChecked(m_work.m_triggeredStyle.m_bTransparent);
}

// Cancelling the font dialog leaves the style untouched. An accepted font goes straight into the
// style inside m_work.
void CdlgChartCondition::ChooseFont(CInfoText& style)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, style.Font(), this);
    if (!ok)
        return;
    style.SetFromFont(font);
    UpdateControls();
}

void CdlgChartCondition::AddTest()
{
    CChartConditionTest proposed;
    proposed.m_nValueKind = 0;
    proposed.m_nOperator = CONDITION_GREATER;
    // The suggested name uses the current count, so an empty list gives "Test 0". Names may repeat
    // after deletions; rows are told apart by id.
    proposed.m_strName = QStringLiteral("Test %1").arg(m_work.m_tests.GetCount());
    CdlgChartConditionTest dialog(proposed, m_sources, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* test = new CChartConditionTest;
    test->CopyFrom(dialog.Test());
    // Set after CopyFrom() so the fresh id stands whatever was copied, and before AddTail() so it
    // is checked against the existing tests only.
    test->id = m_work.m_tests.GetUniqueRandomId(32000);
    m_work.m_tests.AddTail(test);
    // Selecting the new test first makes FillLists() highlight its row.
    m_pSelectedTest = test;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::EditTest()
{
    if (!m_pSelectedTest)
        return;
    // The test dialog takes a const reference, so the result has to be copied back here on OK.
    // Copying into the existing object keeps its address, and m_pSelectedTest with it, valid for
    // the reselection in FillLists().
    CdlgChartConditionTest dialog(*m_pSelectedTest, m_sources, this);
    if (dialog.exec() == QDialog::Accepted)
        m_pSelectedTest->CopyFrom(dialog.Test());
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::DeleteTest()
{
    if (!m_pSelectedTest)
        return;
    m_work.m_tests.RemoveAndDelete(m_pSelectedTest);
    // The object is gone, so the pointer is cleared before FillLists() compares against it. No row
    // is then reselected.
    m_pSelectedTest = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::DeleteAllTests()
{
    m_work.m_tests.DeleteAll();
    m_pSelectedTest = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::AddAction()
{
    // Owned here until accepted, so cancelling frees it. Unlike a test, the action goes to its
    // dialog by non-const reference and nothing is copied back afterwards; the same object is then
    // added to the list.
    auto action = std::make_unique<CChartConditionAction>();
    action->id = m_work.m_actions.GetUniqueRandomId(32000);
    CdlgChartConditionAction dialog(*action, m_targets, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    action->OpenSound();
    // Must be taken before release(), which leaves the unique_ptr empty. From then on the list
    // holds the action, and DeleteAction() removes it through RemoveAndDelete().
    m_pSelectedAction = action.get();
    m_work.m_actions.AddTail(action.release());
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::EditAction()
{
    if (!m_pSelectedAction)
        return;
    // The dialog works on the listed action itself through the reference, so only the sound needs
    // reopening after OK.
    CdlgChartConditionAction dialog(*m_pSelectedAction, m_targets, this);
    if (dialog.exec() == QDialog::Accepted)
        m_pSelectedAction->OpenSound();
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::DeleteAction()
{
    if (!m_pSelectedAction)
        return;
    m_work.m_actions.RemoveAndDelete(m_pSelectedAction);
    m_pSelectedAction = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::DeleteAllActions()
{
    m_work.m_actions.DeleteAll();
    m_pSelectedAction = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::accept()
{
    // These two texts are the only values with no change handler, so they are collected here,
    // before the dialog closes and the caller reads Working().
    m_work.m_strNormalText = vx::Control<QLineEdit>(*this, 1012)->text();
    m_work.m_strTriggeredText = vx::Control<QLineEdit>(*this, 1014)->text();
    QDialog::accept();
}
