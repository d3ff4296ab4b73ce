/*
 * Walks the user from a data source to one of its sensor templates and on to an element,
 * collecting the ids in m_chosen. The three pointers mirror that chain: each combo slot sets its
 * own pointer and id, refills the combo below it and then updates the enabled state. The add steps
 * call replaceable hooks and feed their result into the same refill. The caller's binding is
 * touched only in accept().
 */
#include "dialogs/visuals/dlgChooseDataSource.h"

#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "dialogs/links/dlgSensorProps.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"

#include "ui_dlgChooseDataSource.h"

CdlgChooseDataSource::CdlgChooseDataSource(CMainFrameCore& core, GaugeBinding* binding, QWidget* parent)
    : QDialog(parent), m_core(core), m_sources(core.m_dataSourceMgr), m_pBinding(binding),
      m_ui(new Ui::dlgChooseDataSource)
{
    m_ui->setupUi(this);
    m_addSensor = [this](CDataSourceVL* entry) { return AskNewSensor(entry); };
    m_addElement = [this](CUDPSourceSensorItem* sensor) { return AskNewElement(sensor); };
    if (binding) {
        m_chosen = *binding;
        // Resolved step by step: an id that is not found leaves its pointer and the ones after it
        // null at this point, while m_chosen keeps the ids it was given. OK without any change
        // therefore writes the same binding back.
        m_pSource = m_sources.FindById(m_chosen.sourceId);
        if (m_pSource && m_chosen.sensorId != 0)
            m_pSensor = m_pSource->FindSensorItemById(m_chosen.sensorId);
        if (m_pSensor && m_chosen.element >= 0 && m_chosen.element < m_pSensor->m_nElementCount)
            m_pElement = &m_pSensor->m_elements[m_chosen.element];
    }
    vx::FillComboRows(m_ui->c405, m_sources.FillSourceCombo(m_pSource ? m_pSource->id : 0));
    FillSensorCombo();
    FillElementCombo();
    UpdateEnables();

    connect(m_ui->c405, &QComboBox::currentIndexChanged, this, &CdlgChooseDataSource::OnSource);
    connect(m_ui->c402, &QComboBox::currentIndexChanged, this, &CdlgChooseDataSource::OnSensor);
    connect(m_ui->c1004, &QComboBox::currentIndexChanged, this, &CdlgChooseDataSource::OnElement);
    connect(m_ui->c417, &QPushButton::clicked, this, &CdlgChooseDataSource::AddSensor);
    connect(m_ui->c1069, &QPushButton::clicked, this, &CdlgChooseDataSource::AddElement);
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgChooseDataSource::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChooseDataSource::~CdlgChooseDataSource()
{
    delete m_ui;
}

// Signals are blocked so that clearing and refilling does not run OnSensor, which would overwrite
// the wanted id in m_chosen. Without a source the combo is left empty and m_pSensor unchanged.
void CdlgChooseDataSource::FillSensorCombo()
{
    m_ui->c402->blockSignals(true);
    m_ui->c402->clear();
    if (m_pSource)
        m_pSensor = static_cast<CUDPSourceSensorItem*>(
            vx::FillComboRows(m_ui->c402, CDataSourceMgr::FillSensorItemCombo(m_pSource, m_chosen.sensorId)));
    m_ui->c402->blockSignals(false);
}

void CdlgChooseDataSource::FillElementCombo()
{
    m_ui->c1004->blockSignals(true);
    m_ui->c1004->clear();
    if (m_pSensor) {
        const ComboRows rows = CDataSourceMgr::FillElementCombo(m_pSensor, m_chosen.element);
        if (auto* element = static_cast<CUDPSourceSensorItemElement*>(vx::FillComboRows(m_ui->c1004, rows)))
            m_pElement = element;
    }
    m_ui->c1004->blockSignals(false);
}

void CdlgChooseDataSource::UpdateEnables()
{
    const bool source = m_pSource != nullptr;
    // A sensor counts only together with a source: OnSource leaves m_pSensor set when no source is
    // chosen, so testing it alone would keep the element controls enabled.
    const bool sensor = source && m_pSensor != nullptr;
    m_ui->c402->setEnabled(source);
    m_ui->c417->setEnabled(source);
    m_ui->c1004->setEnabled(sensor && m_pSensor->m_nElementCount > 0);
    m_ui->c1069->setEnabled(sensor);
}

// Another source keeps the template id: a template of the same id there stays
// chosen; the element list keeps its rows until a template is chosen.
void CdlgChooseDataSource::OnSource(int row)
{
    m_pSource = static_cast<CDataSourceVL*>(vx::ComboObject(m_ui->c405, row));
    if (m_pSource) {
        m_chosen.sourceId = m_pSource->id;
        FillSensorCombo();
    }
    UpdateEnables();
}

void CdlgChooseDataSource::OnSensor(int row)
{
    m_pSensor = static_cast<CUDPSourceSensorItem*>(vx::ComboObject(m_ui->c402, row));
    if (m_pSensor)
        m_chosen.sensorId = m_pSensor->id;
    // The element index chosen before goes into the refill, so the same position stays the wanted
    // one in the new template.
    FillElementCombo();
    UpdateEnables();
}

void CdlgChooseDataSource::OnElement(int row)
{
    m_pElement = static_cast<CUDPSourceSensorItemElement*>(vx::ComboObject(m_ui->c1004, row));
    if (m_pElement)
        m_chosen.element = m_pElement->m_nNumber;
    UpdateEnables();
}

void CdlgChooseDataSource::AddSensor()
{
    CUDPSourceSensorItem* sensor = m_pSource && m_addSensor ? m_addSensor(m_pSource) : nullptr;
    if (!sensor)
        return;
    m_pSensor = sensor;
    // Set before the refill, because FillSensorCombo asks for the row by this id and would
    // otherwise ask for the earlier template.
    m_chosen.sensorId = sensor->id;
    FillSensorCombo();
    FillElementCombo();
    UpdateEnables();
}

void CdlgChooseDataSource::AddElement()
{
    CUDPSourceSensorItemElement* element = m_pSensor && m_addElement ? m_addElement(m_pSensor) : nullptr;
    if (!element)
        return;
    m_pElement = element;
    m_chosen.element = element->m_nNumber;
    // Asks for the new element through m_chosen.element, set just above; blocked signals keep
    // OnElement out of it.
    FillElementCombo();
    UpdateEnables();
}

CUDPSourceSensorItem* CdlgChooseDataSource::AskNewSensor(CDataSourceVL* entry)
{
    return AddSensorThroughDialog(m_core, entry, this);
}

CUDPSourceSensorItemElement* CdlgChooseDataSource::AskNewElement(CUDPSourceSensorItem* sensor)
{
    return AddElementThroughDialog(m_core, sensor, this);
}

void CdlgChooseDataSource::accept()
{
    // The binding is written through the caller's pointer, so it must still exist when OK is
    // pressed.
    if (m_pBinding)
        *m_pBinding = m_chosen;
    QDialog::accept();
}
