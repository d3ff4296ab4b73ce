/*
 * Reads an image button's two pictures from disk, archives their file names and copies the files
 * out for export. The loaders share LoadFace, which fills one face and sets the image rectangle,
 * so that rectangle belongs to the face loaded last. The archive carries no pixels, so the loaders
 * have to run after a record is read.
 */
#include "display/GraphicButton.h"

#include "display/PictureFile.h"
#include "display/RecordFields.h"
#include "platform/UiServices.h"

void CGraphicButton::Serialize(CArchive& ar)
{
    vx::Exchange(ar, m_normal.nImageType, m_pressed.nImageType, m_nReserved, m_normal.strPath, m_pressed.strPath,
                 m_strThirdPath, m_normal.strName, m_pressed.strName, m_strThirdName, m_normal.strExt, m_pressed.strExt,
                 m_strThirdExt, m_rcStored, m_strReservedText);
}

int CGraphicButton::LoadFace(ButtonFace& face, const QString& path, const QString& name, const QString& extension)
{
    // The strings are left alone until the file is found: callers may pass the face's own strings
    // by reference, and clearing them here would wipe the arguments.
    face.nImageType = vx::PICTURE_NONE;
    face.image = QImage();
    QString found;
    const int result = vx::LocatePicture(path, name, extension, &found);
    face.bMissing = result == 0;
    if (result == 0)
        return 0;
    face.strPath = path;
    face.strName = name;
    face.strExt = extension;
    face.nImageType = vx::PictureTypeOf(extension);
    QString why;
    face.image = vx::ReadPicture(found, &why);
    // An unreadable file also returns 0, but bMissing is already false and the type is set, so
    // ExportImageFiles still copies that file.
    if (face.image.isNull()) {
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("The picture %1 could not be read: %2.").arg(found, why));
        return 0;
    }
    m_rcImage = RECT{0, 0, face.image.width(), face.image.height()};
    m_rcStored = m_rcImage;
    return result;
}

int CGraphicButton::LoadNormalImage(const QString& path, const QString& name, const QString& extension)
{
    return LoadFace(m_normal, path, name, extension);
}

int CGraphicButton::LoadPressedImage(const QString& path, const QString& name, const QString& extension)
{
    return LoadFace(m_pressed, path, name, extension);
}

int CGraphicButton::ExportImageFiles(const QString& folder, QStringList* notWritten) const
{
    static const char kMissing[] = "The image: %s could not be found. Please search your system and place this file in "
                                   "the console export directory when complete. Exporting will continue...";
    int copied = 0;
    for (const ButtonFace* face : {&m_normal, &m_pressed}) {
        if (!face->bMissing)
            copied += vx::ExportPicture(folder, face->strPath, face->strName, face->strExt, kMissing, notWritten) ? 1 : 0;
    }
    return copied;
}
