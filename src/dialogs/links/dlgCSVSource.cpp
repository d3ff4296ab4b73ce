/*
 * Edits a copy of a CSV source's settings and shows how many rows and values the chosen file
 * holds. Rate, looping, header row and time column go into the copy as the user changes them;
 * name, description and path are read from the widgets in accept. Refresh works the other way,
 * setting boxes and enabled states from the copy and checking the path. Cancel does not undo
 * changes already made to the copy, so the caller may use it only after OK.
 */
#include "dialogs/links/dlgCSVSource.h"

#include "platform/UiServices.h"

#include "ui_dlgCSVSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const char* const kBadFile = "The file provided is either invalid or in use. Please either close the file if it is "
                             "being used currently, or ensure that the file provided is a valid CSV file.";

bool CanRead(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// What the file holds: its data rows (the header row not counted when there is one)
// and the values of its first data row; nothing for a file that can not be read.
struct CsvShape
{
    qint64 rows = 0;
    int values = 0;
};

// Reads the whole file and counts its non-blank lines. With a header row, the lines "t,a,b",
// "0,1,2" and "1,3,4" give 2 rows and, from the two commas in "0,1,2", 3 values. On false, shape
// is left as it was.
bool ShapeOf(const QString& path, bool headerRow, CsvShape& shape)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    qint64 lines = 0;
    QByteArray firstData;
    while (!file.atEnd()) {
        // The 1 MiB limit keeps a file without line breaks from being loaded in one piece.
        // Trimming removes the line end, so a line of only white space counts as blank.
        const QByteArray line = file.readLine(1 << 20).trimmed();
        if (line.isEmpty())
            continue;
        ++lines;
        if (lines == (headerRow ? 2 : 1))
            firstData = line;
    }
    // An empty file with the header option on would otherwise give -1 rows.
    shape.rows = headerRow ? qMax<qint64>(0, lines - 1) : lines;
    shape.values = firstData.isEmpty() ? 0 : int(firstData.count(',')) + 1;
    return true;
}

} // namespace

