#include "dialogs/model/dlgProjectInfo.h"

#include "model/ModelLock.h"
#include "model/System.h"

#include "ui_dlgProjectInfo.h"

CdlgProjectInfo::CdlgProjectInfo(CSystem& system, QWidget* parent)
    : QDialog(parent), m_system(system), m_ui(new Ui::dlgProjectInfo)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(m_system.m_strName);
    m_ui->c1112->setPlainText(m_system.m_strDescription);
    // Tab goes on to the buttons
    m_ui->c1112->setTabChangesFocus(true);
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgProjectInfo::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgProjectInfo::~CdlgProjectInfo()
{
    delete m_ui;
}

void CdlgProjectInfo::accept()
{
    {
        // the overlay and the companion link read the name from other threads
        vx::ModelLocker lock(vx::ModelLock());
        m_system.m_strName = m_ui->c1001->text();
        m_system.m_strDescription = m_ui->c1112->toPlainText();
    }
    QDialog::accept();
}
