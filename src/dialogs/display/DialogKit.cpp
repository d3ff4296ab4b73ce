/*
 * Shared plumbing for dialogs that edit a working copy of a display's settings: combo lists backed
 * by model objects, a colour picker button, two groups of linked controls and small builders for
 * controls made in code. Combo rows carry object pointers as item data, so a picked row leads
 * straight back to its source, sensor, target or command. The source chain passes a pick downward
 * from source to sensor to element, and the command section does the same from target to command
 * to value element, writing into the COutputWindow copy it was given. Lists are refilled with
 * their signals blocked, so a handler runs for a pick and not for a fill. Test sends take the
 * model lock and put the command's active flag back afterwards.
 */
#include "dialogs/display/DialogKit.h"

#include "display/OutputWindow.h"
#include "links/COMTarget.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/UiServices.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidgetAction>
#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- helpers

void* vx::FillComboRows(QComboBox* combo, const ComboRows& rows)
{
    // A missing combo yields null even when the rows name a selected item, so a caller that
    // depends on the returned object ends up with none.
    if (!combo)
        return nullptr;
    // Adding the first row to an empty combo already moves its current index. Unblocked, that
    // would reach handlers such as CSourceChain::OnSource and overwrite the ids being loaded.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // The combo holds a bare pointer and owns nothing: the object must outlive the row.
    // ComboObject reads it back as void*, so the stored type has to stay the same.
    for (const ComboRow& row : rows.rows)
        combo->addItem(row.text, QVariant::fromValue(row.item));
    // Set even when nothing is selected, because Qt has by now made the first row current; -1
    // takes that back.
    combo->setCurrentIndex(rows.selected);
    return rows.SelectedItem();
}

void* vx::ComboObject(const QComboBox* combo, int index)
{
    // An index of -1, which Qt reports when nothing is selected, ends here as null, so handlers
    // can pass on what the signal gave them.
    if (!combo || index < 0 || index >= combo->count())
        return nullptr;
    return combo->itemData(index).value<void*>();
}

void* vx::CurrentComboObject(const QComboBox* combo)
{
    return combo ? ComboObject(combo, combo->currentIndex()) : nullptr;
}

void vx::ConnectHelp(QAbstractButton* button, const QString& topic)
{
    // The button is also the context object, so the connection ends with it; the topic is copied
    // into the lambda and need not outlive this call.
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, button, [topic] { vx::OpenHelpPage(topic); });
}

// Reads an optional sign and the digits after it, and ignores the rest: "12 ms" gives 12, "-7x"
// gives -7, "abc" gives 0. Text never makes it fail; a number out of range is clamped.
qint32 vx::LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const int digits = end;
    // At most ten digits are taken, which fits easily in 64 bits, so the conversion cannot
    // overflow before the clamp. "99999999999" is cut to 9999999999 and then becomes 2147483647.
    while (end < t.size() && t[end].isDigit() && end - digits < 10)
        ++end;
    bool ok = false;
    const qint64 value = t.left(end).toLongLong(&ok);
    // A lone sign or an empty text fails the conversion and counts as 0.
    return ok ? qint32(qBound(qint64(INT32_MIN), value, qint64(INT32_MAX))) : 0;
}

// Returns the row to show, not the element index. The two differ because unnamed elements get no
// row: with elements "A", "" and "C" and valueIndex 2, the rows are A and C, holding 0 and 2, and
// the result is row 1.
int vx::FillValueElements(QComboBox* list, const CUDPTargetCommand* command, int valueIndex)
{
    if (!list)
        return -1;
    const QSignalBlocker quiet(list);
    list->clear();
    int chosen = -1;
    if (command && command->m_nCommandType == COMMAND_VALUES) {
        for (int i = 0; i < CUDPTargetCommand::kElementCount; ++i) {
            if (command->m_elements[i].m_strName.isEmpty())
                continue;
            list->addItem(command->m_elements[i].m_strName, i);
            if (i == valueIndex)
                chosen = list->count() - 1;
        }
    }
    // When valueIndex points at an unnamed element or the command is not a values command, chosen
    // is still -1 and the list shows no selection.
    list->setCurrentIndex(chosen);
    return chosen;
}

