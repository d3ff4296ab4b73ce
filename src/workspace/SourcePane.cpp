/*
 * Shows one data source at a time: its figures, its buttons and a table of its sensors. ShowSource
 * takes an entry, fills the figures and the combo, rebuilds the table and starts a 100 ms timer
 * whose ticks refresh rates and values; a second timer of 250 ms keeps the button states current.
 * The pane holds its entry as a raw pointer, so its handlers fetch it through CurrentSource, which
 * first looks it up in the main frame's registry. Changes to a source go through the entry or the
 * main frame, while sensor editing leaves the pane as signals.
 */
#include "workspace/SourcePane.h"

#include "document/MainFrameCore.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "dialogs/links/dlgCSVSource.h"
#include "dialogs/links/dlgWizCOMSource.h"
#include "dialogs/links/dlgWizUDPSource.h"
#include "workspace/ComboFill.h"
#include "workspace/PaneWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace panes;

namespace {

// The "Gauges" cell: how many windows and charts the template feeds.
QString GaugeCountText(const CUDPSourceSensorItem& sensor)
{
    const int subscribers = sensor.GetSubscriberCount();
    return subscribers > 0 ? QString::number(subscribers) : QStringLiteral("--");
}

} // namespace

QIcon ActivityIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    // Every image other than kImageActive is drawn as the grey idle dot.
    painter.setBrush(image == kImageActive ? QColor(40, 190, 60) : QColor(170, 170, 170));
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return QIcon(pixmap);
}

void PlaceListControl(QWidget* list, const QRect& pane, int offset)
{
    if (!list)
        return;
    const QRect place(QPoint(pane.left() + 130, pane.top() + 30 + offset),
                      QPoint(pane.right() - 10, pane.bottom() - 10));
    // In a pane too small for the margins the rectangle is invalid, and the list keeps its former
    // place.
    if (place.isValid())
        list->setGeometry(place);
    list->show();
    list->update();
}

// ---------------------------------------------------------------- sensor list

CListUDPSourceMap::CListUDPSourceMap(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("c950"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    verticalHeader()->hide();
    // A provisional place, used until the pane's first resize event sets the real one.
    setGeometry(10, 20, 190, 180);
    Initialize();
}

void CListUDPSourceMap::Initialize()
{
    // clear() drops the header texts together with the cells, so the titles must be set again
    // below.
    clear();
    setRowCount(0);
    // 5 fixed and 50 value columns make 55: "v0" stands in column 5 and "v49" in column 54.
    setColumnCount(kFixedColumns + kValueColumns);
    const QStringList fixed = {QStringLiteral("Activity"), QStringLiteral("Gauges"), QStringLiteral("Sensor ID"),
                               QStringLiteral("Sensor Name"), QStringLiteral("Desc")};
    const int widths[kFixedColumns] = {80, 60, 60, 100, 120};
    QStringList titles = fixed;
    for (int i = 0; i < kValueColumns; ++i)
        titles << vx::Format("v%d", i);
    setHorizontalHeaderLabels(titles);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, c < kFixedColumns ? widths[c] : 60);
    viewport()->update();
}

void CListUDPSourceMap::ShowSource(CDataSourceVL* entry)
{
    // Set before the early return, so that Entry() is null as well when nothing is shown.
    // OnSensorActivity compares it with the pane's entry to notice a source that has gone.
    m_pEntry = entry;
    // The keys are sensors of the source shown before. The refresh methods skip a row whose sensor
    // is not in this hash, so it must hold exactly the rows about to be made.
    m_windows.clear();
    Initialize();
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source)
        return;
    QList<CUDPSourceSensorItem*> sensors;
    for (CUDPSourceSensorItem* sensor : source->m_sensors.Items<CUDPSourceSensorItem>())
        sensors << sensor;
    setRowCount(int(sensors.size()));
    for (int row = 0; row < sensors.size(); ++row)
        InsertSensorRow(sensors[row], row, row % 2 == 1);
    viewport()->update();
}

