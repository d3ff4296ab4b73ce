/*
 * Edits a histogram chart without a working copy: the constructor shows the settings of the chart
 * and its CChartHistogram helper, and accept() checks the entries and writes them back. Cancel
 * thus simply leaves the values in the controls, apart from the reset button and the adding of
 * sensors and elements, which take effect while the dialog is open. A CSourceChain holds the
 * chosen source, sensor and element, and RefreshControls() enables what fits that choice and the
 * label mode. EditHistogramProperties() runs the dialog and afterwards renews bindings, scale and
 * picture.
 */
#include "dialogs/charts/dlgHistogram.h"

#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "dialogs/links/dlgSensorProps.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgHistogram.h"

namespace {

// Label mode of each radio button, in the order c524, c520, c521, c522, c523.
constexpr int kModes[5] = {HISTO_LABEL_INDEX, HISTO_LABEL_LOWER, HISTO_LABEL_UPPER, HISTO_LABEL_RANGE, HISTO_LABEL_NONE};

} // namespace

// Chart and frame are kept by reference and must outlive the dialog. The helper pointer may be
// null if the chart has no histogram, so each use of it is checked.
CdlgHistogram::CdlgHistogram(CChart& chart, CMainFrameCore& frame, QWidget* parent)
    : QDialog(parent),
      m_chart(chart),
      m_frame(frame),
      m_pHistogram(chart.HelperAs<CChartHistogram>()),
      m_ui(new Ui::dlgHistogram)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(chart.m_strTitle);
    m_ui->c1110->setChecked(chart.m_bShowTitle);
    m_ui->c1217->setChecked(chart.m_bShowYLabels);
    m_ui->c1225->SetColor(chart.m_crBackground);
    m_ui->c1212->SetColor(chart.m_crPlotBackground);
    m_ui->c1220->SetColor(chart.m_crGrid);
    m_chain = new CSourceChain(frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    // Stands in when there is no helper, so the controls get sensible values. It has to be
    // declared outside the choice below because `h` may refer to it until the constructor ends.
    const CChartHistogram defaults;
    const CChartHistogram& h = m_pHistogram ? *m_pHistogram : defaults;
    // Stored values outside the boxes' limits are shown at the nearest limit, here 1 to kMaxBins.
    // As accept() compares the box with the stored count, such a count leads to new bins on OK.
    m_ui->c1219->setValue(qBound(1, h.m_nBinCount, CChartHistogram::kMaxBins));
    m_ui->c1196->setValue(qBound(0, h.m_nLabelDecimals, 6));
    m_ui->c1221->setChecked(h.m_bShowCounts);
    m_ui->c1131->setChecked(h.m_bShowXAxisTitle);
    m_ui->c1132->setChecked(h.m_bShowYAxisTitle);
    m_ui->c1223->setChecked(h.m_bChartFrame);
    m_ui->c1009->setChecked(h.m_bPlotFrame);
    m_ui->c1010->setChecked(h.m_bShowTotals);
    m_ui->c1222->setText(h.m_strXAxisTitle);
    m_ui->c1224->setText(h.m_strYAxisTitle);
    m_ui->c1213->SetColor(h.m_crColumnFill);
    m_ui->c1214->SetColor(h.m_crPeakFill);
    m_ui->c1215->SetColor(h.m_crChartFrame);
    m_ui->c1047->setText(QString::number(h.m_nGridStep));
    m_ui->c1226->setText(QString::number(h.m_nYAxisTop));
    m_ui->c1118->setText(vx::FormatFixed(h.m_dRangeMin, h.m_nLabelDecimals));
    m_ui->c1035->setText(vx::FormatFixed(h.m_dRangeMax, h.m_nLabelDecimals));
    // Button 524 comes first and 520 to 523 follow, in step with kModes: i = 0 gives 524, i = 1
    // gives 520 and i = 4 gives 523. A stored mode above 3 also lands on the last button.
    for (int i = 0; i < 5; ++i)
        if (auto* radio = vx::Control<QRadioButton>(*this, i == 0 ? 524 : 519 + i))
            radio->setChecked(h.m_nLabelMode == kModes[i] || (i == 4 && h.m_nLabelMode > 3));
    // Loaded before `changed` is connected; the RefreshControls() at the end of the constructor
    // sets the enabled states for it.
    m_chain->Load(h.m_nSourceId, h.m_nSensorId, h.m_nElement);

    // one number, one box: the spin boxes show the counts, their text twins stay hidden
    m_ui->c1218->hide();
    m_ui->c1197->hide();
    // The twins are filled once here, as valueChanged reports only later changes.
    m_ui->c1218->setText(QString::number(m_ui->c1219->value()));
    m_ui->c1197->setText(QString::number(m_ui->c1196->value()));
    connect(m_ui->c1219, &QSpinBox::valueChanged, this, [this](int n) { m_ui->c1218->setText(QString::number(n)); });
    connect(m_ui->c1196, &QSpinBox::valueChanged, this, [this](int n) { m_ui->c1197->setText(QString::number(n)); });
    // A switch of label mode toggles two buttons and so refreshes twice, which does no harm
    // because RefreshControls() just recomputes states from the controls.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_ui->c524, m_ui->c520, m_ui->c521, m_ui->c522,
                                                                      m_ui->c523, m_ui->c1131, m_ui->c1132})
        connect(b, &QAbstractButton::toggled, this, [this] { RefreshControls(); });
    connect(m_chain, &CSourceChain::changed, this, [this] { RefreshControls(); });
    connect(m_ui->c417, &QPushButton::clicked, this, &CdlgHistogram::AddSensor);
    connect(m_ui->c1069, &QPushButton::clicked, this, &CdlgHistogram::AddElement);
    connect(m_ui->c1216, &QPushButton::clicked, this, [this] {
        // acts at once, as the button says, whatever the dialog's answer
        if (m_pHistogram) {
            // The reset is done under the model lock, like the writes in accept().
            vx::ModelLocker lock(vx::ModelLock());
            m_pHistogram->Reset();
            m_chart.MarkChanged();
        }
    });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_histogram"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgHistogram::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    RefreshControls();
}

