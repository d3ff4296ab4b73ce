#include "model/CustomGaugeHeader.h"

#include "platform/Archive.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

void StoreCustomGaugeHeader(CArchive& ar, const CustomGaugeHeader& header)
{
    ar << header.format << QString() << header.second << header.description << header.extra << header.category;
}

CustomGaugeHeader LoadCustomGaugeHeader(CArchive& ar)
{
    CustomGaugeHeader header;
    header.format = ar.ReadInt();
    ar.ReadString();   // reserved
    header.second = ar.ReadInt();
    header.description = ar.ReadString();
    header.extra = ar.ReadString();
    header.category = ar.ReadInt();
    return header;
}

bool IsRegularFile(const QString& path)
{
    // not a FIFO, socket or device: opening or reading one may wait for ever
    return QFileInfo(path).isFile();
}

bool ReadCustomGaugeHeader(const QString& path, CustomGaugeHeader& header)
{
    QFile file(path);
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return false;
    // the header is small; a damaged text length must not make us read the whole file
    CArchive ar(file.read(64 * 1024));
    try {
        header = LoadCustomGaugeHeader(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace vx
