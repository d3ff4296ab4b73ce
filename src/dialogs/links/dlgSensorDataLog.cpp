/*
 * Lets the user edit copies of a data-log window's settings, value columns and file options, and
 * puts them into the window only through ApplyTo. The constructor copies window and logger state
 * under the model lock; handlers then change the members, and most of them call Refresh, which
 * rebuilds the widgets from those members. Clearing the file is only noted in m_strClearPath and
 * carried out by accept, whereas deleting it happens at once. accept checks the path, brings the
 * file in line with the row options and closes. ApplyTo comes after that and compares nothing, so
 * the old logger options must still be in place while accept runs.
 */
#include "dialogs/links/dlgSensorDataLog.h"

#include "display/UDPGauge.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgSensorDataLog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QUrl>

#include <cstdlib>
#include <functional>

namespace {

constexpr COLORREF kGrey = vx::Rgb(234, 234, 234);
constexpr COLORREF kFrame = vx::Rgb(128, 128, 128);
constexpr COLORREF kHeader = vx::Rgb(121, 172, 220);
constexpr COLORREF kWhite = vx::Rgb(255, 255, 255);
constexpr COLORREF kText = vx::Rgb(48, 48, 48);
// Factor applied to the fill of the column picked in the chosen list, so that it stands out in the
// preview.
constexpr double kHighlight = 1.25;

// More than a line end: a file of 2 bytes or fewer counts as empty.
bool FileHoldsData(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile() && CSensorDataLogger::GetFileLength(path) > 2;
}

// Yes alone counts as consent; No and Cancel both give false, so callers need no third case.
bool Confirmed(const QString& question)
{
    return vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) == vx::IDYES;
}

