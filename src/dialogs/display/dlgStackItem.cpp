/*
 * Shows one row's settings in edit fields and check boxes and writes them back to the public
 * members on OK, where the caller reads them.
 */
#include "dialogs/display/dlgStackItem.h"

#include "platform/Numbers.h"

#include "ui_dlgStackItem.h"

CdlgStackItem::CdlgStackItem(const QString& elementName, const StackRowSettings& settings, QWidget* parent)
    : QDialog(parent), m_strName(elementName), m_settings(settings), m_ui(new Ui::dlgStackItem)
{
    m_ui->setupUi(this);
    m_ui->c1005->setText(vx::Format("%d", m_settings.companionId));
    m_ui->c1095->setText(m_strName);
    m_ui->c1009->setText(m_settings.units);
    m_ui->c1038->setChecked(m_settings.showCompanionId);
    m_ui->c1039->setChecked(m_settings.showCompanionName);
    m_ui->c1127->setChecked(m_settings.showUnits);
    // setChecked does not emit clicked, so the first state of the units edit is set by hand; the
    // connection below follows the user's clicks.
    m_ui->c1009->setEnabled(m_settings.showUnits);
    connect(m_ui->c1127, &QCheckBox::clicked, m_ui->c1009, &QLineEdit::setEnabled);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgStackItem::~CdlgStackItem()
{
    delete m_ui;
}

void CdlgStackItem::accept()
{
    m_settings.companionId = vx::ToInt(m_ui->c1005->text());
    // The units text is kept even when its box is off, so it is there again when units are
    // switched back on.
    m_settings.units = m_ui->c1009->text();
    m_settings.showCompanionId = m_ui->c1038->isChecked();
    m_settings.showCompanionName = m_ui->c1039->isChecked();
    m_settings.showUnits = m_ui->c1127->isChecked();
    m_strName = m_ui->c1095->text();
    QDialog::accept();
}
