#pragma once
// What the importers of row files (sensor templates, command lists) share: reading
// every row of a file before anything is changed, and the one message that tells
// the user which rows were skipped.

#include <QString>
#include <QStringList>
#include <functional>

// Rows an import could not use, counted while the file is read.
struct RowImportReport
{
    int badRows = 0;        // rows skipped as malformed
    int firstBadLine = 0;   // line number (from 1) of the first of them; 0 when none
    int cutRows = 0;        // rows taken, but with fields beyond a limit dropped
    int firstCutLine = 0;

    void Bad(int line);
    void Cut(int line);
    bool Clean() const { return badRows == 0 && cutRows == 0; }
    // The message naming the file and the first bad line; empty when the file was clean.
    QString Message(const QString& path) const;
};

// Reads the file's rows in order, handing each with its line number (from 1) to
// `row`; a line cut for its length is reported through `report` and not handed on.
// Returns the number of lines read. Throws CFileException when the file cannot be
// opened or read.
int ReadAllRows(const QString& path, RowImportReport& report,
                const std::function<void(int line, const QStringList& fields)>& row);
// The same, also telling whether each row's last field was quoted.
int ReadAllRows(const QString& path, RowImportReport& report,
                const std::function<void(int line, const QStringList& fields, bool lastQuoted)>& row);
