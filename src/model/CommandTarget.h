#pragma once
// What the model asks of the target an output window is bound to. Targets are
// sources' peers in the links above the model; the model's distribution and its
// window removal reach them only through this.

#include <QString>

class COutputWindow;
class CUDPTargetCommand;

class CCommandTarget
{
public:
    virtual ~CCommandTarget() = default;
    // Composes the command with the target's sequence counter.
    virtual int BuildCommandText(CUDPTargetCommand& command) = 0;
    // Clears the window's target and command binding and unbinds it.
    virtual int DetachOutputWindow(COutputWindow* window) = 0;
    // The UDP port commands go to; -1 for a target without one (a serial target).
    virtual int UdpPort() const { return -1; }
    // Why a press cannot go out through this target now (a serial port that is
    // closed); empty while it can.
    virtual QString NotSendingReason() const { return QString(); }
};
