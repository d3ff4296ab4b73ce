#include "display/PictureFile.h"

#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vx {

namespace {

bool IsFile(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

// A file name from a project may only name a file inside the export folder.
bool StaysInFolder(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QStringLiteral("..") && !name.startsWith(QStringLiteral(".."));
}

} // namespace

int LocatePicture(const QString& path, const QString& name, const QString& extension, QString* found)
{
    if (IsFile(path)) {
        *found = path;
        return 1;
    }
    if (name.isEmpty() || extension.isEmpty())
        return 0;
    const QString local = name + QLatin1Char('.') + extension;
    if (IsFile(local)) {
        *found = local;
        return 2;
    }
    return 0;
}

int PictureTypeOf(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == QStringLiteral("bmp"))
        return PICTURE_BMP;
    if (e == QStringLiteral("jpg"))
        return PICTURE_JPEG;
    if (e == QStringLiteral("gif"))
        return PICTURE_GIF;
    if (e == QStringLiteral("png"))
        return PICTURE_PNG;
    return PICTURE_NONE;
}

QImage ReadPicture(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // a damaged header must not ask for a huge buffer
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > qint64(16384) * 16384)
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ExportPicture(const QString& folder, const QString& path, const QString& name, const QString& extension,
                   const char* missingWarning)
{
    QString source;
    if (IsFile(path))
        source = path;
    else if (IsFile(name + QLatin1Char('.') + extension))
        source = name + QLatin1Char('.') + extension;
    if (source.size() < 2) {
        MessageBox(QString::fromUtf8(missingWarning).replace(QStringLiteral("%s"), name), MB_ICONWARNING);
        return false;
    }
    const QString fileName = name + QLatin1Char('.') + extension;
    if (!StaysInFolder(fileName))
        return false;
    const QString destination = QDir(folder).filePath(fileName);
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return true;
    QFile::remove(destination);
    return QFile::copy(source, destination);
}

} // namespace vx
