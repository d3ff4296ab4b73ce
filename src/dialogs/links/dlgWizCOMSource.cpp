/*
 * Runs a three-page wizard over a private copy of the serial source settings, which the caller
 * reads after Finish. Choices of port and line settings go into the copy as they are made, while
 * OnFinish reads name and description from the page. On the format page the controls change the
 * copy and RefreshFormatStep then redraws the page from it, with m_bRefreshing keeping that redraw
 * from being taken for input. GoToStep does the moving between steps 1, 2 and 5, and the dialog is
 * accepted only when CheckDevice has no objection.
 */
#include "dialogs/links/dlgWizCOMSource.h"

#include "links/SerialPortInfo.h"
#include "platform/Numbers.h"
#include "platform/SerialDevice.h"
#include "platform/UiServices.h"

#include "ui_ComFormatPage.h"
#include "ui_ComPortPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The combos of the first page are filled from these lists and report a row number, which the
// handlers turn back into text through the same list. Combo and list must therefore keep the same
// order.
const QStringList kBaudRates{"921600", "115200", "57600", "38400", "28800", "19200", "9600", "2400", "1200", "300"};
// The first letters must stay distinct: FillPortStep finds a parity by its first letter, and
// CheckDevice passes only that letter to the device.
const QStringList kParities{"None", "Odd", "Even", "Mark", "Space"};
const QStringList kDataBits{"8", "7", "6"};
const QStringList kStopBits{"1", "1.5", "2"};

const char* const kFinishText =
    "Congratulations. Successfully configured a new serial port.\n\nWhen you exit this data configuration wizard, the "
    "serial port you specified will be opened for both receiving data (as a Data Source) and for sending commands and "
    "messages to (a Data Target).\n\nNOTE: To view sensor data from this port with Vistrel gauges and charts, you will "
    "first need to add a sensor data TEMPLATE for each sensor so that its messages are recognized and parsed when they "
    "arrive at the port. You can do this individually for each sensor, by clicking the Add Sensor button in the Source "
    "pane, or by importing a Sensor Data Template worksheet that lists the names, ids and value names of each sensor."
    "\n\nTo begin communication with the port, please click on one of the two green radar buttons at the top of the "
    "work area to being receiving data from the port.";

// The first item that begins with the text, or -1.
int FirstStartingWith(const QStringList& items, const QString& text)
{
    // Every string starts with the empty string, so without the isEmpty test an unset value would
    // select the first item. With the baud rates, "19" gives 5, the row of "19200".
    for (int i = 0; i < items.size(); ++i)
        if (!text.isEmpty() && items[i].startsWith(text))
            return i;
    return -1;
}

// The lower limits are functions because one of them moves with the settings: with the prefix
// "ABCD" in use the value offset may not go below 4, without a prefix not below 0.
int ZeroLow(const SerialSourceSettings&) { return 0; }
int OneLow(const SerialSourceSettings&) { return 1; }
// every port the wizard makes has header length 0, but a prefix in use sets the floor
int OffsetLow(const SerialSourceSettings& s) { return s.usePrefix ? int(s.prefix.size()) : 0; }

} // namespace

