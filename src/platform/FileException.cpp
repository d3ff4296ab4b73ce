/*
 * Joins file name and detail into UTF-8 text, which Message() decodes back.
 */
#include "platform/FileException.h"

CFileException::CFileException(Cause cause, const QString& fileName, const QString& detail)
    : std::runtime_error(QStringLiteral("%1: %2").arg(fileName, detail).toStdString()), m_cause(cause), m_strFileName(fileName)
{
}
