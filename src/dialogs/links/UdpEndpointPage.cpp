/*
 * Fills the endpoint page for one kind of system, working that kind into three labels, and ties
 * the local-system box to the address edit.
 */
#include "dialogs/links/UdpEndpointPage.h"

#include "ui_UdpEndpointPage.h"

#include <QRegularExpressionValidator>

void SetUpEndpointPage(Ui::UdpEndpointPage& ui, QWidget* page, const QString& intro, const QString& kind)
{
    ui.setupUi(page);
    ui.intro->setText(intro);
    ui.nameLabel->setText(QStringLiteral("Name of UDP %1:").arg(kind));
    ui.addressLabel->setText(QStringLiteral("%1 IP Address:").arg(kind));
    ui.c1054->setText(QStringLiteral("%1 system is this system").arg(kind));
    ui.c1008->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), page));
    QObject::connect(ui.c1054, &QCheckBox::toggled, page, [&ui](bool local) {
        if (local)
            ui.c1128->setText(QStringLiteral("127.0.0.1"));
        ui.c1128->setEnabled(!local);
    });
}
