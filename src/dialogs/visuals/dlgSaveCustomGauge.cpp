/*
 * Collects a name and a description, which the caller reads back once the dialog has been
 * accepted.
 */
#include "dialogs/visuals/dlgSaveCustomGauge.h"

#include "platform/UiServices.h"

#include "ui_dlgSaveCustomGauge.h"

CdlgSaveCustomGauge::CdlgSaveCustomGauge(const QString& name, const QString& description, QWidget* parent)
    : QDialog(parent), m_strName(name), m_strDescription(description), m_ui(new Ui::dlgSaveCustomGauge)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(m_strName);
    m_ui->c1112->setPlainText(m_strDescription);
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSaveCustomGauge::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->c1210, &QPushButton::clicked, this, [] { vx::OpenHelpPage(QStringLiteral("vl_help_savecustomgauge")); });
}

CdlgSaveCustomGauge::~CdlgSaveCustomGauge()
{
    delete m_ui;
}

void CdlgSaveCustomGauge::accept()
{
    // The member is overwritten before the check, so after a refusal Name() is empty until a later
    // attempt succeeds.
    m_strName = m_ui->c1001->text();
    if (m_strName.isEmpty()) {
        vx::MessageBox(QStringLiteral("A name must be provided for the custom gauge. Please enter a name and select Save."));
        return;
    }
    // Read only once the name has passed, so a refused attempt leaves Description() as it was.
    m_strDescription = m_ui->c1112->toPlainText();
    QDialog::accept();
}
