#pragma once
// Command list files: one command per row (external id, prefix, command text,
// description, and for data-value commands eight value names) appended to a UDP or
// serial command target. The first row is a header. The file is read whole and the
// user asked before any command is made, so a file that cannot be read, or a
// cancelled question, leaves the target as it was.

#include "links/RowFileImport.h"

#include <QList>
#include <QString>
#include <QStringList>

class CDataTargetBase;

struct CommandListRow
{
    QString externalId;
    QString prefix;
    QString text;          // empty: a data-value command
    QString description;
    QStringList valueNames;   // data-value commands: the eight slot names, empty for an unused slot
};

struct CommandListContents
{
    QList<CommandListRow> rows;
    int rowsRead = 0;   // lines read, the header included
    RowImportReport report;
};

namespace CommandListImport {

constexpr int kValueColumns = 8;
constexpr int kFirstValueField = 4;

// "..." and the last 10 characters of the command text.
QString NameOf(const QString& text);

// Reads a command list for a target of the kind (DataTargetKind). Line 1 and empty
// lines are passed over. Skipped and reported: rows of fewer than four fields; rows
// with an empty command text (data-value rows) with fewer than twelve fields for a
// UDP target, and always for a serial target; over-long lines. Throws CFileException.
CommandListContents Read(const QString& path, int targetKind);
// With replace, deletes the target's commands first; then appends one command per
// row (new ids, the import's fixed settings) and composes each with the target.
// Returns the number of commands the target holds afterwards.
int AddCommands(CDataTargetBase& target, const QList<CommandListRow>& rows, bool commaSeparated, bool replace);

// The user's side of "Import Commands...": chooses the file, reads it, reports
// skipped rows in one message, asks whether values are comma separated (Cancel
// imports nothing) and appends the commands. Returns the number of commands the
// target holds afterwards. The caller re-links the output windows and redraws.
int ImportWithChooser(CDataTargetBase& target, bool replace = false);

} // namespace CommandListImport
