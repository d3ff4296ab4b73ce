/*
 * Edits the properties of a stretch column-bar chart, with a small font-and-colour dialog that
 * shows a live sample. The constructor copies the chart's bar into m_copy; the handlers write bar
 * settings into that copy and most then call RefreshControls, which shows the copy again. Title
 * text, scale numbers and the binding stay in their controls until OK, when accept checks the
 * scale, writes the chart and copies m_copy back over the bar. EditStretchProperties opens the
 * dialog and, once it is confirmed, applies the binding and redraws the chart.
 */
#include "dialogs/charts/dlgPropsChartStretch.h"

#include "charts/Chart.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgChartFont.h"
#include "ui_dlgPropsChartStretch.h"

#include <QFontComboBox>

// ---------------------------------------------------------------- font and colour

CdlgChartFont::CdlgChartFont(const QFont& font, COLORREF colour, QWidget* parent)
    : QDialog(parent), m_ui(new Ui::dlgChartFont)
{
    m_ui->setupUi(this);
    m_ui->fontFace->setCurrentFont(font);
    // A font set in points reports a pixel size of -1, so its size is converted at 96 dots per
    // inch: 9 points give 9 * 96 / 72 = 12 pixels.
    m_ui->fontSize->setValue(font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0));
    // Weights above Normal tick the box, so a demi-bold font (600) comes back from ChosenFont as
    // Bold (700).
    m_ui->fontBold->setChecked(font.weight() > QFont::Normal);
    m_ui->fontItalic->setChecked(font.italic());
    m_ui->fontColor->SetColor(colour);
    // Connected after the fields are filled, so the filling itself runs no handler; the ShowSample
    // call at the end of the constructor draws the first sample.
    connect(m_ui->fontFace, &QFontComboBox::currentFontChanged, this, &CdlgChartFont::ShowSample);
    connect(m_ui->fontSize, &QSpinBox::valueChanged, this, &CdlgChartFont::ShowSample);
    connect(m_ui->fontBold, &QCheckBox::toggled, this, &CdlgChartFont::ShowSample);
    connect(m_ui->fontItalic, &QCheckBox::toggled, this, &CdlgChartFont::ShowSample);
    connect(m_ui->fontColor, &CColorButton::colorChosen, this, &CdlgChartFont::ShowSample);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    ShowSample();
}

CdlgChartFont::~CdlgChartFont()
{
    delete m_ui;
}

QFont CdlgChartFont::ChosenFont() const
{
    // Starts from the family name alone and takes the rest from the controls; the size is in
    // pixels, whichever unit the font passed in used.
    QFont font(m_ui->fontFace->currentFont().family());
    font.setPixelSize(m_ui->fontSize->value());
    font.setWeight(m_ui->fontBold->isChecked() ? QFont::Bold : QFont::Normal);
    font.setItalic(m_ui->fontItalic->isChecked());
    return font;
}

COLORREF CdlgChartFont::ChosenColour() const
{
    return m_ui->fontColor->Color();
}

void CdlgChartFont::ShowSample()
{
    m_ui->sample->setFont(ChosenFont());
    // palette() gives a read-only reference, so the colour is changed in a copy that is then set
    // back.
    QPalette palette = m_ui->sample->palette();
    palette.setColor(QPalette::WindowText, vx::ToQColor(ChosenColour()));
    m_ui->sample->setPalette(palette);
}

// ---------------------------------------------------------------- stretch bar

