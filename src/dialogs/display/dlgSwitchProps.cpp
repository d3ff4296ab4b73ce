/*
 * Holds two property dialogs for output windows. The switch dialog edits a copy of the window and
 * a sensor binding: target and command choices work on the copy while the dialog is open, whereas
 * captions, title and binding are written in accept. The data marker dialog works on the window
 * itself and therefore writes nothing before accept. The two Edit functions run the dialogs
 * modally and return true only after OK, which tells the caller whether to use the result.
 */
#include "dialogs/display/dlgSwitchProps.h"

#include "display/OutputWindow.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/dlgOutputWinFourWay.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/UiServices.h"

#include "ui_dlgPropertiesButtonMarker.h"
#include "ui_dlgSwitchProps.h"

// ---------------------------------------------------------------- switch

CdlgSwitchProps::CdlgSwitchProps(COutputWindow& copy, SensorBinding& binding, CDataSourceMgr& sources,
                                 CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_binding(binding), m_ui(new Ui::dlgSwitchProps)
{
    m_ui->setupUi(this);
    // a window keeps no per-window sensor or command-id annotation switches: the
    // boxes are not offered rather than dropped
    for (QWidget* unused : {static_cast<QWidget*>(m_ui->c1147), static_cast<QWidget*>(m_ui->c1040),
                            static_cast<QWidget*>(m_ui->c1006), static_cast<QWidget*>(m_ui->c1008)})
        unused->hide();
    vx::AlignEditColumn(*this, {m_ui->label62, m_ui->label69, m_ui->label70, m_ui->label72, m_ui->label73});
    m_ui->c1001->setText(m_copy.m_strName);
    m_ui->c1110->setChecked(m_copy.m_bShowTitle);
    // The list is filled before its signal is connected below, so loading does not count as the
    // user picking a target.
    m_pEntry = vx::LoadTargetList(m_ui->c1034, targets, m_copy);
    m_chain = new CSourceChain(sources, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    // The chain starts from the stored source, sensor and element, and accept reads the choice
    // back from it.
    m_chain->Load(m_binding.sourceId, m_binding.sensorId, m_binding.element);
    m_ui->c1088->setText(m_copy.m_Slots[0].strCaption);
    m_ui->c1089->setText(m_copy.m_Slots[1].strCaption);
    RefreshControls();

    connect(m_ui->c1034, &QComboBox::currentIndexChanged, this, [this](int index) {
        // PickTarget works on the copy as well, so the command names are read again from its slots
        // afterwards.
        m_pEntry = vx::PickTarget(m_ui->c1034, index, m_copy);
        RefreshControls();
    });
    // The two buttons differ only in the slot they edit: c1150 sets the Press command in slot 1,
    // c1097 the Unpress command in slot 0.
    connect(m_ui->c1150, &QPushButton::clicked, this, [this] { SetCommand(1); });
    connect(m_ui->c1097, &QPushButton::clicked, this, [this] { SetCommand(0); });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_switch"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSwitchProps::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->c1001->setFocus();
}

CdlgSwitchProps::~CdlgSwitchProps()
{
    delete m_ui;
}

void CdlgSwitchProps::RefreshControls()
{
    // A slot without a command has a null pCommand. Its name field then shows a placeholder, and
    // the control that belongs to the slot is disabled until a command is set.
    const CUDPTargetCommand* unpress = m_copy.m_Slots[0].pCommand;
    const CUDPTargetCommand* press = m_copy.m_Slots[1].pCommand;
    m_ui->c1018->setText(unpress ? unpress->m_strName : QStringLiteral("-- no Unpress command yet --"));
    m_ui->c1105->setEnabled(unpress != nullptr);
    m_ui->c1012->setText(press ? press->m_strName : QStringLiteral("-- no Press command yet --"));
    m_ui->c1151->setEnabled(press != nullptr);
}

void CdlgSwitchProps::SetCommand(int slot)
{
    // The command editor gets the target entry picked last, m_pEntry. When it returns false the
    // fields are left as they are.
    if (CdlgOutputWinFourWayCmd::Edit(m_copy, slot, m_pEntry, this))
        RefreshControls();
}

void CdlgSwitchProps::accept()
{
    // Cancel never gets here, so the binding keeps its old values. The commands are not collected,
    // because SetCommand has already worked on the copy.
    m_copy.m_strName = m_ui->c1001->text();
    m_copy.m_bShowTitle = m_ui->c1110->isChecked();
    m_copy.m_Slots[0].strCaption = m_ui->c1088->text();
    m_copy.m_Slots[1].strCaption = m_ui->c1089->text();
    m_binding.sourceId = m_chain->SourceId();
    m_binding.sensorId = m_chain->SensorId();
    m_binding.sensorExtId = m_chain->SensorExtId();
    m_binding.element = m_chain->Element();
    // With no sensor chosen the ids are still written, but sensorText keeps its earlier value.
    if (const CUDPSourceSensorItem* sensor = m_chain->Sensor())
        m_binding.sensorText = sensor->m_strName;
    QDialog::accept();
}

bool EditSwitchProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy, SensorBinding& binding)
{
    // The copy may already hold a new target or command when the dialog is cancelled, so the
    // caller must use it only when this returns true.
    CdlgSwitchProps dialog(copy, binding, core.m_dataSourceMgr, core.m_dataTargetMgr, parent);
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- data marker

CdlgPropertiesButtonMarker::CdlgPropertiesButtonMarker(COutputWindow& window, QWidget* parent)
    : QDialog(parent), m_window(window), m_ui(new Ui::dlgPropertiesButtonMarker)
{
    m_ui->setupUi(this);
    // The window is only read here; typing changes the edit fields alone until accept.
    m_ui->c1188->setText(m_window.m_strName);
    m_ui->c1189->setText(m_window.m_strMarkerText);
    // HelpText is static, so the handler needs nothing from the dialog and captures nothing.
    connect(m_ui->c1210, &QPushButton::clicked, this,
            [] { vx::MessageBox(HelpText(), vx::MB_OK | vx::MB_ICONINFORMATION); });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgPropertiesButtonMarker::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgPropertiesButtonMarker::~CdlgPropertiesButtonMarker()
{
    delete m_ui;
}

QString CdlgPropertiesButtonMarker::HelpText()
{
    return QStringLiteral(
        "The Data Marker Button is used to insert a custom string or word into all active data logger component "
        "output files at the same instant of time."
        "\r\n\r\nThe string will be appended to the end of the current incoming row of sample data. "
        "\r\n\r\nUse this marker to time - synchronize multiple data files outside of Varnhold Vistrel - using "
        "standard text editors or Excel."
        "\r\n\r\nSet the text marker to anything you want, and then while running and receiving incoming samples "
        "from external devices, press the button at the moment in time to mark the current row of all data files "
        "with that text."
        "\r\n\r\nInserted data markers will not affect replay of recorded data files within Varnhold Vistrel.");
}

void CdlgPropertiesButtonMarker::accept()
{
    // This writes straight into the caller's window, with no copy in between, so nothing is left
    // to apply after OK.
    m_window.m_strMarkerText = m_ui->c1189->text();
    m_window.m_strName = m_ui->c1188->text();
    QDialog::accept();
}

bool EditDataMarkerProperties(QWidget* parent, COutputWindow& window)
{
    // The dialog lives on the stack and refers to the window, which has to outlive the modal run.
    CdlgPropertiesButtonMarker dialog(window, parent);
    return dialog.exec() == QDialog::Accepted;
}