// Only pointers to the records are kept, so the caller's list must stay as it is while the wizard
// is open. m_strOwnPath holds the path as it was passed in, because m_settings.devicePath changes
// with the user's choice.
CdlgWizCOMSourceBase::CdlgWizCOMSourceBase(const SerialSourceSettings& settings, const CNodeList& records,
                                           QWidget* parent)
    : CWizardFrame(QStringLiteral("COM Port Source Configuration Wizard"),
                   {QStringLiteral("Configure the Source of the Data"), QStringLiteral("Configure the Data Message Structure"),
                    QStringLiteral("Finish")},
                   parent),
      m_settings(settings), m_strOwnPath(settings.devicePath), m_page1(new Ui::ComPortPage), m_page2(new Ui::ComFormatPage)
{
    for (const CSerialPortInfo* record : records.Items<CSerialPortInfo>())
        m_records << record;

    auto* page1 = new QWidget(this);
    m_page1->setupUi(page1);
    m_page1->c1005->addItems(kBaudRates);
    m_page1->c1006->addItems(kParities);
    m_page1->c1007->addItems(kDataBits);
    m_page1->c1008->addItems(kStopBits);
    AddPage(page1);
    auto* page2 = new QWidget(this);
    m_page2->setupUi(page2);
    AddPage(page2);
    // the closing text keeps its margins in a box of its own (the label's own
    // contents margins did not survive the page stack)
    auto* page5 = new QWidget(this);
    // A plain child widget does not paint its own background, so the palette colour set below
    // would not show without this.
    page5->setAutoFillBackground(true);
    QPalette finishPalette = page5->palette();
    finishPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    page5->setPalette(finishPalette);
    auto* finishBox = new QVBoxLayout(page5);
    finishBox->setContentsMargins(40, 48, 40, 48);
    auto* finishText = new QLabel(QString::fromLatin1(kFinishText), page5);
    finishText->setObjectName(QStringLiteral("finishText"));
    finishText->setWordWrap(true);
    finishText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    finishBox->addWidget(finishText, 1);
    AddPage(page5);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Filling
    // the page thus leaves the settings alone, and a value that is not in the list survives until
    // another is picked.
    connect(m_page1->c1005, &QComboBox::activated, this, [this](int i) { m_settings.baudRate = kBaudRates.value(i); });
    connect(m_page1->c1006, &QComboBox::activated, this, [this](int i) { m_settings.parity = kParities.value(i); });
    connect(m_page1->c1007, &QComboBox::activated, this, [this](int i) { m_settings.dataBits = kDataBits.value(i); });
    connect(m_page1->c1008, &QComboBox::activated, this, [this](int i) { m_settings.stopBits = kStopBits.value(i); });
    // Only a real click reaches ChoosePort; the setCurrentRow calls in TypePath and FillPortStep
    // do not, so marking a row cannot overwrite the path being typed.
    connect(m_page1->c1022, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChoosePort(m_page1->c1022->row(item)); });
    // textEdited is not emitted by setText, so a path written into the field by ChoosePort or
    // FillPortStep does not come back through TypePath.
    connect(m_page1->devicePath, &QLineEdit::textEdited, this, &CdlgWizCOMSourceBase::TypePath);

    // the format controls write into the settings and refresh the step
    const auto change = [this](auto apply) {
        // The returned slot outlives the constructor, so it holds its own copy of the change to
        // apply.
        return [this, apply] {
            if (m_bRefreshing)
                return;
            apply();
            RefreshFormatStep();
        };
    };
    connect(m_page2->c521, &QRadioButton::clicked, this, change([this] { m_settings.textMode = false; }));
    connect(m_page2->c522, &QRadioButton::clicked, this, change([this] { m_settings.textMode = true; }));
    // The stored flag is flipped instead of reading the box. The two agree because
    // RefreshFormatStep sets the box from the flag before the user can click it and after each
    // click.
    connect(m_page2->c1132, &QCheckBox::clicked, this, change([this] { m_settings.usePrefix = !m_settings.usePrefix; }));
    connect(m_page2->c1121, &QLineEdit::textEdited, this, change([this] { m_settings.prefix = m_page2->c1121->text(); }));
    connect(m_page2->c1056, &QCheckBox::clicked, this, change([this] { m_settings.multiSensor = !m_settings.multiSensor; }));
    connect(m_page2->c523, &QRadioButton::clicked, this, change([this] { m_settings.keyIsExternalId = false; }));
    connect(m_page2->c524, &QRadioButton::clicked, this, change([this] { m_settings.keyIsExternalId = false; }));
    connect(m_page2->c525, &QRadioButton::clicked, this, change([this] { m_settings.keyIsExternalId = true; }));
    BindCounter(m_page2->c1362, &m_settings.valueOffset, OffsetLow, 1000);
    BindCounter(m_page2->c1013, &m_settings.valueWidth, OneLow, 8);
    BindCounter(m_page2->c1014, &m_settings.valuesPerPacket, OneLow, 1024);
    BindCounter(m_page2->c1015, &m_settings.packetLength, OneLow, 1024);
    Q_UNUSED(ZeroLow);

    GoToStep(1);
}