CdlgPropsChartStretch::CdlgPropsChartStretch(CChart& chart, CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent), m_chart(chart), m_ui(new Ui::dlgPropsChartStretch)
{
    m_ui->setupUi(this);
    m_bFilling = true;
    if (const auto* bar = chart.HelperAs<CChartStretchColBar>())
        m_copy.CopyFrom(*bar);
    // the outline widths of column and track are not set here
    m_ui->c1380->setEnabled(false);
    m_ui->c1388->setEnabled(false);
    m_ui->c1322->setRange(1, 20);
    // one number, one box: the spin boxes show the widths, their text twins stay hidden
    for (QWidget* twin : {static_cast<QWidget*>(m_ui->c1321), static_cast<QWidget*>(m_ui->c1379),
                          static_cast<QWidget*>(m_ui->c1386)})
        twin->hide();
    // Title text, its switch and the scale have no place in m_copy. RefreshControls leaves these
    // controls alone, so what is typed here survives clicks elsewhere in the dialog.
    m_ui->c1001->setText(chart.m_strTitle);
    m_ui->c1110->setChecked(chart.m_bShowTitle);
    m_ui->c1118->setText(vx::FormatFixed(chart.m_dYMin, 1));
    m_ui->c1035->setText(vx::FormatFixed(chart.m_dYMax, 1));
    m_ui->c1047->setText(vx::FormatFixed(chart.m_dMajorStep, 1));
    m_ui->c1045->setText(vx::FormatFixed(chart.m_dMinorStep, 1));
    m_ui->c1022->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    m_ui->c1023->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    // A stored position outside 0 to 2 shows as an empty box: 5 gives index -1. The copy keeps the
    // 5 until an entry is picked.
    m_ui->c1022->setCurrentIndex(m_copy.m_nTitleVPos >= 0 && m_copy.m_nTitleVPos <= 2 ? m_copy.m_nTitleVPos : -1);
    m_ui->c1023->setCurrentIndex(m_copy.m_nTitleHPos >= 0 && m_copy.m_nTitleHPos <= 2 ? m_copy.m_nTitleHPos : -1);
    // A width outside 1 to 20 shows as the nearer end, 30 as 20, while the copy keeps its own
    // width until the box is changed.
    m_ui->c1322->setValue(qBound(1, m_copy.m_grid.width, 20));
    // a window keeps no sensor annotation switches: the boxes are not offered
    m_ui->c1147->hide();
    m_ui->c1040->hide();
    // Must be made before the first RefreshControls, which asks the chain for its source and
    // sensor. It starts from the copied ids, and later choices live in the chain, not in m_copy.
    m_chain = new CSourceChain(sources, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    m_chain->Load(m_copy.m_nSourceId, m_copy.m_nSensorId, m_copy.m_nElement);
    m_bFilling = false;
    RefreshControls();

    // Uses clicked, which setChecked does not emit, so RefreshControls can set the boxes without
    // running these handlers. box and apply are captured by value because the connections outlive
    // the constructor's locals.
    const auto toggle = [this](QAbstractButton* box, auto apply) {
        connect(box, &QAbstractButton::clicked, this, [this, box, apply] {
            apply(box->isChecked());
            RefreshControls();
        });
    };
    toggle(m_ui->c1131, [this](bool on) { m_copy.m_grid.shown = on; });
    toggle(m_ui->c1246, [this](bool on) { m_copy.m_bShowScaleLabels = on; });
    toggle(m_ui->c1221, [this](bool on) { m_copy.m_bShowValue = on; });
    toggle(m_ui->c1377, [this](bool on) { m_copy.m_column.shown = on; });
    toggle(m_ui->c1010, [this](bool on) { m_copy.m_track.shown = on; });
    toggle(m_ui->c1009, [this](bool on) { m_copy.m_chartOutline.shown = on; });
    toggle(m_ui->c1376, [this](bool on) { m_copy.m_columnFill.gradient = on; });
    toggle(m_ui->c1391, [this](bool on) { m_copy.m_trackFill.gradient = on; });
    toggle(m_ui->c1383, [this](bool on) { m_copy.m_chartFill.gradient = on; });
    // "Transparent" shows the fill switched off
    toggle(m_ui->c1389, [this](bool on) { m_copy.m_columnFill.filled = !on; });
    toggle(m_ui->c1384, [this](bool on) { m_copy.m_trackFill.filled = !on; });
    toggle(m_ui->c1173, [this](bool on) { m_copy.m_chartFill.filled = !on; });
    const auto colour = [this](CColorButton* button, auto apply) {
        connect(button, &CColorButton::colorChosen, this, [this, apply](COLORREF c) {
            apply(c);
            RefreshControls();
        });
    };
    colour(m_ui->c1375, [this](COLORREF c) { m_copy.m_columnFill.colour = c; });
    colour(m_ui->c1387, [this](COLORREF c) { m_copy.m_trackFill.colour = c; });
    colour(m_ui->c1382, [this](COLORREF c) { m_copy.m_chartFill.colour = c; });
    colour(m_ui->c1378, [this](COLORREF c) { m_copy.SetBarBorderColour(c); });
    colour(m_ui->c1390, [this](COLORREF c) { m_copy.m_track.colour = c; });
    colour(m_ui->c1385, [this](COLORREF c) { m_copy.m_chartOutline.colour = c; });
    colour(m_ui->c1234, [this](COLORREF c) { m_copy.SetGridColour(c); });
    colour(m_ui->c1231, [this](COLORREF c) { m_copy.m_crScaleLabel = c; });
    // No refresh here: the value's colour decides the state of no other control.
    connect(m_ui->c1229, &CColorButton::colorChosen, this, [this](COLORREF c) { m_copy.m_crValue = c; });
    connect(m_ui->c1322, &QSpinBox::valueChanged, this, [this](int width) {
        // RefreshControls sets this box too; the flag keeps such a change from writing the copy
        // and refreshing again from inside a refresh.
        if (m_bFilling)
            return;
        m_copy.m_grid.width = width;
        RefreshControls();
    });
    connect(m_ui->c1022, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means nothing is selected and must not reach the copy as a position.
        if (i >= 0)
            m_copy.m_nTitleVPos = i;
    });
    connect(m_ui->c1023, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_copy.m_nTitleHPos = i;
    });
    // The argument picks the font edited: false for the scale labels, true for the value.
    connect(m_ui->c1319, &QPushButton::clicked, this, [this] { ChooseFont(false); });
    connect(m_ui->c1381, &QPushButton::clicked, this, [this] { ChooseFont(true); });
    connect(m_chain, &CSourceChain::changed, this, [this] { RefreshControls(); });
    // Goes to this class's accept, which may refuse to close; Cancel needs no undoing, as the
    // chart has not been touched yet.
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgPropsChartStretch::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgPropsChartStretch::~CdlgPropsChartStretch()
{
    delete m_ui;
}

