/*
 * Builds three dialogs by hand: a condition monitor with lists of tests and actions, and the
 * editors for a single test and a single action that it opens. Each edits a working copy filled in
 * its constructor, so Cancel simply drops the changes. Controls are found again by number, through
 * the object names given when they are built. The test dialog hands its result out for the monitor
 * to copy, while the action dialog, once confirmed, writes into the action it was given.
 */
#include "dialogs/charts/ConditionDialogs.h"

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

namespace {

// The lookups by number further down depend on this name. An id has to be unique within one dialog
// only: 1441 is the sound file's edit in the action dialog and a colour button in the monitor's.
template <typename T> T* Named(T* widget, int id)
{
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    return widget;
}

QPushButton* Button(const QString& text, int id, QWidget* parent)
{
    return Named(new QPushButton(text, parent), id);
}

// OK (c1) and Cancel (c2).
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(dialog);
    Named(box->addButton(QDialogButtonBox::Ok), 1);
    Named(box->addButton(QDialogButtonBox::Cancel), 2);
    // QDialog::accept is virtual, so the signal reaches the overrides below, which collect the
    // edits before closing.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Radio buttons c<first>... in a group whose ids are the buttons' resource ids.
QButtonGroup* Radios(QWidget* parent, QLayout* layout, int first, const QStringList& texts)
{
    auto* group = new QButtonGroup(parent);
    // Button i gets the same number in its name and as its group id: with first 533, the third
    // button is c535 and idClicked reports 535.
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = Named(new QRadioButton(texts[i], parent), first + i);
        group->addButton(radio, first + i);
        layout->addWidget(radio);
    }
    return group;
}

} // namespace

// ---------------------------------------------------------------------------
// One test

CdlgChartConditionTest::CdlgChartConditionTest(const CChartConditionTest& test, CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Condition Chart Test Properties"));
    // The test passed in is not changed; the caller fetches the result with Test() after OK.
    m_work.CopyFrom(test);
    auto* layout = new QVBoxLayout(this);

    auto* sourceBox = new QGroupBox(QStringLiteral("External Data Input Source (Sensor)"), this);
    auto* form = new QFormLayout(sourceBox);
    auto* source = Named(new QComboBox(sourceBox), 405);
    auto* sensor = Named(new QComboBox(sourceBox), 402);
    auto* element = Named(new QComboBox(sourceBox), 1004);
    form->addRow(QStringLiteral("Select a Data Source:"), source);
    form->addRow(QStringLiteral("Select a Sensor from that Source:"), sensor);
    form->addRow(QStringLiteral("Select a Data Element from the Sensor:"), element);
    layout->addWidget(sourceBox);
    m_chain = new CSourceChain(sources, source, sensor, element, this);
    m_chain->Load(m_work.m_connection.m_nSourceId, m_work.m_connection.m_nSensorItemId, m_work.m_connection.m_nElement);

    auto* kinds = new QGroupBox(QStringLiteral("Value"), this);
    auto* kindLayout = new QVBoxLayout(kinds);
    QButtonGroup* kindGroup = Radios(kinds, kindLayout, 520,
                                     {QStringLiteral("Raw Value"), QStringLiteral("Selk"), QStringLiteral("Current Maximum"),
                                      QStringLiteral("Cumulative Average"), QStringLiteral("Moving Average"),
                                      QStringLiteral("Variance"), QStringLiteral("Total Samples Received"),
                                      QStringLiteral("Current Samples Per Second"), QStringLiteral("Time Since Start (ms)")});
    // Ids are 520 plus the value kind, so kind 4, Moving Average, is button 524. A stored kind
    // with no button leaves the group without a check.
    if (QAbstractButton* b = kindGroup->button(520 + m_work.m_nValueKind))
        b->setChecked(true);
    // only the raw value is evaluated, so only it can be chosen
    connect(kindGroup, &QButtonGroup::idClicked, this, [this, kindGroup](int id) {
        // Qt has already moved the check when idClicked arrives, so another choice is undone by
        // checking the stored kind's button again. With kind 4 stored, a click on 522 puts the
        // check back on 524; a click on 520 stores 0, and from then on only the raw value can be
        // had. setChecked does not emit idClicked, so this does not recurse.
        if (id == 520)
            m_work.m_nValueKind = 0;
        else if (QAbstractButton* b = kindGroup->button(520 + m_work.m_nValueKind))
            b->setChecked(true);
    });
    layout->addWidget(kinds);

    auto* ops = new QGroupBox(QStringLiteral("Test"), this);
    auto* opLayout = new QHBoxLayout(ops);
    QButtonGroup* opGroup =
        Radios(ops, opLayout, 533, {QStringLiteral("Equal To"), QStringLiteral("Less Than"), QStringLiteral("Greater Than")});
    // Operators follow the button order: 0 equal, 1 less, 2 greater. The handler below subtracts
    // 533 again.
    if (QAbstractButton* b = opGroup->button(533 + m_work.m_nOperator))
        b->setChecked(true);
    connect(opGroup, &QButtonGroup::idClicked, this, [this](int id) { m_work.m_nOperator = id - 533; });
    layout->addWidget(ops);

    auto* names = new QFormLayout;
    auto* name = Named(new QLineEdit(m_work.m_strName, this), 1001);
    auto* value = Named(new QLineEdit(QString::asprintf("%0.2f", m_work.m_dThreshold), this), 1440);
    names->addRow(QStringLiteral("Name:"), name);
    names->addRow(QStringLiteral("Value:"), value);
    layout->addLayout(names);
    layout->addWidget(OkCancel(this));
}

