#pragma once
// Page 1 of the UDP source and target wizards: name, address, "this system" box,
// port and description. The two wizards differ only in the texts.

#include <QString>

class QWidget;

namespace Ui {
class UdpEndpointPage;
} // namespace Ui

// Builds the page into page: the texts, a digits-only port edit, and the box that
// puts 127.0.0.1 in the address and locks it. kind is "Source" or "Target".
void SetUpEndpointPage(Ui::UdpEndpointPage& ui, QWidget* page, const QString& intro, const QString& kind);
