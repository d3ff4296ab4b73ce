#pragma once
// The pitch/roll window's property dialog: sub-kind 0 binds pitch and roll, sub-kind
// 1 also heading, speed and altitude (the extended page).

#include "dialogs/display/InputWindowDialogBase.h"

namespace Ui {
class dlgInputWindowPitchRoll;
class dlgAviationExt;
} // namespace Ui

// Sub-kind 0 (pitch and roll) and 1 (also heading, speed and altitude).
class CdlgInputWindowPitchRoll : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgInputWindowPitchRoll(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgInputWindowPitchRoll() override;

    CUDPSourceSensorItem* PitchSensor() const { return m_channels[0].chosen; }
    CUDPSourceSensorItem* RollSensor() const { return m_channels[1].chosen; }

public Q_SLOTS:
    void accept() override;

private:
    void FillChannels();
    SensorChannel m_channels[5];
    QLineEdit* m_ids[5] = {};
    int m_nChannels = 2;
    Ui::dlgInputWindowPitchRoll* m_ui = nullptr;
    Ui::dlgAviationExt* m_uiExt = nullptr;
};
