/*
 * Lets the user bind a thermal view to another source and sensor template and rename its chart.
 * The dialog works on its own copies of the two ids, which the combo slots update, while the title
 * is read straight from the edit box. EditThermalProperties writes all three back under the model
 * lock after OK and then refreshes the chart, so the dialog object must still exist when the
 * results are read.
 */
#include "dialogs/visuals/dlgChartThermal.h"

#include "charts/Chart.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "document/PropertiesApply.h"
#include "links/DataSourceMgr.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "model/ModelLock.h"
#include "visuals/ThermalView.h"

#include "ui_dlgChartThermal.h"

#include <QComboBox>
#include <QSignalBlocker>

CdlgChartThermal::CdlgChartThermal(const CChart& chart, CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent), m_sources(sources), m_ui(new Ui::dlgChartThermal)
{
    m_ui->setupUi(this);
    if (const auto* view = chart.HelperAs<CThermalView>()) {
        m_nSourceId = view->m_nSourceId;
        m_nTemplateId = view->m_nTemplateId;
    }
    m_ui->c1001->setText(chart.m_strTitle);
    // every source, the bound one chosen, and its templates
    m_pSource = static_cast<CDataSourceVL*>(vx::FillComboRows(m_ui->c405, m_sources.FillSourceCombo(m_nSourceId)));
    m_pTemplate = static_cast<CUDPSourceSensorItem*>(
        vx::FillComboRows(m_ui->c402, CDataSourceMgr::FillSensorItemCombo(m_pSource, m_nTemplateId)));
    // Connected only after both combos are filled, so the first filling does not run the slots and
    // change the ids copied from the view.
    connect(m_ui->c405, &QComboBox::currentIndexChanged, this, &CdlgChartThermal::OnSource);
    connect(m_ui->c402, &QComboBox::currentIndexChanged, this, &CdlgChartThermal::OnSensor);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartThermal::~CdlgChartThermal()
{
    delete m_ui;
}

QString CdlgChartThermal::Title() const
{
    return m_ui->c1001->text();
}

void CdlgChartThermal::OnSource(int row)
{
    m_pSource = static_cast<CDataSourceVL*>(vx::ComboObject(m_ui->c405, row));
    if (!m_pSource) {
        // Clearing the combo would otherwise run OnSensor. Both ids keep their last values here,
        // so OK without a source returns the earlier ones.
        const QSignalBlocker emptying(m_ui->c402);
        m_ui->c402->clear();
        m_pTemplate = nullptr;
        return;
    }
    m_nSourceId = m_pSource->id;
    // Blocked so that refilling does not run OnSensor and replace m_nTemplateId: the id stays the
    // wanted template and is looked for again at the next source change.
    const QSignalBlocker filling(m_ui->c402);
    m_pTemplate = static_cast<CUDPSourceSensorItem*>(
        vx::FillComboRows(m_ui->c402, CDataSourceMgr::FillSensorItemCombo(m_pSource, m_nTemplateId)));
}

void CdlgChartThermal::OnSensor(int row)
{
    m_pTemplate = static_cast<CUDPSourceSensorItem*>(vx::ComboObject(m_ui->c402, row));
    if (m_pTemplate)
        m_nTemplateId = m_pTemplate->id;
}

bool EditThermalProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    if (!chart.HelperAs<CThermalView>())
        return false;
    CdlgChartThermal dialog(chart, core.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // the dialog may have run a while: the view is looked up again
    auto* view = chart.HelperAs<CThermalView>();
    if (!view)
        return false;
    {
        // The three fields change together under the lock, which is released before the rebinding
        // and redrawing below.
        vx::ModelLocker lock(vx::ModelLock());
        view->m_nSourceId = dialog.SourceId();
        view->m_nTemplateId = dialog.TemplateId();
        chart.m_strTitle = dialog.Title();
    }
    props::ApplyChartBindings(core, chart);
    chart.Resize();
    chart.Rescale();
    chart.UpdateFrameRects();
    chart.Render();
    chart.InvalidateStatic();
    return true;
}
