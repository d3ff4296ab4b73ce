/*
 * Carries sensor templates between a data source and a CSV file. Export goes from
 * ExportWithChooser through Write, which turns each sensor into a row with RowOf. Import goes from
 * ImportWithChooser to the source's own ImportSensorItems, while ImportFile does the reading and
 * adding: Read collects all rows in memory, then AddTemplates changes the source. That order
 * matters, because a file error raised in Read leaves the source untouched. File exceptions are
 * shown as message boxes in ImportFile and ExportWithChooser and go no further.
 */
#include "links/SensorTemplateFile.h"

#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/CSVFile.h"
#include "platform/FileException.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QFileInfo>

namespace {

constexpr int kHeaderValueColumns = 12;
constexpr int kFixedFields = 3;   // ID text, name, description
constexpr int kMinFields = 2;     // ID text and name

const QString& Filter(bool templates)
{
    // Both filters share this tail and differ in their first entry; the statics are built once, on
    // first use.
    static const QString tail =
        QStringLiteral(";;Data Files - TXT (*.txt);;Data Files - DAT (*.dat);;All Files (*)");
    static const QString exportFilter = QStringLiteral("Template Files - CSV (*.csv)") + tail;
    static const QString importFilter = QStringLiteral("Data Files - CSV (*.csv)") + tail;
    return templates ? exportFilter : importFilter;
}

bool IsHeader(const QStringList& fields)
{
    return !fields.isEmpty() && fields[0].compare(QLatin1String("SENSORID"), Qt::CaseInsensitive) == 0;
}

// A template row's element names: up to the last non-empty field (a padded row's
// empty tail is no elements), or to the end when the last field was written
// quoted (an unnamed last element); at most 50.
QStringList ElementNames(const QStringList& fields, bool lastQuoted, bool& cut)
{
    qsizetype end = fields.size();
    // For the fields 7, Temp, empty, A, empty, empty with an unquoted end, the loop moves end from
    // 6 to 4 and one name, A, remains. With a quoted end all three names stay, two of them empty.
    while (!lastQuoted && end > kFixedFields && fields[end - 1].isEmpty())
        --end;
    // A row of two fields has no description, so the difference is -1 and is raised to 0.
    const qsizetype count = qMax<qsizetype>(0, end - kFixedFields);
    cut = count > CUDPSourceSensorItem::kMaxElements;
    return fields.mid(kFixedFields, qMin<qsizetype>(count, CUDPSourceSensorItem::kMaxElements));
}

} // namespace

