#include "dialogs/display/InputWindowDialogs.h"

#include "display/GaugeThresholds.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "links/DataSourceMgr.h"
#include "document/MainFrameCore.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgAviationExt.h"
#include "ui_dlgIMUProperties.h"
#include "ui_dlgInputWindow.h"
#include "ui_dlgInputWindowPitchRoll.h"
#include "ui_dlgInputWindowStack.h"
#include "ui_dlgStackItem.h"

#include <QSignalBlocker>

namespace {

void* RowObject(const QComboBox* list)
{
    return vx::CurrentComboObject(list);
}

void* FillRows(QComboBox* list, const ComboRows& rows)
{
    return vx::FillComboRows(list, rows);
}

} // namespace

// ---------------------------------------------------------------- shared parts

CInputWindowDialogBase::CInputWindowDialogBase(CUDPGauge& window, const CGaugeProperties& settings,
                                               CFrameLinks& frame, QWidget* parent)
    : QDialog(parent), m_record(settings), m_window(window), m_frame(frame)
{
}

CDataSourceVL* CInputWindowDialogBase::FillSources(QComboBox* list)
{
    m_pSource = static_cast<CDataSourceVL*>(FillRows(list, m_frame.m_dataSourceMgr.FillSourceCombo(m_record.m_nSourceId)));
    return m_pSource;
}

CUDPSourceSensorItem* CInputWindowDialogBase::FillSensors(SensorChannel& channel)
{
    return static_cast<CUDPSourceSensorItem*>(
        FillRows(channel.sensors, CDataSourceMgr::FillSensorItemCombo(m_pSource, *channel.itemId)));
}

void CInputWindowDialogBase::FillElements(SensorChannel& channel)
{
    channel.chosenElement = static_cast<CUDPSourceSensorItemElement*>(
        FillRows(channel.elements, CDataSourceMgr::FillElementCombo(channel.chosen, *channel.element)));
}

void CInputWindowDialogBase::SourceChosen(QComboBox* list, bool clearId)
{
    m_pSource = static_cast<CDataSourceVL*>(RowObject(list));
    if (m_pSource)
        m_record.m_nSourceId = m_pSource->id;
    else if (clearId)
        m_record.m_nSourceId = 0;
}

void CInputWindowDialogBase::SensorChosen(SensorChannel& channel)
{
    if (auto* item = static_cast<CUDPSourceSensorItem*>(RowObject(channel.sensors))) {
        channel.chosen = item;
        if (channel.extId)
            *channel.extId = item->m_nExternalId;
        *channel.itemId = item->id;
    }
    FillElements(channel);
}

bool CInputWindowDialogBase::ElementChosen(SensorChannel& channel, qint32 none, bool takeLimits)
{
    channel.chosenElement = static_cast<CUDPSourceSensorItemElement*>(RowObject(channel.elements));
    if (!channel.chosenElement) {
        if (none != 0)
            *channel.element = none;
        return false;
    }
    *channel.element = channel.elements->currentIndex();
    if (takeLimits) {
        m_record.m_dMin = channel.chosenElement->m_dMin;
        m_record.m_dMax = channel.chosenElement->m_dMax;
    }
    return true;
}

void CInputWindowDialogBase::ConnectChannel(SensorChannel& channel, qint32 none, bool takeLimits)
{
    SensorChannel* c = &channel;
    connect(channel.sensors, &QComboBox::currentIndexChanged, this, [this, c] { SensorChosen(*c); });
    connect(channel.elements, &QComboBox::currentIndexChanged, this,
            [this, c, none, takeLimits] { ElementChosen(*c, none, takeLimits); });
}

void CInputWindowDialogBase::BindCheck(QCheckBox* box, bool& flag)
{
    box->setChecked(flag);
    bool* f = &flag;
    connect(box, &QCheckBox::clicked, this, [f](bool on) { *f = on; });
}

