#pragma once
// "View Properties": a display tab's name, background colour and background picture.
// OK writes the name and colour into the tab; the picture is the caller's to set,
// from UseImage, ImagePath, ImageTitle and ImageExtension. Cancel changes nothing.

#include "platform/Color.h"

#include <QDialog>

class CDisplayTab;
class CGraphic;

namespace Ui {
class dlgTabProperties;
}

class CdlgTabProperties : public QDialog
{
    Q_OBJECT
public:
    // background: the tab's current picture or null; with one, the dialog starts
    // with the picture switch on and its file.
    CdlgTabProperties(CDisplayTab& tab, const CGraphic* background, QWidget* parent = nullptr);
    ~CdlgTabProperties() override;

    bool UseImage() const { return m_bUseImage; }
    QString ImagePath() const { return m_strImagePath; }
    QString ImageTitle() const { return m_strImageTitle; }
    QString ImageExtension() const { return m_strImageExt; }
    bool ImageChosen() const { return m_bImageChosen; }
    COLORREF ChosenColor() const { return m_crChosen; }

    // What a change of the colour button does (the button opens the colour chooser).
    void SetChosenColor(COLORREF colour);
    // "Browse...": the file chooser; a chosen existing file becomes the picture.
    void Browse();

    static QString PictureFilter();
    static QString MissingImageText(const QString& path);

public Q_SLOTS:
    void accept() override;

private:
    void TakeImagePath(const QString& path);
    void UpdateControls();
    bool ImageEditNamesFile() const;

    CDisplayTab& m_tab;
    COLORREF m_crChosen;
    bool m_bUseImage = false;
    bool m_bImageChosen = false;
    QString m_strImagePath;
    QString m_strImageTitle;
    QString m_strImageExt;
    Ui::dlgTabProperties* m_ui;
};