int vx::ValueElementAt(const QComboBox* list, int row)
{
    // The way back from FillValueElements: the row's stored element index, or -1 for no row. Using
    // the row number itself would be wrong as soon as an unnamed element comes before it.
    return list && row >= 0 && row < list->count() ? list->itemData(row).toInt() : -1;
}

CDataTargetVL* vx::LoadTargetList(QComboBox* list, CDataTargetMgr& targets, COutputWindow& copy)
{
    auto* entry = static_cast<CDataTargetVL*>(FillComboRows(list, targets.FillTargetCombo(copy.m_nTargetId)));
    // When no row is selected, the copy keeps its target pointer and id as they were; PickTarget,
    // by contrast, clears both.
    if (entry)
        copy.m_pTarget = entry->Target();
    return entry;
}

CDataTargetVL* vx::PickTarget(const QComboBox* list, int row, COutputWindow& copy)
{
    auto* entry = static_cast<CDataTargetVL*>(ComboObject(list, row));
    // The pointer and the id change together, so the copy never names one target while pointing at
    // another; an invalid row resets both.
    copy.m_pTarget = entry ? entry->Target() : nullptr;
    copy.m_nTargetId = entry ? entry->id : 0;
    return entry;
}

bool vx::TestSendCommand(CDataTargetVL* entry, COutputWindow& copy, int slot)
{
    CDataTargetBase* target = entry ? entry->Target() : nullptr;
    CUDPTargetCommand* command = copy.GetCommand(slot);
    // Without a target or a command in the slot nothing is composed, sent or written to the
    // output.
    if (!target || !command)
        return false;
    const bool wasActive = command->m_bActive;
    bool sent = false;
    {
        // Held from composing the text until the active flag is restored, so code that takes the
        // same lock never sees the flag as the test send left it.
        vx::ModelLocker lock(vx::ModelLock());
        target->BuildCommandText(*command);
        if (auto* udp = dynamic_cast<CUDPTarget*>(target)) {
            sent = udp->SendCommandMessage(*command) == 1;
            if (sent && udp->GetShowActivity()) {
                // The length is bounded by the buffer size, so a message that fills the buffer
                // without a terminator is not read past its end.
                const int n = int(strnlen(command->m_outputBuffer, sizeof command->m_outputBuffer));
                udp->m_rawRows.AddOutgoing(command->m_nCommandType, command->m_outputBuffer, n,
                                           command->m_bCommaSeparated);
            }
        } else if (auto* com = dynamic_cast<CCOMTarget*>(target)) {
            // the serial sender records the traffic itself
            sent = com->SendCommand(command, nullptr) == 1;
        }
        // a test press is not a live press: the sender thread must not send it again
        command->m_bActive = wasActive;
    }
    // Written after the lock is released, and also when the send failed, so the composed text can
    // be inspected without a working link.
    vx::WriteOutput(vx::OUTPUT_DESIGN, command->m_strComposed);
    return sent;
}

// ---------------------------------------------------------------- colour button

CColorButton::CColorButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // UpdateSwatch draws at iconSize(), so the size has to be set before the first swatch is made.
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &CColorButton::ShowPalette);
    UpdateSwatch();
}

// List order is screen order: ShowPalette fills its grid row by row from it, so an inserted colour
// shifts the ones after it.
const QList<COLORREF>& CColorButton::Presets()
{
    // five columns: greys, then red, orange, yellow, green, blue rows in three shades
    static const QList<COLORREF> presets = {
        vx::Rgb(0, 0, 0),       vx::Rgb(64, 64, 64),    vx::Rgb(128, 128, 128), vx::Rgb(192, 192, 192),
        vx::Rgb(255, 255, 255), vx::Rgb(128, 0, 0),     vx::Rgb(255, 0, 0),     vx::Rgb(255, 128, 128),
        vx::Rgb(255, 128, 0),   vx::Rgb(255, 192, 128), vx::Rgb(128, 128, 0),   vx::Rgb(255, 255, 0),
        vx::Rgb(255, 255, 160), vx::Rgb(0, 128, 0),     vx::Rgb(0, 255, 0),     vx::Rgb(160, 255, 160),
        vx::Rgb(0, 128, 128),   vx::Rgb(0, 255, 255),   vx::Rgb(0, 0, 128),     vx::Rgb(0, 0, 255),
        vx::Rgb(128, 160, 255), vx::Rgb(128, 0, 128),   vx::Rgb(255, 0, 255),   vx::Rgb(255, 160, 255),
        vx::Rgb(96, 48, 0),
    };
    return presets;
}