void CInputWindowDialogBase::BindColour(CColorButton* button, COLORREF& field, bool automatic)
{
    button->SetColor(field);
    button->EnableAutomatic(QStringLiteral("Automatic"), 0xFFFFFF, automatic);
    COLORREF* f = &field;
    connect(button, &CColorButton::colorChosen, this, [f](COLORREF colour) { *f = colour; });
}

void CInputWindowDialogBase::FollowChain(CSourceChain& chain)
{
    CSourceChain* c = &chain;
    connect(c, &CSourceChain::changed, this, [this, c] {
        m_pSource = c->Source();
        m_record.m_nSourceId = c->SourceId();
        m_record.m_nSensorItemId = c->SensorId();
        m_record.m_nSensorExtId = c->SensorExtId();
    });
}

void CInputWindowDialogBase::FollowElement(CSourceChain& chain, QComboBox* elements, bool takeLimits,
                                           std::function<void()> after)
{
    CSourceChain* c = &chain;
    connect(elements, &QComboBox::currentIndexChanged, this, [this, c, takeLimits, after](int index) {
        const CUDPSourceSensorItemElement* e = c->Sensor() ? c->Sensor()->Element(index) : nullptr;
        if (!e)
            return;
        m_record.m_nElement = index;
        if (!takeLimits)
            return;
        m_record.m_dMin = e->m_dMin;
        m_record.m_dMax = e->m_dMax;
        if (after)
            after();
    });
}

void CInputWindowDialogBase::BindHelp(QPushButton* button, const QString& topic)
{
    if (!topic.isEmpty())
        vx::ConnectHelp(button, topic);
}