CdlgWizCOMSourceBase::~CdlgWizCOMSourceBase()
{
    // The Ui objects are plain structs without a Qt parent, so they are deleted by hand; the
    // widgets they point to belong to the dialog.
    delete m_page1;
    delete m_page2;
}

// Ties a counter to one number of m_settings. The field pointer stays valid because the settings
// are a member of the same dialog, and the floor is asked for at each change since the prefix may
// have changed meanwhile.
void CdlgWizCOMSourceBase::BindCounter(QSpinBox* box, int* field, int (*low)(const SerialSourceSettings&), int high)
{
    // The editor inside the spin box is made read-only, not the box itself, because a read-only
    // spin box would refuse its arrows too.
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    // setValue emits valueChanged as well, so without the guard RefreshFormatStep would re-enter
    // itself through this slot.
    connect(box, &QSpinBox::valueChanged, this, [this, box, field, low, high](int value) {
        if (m_bRefreshing)
            return;
        // With a prefix of four characters in use, a step from 4 to 3 fails this test: the field
        // stays 4 and the redraw puts 4 back into the box.
        if (value >= low(m_settings) && value <= high)
            *field = value;
        RefreshFormatStep();   // an out-of-range step shows the kept value again
        Q_UNUSED(box);
    });
}

void CdlgWizCOMSourceBase::GoToStep(int step)
{
    m_nStep = step;
    // Indexed by step number, so the table has entries for 3 and 4 although OnNext and OnBack pass
    // over them. The qBound below keeps a stray step inside the table: 0 gets the first title, 9
    // the last.
    static const char* const kTitles[] = {"Port and Parameters", "Data Format", "Sensors", "Commands", "Finish"};
    // Finish closes with OK from any step once a device is named; Next never leaves the last step
    SetButtons(step > 1, step < 5 && (step > 1 || HasDevice()), step > 1 || HasDevice());
    if (step == 1)
        FillPortStep();
    if (step == 2)
        RefreshFormatStep();
    // The closing page was the third one added, so step 5 raises page 3, while steps 1 and 2 equal
    // their page numbers.
    RaisePage(step == 5 ? 3 : step);
    setWindowTitle(QStringLiteral("New COM Data Source Wizard - %1").arg(QLatin1String(kTitles[qBound(1, step, 5) - 1])));
}

void CdlgWizCOMSourceBase::FillPortStep()
{
    m_page1->c1005->setCurrentIndex(FirstStartingWith(kBaudRates, m_settings.baudRate));
    // Cut to one letter, "E" and "Even" both find row 2.
    m_page1->c1006->setCurrentIndex(FirstStartingWith(kParities, m_settings.parity.left(1)));
    m_page1->c1007->setCurrentIndex(FirstStartingWith(kDataBits, m_settings.dataBits));
    // Compared as a whole, since "1" is also the beginning of "1.5". A text that is not in the
    // list gives -1, which leaves the combo without a selection.
    m_page1->c1008->setCurrentIndex(kStopBits.indexOf(m_settings.stopBits));
    m_page1->c1001->setText(m_settings.name);
    m_page1->c1003->setPlainText(m_settings.description);

    m_page1->c1022->clear();
    // One row for each record, in the order of m_records. ChoosePort and TypePath convert between
    // row and record by position, so leaving out or sorting rows here would pick the wrong port.
    for (const CSerialPortInfo* record : m_records) {
        const QString monitored = record->m_pAssociatedSource ? QStringLiteral(" [MONITORED]") : QString();
        const QString text = record->m_bPresent
                                 ? QStringLiteral("%1 <%2>%3").arg(record->m_strName, record->m_strFriendlyName, monitored)
                                 : record->m_strName + monitored;
        m_page1->c1022->addItem(text);
        // Rebuilding the list loses its selection, so the chosen port is marked again; 0 means
        // that none is chosen.
        if (record->m_nPortNumber == m_nChosenPort && m_nChosenPort > 0)
            m_page1->c1022->setCurrentRow(m_page1->c1022->count() - 1);
    }
    m_page1->devicePath->setText(m_settings.devicePath);
    m_pNext->setEnabled(HasDevice());
    m_pFinish->setEnabled(HasDevice());
}

