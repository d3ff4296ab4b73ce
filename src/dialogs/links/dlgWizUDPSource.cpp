/*
 * Collects the settings of a UDP source on two pages, working on a copy and holding the address to
 * the local machine. ShowPage moves between the pages: it fills page 1, or reads it and lets page
 * 2 appear only for a port within range. While the port is edited, OnPortChanged enables Next only
 * if the manager reports the port free. The options of page 2 go into the copy at once, and
 * OnFinish adds the port, the prefix and the record layout before accepting.
 */
#include "dialogs/links/dlgWizUDPSource.h"

#include "links/UDPManager.h"
#include "dialogs/links/UdpEndpointPage.h"
#include "platform/UiServices.h"

#include "ui_UdpEndpointPage.h"
#include "ui_UdpSourceStructurePage.h"

#include <QPushButton>

namespace {

const char* const kLocalAddress = "127.0.0.1";

} // namespace

// The manager is kept by reference and asked whenever the port is edited, so it must outlive the
// dialog.
CdlgWizUDPSourceBase::CdlgWizUDPSourceBase(const UdpSourceSettings& settings, const CUDPManager& manager,
                                           QWidget* parent)
    : CWizardFrame(QStringLiteral("UDP Source Configuration Wizard"),
                   {QStringLiteral("Configure the Source of the Data"), QStringLiteral("Configure the Data Message Structure")},
                   parent),
      m_settings(settings), m_manager(manager), m_page1(new Ui::UdpEndpointPage), m_page2(new Ui::UdpSourceStructurePage)
{
    auto* page1 = new QWidget(this);
    SetUpEndpointPage(*m_page1, page1,
                      QStringLiteral("Enter information about your UDP Data Source. Include the source IP address, "
                                     "the source port number, name and description."),
                      QStringLiteral("Source"));
    AddPage(page1);

    auto* page2 = new QWidget(this);
    m_page2->setupUi(page2);
    AddPage(page2);

    connect(m_page1->c1008, &QLineEdit::textEdited, this, &CdlgWizUDPSourceBase::OnPortChanged);

    // page 2 writes into the settings at once
    connect(m_page2->c1132, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.usePrefix = on;
        m_page2->c1121->setEnabled(on);
    });
    connect(m_page2->c1056, &QCheckBox::toggled, this, [this](bool on) { m_settings.multiSensor = on; });
    connect(m_page2->c521, &QRadioButton::clicked, this, [this] { m_settings.commaDelimited = false; });
    connect(m_page2->c522, &QRadioButton::clicked, this, [this] { m_settings.commaDelimited = true; });
    connect(m_page2->c523, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = false; });
    connect(m_page2->c524, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = false; });
    connect(m_page2->c525, &QRadioButton::clicked, this, [this] { m_settings.keyIsExternalId = true; });

    // Comes last because it fills the widgets of page 1 and raises it, so both pages must exist.
    // Called from the constructor, it runs this class's ShowPage even if a derived class overrides
    // it.
    ShowPage(1);
}

CdlgWizUDPSourceBase::~CdlgWizUDPSourceBase()
{
    delete m_page1;
    delete m_page2;
}

void CdlgWizUDPSourceBase::ShowPage(int n)
{
    m_nPage = n;
    // The flags stand for Back, Next and Finish; the branches below adjust this starting state.
    SetButtons(true, true, false);
    if (n == 1) {
        m_pBack->setEnabled(false);
        m_page1->c1001->setText(m_settings.name);
        m_page1->c1128->setText(m_settings.address);
        m_page1->c1003->setPlainText(m_settings.description);
        m_page1->c1008->setText(QString::number(m_settings.port));
        // the toggle alone would not fire when the box is already checked
        m_page1->c1054->setChecked(true);
        // Replaces the address set from the settings a few lines above. As the field is also
        // locked, ReadPage1 stores the local address.
        m_page1->c1128->setText(QString::fromLatin1(kLocalAddress));
        m_page1->c1128->setEnabled(false);
        // setText does not emit textEdited, so the port just filled in has to be checked by a
        // direct call.
        OnPortChanged();
        RaisePage(1);
        setWindowTitle(QStringLiteral("New UDP Data Source Wizard - IP Address and Port"));
        return;
    }
    ReadPage1();
    const int port = PortFromText(m_page1->c1008->text());
    // Both limits are allowed: 1025 and 49150 pass, 1024 and 49151 do not.
    if (port < kLowestPort || port > kHighestPort) {
        // m_nPage already holds the requested page and must go back to the one that stays in view.
        m_nPage = 1;
        SayInvalidPort(kLowestPort, kHighestPort);
        SetButtons(false, true, false);
        RaisePage(1);
        return;
    }
    SetButtons(true, false, true);
    FillPage2();
    RaisePage(2);
    setWindowTitle(QStringLiteral("New UDP Data Source Wizard - General Datagram Structure"));
}

// Leaves out the port, which may be out of range; ShowPage and OnFinish check it on their own.
void CdlgWizUDPSourceBase::ReadPage1()
{
    m_settings.name = m_page1->c1001->text();
    m_settings.description = m_page1->c1003->toPlainText();
    m_settings.address = m_page1->c1128->text();
}

void CdlgWizUDPSourceBase::FillPage2()
{
    m_page2->c1121->setText(m_settings.prefix);
    m_page2->c1132->setChecked(m_settings.usePrefix);
    // toggled is emitted only when the state changes, so the prefix field is set here too, for the
    // case that the box already had the right state.
    m_page2->c1121->setEnabled(m_settings.usePrefix);
    (m_settings.commaDelimited ? m_page2->c522 : m_page2->c521)->setChecked(true);
    (m_settings.keyIsExternalId ? m_page2->c525 : m_page2->c524)->setChecked(true);
    m_page2->c1056->setChecked(false);
}

void CdlgWizUDPSourceBase::OnPortChanged()
{
    const int port = PortFromText(m_page1->c1008->text());
    // Out of range only disables Next, without a message, because typing 5000 passes through 5, 50
    // and 500. A message appears only for a port in range that is taken.
    if (port < kLowestPort || port > kHighestPort) {
        m_pNext->setEnabled(false);
        return;
    }
    if (!m_manager.IsPortFree(port)) {
        m_pNext->setEnabled(false);
        SayPortInUse();
        return;
    }
    m_pNext->setEnabled(true);
}


void CdlgWizUDPSourceBase::OnFinish()
{
    ReadPage1();
    const int port = PortFromText(m_page1->c1008->text());
    if (port >= kLowestPort && port <= kHighestPort) {
        m_settings.usePrefix = m_page2->c1132->isChecked();
        if (m_settings.usePrefix) {
            m_settings.prefix = m_page2->c1121->text();
            // The first record begins right after the prefix: "AB12" gives an offset of 4, no
            // prefix gives 0.
            m_settings.firstRecordOffset = int(m_settings.prefix.size());
        } else {
            m_settings.firstRecordOffset = 0;
        }
        m_settings.port = port;
    }
    // Stride and value offset are fixed for this wizard and replace whatever the settings brought
    // along.
    m_settings.recordStride = 36;
    m_settings.valueOffset = 4;
    accept();
}
