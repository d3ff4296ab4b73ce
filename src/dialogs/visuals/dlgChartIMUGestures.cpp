/*
 * Edits an IMU gestures chart on a working copy and carries the result over after OK. The
 * constructor fills the widgets before it connects them; from then on the list handlers store the
 * chosen ids in the working copy, and a new source refills the lists so that the templates offered
 * are its own. accept reads the title, window size and ranges from the edits.
 * EditIMUGesturesProperties then copies the settings into the chart's helper, binds the data and
 * redraws.
 */
#include "dialogs/visuals/dlgChartIMUGestures.h"

#include "charts/Chart.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "document/PropertiesApply.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgChartIMUGestures.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QRegularExpressionValidator>

namespace {

QString Fixed2(float v)
{
    return QString::asprintf("%0.2f", double(v));
}

} // namespace

CdlgChartIMUGestures::CdlgChartIMUGestures(const CChart& chart, const CChartIMUGestures& helper,
                                           CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent), m_sources(sources), m_ui(new Ui::dlgChartIMUGestures)
{
    m_ui->setupUi(this);
    m_working.CopySettings(helper);
    // The dialog has one size for all the windows and starts from the first; the others are not
    // shown.
    m_nWindowSize = helper.m_nWindowLengths[0];
    m_groupLists[0] = m_ui->c1430;
    m_groupLists[1] = m_ui->c1434;
    m_groupLists[2] = m_ui->c1435;

    // the number edits take digits only
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {m_ui->c1431, m_ui->c1432, m_ui->c1433, m_ui->c1436})
        edit->setValidator(digits);

    m_ui->c1001->setText(chart.m_strTitle);
    m_ui->c1436->setText(QString::number(m_nWindowSize));
    QLineEdit* minimums[3] = {m_ui->c1048, m_ui->c1049, m_ui->c1050};
    QLineEdit* maximums[3] = {m_ui->c1018, m_ui->c1019, m_ui->c1020};
    for (int g = 0; g < CChartIMUGestures::kGroups; ++g) {
        minimums[g]->setText(Fixed2(m_working.m_fRangeMin[g]));
        maximums[g]->setText(Fixed2(m_working.m_fRangeMax[g]));
    }
    // The source pointers must be set before RefreshLists, which fills the template lists from
    // them.
    m_pImuSource = m_sources.FindById(m_working.m_nSourceId);
    m_pPositionSource = m_sources.FindById(m_working.m_nPositionSourceId);
    ShowIndices();
    RefreshLists();

    connect(m_ui->c1428, &QComboBox::currentIndexChanged, this, &CdlgChartIMUGestures::OnImuSource);
    for (int g = 0; g < CChartIMUGestures::kGroups; ++g)
        connect(m_groupLists[g], &QComboBox::currentIndexChanged, this, [this, g](int row) { OnGroupTemplate(g, row); });
    connect(m_ui->c1427, &QComboBox::currentIndexChanged, this, &CdlgChartIMUGestures::OnPositionSource);
    connect(m_ui->c1429, &QComboBox::currentIndexChanged, this, &CdlgChartIMUGestures::OnPositionTemplate);
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgChartIMUGestures::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartIMUGestures::~CdlgChartIMUGestures()
{
    delete m_ui;
}

// Each group has three consecutive elements, so the edits show entries 0, 3 and 6, the first of
// each group.
void CdlgChartIMUGestures::ShowIndices()
{
    QLineEdit* edits[3] = {m_ui->c1431, m_ui->c1432, m_ui->c1433};
    for (int g = 0; g < CChartIMUGestures::kGroups; ++g)
        edits[g]->setText(QString::number(m_working.m_nElements[g * 3]));
}

// Rebuilds all six lists from the ids in the working copy and renews the template pointers to
// match. Without the blockers a refill could reach OnGroupTemplate, which would ask its question
// unprompted and refill the lists again.
void CdlgChartIMUGestures::RefreshLists()
{
    // filling a list chooses a row, which is no user's choice
    const QSignalBlocker blockers[] = {QSignalBlocker(m_ui->c1428), QSignalBlocker(m_ui->c1427),
                                       QSignalBlocker(m_ui->c1430), QSignalBlocker(m_ui->c1434),
                                       QSignalBlocker(m_ui->c1435), QSignalBlocker(m_ui->c1429)};
    vx::FillComboRows(m_ui->c1428, m_sources.FillSourceCombo(m_working.m_nSourceId));
    vx::FillComboRows(m_ui->c1427, m_sources.FillSourceCombo(m_working.m_nPositionSourceId));
    for (int g = 0; g < CChartIMUGestures::kGroups; ++g)
        m_pTemplates[g] = static_cast<CUDPSourceSensorItem*>(vx::FillComboRows(
            m_groupLists[g], CDataSourceMgr::FillSensorItemCombo(m_pImuSource, m_working.m_nTemplateIds[g])));
    m_pPositionTemplate = static_cast<CUDPSourceSensorItem*>(vx::FillComboRows(
        m_ui->c1429, CDataSourceMgr::FillSensorItemCombo(m_pPositionSource, m_working.m_nPositionTemplateId)));
}