// Both paths go through SameDeviceKey, as in CheckDevice, so list and check agree on what counts
// as the same device. If two records share a key, the first one wins.
const CSerialPortInfo* CdlgWizCOMSourceBase::RecordOf(const QString& path) const
{
    const QString key = SameDeviceKey(path);
    for (const CSerialPortInfo* record : m_records)
        if (SameDeviceKey(record->m_strDevicePath) == key)
            return record;
    return nullptr;
}

// Runs at each edit and opens nothing; the device is tried only on Finish. A path of blanks is
// trimmed to an empty one and so counts as no device, which disables Next and Finish.
void CdlgWizCOMSourceBase::TypePath(const QString& text)
{
    m_settings.devicePath = text.trimmed();
    const CSerialPortInfo* record = HasDevice() ? RecordOf(m_settings.devicePath) : nullptr;
    const int row = record ? int(m_records.indexOf(record)) : -1;
    m_page1->c1022->setCurrentRow(row);
    if (row < 0)
        m_page1->c1022->clearSelection();
    // an unlisted device is numbered after the listed ones
    m_nChosenPort = !HasDevice() ? 0 : record ? record->m_nPortNumber : int(m_records.size()) + 1;
    // The stored text does not go below "1", even while m_nChosenPort is 0 for no device. With
    // four listed ports, an unlisted device gets 5 in both places.
    m_settings.portNumber = QString::number(qMax(1, m_nChosenPort));
    m_pNext->setEnabled(HasDevice());
    m_pFinish->setEnabled(HasDevice());
}

// The order of the tests matters: the edited source's own device must pass before the association
// test, because its record may name that very source and would then be refused. The trial opening
// comes last, when the simpler reasons to refuse are ruled out.
QString CdlgWizCOMSourceBase::CheckDevice() const
{
    if (!HasDevice())
        return QStringLiteral("Please select the serial port in the list, or type the path of its device.");
    // the source being edited has its own device open: it is not opened twice
    if (!m_strOwnPath.isEmpty() && SameDeviceKey(m_strOwnPath) == SameDeviceKey(m_settings.devicePath))
        return QString();
    if (const CSerialPortInfo* record = RecordOf(m_settings.devicePath); record && record->m_pAssociatedSource)
        return QStringLiteral("COM Port %1 is already associated with a Serial Data Source. Please select another port.")
            .arg(record->m_nPortNumber);
    vx::SerialDevice device;
    if (!device.Open(m_settings.devicePath))
        return QStringLiteral("The serial device \"%1\" cannot be opened:\n%2")
            .arg(m_settings.devicePath, vx::SerialDevice::DescribeError(device.LastError()));
    // a file that is no terminal opens as well: the line settings tell
    const QChar parity = m_settings.parity.isEmpty() ? QLatin1Char('N') : m_settings.parity.at(0);
    // Parity goes in as a single letter: "Even" becomes E, and an empty setting counts as N.
    if (!device.Configure(vx::ToInt(m_settings.baudRate), parity.toLatin1(), vx::ToInt(m_settings.dataBits),
                          vx::ToInt(m_settings.stopBits)))
        return QStringLiteral("The device \"%1\" cannot be used as a serial port with these settings:\n%2")
            .arg(m_settings.devicePath, device.ErrorText());
    // The device was opened only as a trial and is released here, since the port is opened with
    // these settings once the wizard is done.
    device.Close();
    return QString();
}

