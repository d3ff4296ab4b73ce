#pragma once
// The ribbon's "Primary Controls": "Run", "Demo Mode", "Exit" and the four check
// boxes, each forwarding to the view's run control and showing its state.

#include <QWidget>

class CLiveRunControl;
class QCheckBox;
class QToolButton;

class CPrimaryControls : public QWidget
{
    Q_OBJECT
public:
    CPrimaryControls(CLiveRunControl& control, QWidget* parent = nullptr);

    QToolButton* RunButton() const { return m_run; }
    QToolButton* DemoButton() const { return m_demo; }
    QToolButton* ExitButton() const { return m_exit; }
    QCheckBox* CheckBox(int commandId) const;

    // Check states from the flags they show.
    void UpdateStates();

private:
    CLiveRunControl& m_control;
    QToolButton* m_run = nullptr;
    QToolButton* m_demo = nullptr;
    QToolButton* m_exit = nullptr;
    QCheckBox* m_receive = nullptr;
    QCheckBox* m_send = nullptr;
    QCheckBox* m_commands = nullptr;
    QCheckBox* m_companionOutput = nullptr;
};
