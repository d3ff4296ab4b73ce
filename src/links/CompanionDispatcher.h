#pragma once
// The companion message dispatcher: reads each sentence that arrives on the
// companion link and carries out what its keyword asks. The companion program
// Brenvix announces itself, its inputs and outputs and its simulation state,
// feeds its output values into output windows, and can start and stop the live
// system.
//
// Threads: everything runs on the user-interface thread (the link's socket
// notification). Writes to windows, commands and the companion flags that the
// sender threads read are made under vx::ModelLock().

#include <QString>
#include <QStringList>
#include <memory>

class CFrameLinks;
class CSystem;

class CCompanionDispatcher
{
public:
    // Socket events of a link notification (the read event is the one that matters).
    enum LinkEvent { LINK_READ = 1, LINK_ACCEPT = 8, LINK_CONNECT = 16, LINK_CLOSE = 32 };

    explicit CCompanionDispatcher(CFrameLinks& frame);
    ~CCompanionDispatcher();
    CCompanionDispatcher(const CCompanionDispatcher&) = delete;
    CCompanionDispatcher& operator=(const CCompanionDispatcher&) = delete;

    // The main frame's start-up step for the link: reads the link configuration,
    // creates the link sockets and binds the receive socket with this dispatcher
    // reading every sentence. A failed bind is traced and the program goes on
    // without the link (false).
    bool OpenLink(const QString& configPath = QStringLiteral("udp.conf"));
    // Binds the receive socket as configured now, with this dispatcher as its reader.
    bool BindLink();

    // One link notification (WM_LINK_SOCKET): a read event reads one sentence and
    // dispatches it. Returns 0.
    int OnCompanionLinkMessage(int event);

private:
    struct Keyword;
    static const Keyword s_keywords[];

    void Dispatch(CSystem& system, const QString& text, const QString& keyword, const QStringList& fields);
    // "$VHVL3": a command line; "cmdsim" with "start" or "stop" starts or stops the live system.
    void OnCommandLine(const QString& command, const QString& data);
    // "$BVX_OUT": the value goes into the output window bound to the companion output id.
    void ApplyCompanionOutput(CSystem& system, qint32 outputId, double value);
    // Asks the frame for a render, coalesced with the others of the same refresh.
    void RenderAndPresent();

    void OnPresent(CSystem& system, const QStringList& fields);
    void OnShutdown(CSystem& system, const QStringList& fields);
    void OnCountIo(CSystem& system, const QStringList& fields);
    void OnOutputDetail(CSystem& system, const QStringList& fields);
    void OnInputDetail(CSystem& system, const QStringList& fields);
    void OnSimStopped(CSystem& system, const QStringList& fields);
    void OnEnabled(CSystem& system, const QStringList& fields);
    void OnDisabled(CSystem& system, const QStringList& fields);

    CFrameLinks& m_frame;
    // The link's handler holds a weak reference: a notification after this
    // dispatcher is gone does nothing.
    std::shared_ptr<CCompanionDispatcher*> m_pSelf;
};
