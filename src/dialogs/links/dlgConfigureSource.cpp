/*
 * Edits a copy of a UDP source's settings. The prefix switch, the data format and the key choice
 * go into the copy as they are clicked; the texts, the port and the multi-sensor box are read in
 * accept. Cancel does not take back what was clicked, so the caller may use the copy only after
 * OK.
 */
#include "dialogs/links/dlgConfigureSource.h"

#include "dialogs/links/WizardFrame.h"

#include "ui_dlgConfigureSource.h"

#include <QRegularExpressionValidator>

CdlgConfigureSource::CdlgConfigureSource(const UdpSourceSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_ui(new Ui::dlgConfigureSource)
{
    m_ui->setupUi(this);
    m_ui->c1008->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_ui->c1001->setText(m_settings.name);
    m_ui->c1003->setText(m_settings.description);
    m_ui->c1128->setText(m_settings.address);
    m_ui->c1008->setText(QString::number(m_settings.port));
    m_ui->c1121->setText(m_settings.prefix);
    m_ui->c1132->setChecked(m_settings.usePrefix);
    // The handler below repeats this on each click, so the prefix can be edited only while it is
    // in use.
    m_ui->c1121->setEnabled(m_settings.usePrefix);
    m_ui->c1006->setChecked(m_settings.multiSensor);
    (m_settings.commaDelimited ? m_ui->c522 : m_ui->c521)->setChecked(true);
    // string ids are not told apart from none once stored
    (m_settings.keyIsExternalId ? m_ui->c525 : m_ui->c523)->setChecked(true);

    connect(m_ui->c1132, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.usePrefix = on;
        m_ui->c1121->setEnabled(on);
    });
    connect(m_ui->c521, &QRadioButton::clicked, this, [this] { m_settings.commaDelimited = false; });
    connect(m_ui->c522, &QRadioButton::clicked, this, [this] { m_settings.commaDelimited = true; });
    // This choice and the next store the same flag, so a dialog opened again after either one
    // shows c523 checked.
    connect(m_ui->c523, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = false; });
    connect(m_ui->c524, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = false; });
    connect(m_ui->c525, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = true; });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgConfigureSource::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgConfigureSource::~CdlgConfigureSource()
{
    delete m_ui;
}

void CdlgConfigureSource::accept()
{
    m_settings.name = m_ui->c1001->text();
    m_settings.description = m_ui->c1003->text();
    m_settings.address = m_ui->c1128->text();
    // Must be read before the prefix, because it decides whether the edit's text is taken. When it
    // is off, the prefix stored earlier stays in the settings.
    m_settings.usePrefix = m_ui->c1132->isChecked();
    m_settings.multiSensor = m_ui->c1006->isChecked();
    // the edit holds at most the 31 characters of the source's prefix field
    if (m_settings.usePrefix)
        m_settings.prefix = m_ui->c1121->text();
    m_settings.port = PortFromText(m_ui->c1008->text());
    QDialog::accept();
}
