/*
 * Edits a chart's title, label flags, scale and traces in a ChartChoice, which the dialog fills
 * from the chart and EditChartProperties() applies after OK. The trace list is changed in the
 * choice at once, with CdlgChartAddData working on one separate entry at a time; Cancel drops it
 * all, because the choice is a local there. Rows of the list widget stand for indexes into
 * m_choice.traces, so a change to that vector has to be followed by FillTraceList(). Title, flags
 * and scale stay in their controls until accept() has passed them through the scale check. The
 * data analyzer at the end is merely shown and closed.
 */
#include "dialogs/charts/dlgChartProperties.h"

#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgChartAddData.h"
#include "ui_dlgChartDataAnalysis.h"
#include "ui_dlgChartProperties.h"

#include <QIntValidator>
#include <cmath>

// Returns the first reason to refuse the scale, or an empty string if it can be used. The order
// matters: range and step are known to be positive before one is divided by the other.
QString chartdlg::CheckScale(double minimum, double maximum, double majorStep)
{
    // The negated comparison also refuses NaN, for which every comparison is false. The finite
    // test catches ranges that overflow, such as -1e308 to 1e308, whose difference is infinite.
    if (!(maximum - minimum > 0.0) || !std::isfinite(maximum - minimum))
        return QStringLiteral("The data range you have specified for incoming data needs correction. The minimum "
                              "should be less than the maximum values.");
    if (!(majorStep > 0.0))
        return QStringLiteral("Please check the major increment. It must be greater than zero.");
    // The range must hold fewer than 50 major steps: 0 to 100 with a step of 2 gives 50 and is
    // refused, while 2.5 gives 40 and passes.
    if ((maximum - minimum) / majorStep >= 50.0)
        return QStringLiteral("Please check the major increment. The granularity is too high for efficient vistrel "
                              "rendering. i.e. increase the size of the major increment...");
    return {};
}

// Reads the four edits as one unit: `scale` is written only when the check passes, and after a
// refusal the user has been told and the caller's value is unchanged.
bool chartdlg::ReadScale(const QLineEdit& minimum, const QLineEdit& maximum, const QLineEdit& major,
                         const QLineEdit& minor, ScaleEntry& scale)
{
    // The values are assigned by position, so their order has to follow the members of ScaleEntry.
    const ScaleEntry typed{vx::ToDouble(minimum.text()), vx::ToDouble(maximum.text()), vx::ToDouble(major.text()),
                           vx::ToDouble(minor.text())};
    const QString refusal = CheckScale(typed.minimum, typed.maximum, typed.majorStep);
    if (!refusal.isEmpty()) {
        vx::MessageBox(refusal, vx::MB_OK);
        return false;
    }
    scale = typed;
    return true;
}

// ---------------------------------------------------------------- add data source

