#pragma once
// Sensor template files: the templates of one data source as comma-separated rows
// (ID text, name, description, element names), so they can be carried to another
// source or project. Only these texts travel; ids, ranges and values do not.
//
// A file is read whole before any template is made, so a file that cannot be read
// leaves the source as it was.

#include "links/RowFileImport.h"

#include <QList>
#include <QString>
#include <QStringList>

class CDataSourceBase;
class CDataSourceVL;
class CUDPSourceSensorItem;

struct SensorTemplateRow
{
    QString idText;
    QString name;
    QString description;
    QStringList elements;   // element names, element 0 first, at most 50

    bool operator==(const SensorTemplateRow&) const = default;
};

struct SensorTemplateFileContents
{
    QList<SensorTemplateRow> templates;
    int rowsRead = 0;   // lines read, the header included
    RowImportReport report;
};

namespace SensorTemplateFile {

// The header row: "SENSORID", "SENSORNAME", "SENSORDESC", "Val1" .. "Val12".
QStringList HeaderRow();
// The row of one template: ID text, name, description, its element names.
QStringList RowOf(const CUDPSourceSensorItem& item);
SensorTemplateRow TemplateOf(const CUDPSourceSensorItem& item);

// Writes the header and one row per template of the source, in list order. Throws
// CFileException; the old file stays when writing fails.
void Write(const QString& path, const CDataSourceBase& source);
// Reads a template file. Empty lines are passed over; a row of one field (no name),
// or an over-long line, is skipped and reported; a missing description is empty. A first row that is not the
// header (its first field "SENSORID", any case) is read as a template. An empty
// value field in a row gives an element without name (trailing empty fields give
// none); names past 50 are dropped and reported. Throws CFileException.
SensorTemplateFileContents Read(const QString& path);
// Appends one template per row through the source's add-sensor operation (new ids);
// in a UDP source the external id is the ID text's leading number. Returns how
// many were made.
int AddTemplates(CDataSourceBase& source, const QList<SensorTemplateRow>& rows);

// The user's side. Import: the source reads the file (ImportSensorItems), a
// file error or skipped rows are shown. Returns the lines read, 0 when the file
// could not be read.
int ImportFile(CDataSourceBase& source, const QString& path);
// Asks for a file and imports it; 0 when the user cancelled.
int ImportWithChooser(CDataSourceBase& source);
// Asks for a file name, asks before overwriting, writes the file and says how many
// templates it holds. False when cancelled or failed (the failure was shown).
bool ExportWithChooser(const CDataSourceBase& source);

// The same for a registry entry (the source pane's and the canvas's commands); an
// entry that is null or of no source kind does nothing (0, false).
int ImportWithChooser(CDataSourceVL* entry);
bool ExportWithChooser(CDataSourceVL* entry);

} // namespace SensorTemplateFile