void CColorButton::SetColor(COLORREF color)
{
    // The top byte is dropped, so 0xFF112233 is kept as 0x112233. No signal is emitted here, which
    // lets a dialog load a stored colour without setting off its own change handler.
    m_color = color & 0xFFFFFF;
    UpdateSwatch();
}

void CColorButton::EnableAutomatic(const QString& label, COLORREF color, bool shown)
{
    // Takes effect the next time the palette opens, since ShowPalette builds its menu afresh on
    // each call. The current colour does not change.
    m_automaticLabel = label;
    m_automaticColor = color & 0xFFFFFF;
    m_bAutomatic = shown;
}

void CColorButton::ChooseColor(COLORREF color)
{
    SetColor(color);
    // Sends the masked value, not the argument, and does so even when the same colour is chosen
    // again.
    Q_EMIT colorChosen(m_color);
}

void CColorButton::UpdateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(vx::ToQColor(m_color));
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // A one-pixel pen draws one pixel beyond a rectangle's width and height. Shrinking 40 x 14 to
    // 39 x 13 keeps the right and bottom edges inside the swatch.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // Painting must be finished before the pixmap is copied into the icon.
    painter.end();
    setIcon(QIcon(swatch));
}

void CColorButton::ShowPalette()
{
    // The menu lives on the stack and exec() blocks, so the panel, its buttons and their
    // connections are gone when this method returns.
    QMenu menu(this);
    auto* panel = new QWidget(&menu);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    // Holds the menu by reference. That is valid because the connections that keep copies of this
    // lambda belong to the panel, which dies with the menu.
    auto pickAndClose = [this, &menu](COLORREF c) {
        menu.close();
        ChooseColor(c);
    };
    if (m_bAutomatic) {
        auto* automatic = new QPushButton(m_automaticLabel.isEmpty() ? tr("Automatic") : m_automaticLabel, panel);
        automatic->setObjectName(QStringLiteral("automatic"));
        connect(automatic, &QPushButton::clicked, panel, [=, c = m_automaticColor] { pickAndClose(c); });
        layout->addWidget(automatic);
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const QList<COLORREF>& presets = Presets();
    for (int i = 0; i < presets.size(); ++i) {
        auto* cell = new QToolButton(panel);
        QPixmap swatch(16, 16);
        swatch.fill(vx::ToQColor(presets[i]));
        cell->setIcon(QIcon(swatch));
        cell->setAutoRaise(true);
        connect(cell, &QToolButton::clicked, panel, [=, c = presets[i]] { pickAndClose(c); });
        // With five columns, entry 7 lands in row 1, column 2.
        grid->addWidget(cell, i / kColumns, i % kColumns);
    }
    layout->addLayout(grid);
    auto* other = new QPushButton(tr("Other Colors..."), panel);
    connect(other, &QPushButton::clicked, panel, [this, &menu] {
        // The menu closes first so that the popup does not stay open over the colour dialog.
        // exec() cannot return while this handler is still running, so the menu object outlasts
        // the nested dialog.
        menu.close();
        const QColor c = QColorDialog::getColor(vx::ToQColor(m_color), this);
        // A cancelled dialog returns an invalid colour; the present one then stays and nothing is
        // emitted.
        if (c.isValid())
            ChooseColor(vx::FromQColor(c));
    });
    layout->addWidget(other);
    // A menu shows actions, not plain widgets, so the panel is wrapped in one; setDefaultWidget
    // hands the panel's ownership to the action.
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    menu.exec(mapToGlobal(QPoint(0, height())));
}

// ---------------------------------------------------------------- source chain

CSourceChain::CSourceChain(CDataSourceMgr& sources, QComboBox* source, QComboBox* sensor, QComboBox* element,
                           QObject* parent)
    : QObject(parent), m_sources(sources), m_source(source), m_sensor(sensor), m_element(element)
{
    // lists filled after the dialog is shown, or refilled by a pick, would keep the
    // width of their first contents: wide enough for a name from the start
    for (QComboBox* box : {m_source, m_sensor, m_element}) {
        // A dialog may lack some of the three lists; missing ones are passed over here and again
        // at the connects.
        if (!box)
            continue;
        box->setMinimumContentsLength(kChainNameChars);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    if (m_source)
        connect(m_source, &QComboBox::currentIndexChanged, this, &CSourceChain::OnSource);
    if (m_sensor)
        connect(m_sensor, &QComboBox::currentIndexChanged, this, &CSourceChain::OnSensor);
    if (m_element)
        connect(m_element, &QComboBox::currentIndexChanged, this, &CSourceChain::OnElement);
}

void CSourceChain::Load(qint32 sourceId, qint32 sensorId, qint32 element)
{
    // All three ids are stored before any list is filled, because the fills further down the chain
    // use them to choose their rows. The fills are quiet, so loading does not emit changed().
    m_nSourceId = sourceId;
    m_nSensorId = sensorId;
    m_nElement = element;
    m_pSource = static_cast<CDataSourceVL*>(vx::FillComboRows(m_source, m_sources.FillSourceCombo(sourceId)));
    FillSensors();
}

void CSourceChain::FillSensors()
{
    // Run after any change of source. A null source is passed on as it is, and the selected row,
    // if there is one, becomes the current sensor. m_nSensorId is not touched here; only the
    // external id is refreshed from the sensor found.
    m_pSensor = static_cast<CUDPSourceSensorItem*>(
        vx::FillComboRows(m_sensor, CDataSourceMgr::FillSensorItemCombo(m_pSource, m_nSensorId)));
    if (m_pSensor)
        m_nSensorExtId = m_pSensor->m_nExternalId;
    FillElements();
}

void CSourceChain::FillElements()
{
    // The returned object is dropped, since an element is remembered by its number and not by a
    // pointer.
    vx::FillComboRows(m_element, CDataSourceMgr::FillElementCombo(m_pSensor, m_nElement));
}

void CSourceChain::OnSource(int index)
{
    // no source chosen: the entry goes, the ids stay as they were
    m_pSource = static_cast<CDataSourceVL*>(vx::ComboObject(m_source, index));
    if (m_pSource)
        m_nSourceId = m_pSource->id;
    // The lower lists must be rebuilt before changed() goes out, so that listeners find sensor and
    // element lists that belong to the new source. Their fills are blocked, so one pick gives one
    // signal.
    FillSensors();
    Q_EMIT changed();
}

void CSourceChain::OnSensor(int index)
{
    m_pSensor = static_cast<CUDPSourceSensorItem*>(vx::ComboObject(m_sensor, index));
    // With no sensor selected both ids keep their last values, while the element list is refilled
    // for a null sensor.
    if (m_pSensor) {
        m_nSensorId = m_pSensor->id;
        m_nSensorExtId = m_pSensor->m_nExternalId;
    }
    FillElements();
    Q_EMIT changed();
}

void CSourceChain::OnElement(int index)
{
    // The row number is the element number here, so rows of this list may not be skipped or
    // sorted. A cleared selection keeps the last element but still reports a change.
    if (index >= 0)
        m_nElement = index;
    Q_EMIT changed();
}

// ---------------------------------------------------------------- command section

CCommandSection::CCommandSection(QWidget& dialog, COutputWindow& copy, CDataTargetMgr& targets, QObject* parent)
    : QObject(parent), m_dialog(dialog), m_copy(copy), m_targets(targets)
{
    // Controls are looked up by number and a missing one is skipped, so dialogs with different
    // subsets of them can share this section.
    if (auto* target = vx::Control<QComboBox>(m_dialog, 1034))
        connect(target, &QComboBox::currentIndexChanged, this, &CCommandSection::OnTarget);
    for (int i = 0; i < 4; ++i)
        if (auto* radio = vx::Control<QRadioButton>(m_dialog, 520 + i))
            connect(radio, &QRadioButton::clicked, this, [this, i] { OnMode(m_modes[i]); });
    for (int listId : {1023, 1024})
        if (auto* list = vx::Control<QComboBox>(m_dialog, listId))
            connect(list, &QComboBox::currentIndexChanged, this, [this, listId](int index) { OnCommand(listId, index); });
    if (auto* list = vx::Control<QComboBox>(m_dialog, 1030))
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            // The copy stores the element index kept in the row, not the row number. In other
            // modes the list does not decide the value.
            if (!m_bFilling && index >= 0 && m_copy.m_nSendMode == SENDMODE_DATAVALUE)
                m_copy.m_nValueIndex = vx::ValueElementAt(list, index);
        });
    if (auto* test = vx::Control<QAbstractButton>(m_dialog, 406))
        connect(test, &QAbstractButton::clicked, this, [this] {
            if (m_copy.m_nSendMode == SENDMODE_CUSTOM) {
                // The typed text goes into the copy first, so the test sends what the field shows
                // now.
                TakeCustomMessage();
                if (CDataTargetBase* target = m_pEntry ? m_pEntry->Target() : nullptr) {
                    // the send makes the window inactive, and with it the real command
                    vx::ModelLocker lock(vx::ModelLock());
                    CUDPTargetCommand* command = m_copy.GetCommand(0);
                    // The slot may hold no command, so the flag is saved and restored only when
                    // there is one.
                    const bool wasActive = command && command->m_bActive;
                    target->SendOutputWindowCommand(m_copy);
                    if (command)
                        command->m_bActive = wasActive;
                    return;
                }
            }
            // Reached for the other modes, and for a custom message without a target; in that case
            // TestSendCommand finds no target either and sends nothing.
            vx::TestSendCommand(m_pEntry, m_copy, 0);
        });
}