void CListUDPSourceMap::InsertSensorRow(CUDPSourceSensorItem* sensor, int row, bool alternate)
{
    if (!sensor || row < 0)
        return;
    if (row >= rowCount())
        setRowCount(row + 1);
    // Row number and colour are written into the sensor itself. FillValues reads the colour back
    // when it makes a cell later.
    sensor->m_nListRow = row;
    sensor->m_crListRow = alternate ? kListAlternateRowColour : kListRowColour;
    // The window starts from the present count, so rows received before the sensor was listed do
    // not add to its first rate.
    m_windows.insert(sensor, RateWindow{sensor->m_nReceivedRows.load(), vx::TickMs()});

    // With no rate measured yet, a sensor that has ever received a row starts as active;
    // UpdateRates then decides by the rate.
    const int image = sensor->m_nReceivedRows.load() == 0 ? kImageIdle : kImageActive;
    auto* first = CellItem(QStringLiteral("--"));
    first->setIcon(ActivityIcon(image));
    first->setData(kRowImageRole, image);
    // Column 0 carries the sensor's address, and SensorOfRow casts it back to the same type. A row
    // without this cell counts as having no sensor.
    first->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(sensor)));
    setItem(row, 0, first);
    setItem(row, 1, CellItem(GaugeCountText(*sensor)));
    setItem(row, 2, CellItem(sensor->m_strExtName));
    setItem(row, 3, CellItem(sensor->m_strName));
    setItem(row, 4, CellItem(sensor->m_strDescription));
    // Must come before the colouring loop, which only reaches cells that already exist.
    FillValues(row, *sensor);
    const QColor background = FromColorRef(sensor->m_crListRow);
    for (int c = 0; c < columnCount(); ++c) {
        if (QTableWidgetItem* cell = item(row, c))
            cell->setBackground(background);
    }
}

void CListUDPSourceMap::FillValues(int row, const CUDPSourceSensorItem& sensor)
{
    // the receiver writes the value texts under the model lock
    vx::ModelLocker lock(vx::ModelLock());
    // The count is held within 0 to 50: a sensor with 60 elements fills v0 to v49 and the other
    // ten are not shown.
    const int n = qBound(0, int(sensor.m_nElementCount), kValueColumns);
    for (int i = 0; i < n; ++i) {
        const QString text = sensor.m_elements[i].m_strValue;
        const int column = kFixedColumns + i;
        // Later calls find the cell and only change its text, which keeps its background. A cell
        // is made when the element count has grown since the row was inserted, and it then needs
        // the row colour set here.
        if (QTableWidgetItem* cell = item(row, column)) {
            cell->setText(text);
        } else {
            auto* fresh = CellItem(text);
            fresh->setBackground(FromColorRef(sensor.m_crListRow));
            setItem(row, column, fresh);
        }
    }
}

CUDPSourceSensorItem* CListUDPSourceMap::SensorOfRow(int row) const
{
    // item() gives null for a row outside the table, such as the -1 reported when no cell is
    // current, so callers may pass such a row and get null.
    const QTableWidgetItem* first = item(row, 0);
    return first ? static_cast<CUDPSourceSensorItem*>(first->data(Qt::UserRole).value<void*>()) : nullptr;
}

void CListUDPSourceMap::RefreshGaugeCounts()
{
    for (int row = 0; row < rowCount(); ++row) {
        CUDPSourceSensorItem* sensor = SensorOfRow(row);
        QTableWidgetItem* cell = item(row, 1);
        // only rows of templates still listed (the rate windows follow the rows)
        if (!sensor || !cell || !m_windows.contains(sensor))
            continue;
        const QString text = GaugeCountText(*sensor);
        // This runs several times a second, so a cell is written only when its text differs, which
        // spares a repaint.
        if (cell->text() != text)
            cell->setText(text);
    }
}