void CInputWindowDialogBase::BindButtons(QPushButton* ok, QPushButton* cancel)
{
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------- plain windows

namespace {

QString HelpTopicOf(qint32 kind)
{
    switch (kind) {
    case INPUTWIN_CIRCULAR: return QStringLiteral("vl_help_component_circgauge");
    case INPUTWIN_VERTICAL_BAR:
    case INPUTWIN_HORIZONTAL_BAR: return QStringLiteral("vl_help_component_colsbars");
    case INPUTWIN_VALUE: return QStringLiteral("vl_help_component_snapvals");
    case INPUTWIN_SCROLL: return QStringLiteral("vl_help_component_scroll");
    case INPUTWIN_TEXT: return QStringLiteral("vl_help_component_intext");
    default: return QString();
    }
}

// The range boxes, read before anything is stored: false (with the message and the
// focus on the maximum box) when the minimum is not below the maximum.
bool CheckRangeBoxes(QLineEdit* minBox, QLineEdit* maxBox)
{
    if (PropertyChecks::IsValidRange(vx::ToDouble(minBox->text()), vx::ToDouble(maxBox->text())))
        return true;
    vx::MessageBox(PropertyChecks::kRangeMessage, vx::MB_OK);
    maxBox->setFocus();
    return false;
}

} // namespace

CdlgInputWindow::CdlgInputWindow(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame,
                                 QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent), m_ui(new Ui::dlgInputWindow)
{
    m_ui->setupUi(this);
    m_ui->c1005->setText(vx::Format("%d", m_record.m_nCompanionInputId));
    m_ui->c1001->setText(m_record.m_strTitle);
    m_ui->c1009->setText(m_record.m_strUnits);
    ShowLimits();
    BindCheck(m_ui->c1110, m_record.m_bShowTitle);
    BindCheck(m_ui->c1127, m_record.m_bShowUnits);
    BindCheck(m_ui->c1133, m_record.m_bFill);
    BindCheck(m_ui->c1147, m_record.m_bShowSensorId);
    BindCheck(m_ui->c1040, m_record.m_bShowSensorName);
    BindCheck(m_ui->c1038, m_record.m_bShowCompanionId);
    BindCheck(m_ui->c1039, m_record.m_bShowCompanionName);
    BindColour(m_ui->c408, m_record.m_crBackground, true);
    m_ui->c1009->setEnabled(m_record.m_bShowUnits);
    connect(m_ui->c1127, &QCheckBox::clicked, m_ui->c1009, &QLineEdit::setEnabled);

    m_pChain = new CSourceChain(m_frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    m_pChain->Load(m_record.m_nSourceId, m_record.m_nSensorItemId, m_record.m_nElement);
    FollowChain(*m_pChain);
    // a circular gauge keeps its scale when an element is chosen
    FollowElement(*m_pChain, m_ui->c1004, m_record.m_nKind != INPUTWIN_CIRCULAR, [this] { ShowLimits(); });
    BindHelp(m_ui->c1210, HelpTopicOf(m_record.m_nKind));
    BindButtons(m_ui->c1, m_ui->c2);
    m_ui->c1001->setFocus();
}

CdlgInputWindow::~CdlgInputWindow()
{
    delete m_ui;
}

void CdlgInputWindow::ShowLimits()
{
    m_ui->c1118->setText(vx::Format("%0.1f", m_record.m_dMin));
    m_ui->c1035->setText(vx::Format("%0.1f", m_record.m_dMax));
}

void CdlgInputWindow::accept()
{
    if (!CheckRangeBoxes(m_ui->c1118, m_ui->c1035))
        return;
    m_record.m_nCompanionInputId = vx::ToInt(m_ui->c1005->text());
    m_record.m_strTitle = m_ui->c1001->text();
    m_record.m_strUnits = m_ui->c1009->text();
    m_record.m_dMin = vx::ToDouble(m_ui->c1118->text());
    m_record.m_dMax = vx::ToDouble(m_ui->c1035->text());
    m_record.m_dRange = m_record.m_dMax - m_record.m_dMin;
    m_record.m_bShowUnits = m_ui->c1127->isChecked();
    m_record.m_bShowTitle = m_ui->c1110->isChecked();
    m_record.m_bShowSensorName = m_ui->c1040->isChecked();
    m_record.m_bShowSensorId = m_ui->c1147->isChecked();
    m_record.m_bShowCompanionId = m_ui->c1038->isChecked();
    m_record.m_bShowCompanionName = m_ui->c1039->isChecked();
    QDialog::accept();
}

// ---------------------------------------------------------------- pitch and roll

CdlgInputWindowPitchRoll::CdlgInputWindowPitchRoll(CUDPGauge& window, const CGaugeProperties& settings,
                                                   CFrameLinks& frame, QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent)
{
    CGaugeProperties& r = m_record;
    QComboBox* sourceList = nullptr;
    if (r.m_nSubKind == 1) {
        m_uiExt = new Ui::dlgAviationExt;
        m_uiExt->setupUi(this);
        Ui::dlgAviationExt& u = *m_uiExt;
        m_nChannels = 5;
        m_channels[0] = {u.c403, u.c1004, &r.m_nSensorExtId, &r.m_nSensorItemId, &r.m_nElement};
        m_channels[1] = {u.c402, u.c1005, &r.m_nRollSensorExtId, &r.m_nRollSensorItemId, &r.m_nRollElement};
        QComboBox* sensors[3] = {u.c404, u.c406, u.c407};
        QComboBox* elements[3] = {u.c1008, u.c1010, u.c1012};
        for (int i = 0; i < 3; ++i) {
            CGaugeChannelBinding& b = r.m_Bindings[i];
            m_channels[2 + i] = {sensors[i], elements[i], &b.m_nSensorExtId, &b.m_nSensorItemId, &b.m_nElement};
        }
        QLineEdit* ids[5] = {u.c1007, u.c1006, u.c1009, u.c1011, u.c1013};
        std::copy(ids, ids + 5, m_ids);
        sourceList = u.c405;
    } else {
        m_ui = new Ui::dlgInputWindowPitchRoll;
        m_ui->setupUi(this);
        Ui::dlgInputWindowPitchRoll& u = *m_ui;
        m_channels[0] = {u.c403, u.c1005, &r.m_nSensorExtId, &r.m_nSensorItemId, &r.m_nElement};
        m_channels[1] = {u.c402, u.c1004, &r.m_nRollSensorExtId, &r.m_nRollSensorItemId, &r.m_nRollElement};
        m_ids[0] = u.c1007;
        m_ids[1] = u.c1006;
        sourceList = u.c405;
    }
    // both layouts name their shared controls alike
    BindCheck(vx::Control<QCheckBox>(*this, 1110), r.m_bShowTitle);
    BindCheck(vx::Control<QCheckBox>(*this, 1147), r.m_bShowSensorId);
    BindCheck(vx::Control<QCheckBox>(*this, 1040), r.m_bShowSensorName);
    BindCheck(vx::Control<QCheckBox>(*this, 1038), r.m_bShowCompanionId);
    BindHelp(vx::Control<QPushButton>(*this, 1210), QStringLiteral("vl_help_component_pitchroll"));
    BindButtons(vx::Control<QPushButton>(*this, 1), vx::Control<QPushButton>(*this, 2));
    vx::Control<QLineEdit>(*this, 1001)->setText(r.m_strTitle);
    m_ids[0]->setText(vx::Format("%d", r.m_nCompanionInputId));
    m_ids[1]->setText(vx::Format("%d", r.m_nRollCompanionInputId));
    for (int i = 2; i < m_nChannels; ++i)
        m_ids[i]->setText(vx::Format("%d", r.m_Bindings[i - 2].m_nCompanionInputId));
    FillSources(sourceList);
    FillChannels();
    for (int i = 0; i < m_nChannels; ++i)
        ConnectChannel(m_channels[i], 0, true);
    connect(sourceList, &QComboBox::currentIndexChanged, this, [this, sourceList] {
        SourceChosen(sourceList, false);
        if (m_pSource)
            FillChannels();
    });
}

CdlgInputWindowPitchRoll::~CdlgInputWindowPitchRoll()
{
    delete m_ui;
    delete m_uiExt;
}

void CdlgInputWindowPitchRoll::FillChannels()
{
    // every channel takes what its list chose (a stored template of another
    // source would leave the list and the channel disagreeing)
    for (int i = 0; i < m_nChannels; ++i) {
        m_channels[i].chosen = FillSensors(m_channels[i]);
        FillElements(m_channels[i]);
    }
}

void CdlgInputWindowPitchRoll::accept()
{
    m_record.m_strTitle = vx::Control<QLineEdit>(*this, 1001)->text();
    m_record.m_nCompanionInputId = vx::ToInt(m_ids[0]->text());
    m_record.m_nRollCompanionInputId = vx::ToInt(m_ids[1]->text());
    for (int i = 2; i < m_nChannels; ++i)
        m_record.m_Bindings[i - 2].m_nCompanionInputId = vx::ToInt(m_ids[i]->text());
    QDialog::accept();
}

// ---------------------------------------------------------------- 3-D orientation

CdlgIMUProperties::CdlgIMUProperties(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame,
                                     QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent), m_ui(new Ui::dlgIMUProperties)
{
    m_ui->setupUi(this);
    Ui::dlgIMUProperties& u = *m_ui;
    CGaugeProperties& r = m_record;
    QComboBox* sensors[3] = {u.c1161, u.c1160, u.c404};
    QComboBox* elements[3] = {u.c1162, u.c1163, u.c1008};
    QLineEdit* ids[3] = {u.c1164, u.c1165, u.c1009};
    QPushButton* clears[3] = {u.c1167, u.c1168, u.c1169};
    for (int i = 0; i < 3; ++i) {
        CGaugeChannelBinding& b = r.m_Bindings[i];
        m_channels[i] = {sensors[i], elements[i], nullptr, &b.m_nSensorItemId, &b.m_nElement};
        m_ids[i] = ids[i];
        // the companion input ids of the three axes are the bindings' own
        ids[i]->setText(vx::Format("%d", b.m_nCompanionInputId));
    }
    u.c1001->setText(r.m_strSensorName);
    BindCheck(u.c1110, r.m_bShowTitle);
    BindCheck(u.c1147, r.m_bShowSensorId);
    BindCheck(u.c1040, r.m_bShowSensorName);
    BindCheck(u.c1038, r.m_bShowCompanionId);
    FillSources(u.c1166);
    FillChannels();
    {
        const QSignalBlocker quiet(u.c1022);
        u.c1022->setCurrentIndex(r.m_nStartAngleCode >= 0 && r.m_nStartAngleCode < 4 ? r.m_nStartAngleCode : -1);
    }
    for (int i = 0; i < 3; ++i) {
        SensorChannel* c = &m_channels[i];
        connect(c->sensors, &QComboBox::currentIndexChanged, this, [this, c, i] {
            c->chosen = static_cast<CUDPSourceSensorItem*>(RowObject(c->sensors));
            if (c->chosen)
                *c->itemId = c->chosen->id;
            m_record.m_Bindings[i].m_pSensorItem = c->chosen;
            FillElements(*c);
        });
        connect(c->elements, &QComboBox::currentIndexChanged, this, [this, c] { ElementChosen(*c, -1, false); });
        connect(clears[i], &QPushButton::clicked, this, [this, c, i] {
            c->chosen = nullptr;
            m_record.m_Bindings[i].m_pSensorItem = nullptr;
            *c->itemId = 0;
            FillRows(c->sensors, CDataSourceMgr::FillSensorItemCombo(m_pSource, 0));
            FillElements(*c);
        });
    }
    connect(u.c1166, &QComboBox::currentIndexChanged, this, [this] {
        SourceChosen(m_ui->c1166, true);
        FillChannels();
    });
    connect(u.c1022, &QComboBox::currentIndexChanged, this, [this](int index) { m_record.m_nStartAngleCode = index; });
    BindHelp(u.c1210, QStringLiteral("vl_help_component_imu"));
    BindButtons(u.c1, u.c2);
}

CdlgIMUProperties::~CdlgIMUProperties()
{
    delete m_ui;
}

void CdlgIMUProperties::FillChannels()
{
    for (int i = 0; i < 3; ++i) {
        m_channels[i].chosen = FillSensors(m_channels[i]);
        m_record.m_Bindings[i].m_pSensorItem = m_channels[i].chosen;
        FillElements(m_channels[i]);
    }
}

void CdlgIMUProperties::accept()
{
    m_record.m_strSensorName = m_ui->c1001->text();
    for (int i = 0; i < 3; ++i)
        m_record.m_Bindings[i].m_nCompanionInputId = vx::ToInt(m_ids[i]->text());
    QDialog::accept();
}

// ---------------------------------------------------------------- stacked values

CdlgStackItem::CdlgStackItem(const QString& elementName, const StackRowSettings& settings, QWidget* parent)
    : QDialog(parent), m_strName(elementName), m_settings(settings), m_ui(new Ui::dlgStackItem)
{
    m_ui->setupUi(this);
    m_ui->c1005->setText(vx::Format("%d", m_settings.companionId));
    m_ui->c1095->setText(m_strName);
    m_ui->c1009->setText(m_settings.units);
    m_ui->c1038->setChecked(m_settings.showCompanionId);
    m_ui->c1039->setChecked(m_settings.showCompanionName);
    m_ui->c1127->setChecked(m_settings.showUnits);
    m_ui->c1009->setEnabled(m_settings.showUnits);
    connect(m_ui->c1127, &QCheckBox::clicked, m_ui->c1009, &QLineEdit::setEnabled);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgStackItem::~CdlgStackItem()
{
    delete m_ui;
}

void CdlgStackItem::accept()
{
    m_settings.companionId = vx::ToInt(m_ui->c1005->text());
    m_settings.units = m_ui->c1009->text();
    m_settings.showCompanionId = m_ui->c1038->isChecked();
    m_settings.showCompanionName = m_ui->c1039->isChecked();
    m_settings.showUnits = m_ui->c1127->isChecked();
    m_strName = m_ui->c1095->text();
    QDialog::accept();
}

namespace {

StackRowSettings SettingsOfRow(const CStackItem& row)
{
    return {row.m_nCompanionInputId, row.m_bShowCompanionId, row.m_bShowCompanionName, row.m_bShowUnits,
            row.m_strUnits};
}

void ApplyRowSettings(CStackItem& row, const StackRowSettings& s)
{
    row.m_nCompanionInputId = s.companionId;
    row.m_bShowCompanionId = s.showCompanionId;
    row.m_bShowCompanionName = s.showCompanionName;
    row.m_bShowUnits = s.showUnits;
    row.m_strUnits = s.units;
}

} // namespace

CdlgInputWindowStack::CdlgInputWindowStack(CUDPGauge& window, const CGaugeProperties& settings,
                                           CFrameLinks& frame, QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent), m_ui(new Ui::dlgInputWindowStack)
{
    m_ui->setupUi(this);
    m_ui->c1118->setText(vx::Format("%0.1f", m_record.m_dMin));
    m_ui->c1035->setText(vx::Format("%0.1f", m_record.m_dMax));
    m_ui->c1001->setText(m_record.m_strTitle);
    BindCheck(m_ui->c1110, m_record.m_bShowTitle);
    BindCheck(m_ui->c1133, m_record.m_bFill);
    BindCheck(m_ui->c1147, m_record.m_bShowSensorId);
    BindCheck(m_ui->c1040, m_record.m_bShowSensorName);
    BindColour(m_ui->c408, m_record.m_crBackground, true);
    m_pChain = new CSourceChain(m_frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, nullptr, this);
    m_pChain->Load(m_record.m_nSourceId, m_record.m_nSensorItemId, m_record.m_nElement);
    m_pSource = m_pChain->Source();
    if (Sensor())
        m_pElement = Sensor()->Element(m_record.m_nElement);
    FollowChain(*m_pChain);
    FillValues();
    connect(m_pChain, &CSourceChain::changed, this, &CdlgInputWindowStack::FillValues);
    connect(m_ui->c1102, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_bFilling)
            return;
        QListWidgetItem* line = m_ui->c1102->item(row);
        m_pElement = line ? line->data(Qt::UserRole).value<CUDPSourceSensorItemElement*>() : nullptr;
        if (m_pElement)
            m_record.m_nElement = row;
    });
    connect(m_ui->c1102, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* line) { EditValue(m_ui->c1102->row(line)); });
    BindHelp(m_ui->c1210, QStringLiteral("vl_help_component_stack"));
    BindButtons(m_ui->c1, m_ui->c2);
    m_ui->c1001->setFocus();
}