// This and the two getters below ask the chain, because the ids inside m_copy stay as they were
// when the dialog opened.
qint32 CdlgPropsChartStretch::SourceId() const
{
    return m_chain->SourceId();
}

qint32 CdlgPropsChartStretch::SensorId() const
{
    return m_chain->SensorId();
}

qint32 CdlgPropsChartStretch::Element() const
{
    return m_chain->Element();
}

// One way only, from m_copy to the controls. A handler changes the copy first and then calls this;
// calling it before the copy is changed would put the old setting back on screen.
void CdlgPropsChartStretch::RefreshControls()
{
    m_bFilling = true;
    // The hidden text twins are kept in step with the spin boxes.
    m_ui->c1321->setText(QString::number(m_copy.m_grid.width));
    m_ui->c1379->setText(QString::number(m_copy.m_column.width));
    m_ui->c1386->setText(QString::number(m_copy.m_track.width));
    m_ui->c1322->setValue(m_copy.m_grid.width);
    m_ui->c1380->setValue(m_copy.m_column.width);
    m_ui->c1388->setValue(m_copy.m_track.width);
    m_ui->c1131->setChecked(m_copy.m_grid.shown);
    m_ui->c1246->setChecked(m_copy.m_bShowScaleLabels);
    m_ui->c1221->setChecked(m_copy.m_bShowValue);
    m_ui->c1377->setChecked(m_copy.m_column.shown);
    m_ui->c1010->setChecked(m_copy.m_track.shown);
    m_ui->c1009->setChecked(m_copy.m_chartOutline.shown);
    m_ui->c1376->setChecked(m_copy.m_columnFill.gradient);
    m_ui->c1391->setChecked(m_copy.m_trackFill.gradient);
    m_ui->c1383->setChecked(m_copy.m_chartFill.gradient);
    // Inverted, as in the handlers: a fill with filled == false shows its box ticked, and its
    // colour button is disabled below.
    m_ui->c1389->setChecked(!m_copy.m_columnFill.filled);
    m_ui->c1384->setChecked(!m_copy.m_trackFill.filled);
    m_ui->c1173->setChecked(!m_copy.m_chartFill.filled);
    m_ui->c1375->setEnabled(m_copy.m_columnFill.filled);
    m_ui->c1387->setEnabled(m_copy.m_trackFill.filled);
    m_ui->c1382->setEnabled(m_copy.m_chartFill.filled);
    m_ui->c1378->SetColor(m_copy.m_column.colour);
    m_ui->c1385->SetColor(m_copy.m_chartOutline.colour);
    m_ui->c1234->SetColor(m_copy.m_grid.colour);
    m_ui->c1375->SetColor(m_copy.m_columnFill.colour);
    m_ui->c1387->SetColor(m_copy.m_trackFill.colour);
    m_ui->c1382->SetColor(m_copy.m_chartFill.colour);
    m_ui->c1229->SetColor(m_copy.m_crValue);
    m_ui->c1390->SetColor(m_copy.m_track.colour);
    m_ui->c1231->SetColor(m_copy.m_crScaleLabel);
    // Each choice needs the one before it: a sensor needs a source, and an element needs a sensor
    // and at least one entry in its list.
    m_ui->c402->setEnabled(m_chain && m_chain->Source());
    m_ui->c1004->setEnabled(m_chain && m_chain->Sensor() && m_ui->c1004->count() > 0);
    m_bFilling = false;
}

