#pragma once
// "Binary Switch Properties" (kind 5): the sensor whose value selects the zero or
// non-zero state, the caption and command of each state, title and target; and
// "Data Marker Properties" (kind 200): title and the text inserted into data logs.

#include "dialogs/display/PropertyDialogs.h"

#include <QDialog>

class CDataSourceMgr;
class CDataTargetMgr;
class CDataTargetVL;
class COutputWindow;
class CSourceChain;

namespace Ui {
class dlgSwitchProps;
class dlgPropertiesButtonMarker;
} // namespace Ui

class CdlgSwitchProps : public QDialog
{
    Q_OBJECT
public:
    // The zero state shows slot 0's caption and sends slot 1's command; the non-zero
    // state slot 1's caption and slot 0's command (as the window draws and presses).
    CdlgSwitchProps(COutputWindow& copy, SensorBinding& binding, CDataSourceMgr& sources, CDataTargetMgr& targets,
                    QWidget* parent = nullptr);
    ~CdlgSwitchProps() override;

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();
    void SetCommand(int slot);

    COutputWindow& m_copy;
    SensorBinding& m_binding;
    CSourceChain* m_chain;
    CDataTargetVL* m_pEntry = nullptr;
    Ui::dlgSwitchProps* m_ui;
};

class CdlgPropertiesButtonMarker : public QDialog
{
    Q_OBJECT
public:
    // The window itself; written on OK only.
    explicit CdlgPropertiesButtonMarker(COutputWindow& window, QWidget* parent = nullptr);
    ~CdlgPropertiesButtonMarker() override;

    static QString HelpText();

public Q_SLOTS:
    void accept() override;

private:
    COutputWindow& m_window;
    Ui::dlgPropertiesButtonMarker* m_ui;
};
