/*
 * Edits title, units, range, display flags and sensor binding of a plain input window, working on
 * m_record. The constructor shows the record, loads the source chain with the stored ids and then
 * follows it, so later choices reach the record. An element choice can also reprint the limits.
 * Typed text is read in accept, after the range check has passed, and the entry function leaves it
 * to ConfirmInputWindowDialog to run the dialog and deal with the caller's settings.
 */
#include "dialogs/display/dlgInputWindow.h"

#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/FrameLinks.h"
#include "model/ScalePreset.h"
#include "platform/Numbers.h"

#include "ui_dlgInputWindow.h"

namespace {

// Both bar kinds share one topic, and a kind without a case gets an empty string.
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
    ShowScaleType();
    BindCheck(m_ui->c1110, m_record.m_bShowTitle);
    BindCheck(m_ui->c1127, m_record.m_bShowUnits);
    BindCheck(m_ui->c1133, m_record.m_bFill);
    BindCheck(m_ui->c1147, m_record.m_bShowSensorId);
    BindCheck(m_ui->c1040, m_record.m_bShowSensorName);
    BindCheck(m_ui->c1038, m_record.m_bShowCompanionId);
    BindCheck(m_ui->c1039, m_record.m_bShowCompanionName);
    BindColour(m_ui->c408, m_record.m_crBackground, true);
    // Sets the starting state from the record; the connection below covers later clicks, as
    // clicked is not emitted for the initial value.
    m_ui->c1009->setEnabled(m_record.m_bShowUnits);
    connect(m_ui->c1127, &QCheckBox::clicked, m_ui->c1009, &QLineEdit::setEnabled);

    m_pChain = new CSourceChain(m_frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    // The stored ids are loaded before the two Follow calls attach to the chain.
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
    // Shown with one decimal, 1000 as "1000.0"; accept reads the range back from this text.
    m_ui->c1118->setText(vx::Format("%0.1f", m_record.m_dMin));
    m_ui->c1035->setText(vx::Format("%0.1f", m_record.m_dMax));
}

// A circular dial's printed labels are the picture of the scale type chosen on the
// ribbon; the needle follows Min and Max. The two are set apart, so the dialog says
// which labels the dial shows beside the range the needle uses.
void CdlgInputWindow::ShowScaleType()
{
    const bool circular = m_record.m_nKind == INPUTWIN_CIRCULAR;
    m_ui->scaleTypeLabel->setVisible(circular);
    m_ui->scaleType->setVisible(circular);
    // Other kinds have both controls hidden, so the preset table is not built for them.
    if (!circular)
        return;
    ScalePreset presets[vx::kStandardScalePresets];
    vx::FillStandardScalePresets(presets);
    // An index outside the table is shown as its number, so -1 reads "-1" instead of reaching past
    // the array.
    const qint32 index = m_record.m_nTickNumberImage;
    const QString name = index >= 0 && index < vx::kStandardScalePresets ? presets[index].strName
                                                                          : QStringLiteral("%1").arg(index);
    m_ui->scaleType->setText(QStringLiteral("%1 (the dial's printed labels, chosen on the ribbon; the needle "
                                            "follows Min and Max)")
                                 .arg(name));
}

void CdlgInputWindow::accept()
{
    // Must stay ahead of the assignments: a refused range leaves the dialog open with none of the
    // typed values in the record.
    if (!CheckRangeBoxes(m_ui->c1118, m_ui->c1035))
        return;
    m_record.m_nCompanionInputId = vx::ToInt(m_ui->c1005->text());
    m_record.m_strTitle = m_ui->c1001->text();
    m_record.m_strUnits = m_ui->c1009->text();
    m_record.m_dMin = vx::ToDouble(m_ui->c1118->text());
    m_record.m_dMax = vx::ToDouble(m_ui->c1035->text());
    // Derived from the two limits and so set together with them: 200 and 1000 give 800.
    m_record.m_dRange = m_record.m_dMax - m_record.m_dMin;
    // The fill flag and background colour have no line here; they reach the record through their
    // bindings from the constructor.
    m_record.m_bShowUnits = m_ui->c1127->isChecked();
    m_record.m_bShowTitle = m_ui->c1110->isChecked();
    m_record.m_bShowSensorName = m_ui->c1040->isChecked();
    m_record.m_bShowSensorId = m_ui->c1147->isChecked();
    m_record.m_bShowCompanionId = m_ui->c1038->isChecked();
    m_record.m_bShowCompanionName = m_ui->c1039->isChecked();
    QDialog::accept();
}

bool EditInputWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    CdlgInputWindow dialog(window, settings, core, parent);
    return ConfirmInputWindowDialog(dialog, settings);
}
