#pragma once
// A file that cannot be opened, read or written. Thrown by the file classes whose
// callers expect an exception rather than a result.

#include <QString>
#include <stdexcept>

class CFileException : public std::runtime_error
{
public:
    enum Cause { none = 0, generic, fileNotFound, accessDenied, readError, writeError };
    CFileException(Cause cause, const QString& fileName, const QString& detail);

    Cause m_cause;
    QString m_strFileName;
    QString Message() const { return QString::fromUtf8(what()); }
};