CdlgChartAddData::CdlgChartAddData(CDataSourceMgr& sources, props::ChartTraceChoice& trace, QWidget* parent)
    : QDialog(parent), m_trace(trace), m_ui(new Ui::dlgChartAddData)
{
    m_ui->setupUi(this);
    m_ui->c1042->setChecked(m_trace.inLegend);
    m_ui->c1041->SetColor(m_trace.colour);
    // The validator restricts typing to whole numbers but still lets an empty or half-typed entry
    // stand, which is why accept() parses the text itself.
    m_ui->c1005->setValidator(new QIntValidator(this));
    m_ui->c1005->setText(QString::number(m_trace.companionId));
    m_chain = new CSourceChain(sources, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    // Shows the trace's present source, sensor and element; for a new trace these are the defaults
    // of ChartTraceChoice.
    m_chain->Load(m_trace.sourceId, m_trace.sensorId, m_trace.element);
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgChartAddData::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartAddData::~CdlgChartAddData()
{
    // The form object only holds pointers to the widgets. The widgets themselves are children of
    // the dialog and are destroyed with it.
    delete m_ui;
}

void CdlgChartAddData::accept()
{
    CUDPSourceSensorItem* sensor = m_chain->Sensor();
    // An element counts only if a sensor is chosen, the element combo has a current row and the
    // sensor finds an element for that number. The row is tested separately so that an empty combo
    // is refused whatever number the chain reports.
    const CUDPSourceSensorItemElement* element =
        sensor && m_ui->c1004->currentIndex() >= 0 ? sensor->Element(m_chain->Element()) : nullptr;
    if (!element) {
        vx::MessageBox(QStringLiteral("You need to choose a subitem for this sensor..."), vx::MB_OK);
        return;
    }
    // Nothing is written to the trace before this point, so a refused OK followed by Cancel leaves
    // it as it came.
    m_trace.entry = m_chain->Source();
    m_trace.sourceId = m_chain->SourceId();
    m_trace.sensorId = sensor->id;
    m_trace.externalId = sensor->m_nExternalId;
    // the name values are matched by on a source that keys its sensors by text
    m_trace.name = sensor->m_strExtName;
    m_trace.element = m_chain->Element();
    // The legend is taken from the element's name at each OK, so it replaces the legend an edited
    // trace had before.
    m_trace.legend = element->m_strName;
    m_trace.inLegend = m_ui->c1042->isChecked();
    m_trace.colour = m_ui->c1041->Color();
    m_trace.companionId = vx::LeadingInt(m_ui->c1005->text());
    QDialog::accept();
}

// ---------------------------------------------------------------- chart properties

CdlgChartProperties::CdlgChartProperties(CChart& chart, props::ChartChoice& choice, CDataSourceMgr& sources,
                                         QWidget* parent)
    : QDialog(parent), m_chart(chart), m_choice(choice), m_sources(sources), m_ui(new Ui::dlgChartProperties)
{
    m_ui->setupUi(this);
    // The caller's choice is overwritten from the chart, so whatever it held before does not
    // matter.
    m_choice.title = chart.m_strTitle;
    m_choice.timeLabels = chart.m_bShowTimeLabels;
    m_choice.yLabels = chart.m_bShowYLabels;
    m_choice.minimum = chart.m_dYMin;
    m_choice.maximum = chart.m_dYMax;
    m_choice.majorStep = chart.m_dMajorStep;
    m_choice.minorStep = chart.m_dMinorStep;
    m_choice.traces.clear();
    {
        // The traces are copied under the chart's trace lock, and the block ends it before the
        // controls are filled. The lock must not stay held while the dialog is open, as the
        // chart's other users would wait for the user.
        std::lock_guard lock(chart.TraceLock());
        for (ChartTrace* t : chart.m_dataTraces.Items<ChartTrace>()) {
            props::ChartTraceChoice c;
            // The pointer ties the entry to the chart's existing trace. Entries made by AddTrace()
            // are not given one there.
            c.trace = t;
            c.sourceId = t->m_nSourceId;
            c.sensorId = t->m_nSensorId;
            c.externalId = t->m_nSensorKey;
            c.element = t->m_nElement;
            c.name = t->m_strName;
            c.legend = t->m_strLegend;
            c.inLegend = t->m_bInLegend;
            c.colour = t->m_crColour;
            c.companionId = t->m_nCompanionInputId;
            c.entry = t->m_pSourceEntry;
            m_choice.traces.push_back(c);
        }
    }
    m_ui->c1001->setText(m_choice.title);
    m_ui->c1046->setChecked(m_choice.timeLabels);
    m_ui->c1007->setChecked(m_choice.yLabels);
    ShowRange(m_choice.minimum, m_choice.maximum, m_choice.majorStep, m_choice.minorStep);
    FillTraceList();
    // Called directly because currentRowChanged is not connected yet, so filling the list did not
    // set the buttons.
    RefreshControls();

    connect(m_ui->c401, &QPushButton::clicked, this, &CdlgChartProperties::AddTrace);
    connect(m_ui->c422, &QPushButton::clicked, this, &CdlgChartProperties::EditTrace);
    connect(m_ui->c1119, &QPushButton::clicked, this, &CdlgChartProperties::RemoveTrace);
    connect(m_ui->c1120, &QPushButton::clicked, this, &CdlgChartProperties::RemoveAll);
    connect(m_ui->c1113, &QListWidget::currentRowChanged, this, [this] { RefreshControls(); });
    connect(m_ui->c1113, &QListWidget::itemDoubleClicked, this, [this] { EditTrace(); });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_chart"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgChartProperties::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartProperties::~CdlgChartProperties()
{
    delete m_ui;
}

QString CdlgChartProperties::TraceLine(const props::ChartTraceChoice& t)
{
    // Without a source entry there is no name to show, so the line falls back to the sensor id
    // alone.
    if (t.entry)
        return QStringLiteral("%1, Sensor ID: %2, [%3]").arg(t.entry->GetName()).arg(t.sensorId).arg(t.legend);
    return QStringLiteral("UNK UDP Src, Sensor ID: %1").arg(t.sensorId);
}

// Gives the current row, or -1 if there is none or it has no trace behind it. The size test
// matters while the two are out of step: after erasing one of three traces, row 2 of the old list
// is past the end.
int CdlgChartProperties::Selected() const
{
    const int row = m_ui->c1113->currentRow();
    return row >= 0 && size_t(row) < m_choice.traces.size() ? row : -1;
}

void CdlgChartProperties::FillTraceList()
{
    // The selection has to be read before clear(), which drops the current row. It is restored
    // below if the refilled list still has that row.
    const int selected = Selected();
    m_ui->c1113->clear();
    for (const props::ChartTraceChoice& t : m_choice.traces)
        m_ui->c1113->addItem(TraceLine(t));
    if (selected >= 0 && selected < m_ui->c1113->count())
        m_ui->c1113->setCurrentRow(selected);
}

void CdlgChartProperties::RefreshControls()
{
    const bool selected = Selected() >= 0;
    m_ui->c401->setEnabled(true);
    m_ui->c422->setEnabled(selected);
    m_ui->c1119->setEnabled(selected);
    // Removing all needs traces but no selection, unlike editing and removing one.
    m_ui->c1120->setEnabled(!m_choice.traces.empty());
}

void CdlgChartProperties::ShowRange(double minimum, double maximum, double major, double minor)
{
    m_ui->c1118->setText(vx::FormatFixed(minimum, 2));
    m_ui->c1035->setText(vx::FormatFixed(maximum, 2));
    m_ui->c1047->setText(vx::FormatFixed(major, 2));
    m_ui->c1045->setText(vx::FormatFixed(minor, 2));
}

void CdlgChartProperties::AddTrace()
{
    props::ChartTraceChoice trace;
    // each new trace takes the next colour of the palette, red first as the first
    // demo trace, so that traces added with the defaults can be told apart
    static constexpr COLORREF kTracePalette[] = {0x0000FF, 0xC00000, 0x008000, 0x0080FF,
                                                 0x800080, 0x808000, 0x004080, 0x000000};
    constexpr size_t kPaletteSize = sizeof(kTracePalette) / sizeof(kTracePalette[0]);
    // The count so far picks the colour and wraps round: the first trace gets index 0, red, and
    // the ninth 8 % 8 = 0, red again. Values are COLORREF, with red in the lowest byte.
    trace.colour = kTracePalette[m_choice.traces.size() % kPaletteSize];
    trace.inLegend = true;
    CdlgChartAddData dialog(m_sources, trace, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The entry dialog worked on the local trace, so a cancelled one leaves no trace in the list.
    m_choice.traces.push_back(trace);
    FillTraceList();
    m_ui->c1113->setCurrentRow(int(m_choice.traces.size()) - 1);
    RefreshControls();
}

void CdlgChartProperties::EditTrace()
{
    const int row = Selected();
    // A double click comes here as well as the button, which is disabled without a selection, so
    // the row is checked again.
    if (row < 0)
        return;
    // Editing a copy keeps Cancel harmless, and since the copy carries the trace pointer along,
    // the entry stays tied to the same chart trace.
    props::ChartTraceChoice trace = m_choice.traces[size_t(row)];
    CdlgChartAddData dialog(m_sources, trace, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_choice.traces[size_t(row)] = trace;
    FillTraceList();
    RefreshControls();
}

void CdlgChartProperties::RemoveTrace()
{
    const int row = Selected();
    if (row < 0)
        return;
    // This takes the entry out of the choice; the chart keeps its trace until the choice is
    // applied.
    m_choice.traces.erase(m_choice.traces.begin() + row);
    // With no current row FillTraceList() has nothing to restore. Otherwise the trace that moved
    // up would be selected, and a second click on the button would remove it too.
    m_ui->c1113->setCurrentRow(-1);
    FillTraceList();
    m_ui->c1113->setCurrentRow(-1);
    RefreshControls();
}

void CdlgChartProperties::RemoveAll()
{
    // Both No and Cancel keep the traces.
    if (vx::MessageBox(QStringLiteral("Remove All Chart Data Sources?"), vx::MB_YESNOCANCEL) != vx::IDYES)
        return;
    m_choice.traces.clear();
    FillTraceList();
    RefreshControls();
}

void CdlgChartProperties::accept()
{
    chartdlg::ScaleEntry scale;
    // A refused scale keeps the dialog open with the typed text in place, and nothing of the
    // choice has been changed by this method yet.
    if (!chartdlg::ReadScale(*m_ui->c1118, *m_ui->c1035, *m_ui->c1047, *m_ui->c1045, scale))
        return;
    m_choice.title = m_ui->c1001->text();
    m_choice.timeLabels = m_ui->c1046->isChecked();
    m_choice.yLabels = m_ui->c1007->isChecked();
    m_choice.minimum = scale.minimum;
    m_choice.maximum = scale.maximum;
    m_choice.majorStep = scale.majorStep;
    m_choice.minorStep = scale.minorStep;
    QDialog::accept();
}

bool EditChartProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    // Declared before the dialog, which holds a reference to it, so it is destroyed after the
    // dialog.
    props::ChartChoice choice;
    CdlgChartProperties dialog(chart, choice, core.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    props::ApplyChart(core, chart, choice);
    return true;
}

// ---------------------------------------------------------------- data analyzer

CdlgChartDataAnalysis::CdlgChartDataAnalysis(QWidget* parent) : QDialog(parent), m_ui(new Ui::dlgChartDataAnalysis)
{
    m_ui->setupUi(this);
    // Both buttons just close the dialog; there is nothing to store.
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartDataAnalysis::~CdlgChartDataAnalysis()
{
    delete m_ui;
}

void ShowDataAnalysisProperties(QWidget* parent)
{
    CdlgChartDataAnalysis dialog(parent);
    // The result is ignored because neither answer has anything to apply.
    dialog.exec();
}