void CdlgWizCOMSourceBase::ChoosePort(int row)
{
    // value() gives null for a row outside the list, -1 included, and the click then changes
    // nothing.
    const CSerialPortInfo* record = m_records.value(row);
    if (!record)
        return;
    if (record->m_pAssociatedSource) {
        vx::MessageBox(QStringLiteral("COM Port %1 is already associated with a Serial Data Source. Please select another port.")
                           .arg(record->m_nPortNumber),
                       vx::MB_OK | vx::MB_ICONWARNING);
        // A click on a port in use also drops the earlier choice: the path becomes empty, and with
        // it Next and Finish are disabled below.
        m_nChosenPort = 0;
        m_page1->c1022->clearSelection();
        m_page1->c1022->setCurrentRow(-1);
        m_settings.devicePath.clear();
    } else {
        m_nChosenPort = record->m_nPortNumber;
        m_settings.portNumber = QString::number(record->m_nPortNumber);
        m_settings.devicePath = record->m_strDevicePath;
        // A name of two or more characters is taken as the user's own and kept. OnFinish uses the
        // same limit for its fallback name.
        if (m_page1->c1001->text().size() < 2)
            m_page1->c1001->setText(record->m_strName);
    }
    m_page1->devicePath->setText(m_settings.devicePath);
    m_pNext->setEnabled(HasDevice());
    m_pFinish->setEnabled(HasDevice());
}

void CdlgWizCOMSourceBase::RefreshFormatStep()
{
    // The flag must be lowered again on every way out; an early return before the end would leave
    // the format controls without effect.
    m_bRefreshing = true;
    m_page2->c1132->setChecked(m_settings.usePrefix);
    m_page2->c1121->setEnabled(m_settings.usePrefix);
    // setText moves the cursor to the end, so the text is written only when it differs; otherwise
    // typing in the middle of the prefix would jump.
    if (m_page2->c1121->text() != m_settings.prefix)
        m_page2->c1121->setText(m_settings.prefix);
    m_page2->c1362->setValue(m_settings.valueOffset);
    m_page2->c1013->setValue(m_settings.valueWidth);
    m_page2->c1014->setValue(m_settings.valuesPerPacket);
    m_page2->c1015->setValue(m_settings.packetLength);
    (m_settings.textMode ? m_page2->c522 : m_page2->c521)->setChecked(true);
    // Text mode greys out these three but keeps their values, so they are back when the mode is
    // switched; the packet length stays editable in both modes.
    for (QSpinBox* box : {m_page2->c1362, m_page2->c1013, m_page2->c1014})
        box->setEnabled(!m_settings.textMode);
    (m_settings.keyIsExternalId ? m_page2->c525 : m_page2->c524)->setChecked(true);
    m_page2->c1056->setChecked(m_settings.multiSensor);
    m_bRefreshing = false;
}

void CdlgWizCOMSourceBase::OnNext()
{
    if (m_nStep == 1)
        GoToStep(2);
    else if (m_nStep == 2)
        GoToStep(5);
}

void CdlgWizCOMSourceBase::OnBack()
{
    if (m_nStep == 2) {
        // Step 1 is refilled from the settings, so a name still only in its field has to be stored
        // first.
        m_settings.name = m_page1->c1001->text();
        GoToStep(1);
    } else if (m_nStep == 5) {
        GoToStep(2);
    }
}

void CdlgWizCOMSourceBase::OnFinish()
{
    m_settings.name = m_page1->c1001->text();
    m_settings.description = m_page1->c1003->toPlainText();
    // a device that cannot be opened is said here, where it can still be changed
    if (const QString problem = CheckDevice(); !problem.isEmpty()) {
        vx::MessageBox(problem, vx::MB_OK | vx::MB_ICONWARNING);
        // Going back refills step 1 from the settings, where name and description have just been
        // stored. If step 1 is already in view, its fields are left as they are.
        if (m_nStep != 1)
            GoToStep(1);
        m_page1->devicePath->setFocus();
        return;
    }
    // an unnamed source is named after its device; "pts/3" tells more than "3"
    if (m_settings.name.size() < 2) {
        // "/dev/ttyS0" loses its first five characters and becomes "ttyS0"; a path outside /dev/
        // is used whole.
        m_settings.name = m_settings.devicePath;
        if (m_settings.name.startsWith(QLatin1String("/dev/")))
            m_settings.name.remove(0, 5);
    }
    accept();
}