CdlgInputWindowStack::~CdlgInputWindowStack()
{
    delete m_ui;
}

std::map<int, StackRowSettings> CdlgInputWindowStack::RowSettings() const
{
    std::map<int, StackRowSettings> rows;
    for (const CStackItem* row : m_window.m_StackItems.Items<CStackItem>())
        rows.emplace(row->m_nElement, SettingsOfRow(*row));
    for (const auto& [element, settings] : m_rowEdits)
        rows[element] = settings;
    return rows;
}

QString CdlgInputWindowStack::ValueLine(int index) const
{
    const CUDPSourceSensorItemElement* e = Sensor() ? Sensor()->Element(index) : nullptr;
    if (!e)
        return QString();
    const auto renamed = m_renames.find(const_cast<CUDPSourceSensorItemElement*>(e));
    const QByteArray name = (renamed != m_renames.end() ? renamed->second : e->m_strName).toUtf8();
    if (Sensor() == m_window.m_pSensorItem && m_window.FindStackItem(index)) {
        const StackRowSettings row = RowSettings()[index];
        if (row.companionId != 0)
            return vx::Format("[%d] %s (BVX ID: %d)", index, name.constData(), row.companionId);
        return vx::Format("[%d] %s (BVX ID: --)", index, name.constData());
    }
    return vx::Format("[%d] %s", index, name.constData());
}

