#pragma once
// "Configure Source Data": name, description, address, port, prefix and message
// structure of an existing UDP source. It edits a copy of the settings; after OK
// the caller hands them to CMainFrameCore::ConfigureUDPSource. Nothing is checked:
// a port without digits is port 0.

#include "document/LifecycleSettings.h"

#include <QDialog>

namespace Ui {
class dlgConfigureSource;
} // namespace Ui

class CdlgConfigureSource : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgConfigureSource(const UdpSourceSettings& settings, QWidget* parent = nullptr);
    ~CdlgConfigureSource() override;

    const UdpSourceSettings& Settings() const { return m_settings; }

public Q_SLOTS:
    void accept() override;

private:
    UdpSourceSettings m_settings;
    Ui::dlgConfigureSource* m_ui;
};
