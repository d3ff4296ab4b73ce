#pragma once
// The property dialog of the plain input windows (circular, bars, value, scroll,
// text): title, units, range, labels and the source -> sensor -> element binding.

#include "dialogs/display/InputWindowDialogBase.h"

namespace Ui {
class dlgInputWindow;
} // namespace Ui

class CdlgInputWindow : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgInputWindow(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgInputWindow() override;

public Q_SLOTS:
    void accept() override;

private:
    void ShowLimits();
    void ShowScaleType();
    Ui::dlgInputWindow* m_ui;
    CSourceChain* m_pChain;
};
