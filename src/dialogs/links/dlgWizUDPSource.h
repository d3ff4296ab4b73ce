#pragma once
// The new-UDP-source wizard: name, address and port on page 1, the message
// structure on page 2. It edits a copy of the settings; Finish hands them back
// complete (record stride, value offset, first record offset) for the main
// frame's AddUDPSource.

#include "document/LifecycleSettings.h"
#include "dialogs/links/WizardFrame.h"

class CUDPManager;

namespace Ui {
class UdpEndpointPage;
class UdpSourceStructurePage;
} // namespace Ui

class CdlgWizUDPSourceBase : public CWizardFrame
{
    Q_OBJECT
public:
    // The ports a new source may listen on.
    static constexpr int kLowestPort = 1025;
    static constexpr int kHighestPort = 49150;

    CdlgWizUDPSourceBase(const UdpSourceSettings& settings, const CUDPManager& manager, QWidget* parent = nullptr);
    ~CdlgWizUDPSourceBase() override;

    // What the pages wrote; complete after Finish.
    const UdpSourceSettings& Settings() const { return m_settings; }

    void ShowPage(int n) override;

protected:
    void OnFinish() override;

private:
    void ReadPage1();
    void FillPage2();
    void OnPortChanged();

    UdpSourceSettings m_settings;
    const CUDPManager& m_manager;
    Ui::UdpEndpointPage* m_page1;
    Ui::UdpSourceStructurePage* m_page2;
};
