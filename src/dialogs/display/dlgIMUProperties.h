#pragma once
// The 3-D orientation window's property dialog: its three sensor channels.

#include "dialogs/display/InputWindowDialogBase.h"

namespace Ui {
class dlgIMUProperties;
} // namespace Ui

class CdlgIMUProperties : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgIMUProperties(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgIMUProperties() override;

public Q_SLOTS:
    void accept() override;

private:
    void FillChannels();
    SensorChannel m_channels[3];
    QLineEdit* m_ids[3] = {};
    Ui::dlgIMUProperties* m_ui;
};
