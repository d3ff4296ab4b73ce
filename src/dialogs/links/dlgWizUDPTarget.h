#pragma once
// The new-UDP-target wizard: name, destination address and port on page 1, a
// closing text on page 2. It edits a copy of the settings; moving to page 2
// writes page 1 into it, and the main frame's AddUDPTarget takes it after Finish.

#include "document/LifecycleSettings.h"
#include "dialogs/links/WizardFrame.h"

class CUDPManager;

namespace Ui {
class UdpEndpointPage;
} // namespace Ui

class CdlgWizUDPTargetBase : public CWizardFrame
{
    Q_OBJECT
public:
    static constexpr int kLowestPort = 1025;
    static constexpr int kHighestPort = 49150;

    CdlgWizUDPTargetBase(const UdpTargetSettings& settings, const CUDPManager& manager, QWidget* parent = nullptr);
    ~CdlgWizUDPTargetBase() override;

    const UdpTargetSettings& Settings() const { return m_settings; }

    void ShowPage(int n) override;

protected:
    void OnFinish() override { accept(); }

private:
    void OnPortChanged();

    UdpTargetSettings m_settings;
    const CUDPManager& m_manager;
    Ui::UdpEndpointPage* m_page1;
};
