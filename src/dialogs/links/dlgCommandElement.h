#pragma once
// "Data Value Properties": one data value of a command, either a static number or
// the value of an output window. It edits a copy of the element; the command
// builder takes the copy after OK.

#include "model/UDPTargetCommand.h"

#include <QDialog>

class COutputWindow;
class CSystem;

namespace Ui {
class dlgCommandElement;
} // namespace Ui

class CdlgCommandElement : public QDialog
{
    Q_OBJECT
public:
    // The value a slot bound to a window that no longer exists gets.
    static constexpr float kMissingWindowValue = 0.002f;

    // system: whose output windows may feed the value (null: none).
    CdlgCommandElement(const CUDPTargetCommandElement& element, int slot, CSystem* system, QWidget* parent = nullptr);
    ~CdlgCommandElement() override;

    const CUDPTargetCommandElement& Element() const { return m_element; }
    int Slot() const { return m_nSlot; }

public Q_SLOTS:
    void accept() override;

private:
    COutputWindow* FindWindow(qint32 id) const;
    void FillWindows();
    void EnableFor(bool fromSource);

    CUDPTargetCommandElement m_element;
    int m_nSlot;
    CSystem* m_pSystem;
    Ui::dlgCommandElement* m_ui;
};
