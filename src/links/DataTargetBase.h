#pragma once
// What every command target kind (UDP target, serial command target) shares:
// its commands and their selection, the output windows bound to it, the
// sequence counter of its compositions, its panel, its raw-row ring and its
// sender thread. The kinds add their transport and their record.
//
// Threads: the user-interface thread changes commands, windows and bindings
// holding vx::ModelLock(); the sender thread walks them under the same lock.

#include "model/CircularTextBuffer.h"
#include "model/ComboRows.h"
#include "model/CommandTarget.h"
#include "model/NodeList.h"
#include "model/RollingStats.h"
#include "platform/Geometry.h"
#include "platform/MyThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

class COutputWindow;
class QObject;
class CSystem;
class CUDPTargetCommand;
struct SystemTreeItem;

enum DataTargetKind : qint32 { TARGET_UDP = 0, TARGET_COM = 1 };

// A target's commands for the two drop-down lists of the output-window dialogs.
struct CommandComboRows
{
    ComboRows textCommands;    // type 0
    ComboRows valueCommands;   // type 1, when asked for
    CUDPTargetCommand* selected = nullptr;
};

class CDataTargetBase : public CNode, public CCommandTarget
{
public:
    CDataTargetBase();
    // Stops the sender, unbinds every window bound to this target and deletes the commands.
    ~CDataTargetBase() override;
    CDataTargetBase(const CDataTargetBase&) = delete;
    CDataTargetBase& operator=(const CDataTargetBase&) = delete;

    virtual int Kind() const = 0;   // DataTargetKind
    // The serial port a serial command target writes to; 0 for other kinds.
    virtual qint32 GetPortId() const { return 0; }
    // Sends the command's prepared text at once; 1 sent, 0 not (the default).
    virtual int SendCommand(CUDPTargetCommand& command);
    // The target's own send of the window's text (a slider adds its value) and the
    // window made inactive. Returns 0; the default sends nothing.
    virtual int SendOutputWindowCommand(COutputWindow& window);
    // Serial command targets: hands the text (without a line feed; the port appends
    // one) to the serial port. False when nothing was handed over (the default).
    virtual bool QueueSerialText(const char* text, int length);

    // A test send of the window's command (slot 0's for a pad or switch) at once, on
    // the calling thread, as the sender's pass sends it, whether the sender thread
    // runs or waits paused. False, with the reason, when nothing went out.
    bool SendWindowCommandNow(COutputWindow& window, QString* reason);

    // Composes the command with this target's sequence counter (one more per call).
    int BuildCommandText(CUDPTargetCommand& command) override;

    // Commands.
    void AddCommand(CUDPTargetCommand* command);
    // A new command with the id (0 draws one), name and text, appended.
    CUDPTargetCommand* AddCommand(qint32 id, const QString& name, const QString& text);
    CUDPTargetCommand* FindCommandById(qint32 id) const;
    qint32 NewCommandId() const;
    int GetCommandCount() const { return m_commands.GetCount(); }
    // Unbinds the windows using it, takes it out of both lists and deletes it. Returns 0.
    int DeleteCommand(CUDPTargetCommand* command);
    // clearFirst empties the selection first; then the command joins (once) or leaves it.
    void SelectCommand(CUDPTargetCommand* command, bool select, bool clearFirst);
    int ClearCommandSelection();
    int GetSelectedCommandCount() const { return m_selectedCommands.GetCount(); }
    CUDPTargetCommand* GetFirstSelectedCommand() const;

    // Bound windows.
    void AddOutputWindow(COutputWindow* window);
    // Binds the window (once per id above 0) and stores this target in it. Returns
    // the number of bound windows.
    int AttachOutputWindow(COutputWindow* window);
    // Clears the window's target and command binding and unbinds it. Returns 0, -1
    // for no window.
    int DetachOutputWindow(COutputWindow* window) override;
    // Every bound window using the command (its own command or any slot's) is
    // detached. Returns how many.
    int DetachCommandWindows(CUDPTargetCommand* command);

    // Text commands into the first list ("%s [%d] %s (%s)"), and with the flag value
    // commands into the second ("[%d] %s (    %s)"); each command's m_nListIndex
    // becomes its row. The command with the id is chosen and returned (null: none).
    CommandComboRows FillCommandCombo(qint32 id, bool withValueCommands) const;

    // Sender thread (both kinds): creates it for this target (serial mode for a
    // serial command target), configured with the owner, and launches it; it waits
    // for Start. Returns 0.
    int StartSenderThread(QObject* owner);
    // START_NOTHREAD, START_ISACTIVE (the running sender asked to stop) or START_SUCCESS.
    int Start() { return m_sender.Start(); }
    // Stops and joins the sender and drops its start event.
    void StopThread() { m_sender.StopThread(); }
    // What a target sends for an output window itself, in Latin-1: a slider's command
    // text, a comma and its value (single precision, its decimals); any other
    // window's command text; up to its first zero byte.
    static QByteArray OutputWindowText(const COutputWindow& window);

    // The panel of both kinds: title "%s  Port: %s", the status line by the sender's
    // state, the sender and row-list images and the hints of an empty row list.
    static constexpr int kImageSenderRunning = 50;
    static constexpr int kImageSenderIdle = 48;
    static constexpr int kImageRowsOpen = 62;
    static constexpr int kImageRowsClosed = 61;
    // The port the panel names (a UDP port number, a serial device).
    virtual QString PanelPortText() const { return QString(); }
    // Whatever the sender does, nothing goes out while this is false (a serial
    // target's port closed, its device gone): the panel shows it.
    virtual bool TransportOpen() const { return true; }
    QString PanelTitle() const;
    QString PanelStatus() const;
    int PanelActivityImage() const;
    int PanelRowsImage() const;
    static QStringList PanelHintLines();

    bool GetShowActivity() const { return m_bShowActivity; }
    virtual void SetShowActivity(bool show) { m_bShowActivity = show; }
    // The selected flag and its system-tree item's mark.
    void SetSelected(bool selected);

    QString m_strName;
    QString m_strDescription;
    CNodeList m_commands;           // CUDPTargetCommand, owned
    CNodeList m_selectedCommands;   // refers
    CNodeList m_boundWindows;       // COutputWindow, refers
    qint32 m_nSequence = 0;         // counts every composition; not archived
    std::atomic<bool> m_bShowActivity{true};
    std::atomic<bool> m_bSendEnabled{true};   // the sender polls the windows while set
    qint32 m_nSenderOption = 0;
    bool m_bSelected = false;
    SystemTreeItem* m_pTreeItem = nullptr;
    RECT m_rcPanel;
    RECT m_rcRows;                  // the open panel's raw list
    CSystem* m_pSystem = nullptr;   // not owned
    CCircularTextBuffer m_rawRows;  // the latest outgoing texts
    qint32 m_nRateCount = 0;
    double m_dRateWindowStart = 0.0;
    std::atomic<double> m_dDatagramsPerSecond{0.0};
    CThreadHolder m_sender;         // the sender thread and its start event
    std::atomic<int> m_nSentCount{0};   // sends since the sender's last pass
    RollingStats m_rateStats;

    // The transports count what went out; the sender folds the count into the
    // panel's rate once per pass (and so brings it down when nothing goes out).
    void CountSent() { ++m_nSentCount; }
    void UpdateSendRate();

    // Drops the window's target, command and slot bindings (the serial port's
    // command lists use it too). Under vx::ModelLock().
    static void ClearWindowBinding(COutputWindow& window);
};
