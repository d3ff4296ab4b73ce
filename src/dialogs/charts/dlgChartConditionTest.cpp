/*
 * Edits one condition test on a private copy, which the caller fetches through Test() after OK. A
 * CSourceChain ties the source, sensor and element combos together and holds the selection until
 * accept() stores it. The value kind and operator go into the copy at each click, whereas name,
 * threshold and connection are read in accept(). The copy can therefore be half changed after
 * Cancel and is meaningful only when exec() returned Accepted.
 */
#include "dialogs/charts/dlgChartConditionTest.h"

#include "dialogs/display/DialogKit.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The test passed in is copied and not kept, so it is not written here, not even on OK.
CdlgChartConditionTest::CdlgChartConditionTest(const CChartConditionTest& test, CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Condition Chart Test Properties"));
    m_work.CopyFrom(test);
    auto* layout = new QVBoxLayout(this);

    auto* sourceBox = new QGroupBox(QStringLiteral("External Data Input Source (Sensor)"), this);
    auto* form = new QFormLayout(sourceBox);
    auto* source = vx::Named(new QComboBox(sourceBox), 405);
    auto* sensor = vx::Named(new QComboBox(sourceBox), 402);
    auto* element = vx::Named(new QComboBox(sourceBox), 1004);
    form->addRow(QStringLiteral("Select a Data Source:"), source);
    form->addRow(QStringLiteral("Select a Sensor from that Source:"), sensor);
    form->addRow(QStringLiteral("Select a Data Element from the Sensor:"), element);
    layout->addWidget(sourceBox);
    m_chain = new CSourceChain(sources, source, sensor, element, this);
    // Selects the stored source, sensor and element, so that an untouched selection is handed back
    // by accept().
    m_chain->Load(m_work.m_connection.m_nSourceId, m_work.m_connection.m_nSensorItemId, m_work.m_connection.m_nElement);

    auto* kinds = new QGroupBox(QStringLiteral("Value"), this);
    auto* kindLayout = new QVBoxLayout(kinds);
    QButtonGroup* kindGroup = vx::RadioGroup(kinds, kindLayout, 520,
                                     {QStringLiteral("Raw Value"), QStringLiteral("Selk"), QStringLiteral("Current Maximum"),
                                      QStringLiteral("Cumulative Average"), QStringLiteral("Moving Average"),
                                      QStringLiteral("Variance"), QStringLiteral("Total Samples Received"),
                                      QStringLiteral("Current Samples Per Second"), QStringLiteral("Time Since Start (ms)")});
    // The stored kind is the offset from the first button, so kind 0 is button 520. A kind without
    // a button leaves the group unchecked.
    if (QAbstractButton* b = kindGroup->button(520 + m_work.m_nValueKind))
        b->setChecked(true);
    // only the raw value is evaluated, so only it can be chosen
    connect(kindGroup, &QButtonGroup::idClicked, this, [this, kindGroup](int id) {
        // By the time this runs the click has already moved the check mark, so for a refused kind
        // it is put back: with kind 0 stored, a click on "Moving Average" (524) checks 520 again.
        // setChecked() emits no idClicked, so the handler does not call itself.
        if (id == 520)
            m_work.m_nValueKind = 0;
        else if (QAbstractButton* b = kindGroup->button(520 + m_work.m_nValueKind))
            b->setChecked(true);
    });
    layout->addWidget(kinds);

    auto* ops = new QGroupBox(QStringLiteral("Test"), this);
    auto* opLayout = new QHBoxLayout(ops);
    QButtonGroup* opGroup =
        vx::RadioGroup(ops, opLayout, 533, {QStringLiteral("Equal To"), QStringLiteral("Less Than"), QStringLiteral("Greater Than")});
    // The operator is an offset too: 533 is 0 for "Equal To", 534 is 1 for "Less Than" and 535 is
    // 2 for "Greater Than". The handler below subtracts the same base.
    if (QAbstractButton* b = opGroup->button(533 + m_work.m_nOperator))
        b->setChecked(true);
    connect(opGroup, &QButtonGroup::idClicked, this, [this](int id) { m_work.m_nOperator = id - 533; });
    layout->addWidget(ops);

    auto* names = new QFormLayout;
    auto* name = vx::Named(new QLineEdit(m_work.m_strName, this), 1001);
    auto* value = vx::Named(new QLineEdit(QString::asprintf("%0.2f", m_work.m_dThreshold), this), 1440);
    names->addRow(QStringLiteral("Name:"), name);
    names->addRow(QStringLiteral("Value:"), value);
    layout->addLayout(names);
    layout->addWidget(vx::OkCancelBox(this));
}

void CdlgChartConditionTest::accept()
{
    m_work.m_strName = vx::Control<QLineEdit>(*this, 1001)->text();
    m_work.m_dThreshold = vx::ToDouble(vx::Control<QLineEdit>(*this, 1440)->text());
    // The ids and the pointers to source and sensor are taken from the chain together, so that
    // both describe the same selection. Updating one without the other would leave the connection
    // at odds with itself.
    CDataConnectInfo& c = m_work.m_connection;
    c.m_nSourceId = m_chain->SourceId();
    c.m_nSensorItemId = m_chain->SensorId();
    c.m_nElement = m_chain->Element();
    c.m_pSourceEntry = m_chain->Source();
    c.m_pSensorItem = m_chain->Sensor();
    QDialog::accept();
}