void CListUDPSourceMap::UpdateRates()
{
    // One reading of the clock serves all rows, so their rates refer to the same moment.
    const quint32 now = vx::TickMs();
    for (int row = 0; row < rowCount(); ++row) {
        CUDPSourceSensorItem* sensor = SensorOfRow(row);
        if (!sensor || !m_windows.contains(sensor))
            continue;
        RateWindow& window = m_windows[sensor];
        const qint32 received = sensor->m_nReceivedRows.load();
        // Unsigned subtraction stays right when the 32-bit tick count wraps: a start of 4294967290
        // and a present tick of 10 give 16 ms. The rate below is rows per second since the window
        // began: 100 rows at the start and 130 now, 1500 ms later, give 30 * 1000 / 1500 = 20.0.
        const quint32 elapsed = now - window.start;
        // a refresh in the same millisecond as the reset has no rate yet
        const double rate = elapsed > 0 ? double(quint32(received - window.rows)) * 1000.0 / double(elapsed) : 0.0;
        // The window restarts only after the rate was taken from it, so this pass still shows the
        // average of the full window. Without a restart the figure would be an average since the
        // list was filled and would hardly react to a source falling silent.
        if (elapsed >= quint32(CUDPSourceSensorItem::kActivityWindowMs)) {
            window.rows = received;
            window.start = now;
        }
        // A single row within a window of 2000 ms is 0.5 per second, well above this limit, so one
        // row is enough to show activity.
        const int image = rate > 0.01 ? kImageActive : kImageIdle;
        QTableWidgetItem* first = item(row, 0);
        first->setText(vx::Format(" (%0.1f dg/sec)", rate));
        // An icon is painted anew by each ActivityIcon call, so it is replaced only when the state
        // flips; the role remembers which one is shown.
        if (first->data(kRowImageRole).toInt() != image) {
            first->setIcon(ActivityIcon(image));
            first->setData(kRowImageRole, image);
        }
        FillValues(row, *sensor);
    }
}

// ---------------------------------------------------------------- pane

