#include "display/PictureFile.h"

#include "display/PngImage.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace vx {

namespace {

bool IsFile(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

// A file name from a project becomes a bare name inside the export folder: any folder
// part ("../", "/etc/", a drive) is dropped. Empty when nothing usable is left.
QString BareFileName(const QString& name)
{
    QString bare = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    bare.remove(QLatin1Char(':'));
    for (QChar& c : bare) {
        if (c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (bare.isEmpty() || bare == QStringLiteral(".") || bare == QStringLiteral(".."))
        return QString();
    return bare;
}

// Decided by the signature, so a PNG under another extension still goes through our reader.
bool IsPngFile(const QString& name)
{
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    QFile file(name);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray(kSignature, 8);
}

QImage ReadPictureFile(const QString& file, QString& why)
{
    if (IsPngFile(file)) {
        std::unique_ptr<PngImage, void (*)(PngImage*)> png(LoadPngFile(file, &why), FreePngImage);
        return png ? PngToImage(*png) : QImage();
    }
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // a damaged header must not ask for a huge buffer
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > qint64(16384) * 16384) {
        why = QStringLiteral("the picture is too large");
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        why = reader.errorString();
        return image;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

QImage ReadPicture(const QString& file, QString* why)
{
    QString reason;
    QImage image = ReadPictureFile(file, reason);
    if (image.isNull() && why)
        *why = reason.isEmpty() ? QStringLiteral("not a picture this program reads") : reason;
    return image;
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
    const QString fileName = BareFileName(name + QLatin1Char('.') + extension);
    if (fileName.isEmpty())
        return false;
    // a project must not smuggle other files (keys, documents) into the export
    QString why;
    if (ReadPictureFile(source, why).isNull()) {
        WriteOutput(OUTPUT_DESIGN, QStringLiteral("The file %1 is not a picture and was not exported.").arg(source));
        return false;
    }
    const QString destination = QDir(folder).filePath(fileName);
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return true;
    QFile::remove(destination);
    return QFile::copy(source, destination);
}

} // namespace vx
