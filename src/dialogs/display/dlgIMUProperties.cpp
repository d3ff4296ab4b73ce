/*
 * Ties the three channels of an orientation window to sensors and elements of one source. Each
 * channel holds pointers into the bindings of m_record, so a choice in a list goes straight into
 * the dialog's record, while the typed name and companion ids wait for accept. A new source
 * refills the sensor lists, and a new sensor refills its element list. The constructor fills
 * everything before connecting the list handlers, so the first fill does not pass for a user's
 * choice.
 */
#include "dialogs/display/dlgIMUProperties.h"

#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"

#include "ui_dlgIMUProperties.h"

#include <QSignalBlocker>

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
        // These addresses point inside m_record, so its bindings must stay in place while the
        // dialog lives. The third slot is null because no m_nSensorExtId is tied to a channel
        // here, unlike in the pitch/roll dialog.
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
        // Codes 0 to 3 select a row; another value, such as 4, selects none and stays in the
        // record until the user picks.
        u.c1022->setCurrentIndex(r.m_nStartAngleCode >= 0 && r.m_nStartAngleCode < 4 ? r.m_nStartAngleCode : -1);
    }
    for (int i = 0; i < 3; ++i) {
        // The lambdas copy this pointer to a member array element, so it outlives the loop and the
        // constructor.
        SensorChannel* c = &m_channels[i];
        connect(c->sensors, &QComboBox::currentIndexChanged, this, [this, c, i] {
            c->chosen = static_cast<CUDPSourceSensorItem*>(vx::CurrentComboObject(c->sensors));
            // A row without a sensor object clears the pointers but keeps the last item id; the
            // clear button below is what sets the id to 0.
            if (c->chosen)
                *c->itemId = c->chosen->id;
            m_record.m_Bindings[i].m_pSensorItem = c->chosen;
            FillElements(*c);
        });
        connect(c->elements, &QComboBox::currentIndexChanged, this, [this, c] { ElementChosen(*c, -1, false); });
        connect(clears[i], &QPushButton::clicked, this, [this, c, i] {
            // The channel is emptied before its lists are rebuilt, so the sensor list is filled
            // with id 0 and the element list for no sensor.
            c->chosen = nullptr;
            m_record.m_Bindings[i].m_pSensorItem = nullptr;
            *c->itemId = 0;
            vx::FillComboRows(c->sensors, CDataSourceMgr::FillSensorItemCombo(m_pSource, 0));
            FillElements(*c);
        });
    }
    connect(u.c1166, &QComboBox::currentIndexChanged, this, [this] {
        // The source has to change first, since the channels are then refilled from it.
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
        // Keeps the channel, the binding's sensor pointer and the element list in step; setting
        // one alone would leave them naming different sensors.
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

bool EditOrientationProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgIMUProperties dialog(window, settings, core, parent);
    return ConfirmInputWindowDialog(dialog, settings);
}
