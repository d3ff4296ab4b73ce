/*
 * Lets the user edit an angle in whole degrees. Degrees() gives the starting angle until accept()
 * reads the box, so a cancel leaves it unchanged.
 */
#include "dialogs/visuals/dlgRotation.h"

#include "platform/Numbers.h"

#include <QIntValidator>

#include "ui_dlgRotation.h"

CdlgRotation::CdlgRotation(int degrees, QWidget* parent) : QDialog(parent), m_nDegrees(degrees), m_ui(new Ui::dlgRotation)
{
    m_ui->setupUi(this);
    // whole degrees, a sign allowed
    m_ui->c1479->setValidator(new QIntValidator(-36000, 36000, m_ui->c1479));
    m_ui->c1479->setText(QString::number(degrees));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgRotation::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgRotation::~CdlgRotation()
{
    delete m_ui;
}

void CdlgRotation::accept()
{
    // The angle is not reduced to one turn: 450 stays 450.
    m_nDegrees = vx::ToInt(m_ui->c1479->text());
    QDialog::accept();
}
