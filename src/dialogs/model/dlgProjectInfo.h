#pragma once
// "Project Information": the system's name and description. OK writes both into the
// system model; Cancel leaves it as it was.

#include <QDialog>

class CSystem;

namespace Ui {
class dlgProjectInfo;
}

class CdlgProjectInfo : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgProjectInfo(CSystem& system, QWidget* parent = nullptr);
    ~CdlgProjectInfo() override;

public Q_SLOTS:
    void accept() override;

private:
    CSystem& m_system;
    Ui::dlgProjectInfo* m_ui;
};
