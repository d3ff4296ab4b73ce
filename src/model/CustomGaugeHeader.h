#pragma once
// The head of a ".vlcg" custom gauge file: the numbers and texts before the
// component's own record.

#include <QString>

class CArchive;

namespace vx {

struct CustomGaugeHeader
{
    static constexpr qint32 kFormat = 210;
    static constexpr qint32 kSecond = 100;
    static QString ExtraText() { return QStringLiteral("Extra string!"); }

    qint32 format = kFormat;
    qint32 second = kSecond;
    QString description;
    QString extra = ExtraText();
    qint32 category = 0;
};

void StoreCustomGaugeHeader(CArchive& ar, const CustomGaugeHeader& header);
// Throws CArchiveException when the file ends early.
CustomGaugeHeader LoadCustomGaugeHeader(CArchive& ar);
// The header of a file; false when it cannot be opened or read.
// True for a regular file (or a link to one): gauge files are read only from those.
bool IsRegularFile(const QString& path);
bool ReadCustomGaugeHeader(const QString& path, CustomGaugeHeader& header);

} // namespace vx
