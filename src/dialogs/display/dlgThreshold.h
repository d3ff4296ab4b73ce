#pragma once
// One threshold value of the ranged-value window.

#include <QDialog>

namespace Ui {
class dlgThreshold;
} // namespace Ui

class CdlgThreshold : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgThreshold(double value, QWidget* parent = nullptr);
    ~CdlgThreshold() override;
    double m_dValue;

public Q_SLOTS:
    void accept() override;

private:
    Ui::dlgThreshold* m_ui;
};
