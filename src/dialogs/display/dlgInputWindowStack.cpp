/*
 * Edits a stacked-values window through a record copy, a source/sensor chain and a list with one
 * line per element. Changing the chain refills the list, and double-clicking a line opens a
 * sub-dialog whose result waits in m_renames and m_rowEdits. The list is drawn from the live data
 * with those pending edits laid over it. ApplyRowEdits writes them out once the dialog has been
 * accepted. The two functions at the end save and restore row settings by element, for a window
 * whose rows are rebuilt in between.
 */
#include "dialogs/display/dlgInputWindowStack.h"

#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"

#include "ui_dlgInputWindowStack.h"

namespace {

// The field order here has to match StackRowSettings, because the braces fill it by position.
StackRowSettings SettingsOfRow(const CStackItem& row)
{
    return {row.m_nCompanionInputId, row.m_bShowCompanionId, row.m_bShowCompanionName, row.m_bShowUnits,
            row.m_strUnits};
}

// Counterpart of SettingsOfRow: a field added to one has to be added to the other, or it is lost
// between keeping and restoring.
void ApplyRowSettings(CStackItem& row, const StackRowSettings& s)
{
    row.m_nCompanionInputId = s.companionId;
    row.m_bShowCompanionId = s.showCompanionId;
    row.m_bShowCompanionName = s.showCompanionName;
    row.m_bShowUnits = s.showUnits;
    row.m_strUnits = s.units;
}

} // namespace

CdlgInputWindowStack::CdlgInputWindowStack(CUDPGauge& window, const CGaugeProperties& settings,
                                           CFrameLinks& frame, QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent), m_ui(new Ui::dlgInputWindowStack)
{
    m_ui->setupUi(this);
    m_ui->c1118->setText(vx::Format("%0.1f", m_record.m_dMin));
    m_ui->c1035->setText(vx::Format("%0.1f", m_record.m_dMax));
    m_ui->c1001->setText(m_record.m_strTitle);
    BindCheck(m_ui->c1110, m_record.m_bShowTitle);
    BindCheck(m_ui->c1133, m_record.m_bFill);
    BindCheck(m_ui->c1147, m_record.m_bShowSensorId);
    BindCheck(m_ui->c1040, m_record.m_bShowSensorName);
    BindColour(m_ui->c408, m_record.m_crBackground, true);
    m_pChain = new CSourceChain(m_frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, nullptr, this);
    m_pChain->Load(m_record.m_nSourceId, m_record.m_nSensorItemId, m_record.m_nElement);
    m_pSource = m_pChain->Source();
    // The element is looked up before the first FillValues, which selects the line whose element
    // pointer equals m_pElement.
    if (Sensor())
        m_pElement = Sensor()->Element(m_record.m_nElement);
    FollowChain(*m_pChain);
    FillValues();
    connect(m_pChain, &CSourceChain::changed, this, &CdlgInputWindowStack::FillValues);
    connect(m_ui->c1102, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and refilling the list also moves the current row. Without this guard, clear()
        // would reset m_pElement to null and FillValues could no longer find the line to select
        // again.
        if (m_bFilling)
            return;
        QListWidgetItem* line = m_ui->c1102->item(row);
        // With no current line, row is -1 and item() gives null: m_pElement becomes null while the
        // record keeps its last element index.
        m_pElement = line ? line->data(Qt::UserRole).value<CUDPSourceSensorItemElement*>() : nullptr;
        if (m_pElement)
            m_record.m_nElement = row;
    });
    connect(m_ui->c1102, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* line) { EditValue(m_ui->c1102->row(line)); });
    BindHelp(m_ui->c1210, QStringLiteral("vl_help_component_stack"));
    BindButtons(m_ui->c1, m_ui->c2);
    m_ui->c1001->setFocus();
}

CdlgInputWindowStack::~CdlgInputWindowStack()
{
    delete m_ui;
}

// Builds a fresh map on each call, so callers may index the result without touching the window or
// the pending edits. The window's rows go in first, and where two rows share an element the first
// one stays.
std::map<int, StackRowSettings> CdlgInputWindowStack::RowSettings() const
{
    std::map<int, StackRowSettings> rows;
    for (const CStackItem* row : m_window.m_StackItems.Items<CStackItem>())
        rows.emplace(row->m_nElement, SettingsOfRow(*row));
    // Assignment, unlike the emplace above, replaces an existing entry, so a pending edit wins
    // over the window's row.
    for (const auto& [element, settings] : m_rowEdits)
        rows[element] = settings;
    return rows;
}

QString CdlgInputWindowStack::ValueLine(int index) const
{
    const CUDPSourceSensorItemElement* e = Sensor() ? Sensor()->Element(index) : nullptr;
    if (!e)
        return QString();
    // The map is keyed by non-const pointers, so the cast serves the lookup only; the element is
    // not changed.
    const auto renamed = m_renames.find(const_cast<CUDPSourceSensorItemElement*>(e));
    const QByteArray name = (renamed != m_renames.end() ? renamed->second : e->m_strName).toUtf8();
    // The companion id is shown only when the chosen sensor is the one the window displays now and
    // it has a row for this element. Element 3 named "Alt" with companion id 120 gives "[3] Alt
    // (BVX ID: 120)", with id 0 "[3] Alt (BVX ID: --)", and without a row just "[3] Alt".
    if (Sensor() == m_window.m_pSensorItem && m_window.FindStackItem(index)) {
        const StackRowSettings row = RowSettings()[index];
        if (row.companionId != 0)
            return vx::Format("[%d] %s (BVX ID: %d)", index, name.constData(), row.companionId);
        return vx::Format("[%d] %s (BVX ID: --)", index, name.constData());
    }
    return vx::Format("[%d] %s", index, name.constData());
}

