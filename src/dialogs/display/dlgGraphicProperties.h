#pragma once
// The property dialog of shape graphics (rectangle, ellipse). It keeps what is
// edited and writes the graphic only on OK; the graphic's name travels in m_strName.

#include "platform/Color.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CGraphic;

namespace Ui {
class dlgGraphicProperties;
} // namespace Ui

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