void CCommandSection::SetRadioModes(int m520, int m521, int m522, int m523)
{
    // Call this before Load, whose Refresh compares these values with the copy's mode. A negative
    // value means that Refresh never checks that radio.
    m_modes[0] = m520;
    m_modes[1] = m521;
    m_modes[2] = m522;
    m_modes[3] = m523;
}

void CCommandSection::Load()
{
    m_bFilling = true;
    // The target comes first because FillCommandLists asks this entry for its commands.
    m_pEntry = vx::LoadTargetList(vx::Control<QComboBox>(m_dialog, 1034), m_targets, m_copy);
    m_bFilling = false;
    FillCommandLists();
    if (auto* edit = vx::Control<QLineEdit>(m_dialog, 1029))
        edit->setText(m_copy.m_strCustomMessage);
    Refresh();
}

void CCommandSection::FillCommandLists()
{
    m_bFilling = true;
    auto* text = vx::Control<QComboBox>(m_dialog, 1023);
    auto* value = vx::Control<QComboBox>(m_dialog, 1024);
    CDataTargetBase* target = m_pEntry ? m_pEntry->Target() : nullptr;
    CommandComboRows rows;
    // Without a target the rows stay default-built, and filling from them clears out the previous
    // target's commands.
    if (target)
        rows = target->FillCommandCombo(m_copy.m_nCommandId, value != nullptr);
    vx::FillComboRows(text, rows.textCommands);
    vx::FillComboRows(value, rows.valueCommands);
    m_bFilling = false;
    FillSubItems();
}

