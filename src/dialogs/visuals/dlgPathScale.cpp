/*
 * Shows a scale factor for editing and hands it back through Factor(). The value changes only in
 * accept(), so after a cancel it is still the one passed in.
 */
#include "dialogs/visuals/dlgPathScale.h"

#include "platform/Numbers.h"

#include <cmath>

#include "ui_dlgPathScale.h"

CdlgPathScale::CdlgPathScale(float factor, QWidget* parent)
    : QDialog(parent), m_fFactor(factor), m_ui(new Ui::dlgPathScale)
{
    m_ui->setupUi(this);
    m_ui->c1480->setText(vx::FormatFixed(double(factor), 2));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgPathScale::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgPathScale::~CdlgPathScale()
{
    delete m_ui;
}

void CdlgPathScale::accept()
{
    // text that is not a number gives 0, which collapses the path onto its centre
    const double factor = vx::ToDouble(m_ui->c1480->text());
    // Infinity and NaN are turned into 0 as well.
    m_fFactor = std::isfinite(factor) ? float(factor) : 0.0f;
    QDialog::accept();
}
