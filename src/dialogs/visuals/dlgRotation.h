#pragma once
// "Rotation": the whole degrees a path is turned by, clockwise on the screen;
// negative angles turn it the other way.

#include <QDialog>

namespace Ui {
class dlgRotation;
}

class CdlgRotation : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgRotation(int degrees, QWidget* parent = nullptr);
    ~CdlgRotation() override;

    int Degrees() const { return m_nDegrees; }

public Q_SLOTS:
    void accept() override;

private:
    int m_nDegrees;
    Ui::dlgRotation* m_ui;
};