CdlgCSVSource::CdlgCSVSource(const CsvSourceSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_ui(new Ui::dlgCSVSource)
{
    m_ui->setupUi(this);
    // the column changes only through its arrows
    if (auto* edit = m_ui->c1366->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    // The range comes first because setValue clips to the range in force. The signals are
    // connected further down, so this filling does not write back into the settings.
    m_ui->c1156->setRange(kMinRate, kMaxRate);
    m_ui->c1156->setValue(qBound(kMinRate, m_settings.sampleRate, kMaxRate));
    m_ui->c1001->setText(m_settings.name);
    m_ui->c1112->setPlainText(m_settings.description);
    m_ui->c1153->setText(m_settings.filePath);
    // a stored -1 (no time column) shows as such; its first step up gives 0
    m_ui->c1366->setValue(qBound(-1, m_settings.timeColumn, kMaxTimeColumn));
    // Once a column of 0 or more is set, the minimum rises to 0 and -1 can not come back. If the
    // stored column is 0 and the first step goes down, value is -1: setValue(0) runs this handler
    // again, which stores 0 and raises the minimum.
    connect(m_ui->c1366, &QSpinBox::valueChanged, this, [this](int value) {
        if (value < 0 && m_ui->c1366->minimum() < 0 && m_settings.timeColumn >= 0)
            m_ui->c1366->setValue(0);
        m_settings.timeColumn = m_ui->c1366->value();
        if (m_settings.timeColumn >= 0)
            m_ui->c1366->setMinimum(0);
    });
    connect(m_ui->c1156, &QSpinBox::valueChanged, this, [this](int rate) {
        if (rate >= kMinRate && rate <= kMaxRate)
            m_settings.sampleRate = rate;
    });
    // clicked comes only from the user, not from setChecked, so the updates in Refresh do not run
    // these handlers.
    connect(m_ui->c1025, &QCheckBox::clicked, this, [this](bool on) { m_settings.loop = on; });
    connect(m_ui->c1029, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.headerRow = on;
        ShowFileShape();
    });
    connect(m_ui->c1364, &QCheckBox::clicked, this, [this] {
        m_settings.useTimeColumn = !m_settings.useTimeColumn;
        Refresh();
    });
    connect(m_ui->c1154, &QPushButton::clicked, this, &CdlgCSVSource::Browse);
    connect(m_ui->c1210, &QPushButton::clicked, this, [] { vx::OpenHelpPage(QStringLiteral("vl_help_addcsvsource")); });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgCSVSource::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

CdlgCSVSource::~CdlgCSVSource()
{
    delete m_ui;
}

bool CdlgCSVSource::IsReadableCsv(const QString& path)
{
    if (path.isEmpty())
        return true;
    return CanRead(path) || CanRead(QDir::current().filePath(QFileInfo(path).fileName()));
}

void CdlgCSVSource::Refresh()
{
    m_ui->c1025->setChecked(m_settings.loop);
    m_ui->c1029->setChecked(m_settings.headerRow);
    m_ui->c1364->setChecked(m_settings.useTimeColumn);
    m_ui->c1156->setEnabled(!m_settings.useTimeColumn);
    m_ui->c1366->setEnabled(m_settings.useTimeColumn);

    const QString path = m_ui->c1153->text();
    ShowFileShape();
    // The constructor ends in Refresh too, so a stored path that can not be read is reported
    // before the dialog appears.
    const bool accepted = IsReadableCsv(path);
    m_ui->c1->setEnabled(accepted);
    if (accepted)
        m_settings.usePrefix = false;
    else
        vx::MessageBox(QString::fromLatin1(kBadFile), vx::MB_OK | vx::MB_ICONERROR);
}

void CdlgCSVSource::ShowFileShape()
{
    CsvShape shape;
    const QString path = m_ui->c1153->text().trimmed();
    // The second try matches the fallback in IsReadableCsv. For an empty path it names the current
    // folder, which is not a file, so both fields go blank.
    const bool known = ShapeOf(path, m_settings.headerRow, shape)
                       || ShapeOf(QDir::current().filePath(QFileInfo(path).fileName()), m_settings.headerRow, shape);
    m_ui->c1022->setText(known ? QString::number(shape.rows) : QString());
    m_ui->c1023->setText(known ? QString::number(shape.values) : QString());
}

void CdlgCSVSource::Browse()
{
    const QString path = vx::Ui().GetOpenFileName(
        QString(), QStringLiteral("*.csv"),
        QStringLiteral("Data Files - CSV (*.csv);;Data Files - TXT (*.txt);;Data Files - DAT (*.dat);;All Files (*)"));
    if (!path.isEmpty())
        m_ui->c1153->setText(QFileInfo(path).absoluteFilePath());
    // This runs after a cancelled choice as well, so the path that was kept is checked again.
    Refresh();
}

void CdlgCSVSource::accept()
{
    // a typed path is checked here too, so a mistyped one never leaves the dialog
    const QString path = m_ui->c1153->text().trimmed();
    if (!IsReadableCsv(path)) {
        vx::MessageBox(QStringLiteral("The file \"%1\" cannot be read. Please choose an existing CSV file.").arg(path),
                       vx::MB_OK | vx::MB_ICONERROR);
        // Returning before the base accept keeps the dialog open, with name, description and path
        // in the copy still unchanged.
        return;
    }
    const int rate = m_ui->c1156->value();
    if (rate >= kMinRate && rate <= kMaxRate)
        m_settings.sampleRate = rate;
    m_settings.name = m_ui->c1001->text();
    m_settings.description = m_ui->c1112->toPlainText();
    m_settings.filePath = path;
    // -1 stands for no time column, so a column picked earlier is dropped when the box is off.
    if (!m_settings.useTimeColumn)
        m_settings.timeColumn = -1;
    QDialog::accept();
}
