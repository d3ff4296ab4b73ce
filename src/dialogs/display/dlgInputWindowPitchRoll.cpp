/*
 * Drives two layouts with one class: sub-kind 1 builds the extended form with five channels, any
 * other the plain form with two. The constructor maps the controls of the chosen form into
 * m_channels and m_ids, and the code after that loops over these arrays without asking which form
 * is shown. Channels point into m_record, so they need it to stay in place. Changing the source
 * refills every channel, sensors first and elements after; typed ids and the title are collected
 * in accept.
 */
#include "dialogs/display/dlgInputWindowPitchRoll.h"

#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"

#include "ui_dlgAviationExt.h"
#include "ui_dlgInputWindowPitchRoll.h"

#include <QSignalBlocker>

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
        // The first two channels use the record's own fields, and the extra three use m_Bindings.
        m_channels[0] = {u.c403, u.c1004, &r.m_nSensorExtId, &r.m_nSensorItemId, &r.m_nElement};
        m_channels[1] = {u.c402, u.c1005, &r.m_nRollSensorExtId, &r.m_nRollSensorItemId, &r.m_nRollElement};
        QComboBox* sensors[3] = {u.c404, u.c406, u.c407};
        QComboBox* elements[3] = {u.c1008, u.c1010, u.c1012};
        for (int i = 0; i < 3; ++i) {
            CGaugeChannelBinding& b = r.m_Bindings[i];
            // Channels 2 to 4 take bindings 0 to 2, so channel 4 writes m_Bindings[2]. The same
            // shift by 2 returns wherever companion ids are read or written.
            m_channels[2 + i] = {sensors[i], elements[i], &b.m_nSensorExtId, &b.m_nSensorItemId, &b.m_nElement};
        }
        QLineEdit* ids[5] = {u.c1007, u.c1006, u.c1009, u.c1011, u.c1013};
        std::copy(ids, ids + 5, m_ids);
        sourceList = u.c405;
    } else {
        m_ui = new Ui::dlgInputWindowPitchRoll;
        m_ui->setupUi(this);
        Ui::dlgInputWindowPitchRoll& u = *m_ui;
        // The element boxes are crossed compared with the extended form: channel 0 has c1005 here
        // and c1004 there, so these lines cannot be shared.
        m_channels[0] = {u.c403, u.c1005, &r.m_nSensorExtId, &r.m_nSensorItemId, &r.m_nElement};
        m_channels[1] = {u.c402, u.c1004, &r.m_nRollSensorExtId, &r.m_nRollSensorItemId, &r.m_nRollElement};
        m_ids[0] = u.c1007;
        m_ids[1] = u.c1006;
        sourceList = u.c405;
    }
    // both layouts name their shared controls alike
    BindCheck(vx::Control<QCheckBox>(*this, 1110), r.m_bShowTitle);
    // Looked up by number in the dialog itself, so setupUi of one form must have run before.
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
    // Connected after the first fill, so that filling the lists does not count as a choice.
    for (int i = 0; i < m_nChannels; ++i)
        ConnectChannel(m_channels[i], 0, true);
    // The list is a local variable of the constructor, so the lambda takes a copy of the pointer.
    connect(sourceList, &QComboBox::currentIndexChanged, this, [this, sourceList] {
        SourceChosen(sourceList, false);
        // Without a source the lists and channels stay as they are.
        if (m_pSource)
            FillChannels();
    });
}

CdlgInputWindowPitchRoll::~CdlgInputWindowPitchRoll()
{
    // Just one form is created, so the other pointer has to be null, for which delete does
    // nothing.
    delete m_ui;
    delete m_uiExt;
}

void CdlgInputWindowPitchRoll::FillChannels()
{
    // every channel takes what its list chose (a stored template of another
    // source would leave the list and the channel disagreeing)
    for (int i = 0; i < m_nChannels; ++i) {
        // The sensor is settled first because the element list is built for the channel's chosen
        // sensor.
        m_channels[i].chosen = FillSensors(m_channels[i]);
        FillElements(m_channels[i]);
    }
}

void CdlgInputWindowPitchRoll::accept()
{
    m_record.m_strTitle = vx::Control<QLineEdit>(*this, 1001)->text();
    m_record.m_nCompanionInputId = vx::ToInt(m_ids[0]->text());
    m_record.m_nRollCompanionInputId = vx::ToInt(m_ids[1]->text());
    // Runs for the extended form's extra boxes; box 2 goes to m_Bindings[0], matching the
    // constructor.
    for (int i = 2; i < m_nChannels; ++i)
        m_record.m_Bindings[i - 2].m_nCompanionInputId = vx::ToInt(m_ids[i]->text());
    QDialog::accept();
}

bool EditPitchRollProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgInputWindowPitchRoll dialog(window, settings, core, parent);
    return ConfirmInputWindowDialog(dialog, settings);
}