CPaneUDPSource::CPaneUDPSource(CMainFrameCore& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("c335"));
    setWindowTitle(QStringLiteral("Selected Data Source"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("c416"));
    m_pNew = Button("c1055", QStringLiteral("New"), this);
    m_pEdit = Button("c33169", QStringLiteral("Edit..."), this);
    m_pPort = ReadOnlyEdit("c1019", this);
    m_pActivity = ReadOnlyEdit("c1117", this);
    m_pPause = Button("c1032", QStringLiteral("Pause Incoming"), this);
    m_pFlush = Button("c426", QStringLiteral("Flush Port"), this);
    m_pPrefix = ReadOnlyEdit("c1121", this);
    m_pTotal = ReadOnlyEdit("c411", this);
    m_pImport = Button("c1049", QStringLiteral("Import Sensors..."), this);
    m_pAddSensor = Button("c417", QStringLiteral("Add Sensor..."), this);
    m_pEditSensor = Button("c419", QStringLiteral("Edit Sensor..."), this);
    m_pDeleteSensor = Button("c421", QStringLiteral("Delete Sensor"), this);
    m_pExport = Button("c1211", QStringLiteral("Export Sensors..."), this);
    m_pRawFeed = new QCheckBox(QStringLiteral("Show Raw Feed"), this);
    m_pRawFeed->setObjectName(QStringLiteral("c1053"));
    m_pList = new CListUDPSourceMap(this);

    panes::ControlColumn column(this);
    column.Heading(QStringLiteral("Data Source:"));
    column.Wide(m_pCombo);
    column.Pair(m_pNew, m_pEdit);
    column.Labelled(QStringLiteral("Port:"), m_pPort);
    column.Labelled(QStringLiteral("Activity:"), m_pActivity);
    column.Pair(m_pPause, m_pFlush);
    column.Labelled(QStringLiteral("Prefix:"), m_pPrefix);
    column.Labelled(QStringLiteral("Total Input Elements:"), m_pTotal);
    column.Pair(m_pImport, m_pAddSensor);
    column.Pair(m_pEditSensor, m_pDeleteSensor);
    column.Pair(m_pExport, m_pRawFeed);
    column.Finish(320);

    // "Flush Port" has no action anywhere: the idle update keeps it disabled
    m_pFlush->setEnabled(false);

    // activated is sent for a choice by the user and not for changes made by code, so refilling
    // the combo does not select a source.
    connect(m_pCombo, &QComboBox::activated, this, &CPaneUDPSource::OnComboChanged);
    connect(m_pNew, &QPushButton::clicked, this, &CPaneUDPSource::NewSource);
    connect(m_pEdit, &QPushButton::clicked, this, &CPaneUDPSource::EditCurrentSource);
    connect(m_pPause, &QPushButton::clicked, this, &CPaneUDPSource::OnPauseIncoming);
    // clicked, unlike toggled, is not sent by the setChecked call in ShowSource, so showing a
    // source does not write its raw feed setting back.
    connect(m_pRawFeed, &QCheckBox::clicked, this, &CPaneUDPSource::OnShowRawFeed);
    connect(m_pImport, &QPushButton::clicked, this, &CPaneUDPSource::OnImportClicked);
    connect(m_pAddSensor, &QPushButton::clicked, this, [this] {
        if (CDataSourceVL* entry = CurrentSource())
            Q_EMIT AddSensorRequested(entry);
    });
    connect(m_pEditSensor, &QPushButton::clicked, this, [this] {
        CDataSourceVL* entry = CurrentSource();
        // The sensor comes from the source's own selection, which OnListClicked sets, and not from
        // the table's current row. The views are refreshed even when none is selected.
        if (entry && entry->GetFirstSelectedSensor())
            Q_EMIT EditSensorRequested(entry, entry->GetFirstSelectedSensor());
        RefreshViews();
    });
    connect(m_pDeleteSensor, &QPushButton::clicked, this, [this] {
        // The signal names neither entry nor sensor, so its receiver has to find the selection
        // itself.
        if (CurrentSource())
            Q_EMIT DeleteSensorRequested();
    });
    connect(m_pExport, &QPushButton::clicked, this, [this] {
        if (CDataSourceVL* entry = CurrentSource())
            Q_EMIT ExportSensorsRequested(entry);
    });
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int row, int) { OnListClicked(row); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        CDataSourceVL* entry = CurrentSource();
        // A double click edits the sensor of the row that was hit, whatever the source has
        // selected.
        if (CUDPSourceSensorItem* sensor = m_pList->SensorOfRow(row); entry && sensor)
            Q_EMIT EditSensorRequested(entry, sensor);
    });
    // Also sent when the arrow keys move the current cell. This only redraws: the sensor selected
    // in the source changes through OnListClicked.
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_pList->SensorOfRow(row))
            m_frame.Hooks().RenderAndPresent();
    });
    // Only the interval is set here; ShowSource starts this timer when it has an entry and leaves
    // it stopped otherwise. The idle timer below runs from construction on.
    m_timer.setInterval(100);
    // text rows, serial and CSV sources post no sensor activity: the shown source's
    // rate follows this timer, or it would read "0.0 dg/sec" while rows arrive
    connect(&m_timer, &QTimer::timeout, this, &CPaneUDPSource::OnSensorActivity);
    m_idle.setInterval(250);
    connect(&m_idle, &QTimer::timeout, this, &CPaneUDPSource::UpdateControls);
    m_idle.start();
    // Needs all the controls made above; it puts "--" into the figures and sets the first button
    // states.
    ShowSource(nullptr);
}

CDataSourceVL* CPaneUDPSource::CurrentSource() const
{
    // an entry that left the registry is never touched
    return m_pEntry && m_frame.m_dataSourceMgr.m_entries.Contains(m_pEntry) ? m_pEntry : nullptr;
}

void CPaneUDPSource::ShowSource(CDataSourceVL* entry)
{
    // An entry missing from the registry is treated like null, so the pane falls back to its empty
    // state.
    if (entry && !m_frame.m_dataSourceMgr.m_entries.Contains(entry))
        entry = nullptr;
    m_pEntry = entry;
    m_timer.stop();
    CDataSourceBase* source = entry ? entry->Source() : nullptr;

    m_pRawFeed->setEnabled(source != nullptr);
    m_pRawFeed->setChecked(source && source->GetShowActivity());
    m_pTotal->setText(source ? vx::Format("%d Sensors", source->GetSensorItemCount()) : QStringLiteral("--"));
    // The kind is tested before the cast, because only a UDP source has the port number read here;
    // serial and CSV sources show "--".
    if (entry && entry->m_nKind == SOURCE_UDP && source)
        m_pPort->setText(QString::number(static_cast<CUDPSource*>(source)->m_nPort));
    else
        m_pPort->setText(QStringLiteral("--"));
    QString prefix;
    // GetPrefix fills the string while the condition is evaluated, before the chosen branch reads
    // it.
    m_pPrefix->setText(source && source->GetPrefix(prefix) > 0 ? prefix : QStringLiteral("--"));

    // While this is set OnComboChanged returns at once, so rebuilding the items cannot select a
    // source and come back here.
    m_bFilling = true;
    FillComboBox(m_pCombo, m_frame.m_dataSourceMgr.FillSourceCombo(entry ? entry->id : 0));
    m_bFilling = false;
    // UpdateRateText returns without touching the field when there is no source, so the former
    // source's rate has to be removed first.
    m_pActivity->clear();
    UpdateRateText();
    m_pList->ShowSource(entry);
    UpdateControls();
    if (entry)
        m_timer.start();
}

