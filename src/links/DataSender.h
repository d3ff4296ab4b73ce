#pragma once
// The sender thread. One runs for each command target: every 10 ms it walks the
// output windows bound to its target and sends the commands that are due, as UDP
// datagrams to a UDP target or, in serial mode, as text handed to the serial port
// of a serial command target. One more, the simulation sender of the system model,
// has no target: every 100 ms, while the companion program has enabled it, it
// forwards the current values of the input windows and chart traces to the
// companion's inputs over the companion link.
//
// Commands are composed elsewhere, ahead of time; a sender only copies a command's
// output buffer, places the end character and resets the pending mask. Each pass
// holds vx::ModelLock(), so passes of all senders never overlap and the windows,
// commands and charts never change under a pass; the sleep between passes is
// taken with the lock released. The send operations take the lock themselves, so
// the user-interface thread may call them too (test sends).
//
// Stopping: the owner requests the stop, sets the start event and joins; the
// sender blocks on nothing else (its sleeps are short).

#include "platform/MyThread.h"

#include <QPointer>
#include <QtGlobal>
#include <atomic>

class CDataTargetBase;
class COutputWindow;
class CSystem;
class CUDPManager;
class CUDPTarget;
class CUDPTargetCommand;

class CDataSender : public CMyThread
{
public:
    static constexpr int kDatagramBytes = 509;   // a command's UDP datagram
    static constexpr int kSerialBytes = 512;     // a command's serial hand-over
    static constexpr int kTextBytes = 1024;      // a sentence, or a slider's text and value
    static constexpr int kPassSleepMs = 10;
    static constexpr int kSimulationSleepMs = 100;

    CDataSender();
    ~CDataSender() override;

    // Configuration, before the thread is launched.
    // The owner window, and the UDP manager of the main frame (the owner when it is
    // one, else the application's).
    void SetOwnerWindow(QObject* owner);
    // The simulation sender's owner and the design view; the sender ends when a
    // view it was given is destroyed.
    void SetOwnerAndView(QObject* owner, QObject* view);
    void SetUDPManager(CUDPManager* manager) { m_pUDPManager = manager; }
    CUDPManager* GetUDPManager() const { return m_pUDPManager; }
    // The target whose commands this sender sends; none for the simulation sender.
    void SetTarget(CDataTargetBase* target);
    CDataTargetBase* GetTarget() const { return m_pTarget; }
    // The system model: charts for the condition monitors, the simulation's values.
    void SetSystem(CSystem* system) { m_pSystem = system; }
    CSystem* GetSystem() const { return m_pSystem; }
    void SetSerialMode(bool serial) { m_bSerialMode = serial; }
    bool IsSerialMode() const { return m_bSerialMode; }
    // Kept for the target; the sender does not use it.
    void SetSenderOption(int option) { m_nSenderOption = option; }

    // One command as one datagram to the target: a 509-byte buffer of spaces
    // receives the first length bytes of the output buffer (a slider: "%s,%.*f" of
    // the output text and the window's value, then the end character), the end
    // character goes at the composed length (inside the buffer only), and the first
    // length bytes are sent. After a send the pending mask is reset and the ring
    // gets the output buffer. False for no command or a failed send.
    bool SendCommandUDP(CUDPTargetCommand* command, const COutputWindow* window, int length);
    // The same into a 512-byte buffer of zeros, handed to the serial port as text
    // up to its first zero byte (QueueSerialText of the target).
    bool SendCommandCOM(CUDPTargetCommand* command, const COutputWindow* window, int length);
    // A slot of a four-way pad or switch over UDP: a custom slot sends
    // "$CUSTOMMESSAGE,<window id>,<value>*cc\n"; any other slot its command (or the
    // window's) as a 509-byte datagram.
    void SendCustomMessage(COutputWindow& window, int slot);
    // The same over the serial target: a custom slot is the target's own send of the
    // window's text, any other slot's command goes through SendCommandCOM.
    void SendWindowCommandCOM(COutputWindow& window, int slot);
    // "$VHRAW,<id>,<value>*cc\n" to the companion. False when it could not be sent.
    bool SendCompanionInput(qint32 id, double value, int pass);

    // One pass over the bound windows (a target sender) or the forwarded values (the
    // simulation sender), under the model lock; no sleep. Run calls it.
    void RunPass();

    int GetPassCount() const { return m_nPassCount.load(); }
    // Run has begun its loops and not returned yet.
    bool IsLoopActive() const { return m_bLoopActive.load(); }
    // The thread waits on its start event (idle, paused or not yet released).
    bool IsWaiting() const { return m_bWaiting.load(); }

protected:
    int Run() override;

private:
    int RunLoops();
    bool WaitForRelease();
    void WindowStep(COutputWindow& window);
    void SendSlot(COutputWindow& window, int slot);
    bool SendCommand(CUDPTargetCommand* command, const COutputWindow* window, int length);
    void SendConditionMessages();
    void ForwardCompanionInputs(int pass);
    // Fills the send buffer; returns the bytes to send.
    static int FillSendBuffer(const CUDPTargetCommand& command, const COutputWindow* window, int length, char* buffer,
                              int size, char fill);
    // Pending mask and the ring after a successful send.
    void AfterSend(CUDPTargetCommand& command, const char* ringBytes, int ringLength);
    QString TargetName() const;

    std::atomic<int> m_nPassCount{0};
    std::atomic<bool> m_bLoopActive{false};
    std::atomic<bool> m_bWaiting{false};
    CUDPManager* m_pUDPManager = nullptr;
    CDataTargetBase* m_pTarget = nullptr;
    CUDPTarget* m_pUDPTarget = nullptr;   // the target when it is a UDP target
    QPointer<QObject> m_pView;
    bool m_bViewGiven = false;
    CSystem* m_pSystem = nullptr;
    bool m_bSerialMode = false;
    int m_nSenderOption = 0;
};