void CCommandSection::FillSubItems()
{
    // Outside data-value mode the command is passed as null, which empties the list. The caller
    // must therefore set the mode and the command in the copy beforehand.
    CUDPTargetCommand* command = m_copy.m_nSendMode == SENDMODE_DATAVALUE ? m_copy.m_pCommand : nullptr;
    vx::FillValueElements(vx::Control<QComboBox>(m_dialog, 1030), command, m_copy.m_nValueIndex);
}

void CCommandSection::Refresh()
{
    // The setCurrentIndex(-1) calls below are not signal-blocked; this flag keeps the handlers
    // from taking them for picks.
    m_bFilling = true;
    const int mode = m_copy.m_nSendMode;
    auto* text = vx::Control<QComboBox>(m_dialog, 1023);
    auto* value = vx::Control<QComboBox>(m_dialog, 1024);
    auto* sub = vx::Control<QComboBox>(m_dialog, 1030);
    auto* custom = vx::Control<QLineEdit>(m_dialog, 1029);
    auto* test = vx::Control<QAbstractButton>(m_dialog, 406);
    // Relies on the mode constants being contiguous from SENDMODE_NONE to SENDMODE_CUSTOM; a mode
    // added outside that range would leave the test button disabled.
    const bool known = mode >= SENDMODE_NONE && mode <= SENDMODE_CUSTOM;
    auto enable = [](QWidget* w, bool on) {
        if (w)
            w->setEnabled(on);
    };
    auto unselect = [](QComboBox* c, bool clear) {
        if (c && clear)
            c->setCurrentIndex(-1);
    };
    enable(test, known && mode != SENDMODE_NONE);
    enable(text, mode == SENDMODE_COMMAND);
    enable(value, mode == SENDMODE_DATAVALUE);
    enable(sub, mode == SENDMODE_DATAVALUE);
    enable(custom, mode == SENDMODE_CUSTOM);
    unselect(text, mode != SENDMODE_COMMAND);
    unselect(value, mode != SENDMODE_DATAVALUE);
    if (custom && mode == SENDMODE_CUSTOM)
        custom->setText(m_copy.m_strCustomMessage);
    // one radio per mode; a mode without its radio leaves none checked
    for (int i = 0; i < 4; ++i) {
        auto* radio = vx::Control<QRadioButton>(m_dialog, 520 + i);
        if (!radio)
            continue;
        // Qt will not uncheck the checked radio of an exclusive set, so exclusivity is lifted
        // while the state is written. Otherwise the old radio would stay checked when no radio
        // stands for the new mode.
        radio->setAutoExclusive(false);
        radio->setChecked(m_modes[i] >= 0 && m_modes[i] == mode);
        radio->setAutoExclusive(true);
    }
    m_bFilling = false;
}

