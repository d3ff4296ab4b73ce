#pragma once
// The new-UDP-target wizard: name, destination address and port on page 1, a
// closing text on page 2. It edits a copy of the settings; moving to page 2
// writes page 1 into it, and the main frame's AddUDPTarget takes it after Finish.

#include "document/LifecycleSettings.h"
#include "dialogs/links/WizardFrame.h"

class CUDPManager;
class CUDPTarget;

namespace Ui {
class UdpEndpointPage;
} // namespace Ui

class CdlgWizUDPTargetBase : public CWizardFrame
{
    Q_OBJECT
public:
    static constexpr int kLowestPort = 1025;
    static constexpr int kHighestPort = 49150;

    // `edited`: the target whose settings these are, when one is edited; its own port
    // is not counted as taken.
    CdlgWizUDPTargetBase(const UdpTargetSettings& settings, const CUDPManager& manager, QWidget* parent = nullptr,
                         const CUDPTarget* edited = nullptr);
    ~CdlgWizUDPTargetBase() override;

    const UdpTargetSettings& Settings() const { return m_settings; }

    void ShowPage(int n) override;

protected:
    void OnFinish() override { accept(); }

private:
    void OnPortChanged();

    UdpTargetSettings m_settings;
    const CUDPManager& m_manager;
    const CUDPTarget* m_pEdited;
    Ui::UdpEndpointPage* m_page1;
};