// Font and colour are edited together on the copy, so Cancel in the main dialog drops them even
// after OK in the font dialog.
void CdlgPropsChartStretch::ChooseFont(bool value)
{
    CdlgChartFont dialog(value ? m_copy.m_valueFont : m_copy.m_scaleFont, value ? m_copy.m_crValue : m_copy.m_crScaleLabel,
                         this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (value) {
        m_copy.m_crValue = dialog.ChosenColour();
        m_copy.SetValueFont(dialog.ChosenFont());
    } else {
        m_copy.m_crScaleLabel = dialog.ChosenColour();
        m_copy.SetScaleFont(dialog.ChosenFont());
    }
    // The colour may have changed as well, and its button in this dialog has to show it.
    RefreshControls();
}

// The scale is read before anything is written: if ReadScale refuses the entries, the dialog stays
// open and the chart is as it was.
void CdlgPropsChartStretch::accept()
{
    chartdlg::ScaleEntry scale;
    if (!chartdlg::ReadScale(*m_ui->c1118, *m_ui->c1035, *m_ui->c1047, *m_ui->c1045, scale))
        return;
    m_chart.m_dYMin = scale.minimum;
    m_chart.m_dYMax = scale.maximum;
    m_chart.m_dMajorStep = scale.majorStep;
    m_chart.m_dMinorStep = scale.minorStep;
    // Called once all four scale numbers are in place, so it never works on a mix of old and new
    // ones.
    m_chart.Rescale();
    m_chart.m_bShowTitle = m_ui->c1110->isChecked();
    m_chart.m_strTitle = m_ui->c1001->text();
    if (auto* bar = m_chart.HelperAs<CChartStretchColBar>()) {
        bar->CopyFrom(m_copy);
        // Must follow CopyFrom: m_copy still holds the ids from opening, and the chain's current
        // choice has to win.
        bar->m_nSourceId = SourceId();
        bar->m_nSensorId = SensorId();
        bar->m_nElement = Element();
    }
    QDialog::accept();
}

// Returns false both when the chart has no stretch bar and when the dialog is cancelled; in either
// case the chart is unchanged.
bool EditStretchProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    if (!chart.HelperAs<CChartStretchColBar>())
        return false;
    CdlgPropsChartStretch dialog(chart, core.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // accept has only stored the chosen ids in the bar; the binding is applied here, before the
    // chart is laid out and drawn again.
    props::ApplyChartBindings(core, chart);
    chart.Resize();
    chart.Rescale();
    chart.UpdateFrameRects();
    chart.InvalidateStatic();
    chart.Render();
    return true;
}