CdlgHistogram::~CdlgHistogram()
{
    delete m_ui;
}

qint32 CdlgHistogram::SourceId() const
{
    return m_chain->SourceId();
}

qint32 CdlgHistogram::SensorId() const
{
    return m_chain->SensorId();
}

qint32 CdlgHistogram::Element() const
{
    return m_chain->Element();
}

int CdlgHistogram::LabelMode() const
{
    // The order must match kModes, since the index of the checked button picks the mode.
    const QAbstractButton* radios[5] = {m_ui->c524, m_ui->c520, m_ui->c521, m_ui->c522, m_ui->c523};
    for (int i = 0; i < 5; ++i)
        if (radios[i]->isChecked())
            return kModes[i];
    // With no button checked the index labels are used.
    return HISTO_LABEL_INDEX;
}

void CdlgHistogram::RefreshControls()
{
    m_ui->c1222->setEnabled(m_ui->c1131->isChecked());
    m_ui->c1224->setEnabled(m_ui->c1132->isChecked());
    const int mode = LabelMode();
    // Decimals matter for labels that show bin limits, not for the index or for none. The test
    // relies on the lower, upper and range modes being consecutive values.
    const bool precision = mode >= HISTO_LABEL_LOWER && mode <= HISTO_LABEL_RANGE;
    m_ui->c1196->setEnabled(precision);
    m_ui->c1197->setEnabled(precision);
    const bool source = m_chain->Source() != nullptr;
    // Each level depends on the one above it: without a source no sensor counts, and without a
    // sensor no element can be chosen or added.
    const bool sensor = source && m_chain->Sensor() != nullptr;
    m_ui->c402->setEnabled(source);
    m_ui->c417->setEnabled(source);
    // The combo also needs rows, but the button to add an element does not, so a sensor's first
    // element can be made from here.
    m_ui->c1004->setEnabled(sensor && m_ui->c1004->count() > 0);
    m_ui->c1069->setEnabled(sensor);
}

// The sensor returned by the dialog is selected by loading the chain again, starting at element 0.
// If none comes back, the selection stays.
void CdlgHistogram::AddSensor()
{
    // the template is made at once, whatever the dialog's answer
    if (CUDPSourceSensorItem* item = AddSensorThroughDialog(m_frame, m_chain->Source(), this))
        m_chain->Load(m_chain->SourceId(), item->id, 0);
    RefreshControls();
}

// Loads the chain again with the same source and sensor, so the new element is listed and selected
// by its number.
void CdlgHistogram::AddElement()
{
    if (CUDPSourceSensorItemElement* element = AddElementThroughDialog(m_frame, m_chain->Sensor(), this))
        m_chain->Load(m_chain->SourceId(), m_chain->SensorId(), element->m_nNumber);
    RefreshControls();
}

