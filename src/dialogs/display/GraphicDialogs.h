#pragma once
// The property dialogs of plain graphics: shapes (rectangle, ellipse), text and
// image. Each keeps what is edited in the dialog and writes the graphic only on
// OK; the graphic's name travels in the dialog's name string.

#include "platform/Color.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CGraphic;

namespace Ui {
class dlgGraphicProperties;
class dlgGraphicText;
class dlgImageProperties;
} // namespace Ui

// Their entries are those of PropertyDialogs.h.

class CdlgGraphicProperties : public QDialog
{
    Q_OBJECT
public:
    CdlgGraphicProperties(CGraphic* graphic, const QString& name, QWidget* parent = nullptr);
    ~CdlgGraphicProperties() override;

    QString m_strName;
    bool m_bHorizontal = false;
    COLORREF m_crFill = 0;
    COLORREF m_crLine = 0;

public Q_SLOTS:
    void accept() override;

private:
    void ShowDirection(bool enabled);
    CGraphic* m_pGraphic;
    Ui::dlgGraphicProperties* m_ui;
};

class CdlgGraphicText : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 300;
    static constexpr int kPreviewHeight = 60;

    CdlgGraphicText(CGraphic* graphic, const QString& name, QWidget* parent = nullptr);
    ~CdlgGraphicText() override;

    const QImage& Preview() const { return m_preview; }

    QString m_strName;
    QString m_strFace;
    bool m_bBold = false;
    bool m_bMultiLine = false;
    COLORREF m_crText = 0;
    QString m_strText;
    int m_nSize = 10;

public Q_SLOTS:
    void accept() override;

private:
    void Refresh();
    void DrawPreview();
    CGraphic* m_pGraphic;
    QImage m_preview;
    Ui::dlgGraphicText* m_ui;
};

class CdlgImageProperties : public QDialog
{
    Q_OBJECT
public:
    // The picture shown first is the current one (path, file title, extension).
    CdlgImageProperties(const QString& path, const QString& title, const QString& extension, const QString& name,
                        QWidget* parent = nullptr);
    ~CdlgImageProperties() override;

    QString m_strName;
    QString m_strPath;
    QString m_strTitle;
    QString m_strExtension;

public Q_SLOTS:
    void accept() override;

private:
    Ui::dlgImageProperties* m_ui;
};