void CdlgChartIMUGestures::OnImuSource(int row)
{
    // A row without an object ends the handler, and the working copy keeps the source id it had.
    m_pImuSource = static_cast<CDataSourceVL*>(vx::ComboObject(m_ui->c1428, row));
    if (!m_pImuSource)
        return;
    m_working.m_nSourceId = m_pImuSource->id;
    // The template ids stay as they were; the lists are refilled from the new source with those
    // ids as the wanted choice.
    RefreshLists();
}

// Takes the template for one group and numbers its three elements in sequence from the answer to
// the question. For group 1, Yes sets entries 3, 4 and 5 to 1, 2 and 3; No sets them to 2, 3 and
// 4. Choosing a template therefore replaces the element numbers the group had.
void CdlgChartIMUGestures::OnGroupTemplate(int group, int row)
{
    m_pTemplates[group] = static_cast<CUDPSourceSensorItem*>(vx::ComboObject(m_groupLists[group], row));
    if (!m_pTemplates[group])
        return;
    m_working.m_nTemplateIds[group] = m_pTemplates[group]->id;
    const bool fromOne = vx::MessageBox(QStringLiteral("Start x index at 1 - yes, or 2 no"), vx::MB_YESNO) == vx::IDYES;
    for (int i = 0; i < 3; ++i)
        m_working.m_nElements[group * 3 + i] = (fromOne ? 1 : 2) + i;
    ShowIndices();
    RefreshLists();
}

void CdlgChartIMUGestures::OnPositionSource(int row)
{
    m_pPositionSource = static_cast<CDataSourceVL*>(vx::ComboObject(m_ui->c1427, row));
    if (!m_pPositionSource)
        return;
    m_working.m_nPositionSourceId = m_pPositionSource->id;
    // The position template list depends on this source, so it has to be filled anew.
    RefreshLists();
}

void CdlgChartIMUGestures::OnPositionTemplate(int row)
{
    // kept, so the list shows the chosen template next time; nothing subscribes to it
    m_pPositionTemplate = static_cast<CUDPSourceSensorItem*>(vx::ComboObject(m_ui->c1429, row));
    if (m_pPositionTemplate)
        m_working.m_nPositionTemplateId = m_pPositionTemplate->id;
}

// The title, window size and ranges are read only here; the source, template and element choices
// are already in the working copy. Minimum and maximum are taken as typed, with no check of their
// order.
void CdlgChartIMUGestures::accept()
{
    m_strTitle = m_ui->c1001->text();
    m_nWindowSize = vx::LeadingInt(m_ui->c1436->text());
    QLineEdit* minimums[3] = {m_ui->c1048, m_ui->c1049, m_ui->c1050};
    QLineEdit* maximums[3] = {m_ui->c1018, m_ui->c1019, m_ui->c1020};
    for (int g = 0; g < CChartIMUGestures::kGroups; ++g) {
        // as atof reads them: a text that is no number is 0
        m_working.m_fRangeMin[g] = float(vx::ToDouble(minimums[g]->text()));
        m_working.m_fRangeMax[g] = float(vx::ToDouble(maximums[g]->text()));
    }
    QDialog::accept();
}

bool EditIMUGesturesProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    const auto* helper = chart.HelperAs<CChartIMUGestures>();
    if (!helper)
        return false;
    CdlgChartIMUGestures dialog(chart, *helper, core.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // exec runs an event loop in which the chart can change, so the helper is looked up again
    // before it is written to.
    auto* imu = chart.HelperAs<CChartIMUGestures>();
    if (!imu)
        return false;
    chart.m_strTitle = dialog.Title();
    imu->CopySettings(dialog.Working());
    // a window of no samples holds one
    const qint32 size = dialog.WindowSize();
    // All three windows get the one size: a helper that came in with lengths 50, 20 and 20 leaves
    // with 50 in each when the user changes nothing.
    imu->SetWindowLengths(size, size, size);
    // Must follow CopySettings, so that the binding works from the newly chosen source and
    // template ids.
    props::ApplyChartBindings(core, chart);
    chart.Resize();
    chart.Rescale();
    chart.UpdateFrameRects();
    chart.Render();
    chart.InvalidateStatic();
    return true;
}