void CdlgInputWindowStack::FillValues()
{
    m_bFilling = true;
    m_ui->c1102->clear();
    if (m_pSource && Sensor()) {
        const int count = qBound(0, int(Sensor()->m_nElementCount), int(CUDPSourceSensorItem::kMaxElements));
        for (int i = 0; i < count; ++i) {
            auto* line = new QListWidgetItem(ValueLine(i), m_ui->c1102);
            line->setData(Qt::UserRole, QVariant::fromValue(Sensor()->Element(i)));
            if (Sensor()->Element(i) == m_pElement)
                m_ui->c1102->setCurrentItem(line);
        }
    }
    m_bFilling = false;
}

void CdlgInputWindowStack::EditValue(int row)
{
    QListWidgetItem* line = m_ui->c1102->item(row);
    auto* element = line ? line->data(Qt::UserRole).value<CUDPSourceSensorItemElement*>() : nullptr;
    if (!element)
        return;
    m_pElement = element;
    m_record.m_nElement = row;
    const bool ownRow = Sensor() == m_window.m_pSensorItem && m_window.FindStackItem(row);
    StackRowSettings settings;
    if (ownRow)
        settings = RowSettings()[row];
    const auto renamed = m_renames.find(element);
    CdlgStackItem dialog(renamed != m_renames.end() ? renamed->second : element->m_strName, settings, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // kept until this dialog's OK: a Cancel here leaves the template and rows alone
    m_renames[element] = dialog.m_strName;
    if (ownRow)
        m_rowEdits[row] = dialog.m_settings;
    FillValues();
}

void CdlgInputWindowStack::ApplyRowEdits()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (const auto& [element, name] : m_renames)
        element->m_strName = name;
    for (const auto& [index, settings] : m_rowEdits)
        if (CStackItem* row = m_window.FindStackItem(index))
            ApplyRowSettings(*row, settings);
}