void CPaneUDPSource::UpdateRateText()
{
    CDataSourceVL* entry = CurrentSource();
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source)
        return;
    const double rate = source->m_dMessagesPerSecond.load();
    const QString text = entry->m_nKind == SOURCE_UDP ? vx::Format("%0.1f dg/sec", rate)
                                                      : vx::Format("%0.1f msgs/sec", rate);
    // setting the same text still runs the line edit's whole change and repaint
    if (m_pActivity->text() != text)
        m_pActivity->setText(text);
}

void CPaneUDPSource::OnSensorActivity()
{
    // The table rows hold raw sensor pointers, so this comparison must come before UpdateRates
    // reads them. For an entry that has gone, ShowSource gets null, empties the list and stops the
    // timer, which ends these ticks.
    if (m_pList->Entry() != CurrentSource()) {
        // the shown entry has gone: show nothing rather than read a deleted source
        ShowSource(CurrentSource());
        return;
    }
    m_pList->UpdateRates();
    UpdateRateText();
    UpdateControls();
}

void CPaneUDPSource::UpdateControls()
{
    CDataSourceVL* entry = CurrentSource();
    // Reads sensors through the rows' pointers, hence only while the entry is still registered.
    if (entry)
        m_pList->RefreshGaugeCounts();
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    const bool started = m_frame.m_pSystem != nullptr;
    const bool selected = source && source->GetSelectedSensorCount() > 0;
    m_pEditSensor->setEnabled(selected);
    m_pDeleteSensor->setEnabled(selected);
    m_pExport->setEnabled(source && source->GetSensorItemCount() > 0);
    m_pNew->setEnabled(started);
    m_pPause->setEnabled(source != nullptr);
    // The caption names what a click will do: "Pause" while receiving, "Receive" while paused.
    if (source)
        m_pPause->setText(entry->IsReceiving() ? QStringLiteral("Pause") : QStringLiteral("Receive"));
    m_pRawFeed->setEnabled(source != nullptr);
    m_pImport->setEnabled(source != nullptr && started);
    m_pAddSensor->setEnabled(source != nullptr);
    m_pEdit->setEnabled(source != nullptr);
    m_pFlush->setEnabled(false);
}

void CPaneUDPSource::RefreshViews()
{
    m_frame.Hooks().RedrawAll();
    m_frame.Hooks().RefreshTree();
}

void CPaneUDPSource::OnComboChanged(int index)
{
    if (m_bFilling)
        return;
    // The pointer stored in the combo may be older than the registry, so it is looked up there
    // before its id is read.
    auto* entry = static_cast<CDataSourceVL*>(ComboItem(m_pCombo, index));
    if (!entry || !m_frame.m_dataSourceMgr.m_entries.Contains(entry))
        return;
    m_frame.SelectSource(entry->id, true);
    m_frame.ShowSource(entry);
    // If the main frame's call has already led back to this pane, m_pEntry equals entry and the
    // list is not built twice.
    if (m_pEntry != entry)   // no hook shows it
        ShowSource(entry);
    RefreshViews();
}

void CPaneUDPSource::OnPauseIncoming()
{
    CDataSourceVL* entry = CurrentSource();
    if (!entry)
        return;
    // Decided by the entry's real state and not by the caption, which can lag behind until the
    // next idle update.
    if (entry->IsReceiving())
        entry->PauseReceiving();
    else
        entry->ResumeReceiving();
    RefreshViews();
    UpdateControls();
}

