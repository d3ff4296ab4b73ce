/*
 * Collects name, address and port of a UDP target on one page, followed by a page that only shows
 * a closing text. The input is moved into the settings copy when page 2 is requested, and a port
 * out of range keeps page 1 in view. Finish is enabled only on page 2, by which time the copy is
 * complete. OnPortChanged asks the manager about the port at each edit and switches Next
 * accordingly.
 */
#include "dialogs/links/dlgWizUDPTarget.h"

#include "links/UDPManager.h"
#include "dialogs/links/UdpEndpointPage.h"
#include "platform/UiServices.h"

#include "ui_UdpEndpointPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kLocalAddress = "127.0.0.1";

} // namespace

CdlgWizUDPTargetBase::CdlgWizUDPTargetBase(const UdpTargetSettings& settings, const CUDPManager& manager,
                                           QWidget* parent, const CUDPTarget* edited)
    : CWizardFrame(QStringLiteral("UDP Target Configuration Wizard"),
                   {QStringLiteral("Configure the Destination"), QStringLiteral("Configure the Command Structure")}, parent),
      m_settings(settings), m_manager(manager), m_pEdited(edited), m_page1(new Ui::UdpEndpointPage)
{
    auto* page1 = new QWidget(this);
    SetUpEndpointPage(*m_page1, page1,
                      QStringLiteral("Enter information about your UDP Target System destination. Include the "
                                     "target IP address, the target port number, name and description."),
                      QStringLiteral("Target"));
    AddPage(page1);

    auto* page2 = new QWidget(this);
    auto* text = new QLabel(QStringLiteral("You have configured the UDP Data Command Target. Once you click finish below, "
                                           "you then can add or import commands to be used and sent to this target "
                                           "system via controls you add to the screen."),
                            page2);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(page2);
    layout->addWidget(text);
    // The stretch takes up the spare height, so the text stays at the top of the page.
    layout->addStretch(1);
    AddPage(page2);

    connect(m_page1->c1008, &QLineEdit::textEdited, this, &CdlgWizUDPTargetBase::OnPortChanged);
    ShowPage(1);
}

CdlgWizUDPTargetBase::~CdlgWizUDPTargetBase()
{
    delete m_page1;
}

void CdlgWizUDPTargetBase::ShowPage(int n)
{
    m_nPage = n;
    SetButtons(true, true, false);
    if (n == 1) {
        m_pBack->setEnabled(false);
        // Only the literal address counts as local; "localhost" would be shown as it is, in an
        // editable field.
        const bool local = m_settings.address.compare(QString::fromLatin1(kLocalAddress), Qt::CaseInsensitive) == 0;
        // setChecked would emit toggled and run whatever is connected to the box. The signals are
        // held back because the address and its enabled state are set from the settings below.
        m_page1->c1054->blockSignals(true);
        m_page1->c1054->setChecked(local);
        m_page1->c1054->blockSignals(false);
        m_page1->c1001->setText(m_settings.name);
        m_page1->c1128->setText(local ? QString::fromLatin1(kLocalAddress) : m_settings.address);
        m_page1->c1128->setEnabled(!local);
        m_page1->c1003->setPlainText(m_settings.description);
        m_page1->c1008->setText(QString::number(m_settings.port));
        // Filling the field by setText does not emit textEdited, so the check is called directly;
        // it decides whether Next starts out enabled.
        OnPortChanged();
        RaisePage(1);
        setWindowTitle(QStringLiteral("New UDP Data Target Wizard - Welcome"));
        return;
    }
    // Stored before the port is checked, so these three texts reach the copy even when the move to
    // page 2 is refused.
    m_settings.name = m_page1->c1001->text();
    m_settings.description = m_page1->c1003->toPlainText();
    m_settings.address = m_page1->c1128->text();
    const int port = PortFromText(m_page1->c1008->text());
    if (port < kLowestPort || port > kHighestPort) {
        // The requested page was noted at the top, so the number is set back to match the page
        // that stays visible.
        m_nPage = 1;
        SayInvalidPort(kLowestPort, kHighestPort);
        SetButtons(false, true, false);
        RaisePage(1);
        setWindowTitle(QStringLiteral("New UDP Data Target Wizard - Welcome"));
        return;
    }
    // Reached only with a port in range; a refused one leaves the earlier number in the copy.
    m_settings.port = port;
    SetButtons(true, false, true);
    RaisePage(2);
    setWindowTitle(QStringLiteral("New UDP Data Target Wizard - Success"));
}

void CdlgWizUDPTargetBase::OnPortChanged()
{
    // Only the manager's answer counts here, and the range is judged when page 2 is requested. The
    // edited target is passed along so that the manager knows whose port is being asked about.
    if (!m_manager.IsTargetPortFree(PortFromText(m_page1->c1008->text()), m_pEdited)) {
        m_pNext->setEnabled(false);
        SayPortInUse();
        return;
    }
    m_pNext->setEnabled(true);
}