// Paints one cell of the preview: fill, then frame, then centred text. An empty text leaves a
// plain cell, as the background grid uses it.
void Cell(QPainter& p, const QRect& cell, COLORREF fill, COLORREF frame, const QString& text = QString())
{
    p.fillRect(cell, vx::ToQColor(fill));
    p.setPen(vx::ToQColor(frame));
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle on the right and
    // below. Shrinking it by 1 keeps the frame of an 80 x 18 cell inside its own pixels, so
    // neighbours don't overlap.
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    if (!text.isEmpty()) {
        p.setPen(vx::ToQColor(kText));
        p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

} // namespace

CdlgSensorDataLog::CdlgSensorDataLog(CUDPGauge& window, const CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent), m_window(window), m_sources(sources), m_ui(new Ui::dlgSensorDataLog)
{
    m_ui->setupUi(this);
    // the precision moves only through its arrows
    if (auto* edit = m_ui->c1197->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    m_ui->c1197->setRange(0, kMaxPrecision);
    // Set before valueChanged is connected, so this start value can't reach OnPrecision.
    m_ui->c1197->setValue(2);

    // the receiver rewrites the columns row by row: copied under the model lock, shown after
    vx::ModelLocker modelLock(vx::ModelLock());
    // With false the window's settings go into the record; ApplyTo passes true for the way back.
    m_window.ExchangeSettings(false, m_record);
    if (const CSensorDataLogger* logger = m_window.m_pLogger) {
        for (const CSensorDataLoggerItem* item : logger->m_items.Items<CSensorDataLoggerItem>()) {
            auto* copy = new CSensorDataLoggerItem;
            // The dialog needs columns of its own, because it deletes and changes them freely
            // while the logger goes on using the originals. Exchange takes a non-const pointer,
            // hence the cast.
            copy->Exchange(1, const_cast<CSensorDataLoggerItem*>(item));
            // No column is selected at the start (m_nChosenElement is -1), so a highlight carried
            // over from the logger would match nothing in the list.
            copy->m_bHighlighted = false;
            m_columns.AddTail(copy);
        }
        m_strPath = logger->m_strFilePath;
        m_strTitle = logger->m_strFileTitle;
        m_strExt = logger->m_strFileExt;
        m_bWriting = logger->m_bWritingEnabled;
        m_bHeaderRow = logger->m_bHeaderRow;
        m_bTime = logger->m_bTimeColumn;
        m_bSample = logger->m_bSampleColumn;
        m_bSensorId = logger->m_bSensorIdColumn;
        m_bLineFeed = logger->m_bLineFeed;
    }
    modelLock.unlock();
    m_ui->c1001->setText(m_record.m_strTitle);
    m_ui->c1200->setText(m_strPath);

    // The preview has no widget class of its own: eventFilter catches the paint events of this
    // widget and draws the layout.
    m_ui->c1207->installEventFilter(this);
    // textEdited fires for typing but not for setText, so Browse can set the text without coming
    // back here.
    connect(m_ui->c1200, &QLineEdit::textEdited, this, [this](const QString& text) {
        // a typed name needs its title and extension as much as a browsed one: the window shows them
        const QFileInfo info(text);
        m_strPath = text;
        // Only the last dot splits the name: "run.1.csv" gives the title "run.1" and the extension
        // "csv".
        m_strTitle = info.completeBaseName();
        m_strExt = info.suffix();
        RefreshFileButtons();
    });
    connect(m_ui->c405, &QComboBox::activated, this, &CdlgSensorDataLog::ChooseSource);
    connect(m_ui->c402, &QComboBox::activated, this, &CdlgSensorDataLog::ChooseSensor);
    // Unlike activated on the combos, currentRowChanged also fires when code changes the row.
    // FillLists therefore blocks the signals of both lists while it rebuilds them.
    connect(m_ui->c1114, &QListWidget::currentRowChanged, this, &CdlgSensorDataLog::OnAvailableRow);
    connect(m_ui->c1113, &QListWidget::currentRowChanged, this, &CdlgSensorDataLog::OnChosenRow);
    connect(m_ui->c401, &QPushButton::clicked, this, [this] {
        if (m_nAvailableElement >= 0)
            AddColumn(m_nAvailableElement);
        // The added element leaves the available list, so the remembered selection would point at
        // a row that is no longer there.
        m_nAvailableElement = -1;
        Refresh();
    });
    connect(m_ui->c403, &QPushButton::clicked, this, [this] {
        const int count = m_pSensor ? qBound(0, m_pSensor->m_nElementCount, CUDPSourceSensorItem::kMaxElements) : 0;
        // AddColumn skips elements that already have a column, so existing columns keep their
        // place and settings and the missing ones follow in element order.
        for (int i = 0; i < count; ++i)
            AddColumn(i);
        m_nAvailableElement = -1;
        Refresh();
    });
    connect(m_ui->c1119, &QPushButton::clicked, this, [this] {
        if (CSensorDataLoggerItem* column = SelectedColumn())
            m_columns.RemoveAndDelete(column);
        m_nChosenElement = -1;
        Refresh();
    });
    connect(m_ui->c1120, &QPushButton::clicked, this, [this] {
        m_columns.DeleteAll();
        m_nChosenElement = -1;
        Refresh();
    });
    connect(m_ui->c1197, &QSpinBox::valueChanged, this, &CdlgSensorDataLog::OnPrecision);
    // Flips the stored option instead of reading the box, then lets Refresh set the box from it.
    // The two stay in step because every Refresh writes all the boxes. The reference is to a
    // member, so it stays valid for as long as the connection does.
    const auto toggle = [this](QCheckBox* box, bool& option) {
        connect(box, &QCheckBox::clicked, this, [this, &option] {
            option = !option;
            Refresh();
        });
    };
    toggle(m_ui->c1131, m_bWriting);
    toggle(m_ui->c1393, m_bLineFeed);
    toggle(m_ui->c1007, m_bSample);
    toggle(m_ui->c1209, m_bSensorId);
    toggle(m_ui->c1203, m_bTime);
    connect(m_ui->c1208, &QCheckBox::clicked, this, &CdlgSensorDataLog::OnHeaderRow);
    connect(m_ui->c1154, &QPushButton::clicked, this, &CdlgSensorDataLog::Browse);
    connect(m_ui->c1202, &QPushButton::clicked, this, &CdlgSensorDataLog::ViewFile);
    connect(m_ui->c1201, &QPushButton::clicked, this, &CdlgSensorDataLog::ClearData);
    connect(m_ui->c423, &QPushButton::clicked, this, &CdlgSensorDataLog::DeleteFile);
    connect(m_ui->c1210, &QPushButton::clicked, this,
            [] { vx::OpenHelpPage(QStringLiteral("vl_help_component_datalogger")); });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSensorDataLog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

CdlgSensorDataLog::~CdlgSensorDataLog()
{
    m_columns.DeleteAll();
    delete m_ui;
}

// Finds the column by its element number on each call instead of keeping a pointer, since columns
// are deleted whenever the source, the template or the list changes. Returns null when nothing is
// selected or the column has gone.
CSensorDataLoggerItem* CdlgSensorDataLog::SelectedColumn() const
{
    if (m_nChosenElement < 0)
        return nullptr;
    for (CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>())
        if (column->m_nElement == m_nChosenElement)
            return column;
    return nullptr;
}

// Brings every widget in line with the members. The order matters: the source decides which
// templates are offered, the template decides the available elements, and the button states are
// read from the filled lists.
void CdlgSensorDataLog::Refresh()
{
    m_ui->c1208->setChecked(m_bHeaderRow);
    m_ui->c1209->setChecked(m_bSensorId);
    m_ui->c1007->setChecked(m_bSample);
    m_ui->c1203->setChecked(m_bTime);
    m_ui->c1131->setChecked(m_bWriting);
    m_ui->c1393->setChecked(m_bLineFeed);

    // Refills a combo without signals and returns the item of the selected row, so that the
    // pointer members are derived again from the ids in m_record on each refresh.
    const auto fill = [](QComboBox* combo, const ComboRows& rows) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const ComboRow& row : rows.rows)
            combo->addItem(row.text, QVariant::fromValue(row.item));
        combo->setCurrentIndex(rows.selected);
        return rows.SelectedItem();
    };
    m_pSource = static_cast<CDataSourceVL*>(fill(m_ui->c405, m_sources.FillSourceCombo(m_record.m_nSourceId)));
    m_pSensor = static_cast<CUDPSourceSensorItem*>(
        fill(m_ui->c402, CDataSourceMgr::FillSensorItemCombo(m_pSource, m_record.m_nSensorItemId)));
    FillLists();

    m_ui->c401->setEnabled(m_ui->c1114->currentRow() >= 0);
    const CSensorDataLoggerItem* column = SelectedColumn();
    m_ui->c1119->setEnabled(column != nullptr);
    m_ui->c1197->setEnabled(column != nullptr);
    {
        // Showing a precision must not count as editing it. Without the blocker, a stored 9, shown
        // as 6, would be written back as 6 through OnPrecision.
        const QSignalBlocker block(m_ui->c1197);
        m_ui->c1197->setValue(column ? qBound(0, column->m_nPrecision, kMaxPrecision) : 2);
    }
    m_ui->c403->setEnabled(m_ui->c1114->count() > 0);
    m_ui->c1120->setEnabled(m_ui->c1113->count() > 0);
    RefreshFileButtons();
}

// Kept apart from Refresh because typing in the path field needs only this part. View and delete
// need a file on disk; clear also needs data in it, so it goes grey once a clear is pending while
// the other two stay usable.
void CdlgSensorDataLog::RefreshFileButtons()
{
    const bool exists = !m_strPath.isEmpty() && QFileInfo(m_strPath).isFile();
    m_ui->c1202->setEnabled(exists);
    m_ui->c423->setEnabled(exists);
    m_ui->c1201->setEnabled(HoldsData(m_strPath));
    m_ui->c1207->update();
}

// Splits the elements over two lists: available holds those of the current template without a
// column, chosen holds the columns in file order. Remembered selections are restored by element
// number, because row numbers shift with every change.
void CdlgSensorDataLog::FillLists()
{
    // clear() and setCurrentItem() change the current row. Unblocked, they would call
    // OnAvailableRow and OnChosenRow, which overwrite the remembered selection and start another
    // Refresh from inside this one.
    const QSignalBlocker blockAvailable(m_ui->c1114);
    const QSignalBlocker blockChosen(m_ui->c1113);
    m_ui->c1114->clear();
    m_ui->c1113->clear();
    if (m_pSensor) {
        const int count = qBound(0, m_pSensor->m_nElementCount, CUDPSourceSensorItem::kMaxElements);
        for (int i = 0; i < count; ++i) {
            bool taken = false;
            for (const CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>())
                taken = taken || column->m_nElement == i;
            if (taken)
                continue;
            auto* row = new QListWidgetItem(m_pSensor->m_elements[i].m_strName, m_ui->c1114);
            // The row carries its element number because the two differ once something is taken:
            // with elements 0, 1 and 2 and a column for 1, rows 0 and 1 stand for elements 0 and
            // 2.
            row->setData(Qt::UserRole, i);
            if (i == m_nAvailableElement)
                m_ui->c1114->setCurrentItem(row);
        }
    }
    for (const CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>()) {
        const char* format = column->m_nIsText != 0 ? "(T) %s [element: %d] %s" : "%s [element: %d] %s";
        // The UTF-8 buffers behind constData() are temporaries that live until the end of this
        // full expression, so the call has to stay one statement.
        auto* row = new QListWidgetItem(vx::Format(format, column->m_strName.toUtf8().constData(),
                                                   int(column->m_nElement), column->m_strNote.toUtf8().constData()),
                                        m_ui->c1113);
        row->setData(Qt::UserRole, int(column->m_nElement));
        if (column->m_nElement == m_nChosenElement)
            m_ui->c1113->setCurrentItem(row);
    }
}

void CdlgSensorDataLog::ChooseSource(int row)
{
    auto* entry = row >= 0 ? static_cast<CDataSourceVL*>(m_ui->c405->itemData(row).value<void*>()) : nullptr;
    m_record.m_nSourceId = entry ? entry->id : 0;
    // Columns name elements of the template chosen before, so they can't be kept for another
    // source.
    m_columns.DeleteAll();
    m_nAvailableElement = m_nChosenElement = -1;
    Refresh();
}

void CdlgSensorDataLog::ChooseSensor(int row)
{
    auto* item = row >= 0 ? static_cast<CUDPSourceSensorItem*>(m_ui->c402->itemData(row).value<void*>()) : nullptr;
    // Both ids go into the record; Refresh and ApplyTo find the template again by m_nSensorItemId.
    // No choice is stored as 0 in both.
    m_record.m_nSensorExtId = item ? item->m_nExternalId : 0;
    m_record.m_nSensorItemId = item ? item->id : 0;
    m_columns.DeleteAll();
    m_nAvailableElement = m_nChosenElement = -1;
    Refresh();
}

// Appends a column for one element of the current template, and does nothing without a template,
// for a number out of range or for an element already in the list. One column per element is what
// lets SelectedColumn search by element number.
void CdlgSensorDataLog::AddColumn(int element)
{
    if (!m_pSensor || element < 0 || element >= CUDPSourceSensorItem::kMaxElements)
        return;
    for (const CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>())
        if (column->m_nElement == element)
            return;
    auto* column = new CSensorDataLoggerItem;
    column->id = m_columns.GetUniqueRandomId();
    column->m_nElement = element;
    column->m_nSensorExternalId = m_pSensor->m_nExternalId;
    column->m_pSensor = m_pSensor;
    column->m_strName = m_pSensor->m_elements[element].m_strName;
    // a made-up preview value: a whole number in -10..10 and a fraction in steps of 0.005
    column->m_dValue = double(std::rand() % 21 - 10) + double(std::rand() % 201 - 100) * 0.005;
    m_columns.AddTail(column);
    for (CSensorDataLoggerItem* c : m_columns.Items<CSensorDataLoggerItem>())
        c->m_bHighlighted = false;
}

void CdlgSensorDataLog::OnAvailableRow(int row)
{
    QListWidgetItem* item = row >= 0 ? m_ui->c1114->item(row) : nullptr;
    // Read before Refresh, which deletes this list item along with all the others.
    m_nAvailableElement = item ? item->data(Qt::UserRole).toInt() : -1;
    Refresh();
}

// Selects a column, highlights it in the preview and offers to treat it as text. Only Yes changes
// m_nIsText; No and Cancel leave it as it was, so an earlier Yes isn't undone here.
void CdlgSensorDataLog::OnChosenRow(int row)
{
    QListWidgetItem* item = row >= 0 ? m_ui->c1113->item(row) : nullptr;
    for (CSensorDataLoggerItem* c : m_columns.Items<CSensorDataLoggerItem>())
        c->m_bHighlighted = false;
    m_nChosenElement = item ? item->data(Qt::UserRole).toInt() : -1;
    if (CSensorDataLoggerItem* column = SelectedColumn()) {
        column->m_bHighlighted = true;
        // Asks for the repaint before the question opens, so that the preview can show which
        // column is meant.
        m_ui->c1207->update();
        if (Confirmed(QStringLiteral("Do you want to treat the data element \"%1\" as a text item (not number)?")
                          .arg(column->m_strName)))
            column->m_nIsText = 1;
    }
    Refresh();
}

void CdlgSensorDataLog::OnPrecision(int value)
{
    CSensorDataLoggerItem* column = SelectedColumn();
    if (!column)
        return;
    column->m_nPrecision = qBound(0, value, kMaxPrecision);
    // The list rows don't show the precision, so repainting the preview is enough.
    m_ui->c1207->update();
}

// A header must be the first row, so turning it on over a file with data needs the contents
// cleared. Turning it off, or having no data in the file, asks nothing.
void CdlgSensorDataLog::OnHeaderRow(bool on)
{
    if (on && m_window.m_pLogger && HoldsData(m_strPath)) {
        const QString question =
            QStringLiteral("The file (%1) currently has data in it. If you add a header, you must first clear the "
                           "contents. After you clear the contents. Do you want to clear the contents?")
                .arg(m_strPath);
        if (!Confirmed(question)) {
            // The click has already ticked the box; Refresh sets it back from the unchanged
            // m_bHeaderRow.
            Refresh();
            return;
        }
        EmptyFile();   // by OK
    }
    m_bHeaderRow = on;
    Refresh();
}

void CdlgSensorDataLog::EmptyFile()
{
    // Only one path is remembered: marking a second file replaces the first, which then stays as
    // it is. Choosing another log file later doesn't withdraw the mark.
    m_strClearPath = m_strPath;
}

bool CdlgSensorDataLog::HoldsData(const QString& path) const
{
    return path != m_strClearPath && FileHoldsData(path);
}

// Builds the header from the dialog's own options and columns, because the logger still has the
// old ones until ApplyTo. The fields run SensorID, sample, time, then the value columns, the order
// the preview uses too.
bool CdlgSensorDataLog::WriteHeaderRow()
{
    if (!m_window.m_pLogger)
        return false;
    QStringList fields;
    if (m_bSensorId)
        fields << QStringLiteral("SensorID");
    if (m_bSample)
        fields << QStringLiteral("Sample(n)");
    if (m_bTime)
        fields << QStringLiteral("Time(t)");
    for (const CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>())
        fields << column->m_strName;
    // the file starts over with this row, and so does the count
    return m_window.m_pLogger->ClearFile(m_strPath, &fields);
}

void CdlgSensorDataLog::Browse()
{
    QString path = vx::Ui().GetSaveFileName(
        QString(), QStringLiteral("*.csv"),
        QStringLiteral("CSV Files (*.csv);;DAT Files (*.dat);;TXT Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    QFileInfo info(path);
    // A name without an extension becomes a CSV file: "run" turns into "run.csv", while "run.5"
    // already has the suffix "5" and stays. The QFileInfo is made anew so that title and extension
    // come from the final name.
    if (info.suffix().isEmpty()) {
        path += QStringLiteral(".csv");
        info = QFileInfo(path);
    }
    m_strPath = info.absoluteFilePath();
    m_strTitle = info.completeBaseName();
    m_strExt = info.suffix();
    m_ui->c1200->setText(m_strPath);
    Refresh();
}

void CdlgSensorDataLog::ViewFile()
{
    // Looked up again, since the file may have gone after the button was enabled. The path is made
    // absolute because a file URL can't carry a relative one.
    if (QFileInfo(m_strPath).isFile())
        vx::Ui().OpenUrl(QUrl::fromLocalFile(QFileInfo(m_strPath).absoluteFilePath()).toString());
}

// Only marks the file; its contents stay until accept, and Cancel drops the mark.
void CdlgSensorDataLog::ClearData()
{
    if (QFileInfo(m_strPath).isFile() &&
        Confirmed(QStringLiteral("Are you sure you want to clear the data in this file: %1?").arg(m_strPath))) {
        EmptyFile();   // the header row, when on, is written by OK
    }
    Refresh();
}

void CdlgSensorDataLog::DeleteFile()
{
    if (QFileInfo(m_strPath).isFile() &&
        Confirmed(QStringLiteral("Are you sure you want to delete the data file: %1?").arg(m_strPath))) {
        // Deletion doesn't wait for OK, so Cancel can't bring the file back.
        QFile::remove(m_strPath);
        // A pending clear for this path has lost its object. Left in place, it would make
        // HoldsData call the path empty and let OK empty a file created there afterwards.
        if (m_strClearPath == m_strPath)
            m_strClearPath.clear();
        if (m_window.m_pLogger)
            m_window.m_pLogger->m_nRowsWritten = 0;
    }
    Refresh();
}

// Tells apart three cases: a folder, an existing file that must be writable, and a new file whose
// folder must exist and be writable. The text returned is ready to show to the user.
QString CdlgSensorDataLog::CheckPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("\"%1\" is a folder. Please enter the name of a data file.").arg(path);
    if (info.exists())
        return info.isWritable() ? QString()
                                 : QStringLiteral("The data file \"%1\" cannot be written to.").arg(path);
    // A relative name is resolved against the current directory, so "run.csv" is tested against
    // that folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("The folder \"%1\" of the data file does not exist.").arg(info.absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("The data file cannot be made in the folder \"%1\".").arg(info.absolutePath());
    return QString();
}

// Checks the path before anything is touched, then empties a marked file, then fits the file to
// the row options. Each failure returns without closing, so the user can correct the entry.
void CdlgSensorDataLog::accept()
{
    m_strPath = m_ui->c1200->text().trimmed();
    m_record.m_strTitle = m_ui->c1001->text();
    const QString problem = CheckPath(m_strPath);
    if (!problem.isEmpty()) {
        vx::MessageBox(problem, vx::MB_OK | vx::MB_ICONERROR);
        return;
    }
    CSensorDataLogger* logger = m_window.m_pLogger;
    // a clear kept: through the logger, which must not write into the file meanwhile
    if (!m_strClearPath.isEmpty() && logger && QFileInfo(m_strClearPath).isFile())
        logger->ClearFile(m_strClearPath);
    // The clear is done, so from here HoldsData judges the file by what is on disk.
    m_strClearPath.clear();
    // a path this short names no file: nothing to restructure
    if (m_strPath.size() > 4) {
        // Five characters are the least that pass, as in "a.csv".
        const bool holdsData = HoldsData(m_strPath);
        if (holdsData && logger) {
            // The logger's options stand for the layout of the existing file. If it was written
            // without a sample column and the box is now ticked, the flags differ and the user is
            // asked before the file is deleted.
            const bool differs = m_bHeaderRow != logger->m_bHeaderRow || m_bSample != logger->m_bSampleColumn ||
                                 m_bSensorId != logger->m_bSensorIdColumn || m_bTime != logger->m_bTimeColumn;
            if (differs &&
                Confirmed(QStringLiteral("You have specified a structure for the data output file that may be different "
                                         "than the current structure of that data file. If you continue the current "
                                         "data (if any) within that file will be deleted, so that the new structure "
                                         "can be assigned. Do you want to continue?"))) {
                if (QFileInfo::exists(m_strPath) && !QFile::remove(m_strPath)) {
                    vx::MessageBox(QStringLiteral("The data file \"%1\" cannot be deleted.").arg(m_strPath),
                                   vx::MB_OK | vx::MB_ICONERROR);
                    return;
                }
                // Set here as well because WriteHeaderRow, which also restarts the count, runs
                // only with the header on.
                logger->m_nRowsWritten = 0;
                if (m_bHeaderRow)
                    WriteHeaderRow();
            }
        } else if (!holdsData && m_bHeaderRow) {
            // A new or empty file gets its header now, without a question, since no data can be
            // lost.
            WriteHeaderRow();
        }
    }
    // Passed on here because ApplyTo doesn't copy this option.
    if (logger)
        logger->m_bLineFeed = m_bLineFeed;
    QDialog::accept();
}

// Without a logger it returns before changing anything. False for a missing template comes later,
// when settings, columns and file are already in place and only the subscription is absent.
bool CdlgSensorDataLog::ApplyTo(CUDPGauge& window, CDataSourceMgr& sources) const
{
    CSensorDataLogger* logger = window.m_pLogger;
    if (!logger)
        return false;
    // The window leaves its old sources before its columns are replaced, so it doesn't stay
    // subscribed to a template it no longer shows.
    sources.UnsubscribeConsumer(&window, SUBSCRIBER_INPUT_WINDOW);
    CUDPSourceSensorItem* item = nullptr;
    {
        // the receivers walk the columns while they write a row
        vx::ModelLocker lock(vx::ModelLock());
        logger->DeleteItems();
        // ExchangeSettings takes a non-const record, and this method is const, so it works on a
        // copy.
        CGaugeProperties record = m_record;
        window.ExchangeSettings(true, record);
        logger->m_bHeaderRow = m_bHeaderRow;
        logger->m_bSensorIdColumn = m_bSensorId;
        logger->m_bTimeColumn = m_bTime;
        logger->m_bSampleColumn = m_bSample;
        for (CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>()) {
            // The logger gets copies because the dialog's destructor deletes the columns in
            // m_columns.
            auto* copy = new CSensorDataLoggerItem;
            copy->Exchange(1, column);
            logger->m_items.AddTail(copy);
        }
        logger->m_bWritingEnabled = m_bWriting;
    }
    logger->Open(m_strPath, m_strTitle, m_strExt);
    // Source and template are looked up by id in the manager passed in, not taken from the
    // pointers the dialog kept for its display.
    if (CDataSourceVL* entry = sources.FindById(m_record.m_nSourceId))
        item = entry->FindSensorItemById(m_record.m_nSensorItemId);
    if (!item)
        return false;
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, m_record.m_nElement, &window, true);
    return true;
}

bool CdlgSensorDataLog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->c1207 && event->type() == QEvent::Paint) {
        // The painter must end with this block: the paint event then goes on to the widget itself,
        // and Qt allows only one active painter on a device.
        QPainter painter(m_ui->c1207);
        DrawStructurePreview(painter, m_ui->c1207->contentsRect());
    }
    return QDialog::eventFilter(watched, event);
}