namespace SensorTemplateFile {

QStringList HeaderRow()
{
    QStringList row{QStringLiteral("SENSORID"), QStringLiteral("SENSORNAME"), QStringLiteral("SENSORDESC")};
    for (int i = 1; i <= kHeaderValueColumns; ++i)
        row << QStringLiteral("Val%1").arg(i);
    return row;
}

SensorTemplateRow TemplateOf(const CUDPSourceSensorItem& item)
{
    SensorTemplateRow row{item.m_strExtName, item.m_strName, item.m_strDescription, {}};
    // The stored count is clamped to the size limit, so a negative or too large value cannot drive
    // the loop past the element array.
    const int count = qBound(0, int(item.m_nElementCount), CUDPSourceSensorItem::kMaxElements);
    for (int i = 0; i < count; ++i)
        row.elements << item.m_elements[i].m_strName;
    return row;
}

QStringList RowOf(const CUDPSourceSensorItem& item)
{
    const SensorTemplateRow t = TemplateOf(item);
    return QStringList{t.idText, t.name, t.description} + t.elements;
}

void Write(const QString& path, const CDataSourceBase& source)
{
    CCSVFile file(path, true);
    file.WriteRow(HeaderRow());
    // an unnamed last element is written as "" rather than a trailing comma, which
    // would add no field and lose the element on import
    for (const CUDPSourceSensorItem* item : source.m_sensors.Items<CUDPSourceSensorItem>())
        file.WriteRow(RowOf(*item), item->m_nElementCount > 0);
    file.Close();
}

SensorTemplateFileContents Read(const QString& path)
{
    SensorTemplateFileContents contents;
    // The report is filled from two sides: ReadAllRows adds truncated lines, and the lambda adds
    // short rows and rows with too many names.
    contents.rowsRead = ReadAllRows(path, contents.report, [&contents](int line, const QStringList& fields, bool lastQuoted) {
        if (fields.isEmpty() || (line == 1 && IsHeader(fields)))
            return;
        // a row written with an empty description and no elements ends in a comma,
        // which reads back as two fields
        if (fields.size() < kMinFields) {
            contents.report.Bad(line);
            return;
        }
        bool cut = false;
        // ElementNames sets cut while this row is being built, so the flag can be tested only
        // afterwards. The description uses value(2), which gives an empty string for a row of two
        // fields, where an index would be out of range.
        contents.templates.append(
            SensorTemplateRow{fields[0], fields[1], fields.value(2), ElementNames(fields, lastQuoted, cut)});
        if (cut)
            contents.report.Cut(line);
    });
    return contents;
}

int AddTemplates(CDataSourceBase& source, const QList<SensorTemplateRow>& rows)
{
    for (const SensorTemplateRow& row : rows) {
        // The sensor is created before the model lock is taken; the lock then covers filling in
        // its fields and is released before the next row.
        CUDPSourceSensorItem* item = source.AddSensor(0, row.name);
        // the template is in the list already: the receiver may look at it
        vx::ModelLocker lock(vx::ModelLock());
        item->m_strExtName = row.idText;
        // Other kinds of source keep the ID as text alone.
        if (source.Kind() == SOURCE_UDP)
            item->m_nExternalId = vx::ToInt(row.idText);
        item->m_strDescription = row.description;
        for (const QString& name : row.elements)
            item->AddElement(item->m_nElementCount, name);
    }
    return int(rows.size());
}

int ImportFile(CDataSourceBase& source, const QString& path)
{
    // Declared outside the try block because the templates and the report are used after it.
    SensorTemplateFileContents contents;
    try {
        contents = Read(path);
    } catch (const CFileException& e) {
        vx::MessageBox(e.Message(), vx::MB_OK | vx::MB_ICONERROR);
        return 0;
    }
    AddTemplates(source, contents.templates);
    if (!contents.report.Clean())
        vx::MessageBox(contents.report.Message(path), vx::MB_OK | vx::MB_ICONWARNING);
    // This is the number of lines, not of templates: a header, two good rows and one skipped row
    // give 4.
    return contents.rowsRead;
}

int ImportWithChooser(CDataSourceBase& source)
{
    const QString path = vx::Ui().GetOpenFileName(QStringLiteral("Import Sensors"), QStringLiteral("*.csv"),
                                                  Filter(false));
    if (path.isEmpty())
        return 0;
    // Goes through the source's method and not straight to ImportFile, so the source decides how
    // its file is read.
    return source.ImportSensorItems(path);
}

bool ExportWithChooser(const CDataSourceBase& source)
{
    QString path = vx::Ui().GetSaveFileName(QStringLiteral("Export Sensors"), QStringLiteral("*.csv"), Filter(true));
    if (path.isEmpty())
        return false;
    // The suffix is added before the existence check, so the question about overwriting concerns
    // the name that is really written: "a" is checked as "a.csv".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    path = QFileInfo(path).absoluteFilePath();
    // Any answer but Yes, Cancel included, leaves the existing file alone and returns false.
    if (QFileInfo::exists(path)
        && vx::MessageBox(QStringLiteral("The file %1 already exists. Do you want to overwrite this file?").arg(path),
                          vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION)
               != vx::IDYES)
        return false;
    try {
        Write(path, source);
    } catch (const CFileException& e) {
        vx::MessageBox(e.Message(), vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    vx::MessageBox(QStringLiteral("The sensor template file %1 has successfully been created, with information on "
                                  "(%2) individual sensors. \r\nYou may now import this file as a sensor data "
                                  "template into other projects or data sources that utilize these sensor types "
                                  "and the associated data that they provide.")
                       .arg(path)
                       .arg(source.GetSensorItemCount()),
                   vx::MB_OK);
    return true;
}

int ImportWithChooser(CDataSourceVL* entry)
{
    // A null entry and an entry without a source both end up as a null pointer here and give 0.
    CDataSourceBase* source = entry ? entry->Source() : nullptr;
    return source ? ImportWithChooser(*source) : 0;
}

bool ExportWithChooser(CDataSourceVL* entry)
{
    const CDataSourceBase* source = entry ? entry->Source() : nullptr;
    return source && ExportWithChooser(*source);
}

} // namespace SensorTemplateFile
