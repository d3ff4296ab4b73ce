#include "display/PictureFile.h"

#include "drawing/PngImage.h"
#include "platform/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>
#include <mutex>
#include <vector>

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
    if (size.isValid() && (size.width() > kMaxPixelSide || size.height() > kMaxPixelSide)) {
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

// Pictures in use, shared by every graphic and button that names the same file
// (QImage shares its pixels), so a picture named eight times is decoded and held
// once. An entry no one holds any more is dropped; a file changed on disk since is
// read again.
struct SharedPicture
{
    QString file;   // canonical path
    qint64 size = 0;
    QDateTime modified;
    QImage image;
};

std::mutex& PicturesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<SharedPicture>& Pictures()
{
    static std::vector<SharedPicture> pictures;
    return pictures;
}

void DropUnusedPictures()
{
    auto& pictures = Pictures();
    std::erase_if(pictures, [](const SharedPicture& p) { return p.image.isDetached(); });
}

QImage SharedPictureOf(const QString& file, QString& why)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return ReadPictureFile(file, why);
    {
        std::lock_guard lock(PicturesLock());
        DropUnusedPictures();
        for (const SharedPicture& p : Pictures())
            if (p.file == canonical && p.size == info.size() && p.modified == info.lastModified())
                return p.image;
    }
    // read outside the lock: a large picture must not hold up the others
    QImage image = ReadPictureFile(file, why);
    if (image.isNull())
        return image;
    std::lock_guard lock(PicturesLock());
    for (const SharedPicture& p : Pictures())
        if (p.file == canonical && p.size == info.size() && p.modified == info.lastModified())
            return p.image;
    Pictures().push_back(SharedPicture{canonical, info.size(), info.lastModified(), image});
    return image;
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
    QImage image = SharedPictureOf(file, reason);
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