// All checks come before the first write, so a refused entry leaves chart and histogram as they
// were and the dialog open.
void CdlgHistogram::accept()
{
    const double minimum = vx::ToDouble(m_ui->c1118->text());
    const double maximum = vx::ToDouble(m_ui->c1035->text());
    // Written as a negation so that NaN is refused as well as an empty or reversed range.
    if (!(maximum - minimum > 0.0)) {
        vx::MessageBox(QStringLiteral("The data range you have specified for incoming data needs correction. The "
                                      "minimum should be less than the maximum values."),
                       vx::MB_OK);
        return;
    }
    const qint32 step = vx::LeadingInt(m_ui->c1047->text());
    const qint32 top = vx::LeadingInt(m_ui->c1226->text());
    if (top <= 0) {
        vx::MessageBox(QStringLiteral("The vertical axis must have a positive integer greatern than zero for its "
                                      "maximum scale value."),
                       vx::MB_OK);
        return;
    }
    // Together with the checks around it this leaves steps from 1 to the axis top: with a top of
    // 100, steps of 25 and 100 pass, while 101 and 0 are refused.
    if (step > top) {
        vx::MessageBox(QStringLiteral("The major Y axis grid increment you have provided is greater than the current "
                                      "vertical max. This grid increment value must at least be equal or less than "
                                      "the max vertical value. Please change this and then click OK"),
                       vx::MB_OK);
        return;
    }
    if (step <= 0) {
        vx::MessageBox(QStringLiteral("The major Y axis grid increment must be a positive whole number."), vx::MB_OK);
        return;
    }

    m_chart.m_bShowTitle = m_ui->c1110->isChecked();
    m_chart.m_bShowYLabels = m_ui->c1217->isChecked();
    m_chart.m_strTitle = m_ui->c1001->text();
    m_chart.m_crBackground = m_ui->c1225->Color();
    m_chart.m_crGrid = m_ui->c1220->Color();
    m_chart.m_crPlotBackground = m_ui->c1212->Color();
    // The chart's own settings above are stored even without a helper. The lock lasts to the end
    // of this block, so the histogram's settings and bins change as one step for others that take
    // it.
    if (CChartHistogram* h = m_pHistogram) {
        vx::ModelLocker lock(vx::ModelLock());
        h->m_strXAxisTitle = m_ui->c1222->text();
        h->m_strYAxisTitle = m_ui->c1224->text();
        h->m_bShowXAxisTitle = m_ui->c1131->isChecked();
        h->m_bShowYAxisTitle = m_ui->c1132->isChecked();
        h->m_bChartFrame = m_ui->c1223->isChecked();
        h->m_bPlotFrame = m_ui->c1009->isChecked();
        h->m_bShowTotals = m_ui->c1010->isChecked();
        h->m_crColumnFill = m_ui->c1213->Color();
        h->m_crPeakFill = m_ui->c1214->Color();
        h->m_crChartFrame = m_ui->c1215->Color();
        h->m_nLabelDecimals = m_ui->c1196->value();
        h->m_nLabelMode = LabelMode();
        h->m_bShowCounts = m_ui->c1221->isChecked();
        const int bins = m_ui->c1219->value();
        // Counts gathered for other limits, another number of bins or another sensor do not fit
        // the new ones, so the bins are made anew. A change of title or colour alone keeps them.
        // The comparison must come before the ids are stored below, or a new source would look
        // unchanged.
        if (bins != h->m_nBinCount || minimum != h->m_dRangeMin || maximum != h->m_dRangeMax
            || SourceId() != h->m_nSourceId || SensorId() != h->m_nSensorId) {
            h->DeleteBins();
            h->MakeBins(bins, minimum, maximum);
            // Peak and total describe the deleted bins, so they start over with the new ones.
            h->m_nPeakIndex = 0;
            h->m_nSampleTotal = 0;
        }
        h->m_nSourceId = SourceId();
        h->m_nSensorId = SensorId();
        h->m_nElement = Element();
        // Axis, layout and labels come last, when the bins, the range and the label settings are
        // in place.
        h->SetAxis(top, step);
        h->Layout();
        h->Relabel();
    }
    QDialog::accept();
}

bool EditHistogramProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    auto* histogram = chart.HelperAs<CChartHistogram>();
    if (!histogram)
        return false;
    // The ids are noted before the dialog runs, because accept() overwrites them in the helper and
    // the change could not be seen afterwards.
    const qint32 sourceBefore = histogram->m_nSourceId;
    const qint32 sensorBefore = histogram->m_nSensorId;
    CdlgHistogram dialog(chart, core, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog object still exists after exec() returns, so its selection can be asked here.
    // Samples of the former source or sensor are dropped, and the lock is released before the
    // bindings are renewed.
    if (dialog.SourceId() != sourceBefore || dialog.SensorId() != sensorBefore) {
        vx::ModelLocker lock(vx::ModelLock());
        histogram->Reset();
    }
    props::ApplyChartBindings(core, chart);
    chart.Rescale();
    chart.UpdateFrameRects();
    chart.InvalidateStatic();
    // Drawing comes last, after the scale and frame rectangles are renewed and the static part is
    // marked as out of date.
    chart.Render();
    return true;
}
