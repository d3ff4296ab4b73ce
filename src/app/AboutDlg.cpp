/*
 * Lays out an information box on a three-column grid and fills its version field from the
 * application class, which also registers that same text with Qt at startup.
 */
#include "app/AboutDlg.h"

#include "app/bvxlinkApp.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Varnhold Vistrel"));
    auto* layout = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/vistrel/icons/vistrel.svg")).pixmap(48, 48));
    // The icon covers rows 0 and 1 of column 0; the title spans columns 1 and 2 beside it, and the
    // version label and field split those columns one row below.
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("Varnhold Vistrel"), this), 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Version:"), this), 1, 1);
    m_editVersion = new QLineEdit(this);
    m_editVersion->setObjectName(QStringLiteral("editVersion"));
    m_editVersion->setReadOnly(true);
    m_editVersion->setText(CbvxlinkApp::ProductVersion());
    layout->addWidget(m_editVersion, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 3);
}

QString CAboutDlg::VersionText() const
{
    return m_editVersion->text();
}