void CdlgInputWindowStack::FillValues()
{
    m_bFilling = true;
    m_ui->c1102->clear();
    if (m_pSource && Sensor()) {
        // Lines are added from 0 upwards without gaps, so a line's row number is also its element
        // index; EditValue and the row-change handler rely on that. A negative count gives an
        // empty list, and one above kMaxElements is cut to it.
        const int count = qBound(0, int(Sensor()->m_nElementCount), int(CUDPSourceSensorItem::kMaxElements));
        for (int i = 0; i < count; ++i) {
            auto* line = new QListWidgetItem(ValueLine(i), m_ui->c1102);
            line->setData(Qt::UserRole, QVariant::fromValue(Sensor()->Element(i)));
            if (Sensor()->Element(i) == m_pElement)
                m_ui->c1102->setCurrentItem(line);
        }
    }
    m_bFilling = false;
}

void CdlgInputWindowStack::EditValue(int row)
{
    QListWidgetItem* line = m_ui->c1102->item(row);
    auto* element = line ? line->data(Qt::UserRole).value<CUDPSourceSensorItemElement*>() : nullptr;
    if (!element)
        return;
    m_pElement = element;
    m_record.m_nElement = row;
    // Element indexes repeat from sensor to sensor, so a row edit counts only while the window's
    // own sensor is chosen. For another sensor the sub-dialog starts from default settings and
    // only the name is kept.
    const bool ownRow = Sensor() == m_window.m_pSensorItem && m_window.FindStackItem(row);
    StackRowSettings settings;
    if (ownRow)
        settings = RowSettings()[row];
    const auto renamed = m_renames.find(element);
    // An earlier pending name is offered again, so a second edit continues from the first and not
    // from the template.
    CdlgStackItem dialog(renamed != m_renames.end() ? renamed->second : element->m_strName, settings, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // kept until this dialog's OK: a Cancel here leaves the template and rows alone
    m_renames[element] = dialog.m_strName;
    if (ownRow)
        m_rowEdits[row] = dialog.m_settings;
    // Deletes and rebuilds the list items, so the line pointer above must not be used after this
    // call.
    FillValues();
}

void CdlgInputWindowStack::ApplyRowEdits()
{
    // One lock covers both loops, so names and row settings change together for others who take
    // the model lock.
    vx::ModelLocker lock(vx::ModelLock());
    for (const auto& [element, name] : m_renames)
        element->m_strName = name;
    // Rows are looked up again at this point, and an edit whose row is no longer in the window is
    // skipped.
    for (const auto& [index, settings] : m_rowEdits)
        if (CStackItem* row = m_window.FindStackItem(index))
            ApplyRowSettings(*row, settings);
}

void CdlgInputWindowStack::accept()
{
    // A rejected range returns before anything is stored, and the dialog stays open.
    if (!CheckRangeBoxes(m_ui->c1118, m_ui->c1035))
        return;
    // the rows carry their own companion input ids
    m_record.m_nCompanionInputId = 0;
    m_record.m_strTitle = m_ui->c1001->text();
    m_record.m_dMin = vx::ToDouble(m_ui->c1118->text());
    m_record.m_dMax = vx::ToDouble(m_ui->c1035->text());
    // The range is derived and has to follow both limits: -10 to 50 gives 60.
    m_record.m_dRange = m_record.m_dMax - m_record.m_dMin;
    m_record.m_bShowTitle = m_ui->c1110->isChecked();
    m_record.m_bShowSensorName = m_ui->c1040->isChecked();
    m_record.m_bShowSensorId = m_ui->c1147->isChecked();
    QDialog::accept();
}

// ---------------------------------------------------------------- entries

StackRowsKept KeepStackRows(const CUDPGauge& window)
{
    StackRowsKept kept;
    vx::ModelLocker lock(vx::ModelLock());
    // The sensor item is kept as the identity to compare on restore; the element numbers in the
    // map mean something only together with it.
    kept.item = window.m_pSensorItem;
    for (const CStackItem* row : window.m_StackItems.Items<CStackItem>())
        kept.rows.emplace(row->m_nElement, SettingsOfRow(*row));
    return kept;
}

void RestoreStackRows(CUDPGauge& window, const StackRowsKept& kept)
{
    vx::ModelLocker lock(vx::ModelLock());
    // After a change of sensor, element 2 is a different value, so nothing is put back. A window
    // that had no sensor when kept is left alone too.
    if (!kept.item || window.m_pSensorItem != kept.item)
        return;
    for (CStackItem* row : window.m_StackItems.Items<CStackItem>()) {
        const auto found = kept.rows.find(row->m_nElement);
        // An element that had no row before keeps the settings its new row was made with.
        if (found != kept.rows.end())
            ApplyRowSettings(*row, found->second);
    }
}

bool EditStackWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings)
{
    // The pending edits live inside the dialog object, so ApplyRowEdits has to run before it goes
    // out of scope.
    CdlgInputWindowStack dialog(window, settings, core, parent);
    if (!ConfirmInputWindowDialog(dialog, settings))
        return false;
    // the renames and row edits wait for OK: a Cancel leaves template and rows alone
    dialog.ApplyRowEdits();
    return true;
}