void CCommandSection::OnTarget(int index)
{
    if (m_bFilling)
        return;
    // Writes the new target into the copy before the command lists are rebuilt from it. The copy's
    // command id is kept and offered to the new target for selection.
    m_pEntry = vx::PickTarget(vx::Control<QComboBox>(m_dialog, 1034), index, m_copy);
    FillCommandLists();
    Refresh();
    Q_EMIT changed();
}

void CCommandSection::OnMode(int mode)
{
    // Choosing no output drops the bound command and empties the slots; switching between the
    // other modes leaves the binding alone.
    if (mode == SENDMODE_NONE) {
        m_copy.m_nCommandId = 0;
        m_copy.m_pCommand = nullptr;
        m_copy.m_nValueIndex = -1;
        for (int slot = 0; slot < COutputWindow::kSlotCount; ++slot)
            m_copy.ClearCommandSlot(slot);
    }
    // Has to precede FillSubItems and Refresh, which both read the mode from the copy.
    m_copy.m_nSendMode = mode;
    FillSubItems();
    Refresh();
    Q_EMIT changed();
}

void CCommandSection::OnCommand(int listId, int index)
{
    // "Data Value" binds the chosen data-value command with its first named element
    const bool values = listId == 1024;
    // Clearing a selection arrives as a negative index and must not unbind the command.
    if (m_bFilling || index < 0 || (values && m_copy.m_nSendMode != SENDMODE_DATAVALUE))
        return;
    auto* command = static_cast<CUDPTargetCommand*>(vx::ComboObject(vx::Control<QComboBox>(m_dialog, listId), index));
    // The old binding is wiped first, so a row without an object leaves no command bound instead
    // of the previous one.
    m_copy.m_nCommandId = 0;
    m_copy.m_pCommand = nullptr;
    m_copy.m_nValueIndex = 0;
    if (command)
        m_copy.SetTargetCommand(command->id, command);
    if (values) {
        // Needs the newly bound command, so it follows SetTargetCommand.
        FillSubItems();
        auto* sub = vx::Control<QComboBox>(m_dialog, 1030);
        if (sub && sub->count() > 0) {
            const QSignalBlocker quiet(sub);
            sub->setCurrentIndex(0);
            // Row 0 is the first named element, not necessarily element 0: if element 0 has no
            // name and element 1 has one, this stores 1. The blocked signal makes this direct
            // assignment necessary.
            m_copy.m_nValueIndex = vx::ValueElementAt(sub, 0);
        }
    }
    Refresh();
    Q_EMIT changed();
}

