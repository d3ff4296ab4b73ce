#pragma once
// "Properties - Four-way Controller" (kind 3): title, target and the commands of
// the four direction slots, each testable; and "Command Properties", which edits
// one slot of a window copy (the four-way pad's directions, a switch's two states).

#include <QDialog>

#include "display/OutputWindow.h"

class CDataTargetMgr;
class CDataTargetVL;

namespace Ui {
class dlgOutputWinFourWay;
class dlgOutputWinFourWayCmd;
} // namespace Ui

class CdlgOutputWinFourWayCmd : public QDialog
{
    Q_OBJECT
public:
    // Edits its own copy of the slot; OK writes it into the window copy.
    CdlgOutputWinFourWayCmd(COutputWindow& copy, int slot, CDataTargetVL* entry, QWidget* parent = nullptr);
    ~CdlgOutputWinFourWayCmd() override;

    const OutputCommandSlot& Slot() const { return m_slot; }
    // Shows the dialog for the slot; true on OK.
    static bool Edit(COutputWindow& copy, int slot, CDataTargetVL* entry, QWidget* parent);

public Q_SLOTS:
    void accept() override;

private:
    void FillLists();
    void FillSubItems();
    void RefreshControls();
    void ClearSlot();
    void OnAction(int action);
    void OnCommand(class QComboBox* list, int index, int action);

    COutputWindow& m_copy;
    int m_nSlot;
    CDataTargetVL* m_pEntry;
    OutputCommandSlot m_slot;
    bool m_bFilling = false;
    Ui::dlgOutputWinFourWayCmd* m_ui;
};

class CdlgOutputWinFourWay : public QDialog
{
    Q_OBJECT
public:
    CdlgOutputWinFourWay(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent = nullptr);
    ~CdlgOutputWinFourWay() override;

    static QString NoCommandText() { return QStringLiteral("-- no command yet --"); }

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();

    COutputWindow& m_copy;
    CDataTargetVL* m_pEntry = nullptr;
    Ui::dlgOutputWinFourWay* m_ui;
};
