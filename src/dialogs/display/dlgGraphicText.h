#pragma once
// The property dialog of text graphics, with a preview of the text. It writes the
// graphic only on OK; the graphic's name travels in m_strName.

#include "platform/Color.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CGraphic;

namespace Ui {
class dlgGraphicText;
} // namespace Ui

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