void CCommandSection::TakeCustomMessage()
{
    // The constructor connects nothing to this field, so typed text reaches the copy when this is
    // called; call it before using the copy's message.
    if (auto* edit = vx::Control<QLineEdit>(m_dialog, 1029))
        m_copy.m_strCustomMessage = edit->text();
}

// ---------------------------------------------------------------- preview

QImage CPreviewWidget::Render() const
{
    // A widget without area would give a null image, which cannot be painted on, so the size is at
    // least 1 x 1.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background is filled before the preview draws over
    // it.
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    RenderPreview(painter, image.rect());
    return image;
}

void CPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The screen shows the same image that Render returns to other callers, so the two cannot
    // drift apart.
    painter.drawImage(0, 0, Render());
}

// ---------------------------------------------------------------- controls built in code

QPushButton* vx::NamedButton(const QString& text, int id, QWidget* parent)
{
    return Named(new QPushButton(text, parent), id);
}

QDialogButtonBox* vx::OkCancelBox(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(dialog);
    // The standard buttons carry their roles with them, which is what makes the box emit accepted
    // and rejected for the connects below.
    Named(box->addButton(QDialogButtonBox::Ok), 1);
    Named(box->addButton(QDialogButtonBox::Cancel), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QButtonGroup* vx::RadioGroup(QWidget* parent, QLayout* layout, int first, const QStringList& texts)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = Named(new QRadioButton(texts[i], parent), first + i);
        // The group id equals the control number, so with first = 520 the third radio has id 522,
        // and checkedId() - first gives its position. None is checked at the start.
        group->addButton(radio, first + i);
        layout->addWidget(radio);
    }
    return group;
}

void vx::BindColourField(QDialog* dialog, CColorButton* button, COLORREF& field, std::function<void()> after)
{
    // SetColor is silent, so binding does not run the after callback.
    button->SetColor(field);
    // The field is written through this pointer on later picks, so it must live as long as the
    // dialog and button stay connected.
    COLORREF* f = &field;
    QObject::connect(button, &CColorButton::colorChosen, dialog, [f, after](COLORREF colour) {
        *f = colour;
        // Runs after the field has been written, so the callback can read the new colour; an empty
        // function is allowed.
        if (after)
            after();
    });
}

// Gives labels at different indents a common right edge, so that the fields beside them line up.
// Labels starting at 10 and 30 with hints of 80 and 50 need 90 and 80; the edge becomes 90 and the
// widths 80 and 60.
void vx::AlignEditColumn(QWidget& dialog, std::initializer_list<QWidget*> labels)
{
    // the labels' places come from the laid-out dialog; a label's own width does not move it.
    // A group box lays out its rows only when it is shown: each layout on the way from the
    // dialog down to a label is laid out here, outer before inner.
    for (QWidget* label : labels) {
        QList<QWidget*> chain;
        for (QWidget* w = label->parentWidget(); w; w = w->parentWidget()) {
            // Walking up from the label and prepending puts the outermost widget first, as the
            // layout pass needs.
            chain.prepend(w);
            if (w == &dialog)
                break;
        }
        for (QWidget* w : chain)
            if (QLayout* layout = w->layout()) {
                // activate() does nothing on a layout that counts as up to date, so it is marked
                // dirty first.
                layout->invalidate();
                layout->activate();
            }
    }
    // mapTo needs the dialog to be an ancestor of the label.
    const auto left = [&dialog](QWidget* label) { return label->mapTo(&dialog, QPoint(0, 0)).x(); };
    int column = 0;
    for (QWidget* label : labels)
        column = std::max(column, left(label) + label->sizeHint().width());
    // The edge is the largest one needed, so no label becomes narrower than its own hint.
    for (QWidget* label : labels)
        label->setFixedWidth(column - left(label));
}
