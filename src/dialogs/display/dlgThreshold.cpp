/*
 * Asks for one number and keeps it in m_dValue, which changes only on OK.
 */
#include "dialogs/display/dlgThreshold.h"

#include "platform/Numbers.h"

#include "ui_dlgThreshold.h"

CdlgThreshold::CdlgThreshold(double value, QWidget* parent)
    : QDialog(parent), m_dValue(value), m_ui(new Ui::dlgThreshold)
{
    m_ui->setupUi(this);
    // Two decimals are shown and read back, so 1.239 appears as 1.24 and an unedited OK returns
    // 1.24.
    m_ui->c1171->setText(vx::Format("%0.2f", m_dValue));
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgThreshold::~CdlgThreshold()
{
    delete m_ui;
}

void CdlgThreshold::accept()
{
    m_dValue = vx::ToDouble(m_ui->c1171->text());
    QDialog::accept();
}
