#include "display/PictureFile.h"

#include "drawing/PngImage.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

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

// The picture shrunk to fit (each side, never enlarged); an invalid fit takes it whole.
// A PNG is shrunk while its rows are read, another kind by its reader's own scaled
// decode, so the whole picture is not held first.
QImage ReadPictureFile(const QString& file, QString& why, QSize fit = QSize(), const std::atomic<bool>* stop = nullptr,
                       bool anySide = false)
{
    // a PNG is read row by row into the picture, whole or shrunk, never held twice
    if (IsPngFile(file))
        return ReadPngFitted(file, fit.isValid() ? fit : QSize(kMaxPixelSide, kMaxPixelSide), &why, stop);
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // a damaged header must not ask for a huge buffer; a picture shrunk as it is read,
    // or a map's world, may be larger, up to the reader's allocation limit
    const QSize size = reader.size();
    const bool shrunk = fit.isValid() && size.isValid() && (fit.width() < size.width() || fit.height() < size.height());
    if (size.isValid() && !shrunk && !anySide && (size.width() > kMaxPixelSide || size.height() > kMaxPixelSide)) {
        why = QStringLiteral("the picture is too large");
        return QImage();
    }
    if (shrunk)
        reader.setScaledSize(QSize(qBound(1, fit.width(), size.width()), qBound(1, fit.height(), size.height())));
    if (shrunk || anySide)
        reader.setAllocationLimit(int((kMaxShrunkPngPixels * 4) >> 20) + 1);
    QImage image = reader.read();
    if (image.isNull()) {
        why = reader.errorString();
        return image;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);   // in place where the depth allows
    return image;
}

// The size a picture of that natural size is decoded at for a drawn size.
QSize DecodedSize(QSize natural, QSize drawn)
{
    if (!natural.isValid())
        return drawn;
    if (!drawn.isValid() || drawn.isEmpty())
        return natural;
    return QSize(qBound(1, drawn.width(), natural.width()), qBound(1, drawn.height(), natural.height()));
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
    QSize decoded;  // the size it was decoded at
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

// Pictures refused for the budget and not named in a message yet (PicturesLock).
QStringList& OverBudget()
{
    static QStringList names;
    return names;
}
bool g_reportQueued = false;   // PicturesLock
std::atomic<qint64> g_budget{kPictureBudgetBytes};

void DropUnusedPictures()
{
    auto& pictures = Pictures();
    std::erase_if(pictures, [](const SharedPicture& p) { return p.image.isDetached(); });
}

qint64 HeldBytes()
{
    qint64 bytes = 0;
    for (const SharedPicture& p : Pictures())
        bytes += p.image.sizeInBytes();
    return bytes;
}

const SharedPicture* Find(const QString& canonical, const QFileInfo& info, QSize decoded)
{
    for (const SharedPicture& p : Pictures())
        if (p.file == canonical && p.size == info.size() && p.modified == info.lastModified() && p.decoded == decoded)
            return &p;
    return nullptr;
}

// Notes a refusal; the first of a run queues the one message that names them all.
void NoteOverBudget(const QString& file)
{
    if (!OverBudget().contains(file))
        OverBudget() << file;
    if (g_reportQueued || !QCoreApplication::instance())
        return;
    g_reportQueued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ReportPicturesOverBudget(); }, Qt::QueuedConnection);
}

QImage SharedPictureOf(const QString& file, QString& why, QSize drawn, bool& overBudget)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    const QSize natural = PictureSize(file);
    const QSize decoded = DecodedSize(natural, drawn);
    const QSize fit = decoded != natural ? decoded : QSize();
    if (canonical.isEmpty())
        return ReadPictureFile(file, why, fit);
    {
        std::lock_guard lock(PicturesLock());
        DropUnusedPictures();
        if (const SharedPicture* p = Find(canonical, info, decoded))
            return p->image;
        // the header's size says what the decode will hold: a picture that would pass
        // the budget is not decoded at all
        if (decoded.isValid() && HeldBytes() + qint64(decoded.width()) * decoded.height() * 4 > g_budget.load()) {
            why = QStringLiteral("the pictures would pass the memory kept for pictures");
            overBudget = true;
            NoteOverBudget(file);
            return QImage();
        }
    }
    // read outside the lock: a large picture must not hold up the others
    QImage image = ReadPictureFile(file, why, fit);
    if (image.isNull())
        return image;
    std::lock_guard lock(PicturesLock());
    if (const SharedPicture* p = Find(canonical, info, decoded))
        return p->image;
    Pictures().push_back(SharedPicture{canonical, info.size(), info.lastModified(), decoded, image});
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

QImage ReadPicture(const QString& file, QString* why, QSize drawn, bool* overBudget)
{
    QString reason;
    bool refused = false;
    QImage image = SharedPictureOf(file, reason, drawn, refused);
    if (image.isNull() && why)
        *why = reason.isEmpty() ? QStringLiteral("not a picture this program reads") : reason;
    if (overBudget)
        *overBudget = refused;
    return image;
}

qint64 PictureBudgetBytes()
{
    return g_budget.load();
}

qint64 SetPictureBudgetBytes(qint64 bytes)
{
    return g_budget.exchange(bytes);
}

QImage DecodePicture(const QString& file, QSize fit, QString& why, const std::atomic<bool>* stop)
{
    return ReadPictureFile(file, why, fit, stop, true);
}

QSize PictureSize(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

qint64 PictureBytesHeld()
{
    std::lock_guard lock(PicturesLock());
    DropUnusedPictures();
    return HeldBytes();
}

void ReportPicturesOverBudget()
{
    QStringList names;
    {
        std::lock_guard lock(PicturesLock());
        g_reportQueued = false;
        names.swap(OverBudget());
    }
    if (names.isEmpty())
        return;
    MessageBox(QStringLiteral("These pictures were not loaded: together with the pictures already shown they need "
                              "more than %1 MB. They show as their outline:\n%2")
                   .arg(g_budget.load() >> 20)
                   .arg(names.join(QLatin1Char('\n'))),
               MB_ICONWARNING);
}

bool ExportPicture(const QString& folder, const QString& path, const QString& name, const QString& extension,
                   const char* missingWarning, QStringList* notWritten)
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
    if (ReadPictureFile(source, why, QSize(64, 64)).isNull()) {
        WriteOutput(OUTPUT_DESIGN, QStringLiteral("The file %1 is not a picture and was not exported.").arg(source));
        return false;
    }
    const QString destination = QDir(folder).filePath(fileName);
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return true;
    QFile::remove(destination);
    if (QFile::copy(source, destination))
        return true;
    if (notWritten)
        notWritten->append(fileName);
    return false;
}

} // namespace vx
