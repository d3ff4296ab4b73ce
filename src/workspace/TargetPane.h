#pragma once
// The "Selected Data Target" pane: one command target (UDP or serial) at a time,
// its port and command count, pause and resume of its sender, and the command list.

#include <QTableWidget>
#include <QTimer>
#include <QWidget>

class CDataTargetVL;
class CMainFrameCore;
class CSystem;
class CUDPTargetCommand;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CListUDPTargetMap : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int kFixedColumns = 7;
    static constexpr int kValueColumns = 50;

    explicit CListUDPTargetMap(QWidget* parent = nullptr);

    // Empties the list and builds its 57 columns.
    void InitColumns();
    // One row per command of the entry's target; the system model names the output
    // windows that feed values commands (null: their ids are shown).
    void ShowTarget(CDataTargetVL* entry, const CSystem* system);
    CUDPTargetCommand* CommandOfRow(int row) const;
    CDataTargetVL* Entry() const { return m_pEntry; }

private:
    CDataTargetVL* m_pEntry = nullptr;
};

class CPaneUDPTarget : public QWidget
{
    Q_OBJECT
public:
    explicit CPaneUDPTarget(CMainFrameCore& frame, QWidget* parent = nullptr);

    void ShowTarget(CDataTargetVL* entry, bool fillList = true);
    // "Pause Outgoing" (and the ribbon's IDC_CHECK_SENDCOMMANDS).
    void OnPauseOutgoing();
    // The idle update of the buttons' enabled states and the pause text.
    void UpdateControls();
    CDataTargetVL* CurrentTarget() const;
    // "Edit..." of a UDP target: its wizard on a copy of its settings, then the main
    // frame's edit; a running sender runs on after OK and after Cancel.
    void EditCurrentTarget();
    // "New": the UDP target wizard, then the main frame's creation.
    void NewTarget();
    CListUDPTargetMap* List() const { return m_pList; }

Q_SIGNALS:
    // Operations that belong to the canvas view or the main frame: the merger connects them.
    void ImportCommandsRequested(CDataTargetVL* entry);
    void AddCommandRequested();
    void EditCommandRequested(CUDPTargetCommand* command);
    void DeleteCommandRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnComboChanged(int index);
    void OnShowRawFeed(bool checked);
    void OnListClicked(int row);

    CMainFrameCore& m_frame;
    CDataTargetVL* m_pEntry = nullptr;
    CListUDPTargetMap* m_pList;
    QComboBox* m_pCombo;
    QPushButton* m_pNew;
    QPushButton* m_pEdit;
    QPushButton* m_pPause;
    QPushButton* m_pImport;
    QPushButton* m_pAddCommand;
    QPushButton* m_pEditCommand;
    QPushButton* m_pDeleteCommand;
    QCheckBox* m_pRawFeed;
    QLineEdit* m_pPort;
    QLineEdit* m_pActivity;
    QLineEdit* m_pTotal;
    bool m_bFilling = false;
    // The idle update of the controls.
    QTimer m_idle;
};
