#include "display/PictureFile.h"

#include "drawing/PngImage.h"
#include "platform/ProjectFiles.h"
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

std::atomic<qint64> g_budget{kPictureBudgetBytes};

// Decided by the signature, so a PNG under another extension still goes through our reader.
bool IsPngFile(const QString& name)
{
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    QFile file(name);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray(kSignature, 8);
}

// What a picture's header tells before it is decoded: its natural size, and whether
// its reader must decode it whole to give it at any size (no scaled decode: GIF, BMP).
struct PictureHeader
{
    QSize size;
    bool decodedWhole = false;
};

PictureHeader ReadHeader(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    PictureHeader header{reader.size(), false};
    if (!IsPngFile(file))
        header.decodedWhole = !reader.supportsOption(QImageIOHandler::ScaledSize);
    return header;
}

qint64 PixelBytes(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

const QString kPastBudget = QStringLiteral("the pictures would pass the memory kept for pictures");

// A picture whose reader decodes it whole, read whole: refused before its decode when
// that alone would pass the budget, so a small header never costs a huge buffer.
QImage ReadWholePicture(const QString& file, QString& why)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    if (PixelBytes(reader.size()) > g_budget.load()) {
        why = kPastBudget;
        return QImage();
    }
    // a header that lies about the size still cannot ask for more
    reader.setAllocationLimit(int(g_budget.load() >> 20) + 1);
    QImage image = reader.read();
    if (image.isNull())
        why = reader.errorString();
    return image;
}

// The picture shrunk to fit (each side, never enlarged); an invalid fit takes it whole.
// A PNG is shrunk while its rows are read, another kind by its reader's own scaled
// decode, so the whole picture is not held first; a kind without one is decoded whole
// and only within the budget.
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
    if (!reader.supportsOption(QImageIOHandler::ScaledSize)) {
        QImage whole = ReadWholePicture(file, why);
        if (whole.isNull() || !shrunk) {
            whole.convertTo(QImage::Format_ARGB32_Premultiplied);
            return whole;
        }
        return ShrinkPicture(whole, fit);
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

// A picture decoded whole (its reader has no scaled decode) is kept after its first
// use, so the graphics that show it at other sizes are made from it rather than from a
// decode each. It goes when the event loop runs again (a project read is over) or when
// the memory it holds is wanted for another decode (PicturesLock).
struct WholePicture
{
    QString file;   // canonical path
    qint64 size = 0;
    QDateTime modified;
    QImage image;
};
WholePicture g_whole;
bool g_wholeDropQueued = false;
qint64 g_decoding = 0;   // bytes the decodes under way hold

bool IsKeptWhole(const QString& canonical, const QFileInfo& info)
{
    return !g_whole.image.isNull() && g_whole.file == canonical && g_whole.size == info.size()
           && g_whole.modified == info.lastModified();
}

void DropKeptWhole()
{
    std::lock_guard lock(PicturesLock());
    g_whole = WholePicture();
    g_wholeDropQueued = false;
}

void KeepWhole(const QString& canonical, const QFileInfo& info, const QImage& whole)
{
    g_whole = WholePicture{canonical, info.size(), info.lastModified(), whole};
    if (g_wholeDropQueued || !QCoreApplication::instance())
        return;
    g_wholeDropQueued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { DropKeptWhole(); }, Qt::QueuedConnection);
}

// The picture at the decoded size from its whole decode.
QImage FromWhole(QImage& whole, QSize decoded)
{
    if (whole.size() != decoded)
        return ShrinkPicture(whole, decoded);
    whole.convertTo(QImage::Format_ARGB32_Premultiplied);   // in place where the depth allows
    return whole;
}

QImage SharedPictureOf(const QString& file, QString& why, QSize drawn, bool& overBudget)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    const PictureHeader header = ReadHeader(file);
    const QSize natural = header.size;
    const QSize decoded = DecodedSize(natural, drawn);
    const QSize fit = decoded != natural ? decoded : QSize();
    if (canonical.isEmpty())
        return ReadPictureFile(file, why, fit);
    QImage whole;
    qint64 cost = 0;
    {
        std::lock_guard lock(PicturesLock());
        DropUnusedPictures();
        if (const SharedPicture* p = Find(canonical, info, decoded))
            return p->image;
        // the header's size says what the decode will hold (the whole picture for a
        // reader without scaled decode): a picture that would pass the budget is not
        // decoded at all; a picture kept whole gives way first
        const bool kept = header.decodedWhole && IsKeptWhole(canonical, info);
        if (kept)
            whole = g_whole.image;
        // (a picture decoded whole and shrunk holds both while it is shrunk)
        const bool shrinksWhole = header.decodedWhole && !kept && decoded != natural;
        cost = PixelBytes(decoded) + (shrinksWhole ? PixelBytes(natural) : 0);
        const auto passes = [&] {
            return decoded.isValid() && HeldBytes() + g_decoding + cost + g_whole.image.sizeInBytes() > g_budget.load();
        };
        if (passes() && !kept)
            g_whole = WholePicture();
        if (passes()) {
            why = kPastBudget;
            overBudget = true;
            NoteOverBudget(file);
            return QImage();
        }
        g_decoding += cost;
    }
    // read outside the lock: a large picture must not hold up the others
    QImage image;
    if (header.decodedWhole) {
        if (whole.isNull())
            whole = ReadWholePicture(file, why);
        if (!whole.isNull())
            image = FromWhole(whole, decoded);
        // one shown whole is shared as it is: its other sizes need no copy kept
        if (decoded == natural)
            whole = QImage();
    } else {
        image = ReadPictureFile(file, why, fit);
    }
    std::lock_guard lock(PicturesLock());
    g_decoding -= cost;
    if (header.decodedWhole && !whole.isNull())
        KeepWhole(canonical, info, whole);
    whole = QImage();
    if (image.isNull())
        return image;
    if (const SharedPicture* p = Find(canonical, info, decoded))
        return p->image;
    Pictures().push_back(SharedPicture{canonical, info.size(), info.lastModified(), decoded, image});
    return image;
}

} // namespace

int LocatePicture(const QString& path, const QString& name, const QString& extension, QString* found)
{
    const QString fileName = name.isEmpty() || extension.isEmpty() ? QString() : name + QLatin1Char('.') + extension;
    // a project moved or copied with its pictures finds them beside it, as its replay files
    const QString beside = ResolveAgainstProject(path, fileName, ProjectFolder());
    if (QDir::isRelativePath(path) && IsFile(beside)) {
        *found = beside;
        return 1;
    }
    if (IsFile(path)) {
        *found = path;
        return 1;
    }
    if (fileName.isEmpty())
        return 0;
    for (const QString& candidate : {fileName, beside}) {
        if (IsFile(candidate)) {
            *found = candidate;
            return 2;
        }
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
    return ReadHeader(file).size;
}

qint64 PictureDecodeBytes(const QString& file, QSize fit)
{
    const PictureHeader header = ReadHeader(file);
    if (!header.size.isValid())
        return -1;
    return PixelBytes(header.decodedWhole || !fit.isValid() ? header.size : DecodedSize(header.size, fit));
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
    LocatePicture(path, name, extension, &source);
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