// Ids and run-time pointers are taken from the same chain, so that both describe the same choice
// of source and sensor. Value kind and operator are not read here, as they were stored when
// clicked.
void CdlgChartConditionTest::accept()
{
    m_work.m_strName = vx::Control<QLineEdit>(*this, 1001)->text();
    m_work.m_dThreshold = vx::ToDouble(vx::Control<QLineEdit>(*this, 1440)->text());
    CDataConnectInfo& c = m_work.m_connection;
    c.m_nSourceId = m_chain->SourceId();
    c.m_nSensorItemId = m_chain->SensorId();
    c.m_nElement = m_chain->Element();
    c.m_pSourceEntry = m_chain->Source();
    c.m_pSensorItem = m_chain->Sensor();
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// One action

CdlgChartConditionAction::CdlgChartConditionAction(CChartConditionAction& action, CDataTargetMgr& targets,
                                                   QWidget* parent)
    : QDialog(parent), m_action(action)
{
    setWindowTitle(QStringLiteral("Condition Action Properties"));
    // m_action is kept by reference and written in accept only, so the caller's action must
    // outlive the dialog.
    m_work.CopyFrom(action);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Action Name:"), Named(new QLineEdit(m_work.m_strName, this), 1012));
    layout->addLayout(top);

    auto* types = new QGroupBox(QStringLiteral("Action Type"), this);
    auto* typeLayout = new QVBoxLayout(types);
    // Types count from 1 while the buttons start at 520, hence the 519: Play Sound is 1 and Send
    // Command, button 524, is 5.
    QButtonGroup* typeGroup = Radios(types, typeLayout, 520,
                                     {QStringLiteral("Play Sound"), QStringLiteral("Display Event Detail"),
                                      QStringLiteral("Log Event Detail"), QStringLiteral("Do System Event"),
                                      QStringLiteral("Send Command")});
    connect(typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_work.m_nType = id - 519;
        UpdateControls();
    });
    layout->addWidget(types);

    auto* sound = new QGridLayout;
    sound->addWidget(new QLabel(QStringLiteral("File name (wav):"), this), 0, 0);
    // The text is passed to the constructor, before textChanged is connected, so UpdateControls
    // does not run before the controls it looks up exist.
    auto* file = Named(new QLineEdit(m_work.m_strSoundFile, this), 1441);
    sound->addWidget(file, 0, 1);
    auto* test = Button(QStringLiteral("Test"), 1445, this);
    auto* browse = Button(QStringLiteral("Browse..."), 1444, this);
    sound->addWidget(test, 0, 2);
    sound->addWidget(browse, 0, 3);
    auto* repeat = Named(new QCheckBox(QStringLiteral("Repeat Sound"), this), 1442);
    sound->addWidget(repeat, 1, 0);
    sound->addWidget(new QLabel(QStringLiteral("Delay (ms):"), this), 1, 1);
    sound->addWidget(Named(new QLineEdit(QString::asprintf("%0.0f", m_work.m_dRepeatInterval), this), 1443), 1, 2);
    layout->addLayout(sound);
    connect(file, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // The box shows the opposite of m_bPlayOnce. clicked comes from the user and not from the
    // setChecked in UpdateControls, so the flag is flipped once per click.
    connect(repeat, &QCheckBox::clicked, this, [this] {
        m_work.m_bPlayOnce = !m_work.m_bPlayOnce;
        UpdateControls();
    });
    connect(browse, &QPushButton::clicked, this, &CdlgChartConditionAction::Browse);
    connect(test, &QPushButton::clicked, this, [this] {
        const QString path = vx::Control<QLineEdit>(*this, 1441)->text();
        if (QFileInfo::exists(path))
            vx::Ui().PlaySound(path);
    });

    auto* command = new QFormLayout;
    auto* target = Named(new QComboBox(this), 1034);
    command->addRow(QStringLiteral("Select a Data Target:"), target);
    command->addRow(QStringLiteral("Enter command to be sent to the device:"),
                    Named(new QLineEdit(m_work.m_strCommandText, this), 1029));
    layout->addLayout(command);
    m_pTarget = static_cast<CDataTargetVL*>(vx::FillComboRows(target, targets.FillTargetCombo(m_work.m_nTargetId)));
    connect(target, &QComboBox::activated, this, [this, target](int index) {
        m_pTarget = static_cast<CDataTargetVL*>(vx::ComboObject(target, index));
        // A row without an object keeps the target id stored before.
        if (m_pTarget)
            m_work.m_nTargetId = m_pTarget->id;
    });
    layout->addWidget(OkCancel(this));
    UpdateControls();
}

// Sets check marks and enabled states from m_work. The sound path is read from the edit instead,
// because typed text reaches m_work only in accept.
void CdlgChartConditionAction::UpdateControls()
{
    if (QAbstractButton* b = vx::Control<QRadioButton>(*this, 519 + m_work.m_nType))
        b->setChecked(true);
    const bool sound = m_work.m_nType == CONDITION_PLAY_SOUND;
    const bool send = m_work.m_nType == CONDITION_SEND_COMMAND;
    vx::Control<QComboBox>(*this, 1034)->setEnabled(send);
    vx::Control<QLineEdit>(*this, 1029)->setEnabled(send);
    for (int id : {1441, 1442, 1443, 1444})
        vx::Control<QWidget>(*this, id)->setEnabled(sound);
    const QString file = vx::Control<QLineEdit>(*this, 1441)->text();
    // Test needs a file that exists right now; textChanged brings this up to date while the user
    // types.
    vx::Control<QWidget>(*this, 1445)->setEnabled(sound && !file.isEmpty() && QFileInfo::exists(file));
    vx::Control<QCheckBox>(*this, 1442)->setChecked(!m_work.m_bPlayOnce);
}

void CdlgChartConditionAction::Browse()
{
    const QString path = vx::Ui().GetOpenFileName(QStringLiteral("Open WAV file for Action Component(WAV)"), QString(),
                                                  QStringLiteral("WAV Files(*.wav) (*.wav)"));
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        vx::Control<QWidget>(*this, 1445)->setEnabled(false);
        return;
    }
    vx::Trace(lcCharts, path);
    const QFileInfo info(path);
    m_work.m_strSoundFile = info.absoluteFilePath();
    // completeBaseName goes up to the last dot: alarm.old.wav gives alarm.old and wav, joined
    // again to the file name without its folder.
    m_work.m_strSoundTitle = QStringLiteral("%1.%2").arg(info.completeBaseName(), info.suffix());
    // The edit now equals m_strSoundFile, so accept finds no difference and keeps both file and
    // title. setText emits nothing when the text is unchanged, hence the direct UpdateControls.
    vx::Control<QLineEdit>(*this, 1441)->setText(m_work.m_strSoundFile);
    UpdateControls();
}

