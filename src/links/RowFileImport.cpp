/*
 * Reads a row file once from start to end, passing usable rows to a callback and tallying
 * truncated ones in a RowImportReport. The callback may add its own entries to the same report,
 * and Message turns the tallies into text for the user.
 */
#include "links/RowFileImport.h"

#include "platform/CSVFile.h"

void RowImportReport::Bad(int line)
{
    // The old count is tested, so the first bad line is stored and later ones leave it alone.
    if (badRows++ == 0)
        firstBadLine = line;
}

void RowImportReport::Cut(int line)
{
    if (cutRows++ == 0)
        firstCutLine = line;
}

QString RowImportReport::Message(const QString& path) const
{
    QStringList parts;
    if (badRows > 0)
        parts << QStringLiteral("%1 row(s) of the file %2 could not be read and were skipped; the first is line %3.")
                     .arg(badRows)
                     .arg(path)
                     .arg(firstBadLine);
    if (cutRows > 0)
        parts << QStringLiteral("%1 row(s) of the file %2 held more values than can be taken; the rest of each "
                                "was left out, the first at line %3.")
                     .arg(cutRows)
                     .arg(path)
                     .arg(firstCutLine);
    return parts.join(QStringLiteral("\r\n"));
}

int ReadAllRows(const QString& path, RowImportReport& report,
                const std::function<void(int line, const QStringList& fields)>& row)
{
    // The three-parameter lambda fits the other overload alone, so this call does not recurse.
    return ReadAllRows(path, report, [&row](int line, const QStringList& fields, bool) { row(line, fields); });
}

int ReadAllRows(const QString& path, RowImportReport& report,
                const std::function<void(int line, const QStringList& fields, bool lastQuoted)>& row)
{
    CCSVFile file(path, false);
    QStringList fields;
    int line = 0;
    while (file.ReadRow(fields)) {
        ++line;
        if (file.LastLineTruncated())
            report.Bad(line);
        else
            row(line, fields, file.LastFieldQuoted());
    }
    file.Close();
    return line;
}
