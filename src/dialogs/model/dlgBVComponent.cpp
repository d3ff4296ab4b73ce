/*
 * Shows the inputs and outputs of a component with their connection counts and lets the user
 * choose a data source for an input. The dialog changes only its own copy, through a callback that
 * EditProcessingComponent installs before running it. When the dialog is accepted, the copy goes
 * to BindComponentInputs; when it is cancelled, the copy is dropped.
 */
#include "dialogs/model/dlgBVComponent.h"

#include "dialogs/charts/dlgChartProperties.h"
#include "document/MainFrameCore.h"
#include "document/ProcessingComponents.h"
#include "links/DataSourceMgr.h"

#include "ui_dlgBVComponent.h"

CdlgBVComponent::CdlgBVComponent(const CBVComponent& component, QWidget* parent)
    : QDialog(parent), m_ui(new Ui::dlgBVComponent)
{
    m_ui->setupUi(this);
    m_working.CopyFrom(component);
    m_working.id = component.id;
    m_ui->c1001->setText(m_working.m_strName);
    FillLists();
    // Rows follow the order of m_inputs, so the row is the index. The pointer refers into the
    // working copy and is null when no row is current.
    connect(m_ui->c1396, &QListWidget::currentRowChanged, this,
            [this](int row) { m_pSelectedInput = row >= 0 ? m_working.m_inputs.AtAs<CBVInput>(row) : nullptr; });
    connect(m_ui->c422, &QPushButton::clicked, this, [this] {
        if (m_pSelectedInput && m_editInput && m_editInput(*m_pSelectedInput))
            FillLists();
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgBVComponent::~CdlgBVComponent()
{
    delete m_ui;
}

QString CdlgBVComponent::PinRow(const QString& name, int connections)
{
    return QStringLiteral("%1 (conns: %2)").arg(name).arg(connections);
}

void CdlgBVComponent::FillLists()
{
    const int selected = m_ui->c1396->currentRow();
    // Without the block, clear() would report row -1 and null m_pSelectedInput. The same row is
    // set again below, so pointer and row still agree.
    const QSignalBlocker block(m_ui->c1396);
    m_ui->c1396->clear();
    for (CBVInput* input : m_working.m_inputs.Items<CBVInput>())
        m_ui->c1396->addItem(PinRow(input->m_strName, input->m_connections.GetCount()));
    m_ui->c1397->clear();
    for (CBVOutput* output : m_working.m_outputs.Items<CBVOutput>())
        m_ui->c1397->addItem(PinRow(output->m_strName, output->m_connections.GetCount()));
    m_ui->c1396->setCurrentRow(selected);
}

bool ChooseInputSource(QWidget* parent, CDataSourceMgr& sources, CBVInput& input)
{
    props::ChartTraceChoice choice;
    choice.sourceId = input.m_nSourceId;
    choice.sensorId = input.m_nSensorItemId;
    choice.element = input.m_nElement;
    choice.colour = input.m_crColour;
    CdlgChartAddData dialog(sources, choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    input.m_pSource = choice.entry;
    // Without an entry the id becomes 0, so no old id is left beside a null source.
    input.m_nSourceId = choice.entry ? choice.sourceId : 0;
    input.m_nSensorItemId = choice.sensorId;
    input.m_nElement = choice.element;
    input.m_crColour = choice.colour;
    return true;
}

bool EditProcessingComponent(QWidget* parent, CMainFrameCore& core, CBVComponent& component)
{
    CdlgBVComponent dialog(component, parent);
    // Capturing by reference works because exec() returns before the dialog and this function end.
    dialog.m_editInput = [&dialog, &core](CBVInput& input) {
        return ChooseInputSource(&dialog, core.m_dataSourceMgr, input);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    BindComponentInputs(core, component, dialog.WorkingCopy());
    return true;
}
