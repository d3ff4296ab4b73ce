/*
 * Lays out three buttons and four check boxes in a row and ties each to the run control. A click
 * calls the matching handler on the control; the check states come back the other way, read from
 * the control's flags by UpdateStates whenever it emits stateChanged. The flags decide, and the
 * widgets only show a copy of them.
 */
#include "workspace/PrimaryControls.h"

#include "document/LiveRunControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton* AddButton(QHBoxLayout* row, const QString& text, bool checkable, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(checkable);
    row->addWidget(button);
    return button;
}

QCheckBox* AddCheck(QHBoxLayout* row, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    row->addWidget(box);
    return box;
}

} // namespace

// The control is held by reference and the click handlers use it, so it has to outlive this
// widget.
CPrimaryControls::CPrimaryControls(CLiveRunControl& control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("PrimaryControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    m_run = AddButton(row, QStringLiteral("Run"), true, this);
    m_demo = AddButton(row, QStringLiteral("Demo Mode"), true, this);
    m_exit = AddButton(row, QStringLiteral("Exit"), false, this);
    m_receive = AddCheck(row, QStringLiteral("Receive Sensor Data"), this);
    m_send = AddCheck(row, QStringLiteral("Send Sensor Data to Brenvix"), this);
    m_commands = AddCheck(row, QStringLiteral("Send Command Data"), this);
    m_companionOutput = AddCheck(row, QStringLiteral("Receive Brenvix Output"), this);
    row->addStretch(1);

    // setChecked does not emit clicked, so UpdateStates can set the widgets without running these
    // handlers again.
    connect(m_run, &QToolButton::clicked, this, [this] { m_control.OnStartSim(); });
    connect(m_demo, &QToolButton::clicked, this, [this] { m_control.OnDemoMode(); });
    connect(m_exit, &QToolButton::clicked, this, [this] { m_control.OnExitLiveLink(); });
    connect(m_receive, &QCheckBox::clicked, this, [this] { m_control.OnCheckSensorDataReceive(); });
    connect(m_send, &QCheckBox::clicked, this, [this] { m_control.OnCheckSensorDataSend(); });
    connect(m_commands, &QCheckBox::clicked, this, [this] { m_control.OnCheckSendCommands(); });
    connect(m_companionOutput, &QCheckBox::clicked, this, [this] { m_control.OnCheckReceiveCompanionOutput(); });
    connect(&m_control, &CLiveRunControl::stateChanged, this, &CPrimaryControls::UpdateStates);
    // Flags set before this widget existed are announced by no signal, so they are read once here.
    UpdateStates();
}

// Gives null for an id that is none of the four, so a caller with an arbitrary id has to check.
QCheckBox* CPrimaryControls::CheckBox(int commandId) const
{
    switch (commandId) {
    case CLiveRunControl::IDC_CHECK_SENSORDATARECEIVE: return m_receive;
    case CLiveRunControl::IDC_CHECK_SENSORDATASEND: return m_send;
    case CLiveRunControl::IDC_CHECK_SENDCOMMANDS: return m_commands;
    case CLiveRunControl::ID_CHECK_RECEIVEBVXOUTPUT: return m_companionOutput;
    default: return nullptr;
    }
}

void CPrimaryControls::UpdateStates()
{
    // A click has already toggled the checkable button by itself; reading the flag puts it right
    // if the run did not follow.
    m_run->setChecked(m_control.IsLive());
    m_demo->setChecked(m_control.IsDemoMode());
    m_receive->setChecked(m_control.IsSensorDataReceiveChecked());
    m_send->setChecked(m_control.IsSensorDataSendChecked());
    m_commands->setChecked(m_control.IsSendCommandsChecked());
    m_companionOutput->setChecked(m_control.IsReceiveCompanionOutputChecked());
}