void CdlgInputWindowStack::accept()
{
    if (!CheckRangeBoxes(m_ui->c1118, m_ui->c1035))
        return;
    // the rows carry their own companion input ids
    m_record.m_nCompanionInputId = 0;
    m_record.m_strTitle = m_ui->c1001->text();
    m_record.m_dMin = vx::ToDouble(m_ui->c1118->text());
    m_record.m_dMax = vx::ToDouble(m_ui->c1035->text());
    m_record.m_dRange = m_record.m_dMax - m_record.m_dMin;
    m_record.m_bShowTitle = m_ui->c1110->isChecked();
    m_record.m_bShowSensorName = m_ui->c1040->isChecked();
    m_record.m_bShowSensorId = m_ui->c1147->isChecked();
    QDialog::accept();
}

// ---------------------------------------------------------------- entries

StackRowsKept KeepStackRows(const CUDPGauge& window)
{
    StackRowsKept kept;
    vx::ModelLocker lock(vx::ModelLock());
    kept.item = window.m_pSensorItem;
    for (const CStackItem* row : window.m_StackItems.Items<CStackItem>())
        kept.rows.emplace(row->m_nElement, SettingsOfRow(*row));
    return kept;
}

void RestoreStackRows(CUDPGauge& window, const StackRowsKept& kept)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (!kept.item || window.m_pSensorItem != kept.item)
        return;
    for (CStackItem* row : window.m_StackItems.Items<CStackItem>()) {
        const auto found = kept.rows.find(row->m_nElement);
        if (found != kept.rows.end())
            ApplyRowSettings(*row, found->second);
    }
}

namespace {

// Shows the dialog; on OK the caller's record takes the dialog's.
template <typename Dialog> bool Confirm(Dialog& dialog, CGaugeProperties& settings)
{
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.m_record;
    return true;
}

} // namespace

bool EditInputWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgInputWindow dialog(window, settings, core, parent);
    return Confirm(dialog, settings);
}

bool EditStackWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgInputWindowStack dialog(window, settings, core, parent);
    if (!Confirm(dialog, settings))
        return false;
    // the renames and row edits wait for OK: a Cancel leaves template and rows alone
    dialog.ApplyRowEdits();
    return true;
}

bool EditPitchRollProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgInputWindowPitchRoll dialog(window, settings, core, parent);
    return Confirm(dialog, settings);
}

bool EditOrientationProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgIMUProperties dialog(window, settings, core, parent);
    return Confirm(dialog, settings);
}