// Fills one value column from the first row below the header down to the edge of the area, with
// the same made-up value in each row. A precision of 0 or less shows the value as a whole number.
void CdlgSensorDataLog::DrawPreviewColumn(QPainter& p, const CSensorDataLoggerItem& column, int number,
                                          const QRect& area, bool header, quint32 cell, quint32 frame) const
{
    const COLORREF fill = column.m_bHighlighted ? vx::ScaleColor(cell, kHighlight) : cell;
    const QString text = column.m_nPrecision > 0
                             ? vx::FormatFixed(column.m_dValue, qMin(column.m_nPrecision, kMaxPrecision))
                             : QString::number(vx::TruncToInt32(column.m_dValue));
    const int x = area.left() + number * kCellWidth;
    for (int y = area.top() + (header ? kCellHeight : 0); y < area.bottom(); y += kCellHeight)
        Cell(p, QRect(x, y, kCellWidth, kCellHeight), fill, frame, text);
}

void CdlgSensorDataLog::DrawStructurePreview(QPainter& p, const QRect& area) const
{
    p.save();
    p.setClipRect(area);
    // The grey grid goes first and covers the whole area; the columns are painted over it, so the
    // unused cells remain visible. Partial cells at the edges are cut by the clip rectangle.
    for (int y = area.top(); y < area.bottom(); y += kCellHeight)
        for (int x = area.left(); x < area.right(); x += kCellWidth)
            Cell(p, QRect(x, y, kCellWidth, kCellHeight), kGrey, kFrame);

    // the columns in file order, each with its title and its text in row n (1-based)
    int number = 0;
    // With the header on, row 1 starts one cell lower, at 18 px, but its number n is still 1.
    const int firstRow = m_bHeaderRow ? 1 : 0;
    const auto textColumn = [&](const QString& title, const std::function<QString(int)>& text) {
        const int x = area.left() + number * kCellWidth;
        if (m_bHeaderRow)
            Cell(p, QRect(x, area.top(), kCellWidth, kCellHeight), kHeader, kFrame, title);
        int n = 1;
        for (int y = area.top() + firstRow * kCellHeight; y < area.bottom(); y += kCellHeight, ++n)
            Cell(p, QRect(x, y, kCellWidth, kCellHeight), kWhite, kFrame, text(n));
        ++number;
    };
    // In the preview this column appears only while the header row is on too. Without a template,
    // the key is made from the window id: id 7 gives "SNSR7".
    if (m_bHeaderRow && m_bSensorId) {
        const QString key = m_pSensor ? m_pSensor->m_strExtName : QStringLiteral("SNSR%1").arg(m_window.id);
        textColumn(QStringLiteral("SensorID"), [&](int) { return key; });
    }
    if (m_bSample)
        textColumn(QStringLiteral("Sample (n)"), [](int n) { return QString::number(n); });
    // Qt reads %10 as a single place marker, so row 3 shows "00:00:03".
    if (m_bTime)
        textColumn(QStringLiteral("Time (t)"), [](int n) { return QStringLiteral("00:00:0%10").arg(n); });
    if (m_pSensor) {
        for (const CSensorDataLoggerItem* column : m_columns.Items<CSensorDataLoggerItem>()) {
            if (m_bHeaderRow) {
                const COLORREF title = column->m_bHighlighted ? vx::ScaleColor(kHeader, kHighlight) : kHeader;
                Cell(p, QRect(area.left() + number * kCellWidth, area.top(), kCellWidth, kCellHeight), title, kFrame,
                     column->m_strName);
            }
            DrawPreviewColumn(p, *column, number, area, m_bHeaderRow, kWhite, kFrame);
            ++number;
        }
    }
    p.restore();
}