void CdlgChartConditionAction::accept()
{
    m_work.m_strName = vx::Control<QLineEdit>(*this, 1012)->text();
    m_work.m_strCommandText = vx::Control<QLineEdit>(*this, 1029)->text();
    m_work.m_dRepeatInterval = vx::ToDouble(vx::Control<QLineEdit>(*this, 1443)->text());
    // a file typed into the edit counts as well as one browsed for
    const QString file = vx::Control<QLineEdit>(*this, 1441)->text();
    // The title is rebuilt only for a path that differs from the stored one. A typed path is kept
    // as typed, while Browse stores the absolute one; an emptied edit clears the title too.
    if (file != m_work.m_strSoundFile) {
        m_work.m_strSoundFile = file;
        const QFileInfo info(file);
        m_work.m_strSoundTitle = file.isEmpty() ? QString() : QStringLiteral("%1.%2").arg(info.completeBaseName(), info.suffix());
    }
    // The only write to the caller's action. The sound is not opened here; the monitor dialog
    // calls OpenSound after this dialog has closed.
    m_action.CopyFrom(m_work);
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// The monitor

CdlgChartCondition::CdlgChartCondition(const CChartCondition* monitor, CDataSourceMgr& sources,
                                       CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_sources(sources), m_targets(targets)
{
    setWindowTitle(QStringLiteral("Condition Monitor Component Properties"));
    // A null monitor stands for a new one, which starts from m_work's defaults.
    if (monitor)
        m_work.CopyFrom(*monitor);
    auto* layout = new QVBoxLayout(this);

    auto* look = new QGroupBox(QStringLiteral("Appearance "), this);
    auto* grid = new QGridLayout(look);
    // One entry per look, so that the loop below builds both alike. style points into m_work: the
    // handlers write a choice straight into the working copy.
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
        // The handlers capture this pointer by value; c refers to a local array that is gone once
        // the constructor returns.
        CInfoText* style = c.style;
        grid->addWidget(new QLabel(QString::fromLatin1(c.title), look), 0, col, 1, 2);
        grid->addWidget(Named(new QLineEdit(c.text, look), c.edit), 1, col, 1, 2);
        auto* font = Button(QStringLiteral("Font..."), c.font, look);
        grid->addWidget(font, 2, col, 1, 2);
        connect(font, &QPushButton::clicked, this, [this, style] { ChooseFont(*style); });
        auto* colour = Named(new CColorButton(look), c.colour);
        auto* background = Named(new CColorButton(look), c.background);
        grid->addWidget(new QLabel(QStringLiteral("Color:"), look), 3, col);
        grid->addWidget(colour, 3, col + 1);
        grid->addWidget(new QLabel(QStringLiteral("Background Color:"), look), 4, col);
        grid->addWidget(background, 4, col + 1);
        connect(colour, &CColorButton::colorChosen, this, [style](COLORREF chosen) { style->m_crText = chosen; });
        connect(background, &CColorButton::colorChosen, this,
                [style](COLORREF chosen) { style->m_crBackground = chosen; });
        // the monitor has no border; the controls are shown disabled
        auto* border = Named(new CColorButton(look), c.border);
        border->setEnabled(false);
        grid->addWidget(new QLabel(QStringLiteral("Border Color:"), look), 5, col);
        grid->addWidget(border, 5, col + 1);
        auto* width = Named(new QLineEdit(QStringLiteral("0"), look), c.borderWidth);
        width->setEnabled(false);
        grid->addWidget(new QLabel(QStringLiteral("Border Width:"), look), 6, col);
        grid->addWidget(width, 6, col + 1);
        auto* transparent = Named(new QCheckBox(QStringLiteral("Transparent"), look), c.transparent);
        grid->addWidget(transparent, 7, col, 1, 2);
        // clicked rather than toggled, because UpdateControls sets this box and would flip the
        // flag again.
        connect(transparent, &QCheckBox::clicked, this, [this, style] {
            style->m_bTransparent = !style->m_bTransparent;
            UpdateControls();
        });
        col += 2;
    }
    layout->addWidget(look);

    const auto listGroup = [this, layout](const QString& title, const QString& hint, const QString& label, int listId,
                                          std::initializer_list<std::pair<int, void (CdlgChartCondition::*)()>> buttons) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        auto* text = new QLabel(hint, box);
        text->setWordWrap(true);
        v->addWidget(text);
        v->addWidget(new QLabel(label, box));
        auto* list = Named(new QListWidget(box), listId);
        v->addWidget(list);
        auto* row = new QHBoxLayout;
        const QStringList captions = {QStringLiteral("Add..."), QStringLiteral("Edit..."), QStringLiteral("Delete..."),
                                      QStringLiteral("Delete All")};
        // Captions are paired with buttons by position, so the callers must pass their slots in
        // the order add, edit, delete, delete all.
        int i = 0;
        for (const auto& [id, slot] : buttons) {
            auto* b = Button(captions[i++], id, box);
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
    // Keeps the cached pointer in step with the list's current row. FillLists blocks this signal
    // and does the same work at its end.
    connect(m_tests, &QListWidget::currentRowChanged, this, [this] {
        m_pSelectedTest = SelectedTest();
        UpdateControls();
    });
    connect(m_actions, &QListWidget::currentRowChanged, this, [this] {
        m_pSelectedAction = SelectedAction();
        UpdateControls();
    });

    auto* bottom = new QHBoxLayout;
    auto* enabled = Named(new QCheckBox(QStringLiteral("Enabled"), this), 1131);
    enabled->setChecked(m_work.m_bEnabled);
    connect(enabled, &QCheckBox::toggled, this, [this](bool on) { m_work.m_bEnabled = on; });
    bottom->addWidget(enabled);
    auto* help = Button(QStringLiteral("Help..."), 1013, this);
    help->setEnabled(false);
    bottom->addWidget(help);
    bottom->addWidget(OkCancel(this));
    layout->addLayout(bottom);
    // The lists come first: they settle the selection that decides which buttons are enabled.
    FillLists();
    UpdateControls();
}

// Goes from the row to its object through the id in Qt::UserRole, since names may repeat. Null
// without a current row.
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
    // Without the blockers clear() could fire currentRowChanged, whose handler would null the
    // remembered selection before the loops below can compare against it.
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
    // Reads the selection back from the rebuilt lists, so each pointer is either null or names an
    // object that is still in m_work.
    m_pSelectedTest = SelectedTest();
    m_pSelectedAction = SelectedAction();
}

// Edit and delete need a selected entry, delete all needs a list that is not empty. The two text
// edits are left alone: accept reads them at the end, so what has been typed survives each
// refresh.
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
    // A stack object is enough for the proposal: the dialog copies it, and nothing enters the list
    // unless OK is pressed.
    CChartConditionTest proposed;
    proposed.m_nValueKind = 0;
    proposed.m_nOperator = CONDITION_GREATER;
    // Counts the existing tests, so the first is Test 0. After a deletion a name can come up
    // twice; the id tells the tests apart.
    proposed.m_strName = QStringLiteral("Test %1").arg(m_work.m_tests.GetCount());
    CdlgChartConditionTest dialog(proposed, m_sources, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* test = new CChartConditionTest;
    test->CopyFrom(dialog.Test());
    // Set before FillLists, because rows are looked up by this id. From AddTail on the list owns
    // the test, and the delete functions below free it through the list.
    test->id = m_work.m_tests.GetUniqueRandomId(32000);
    m_work.m_tests.AddTail(test);
    // Chosen before FillLists so that the new row becomes the current one.
    m_pSelectedTest = test;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::EditTest()
{
    if (!m_pSelectedTest)
        return;
    CdlgChartConditionTest dialog(*m_pSelectedTest, m_sources, this);
    // The object stays the same and only its contents change, so m_pSelectedTest remains valid;
    // FillLists then shows a changed name.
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
    // The object is gone, so the pointer must be cleared before FillLists compares it with the
    // remaining tests.
    m_pSelectedTest = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::DeleteAllTests()
{
    // Empties the working copy only; after Cancel the monitor passed in still has its tests.
    m_work.m_tests.DeleteAll();
    m_pSelectedTest = nullptr;
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::AddAction()
{
    // Unlike a test, the action must exist before its dialog, which writes into it on OK. The
    // unique_ptr frees it when the dialog is cancelled.
    auto action = std::make_unique<CChartConditionAction>();
    action->id = m_work.m_actions.GetUniqueRandomId(32000);
    CdlgChartConditionAction dialog(*action, m_targets, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    action->OpenSound();
    // Taken before release() empties the unique_ptr and hands the action to the list.
    m_pSelectedAction = action.get();
    m_work.m_actions.AddTail(action.release());
    FillLists();
    UpdateControls();
}

void CdlgChartCondition::EditAction()
{
    if (!m_pSelectedAction)
        return;
    CdlgChartConditionAction dialog(*m_pSelectedAction, m_targets, this);
    // On OK the dialog has already changed the selected action itself, so what is left is to open
    // its sound, whose file may be a new one.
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
    // Cleared before FillLists for the same reason as in DeleteTest.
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

// Fetches the two texts only; styles, lists and the enabled flag went into m_work as they were
// edited. The monitor given to the constructor is not written, so the caller has to apply the
// result after OK.
void CdlgChartCondition::accept()
{
    m_work.m_strNormalText = vx::Control<QLineEdit>(*this, 1012)->text();
    m_work.m_strTriggeredText = vx::Control<QLineEdit>(*this, 1014)->text();
    QDialog::accept();
}
