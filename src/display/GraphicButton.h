#pragma once
// The two faces of an image button (an output window of kind 6): a picture for
// the normal state and one for the pressed state, each read from a file the user
// chose. The window owns it, archives it inside its own record and draws it.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QString>
#include <QStringList>

class CArchive;

// One face: its file and, once loaded, its picture.
struct ButtonFace
{
    QString strPath;
    QString strName;
    QString strExt;
    QImage image;          // premultiplied; null when none
    qint32 nImageType = 0; // 0 none or another extension, 1 JPEG, 2 PNG, 3 GIF, 4 BMP
    bool bMissing = true;  // the last load found no file
};

class CGraphicButton : public CNode
{
public:
    CGraphicButton() = default;

    void Serialize(CArchive& ar);

    // 0 not loaded, 1 from the path, 2 from "<name>.<extension>".
    int LoadNormalImage(const QString& path, const QString& name, const QString& extension);
    int LoadPressedImage(const QString& path, const QString& name, const QString& extension);
    // Copies the faces found into the folder; the number copied.
    int ExportImageFiles(const QString& folder, QStringList* notWritten = nullptr) const;

    ButtonFace m_normal;
    ButtonFace m_pressed;
    QString m_strThirdPath;   // archived, not used
    QString m_strThirdName;
    QString m_strThirdExt;
    qint32 m_nReserved = 0;
    RECT m_rcImage;           // (0, 0, width, height) of the face loaded last
    RECT m_rcStored;          // copy of the image rectangle; archived
    QString m_strReservedText;

private:
    int LoadFace(ButtonFace& face, const QString& path, const QString& name, const QString& extension);
};
