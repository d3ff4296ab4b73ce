#pragma once
// "Scale": the factor a path is scaled by (1.0 keeps it).

#include <QDialog>

namespace Ui {
class dlgPathScale;
}

class CdlgPathScale : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgPathScale(float factor, QWidget* parent = nullptr);
    ~CdlgPathScale() override;

    float Factor() const { return m_fFactor; }

public Q_SLOTS:
    void accept() override;

private:
    float m_fFactor;
    Ui::dlgPathScale* m_ui;
};