void CPaneUDPSource::OnShowRawFeed(bool checked)
{
    CDataSourceVL* entry = CurrentSource();
    if (!entry)
        return;
    entry->SetShowActivity(checked);
    // With a system whose simulation sender is running, no redraw is asked for here; without a
    // system it is.
    if (!m_frame.m_pSystem || !m_frame.m_pSystem->SimulationSenderRuns())
        m_frame.Hooks().RedrawAll();
}

void CPaneUDPSource::OnImportClicked()
{
    if (!CurrentSource())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QStringLiteral("*.csv"),
        QStringLiteral("Data Files - CSV (*.csv);;Data Files - TXT (*.txt);;Data Files - DAT (*.dat);;All Files (*.*)"));
    // An empty path means the dialog was cancelled. ImportSensors fetches the source again,
    // because events were handled while the dialog was open.
    if (!path.isEmpty())
        ImportSensors(path);
}

void CPaneUDPSource::ImportSensors(const QString& path)
{
    CDataSourceVL* entry = CurrentSource();
    if (!entry)
        return;
    entry->ImportSensorItems(path);
    // The rows point at sensors directly, so the whole list is rebuilt after an import instead of
    // being patched.
    ShowSource(entry);
    RefreshViews();
}

void CPaneUDPSource::OnListClicked(int row)
{
    CDataSourceVL* entry = CurrentSource();
    if (!entry)
        return;
    // A click on a row without a sensor clears the source's selection, which also disables the
    // edit and delete buttons.
    if (CUDPSourceSensorItem* sensor = m_pList->SensorOfRow(row))
        entry->SelectSensorItem(sensor, true, true);
    else
        entry->ClearSensorSelection();
    m_frame.Hooks().RenderAndPresent();
    UpdateControls();
}

void CPaneUDPSource::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // the controls' column is wider than the original's 130 pixels
    const QRect pane = rect().adjusted(140, -30, 0, 0);
    // The top of -30 cancels the 30 that PlaceListControl adds, leaving the offset of 10. A pane
    // of 500 x 400 gives a list from (270, 10) to (489, 389).
    PlaceListControl(m_pList, pane, 10);
}

void CPaneUDPSource::NewSource()
{
    if (!m_frame.m_pSystem)
        return;
    UdpSourceSettings settings;
    settings.name = m_frame.NextUdpSourceName();
    CdlgWizUDPSourceBase wizard(settings, m_frame.m_udpManager, this);
    const bool accepted = wizard.exec() == QDialog::Accepted;
    // Called after Cancel too; the flag tells the main frame how the wizard ended.
    m_frame.AddUDPSource(wizard.Settings(), accepted);
}

void CPaneUDPSource::EditCurrentSource()
{
    CDataSourceVL* entry = CurrentSource();
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    if (!source)
        return;
    // every dialog edits a copy: nothing stops while it is open
    switch (entry->m_nKind) {
    case SOURCE_UDP: {
        CdlgWizUDPSourceBase wizard(CMainFrameCore::SettingsOf(*static_cast<CUDPSource*>(source)),
                                    m_frame.m_udpManager, this);
        const bool accepted = wizard.exec() == QDialog::Accepted;
        m_frame.EditUDPSource(entry, wizard.Settings(), accepted);
        break;
    }
    case SOURCE_SERIAL: {
        auto* port = static_cast<CSerialPort*>(source);
        CdlgWizCOMSourceBase wizard(CMainFrameCore::SettingsOf(*port), m_frame.m_serialPortMgr.m_portInfos, this);
        const bool accepted = wizard.exec() == QDialog::Accepted;
        m_frame.ReconfigureCOMSource(port, wizard.Settings(), accepted);
        break;
    }
    case SOURCE_CSV: {
        CdlgCSVSource dialog(CMainFrameCore::SettingsOf(*static_cast<CCSVSource*>(source)), this);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        m_frame.EditCSVSource(entry, dialog.Settings(), accepted);
        break;
    }
    // A kind without a dialog leaves at once, with no refresh.
    default: return;
    }
    // The entry is looked up again, since the modal dialog ran an event loop in which it may have
    // left the registry.
    ShowSource(CurrentSource());
    RefreshViews();
}
