#pragma once
// A call that any thread can have run on the thread that made this object. The
// hand-off is an eventfd written by the signalling thread and read on the owner's
// thread: nothing is allocated per signal, and the write and the read order the
// signaller's work before the call for every race checker (Qt's posted-event queue
// is not seen by ThreadSanitizer).

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vx {

class ThreadWake : public QObject
{
public:
    explicit ThreadWake(std::function<void()> onWake);
    ~ThreadWake() override;
    ThreadWake(const ThreadWake&) = delete;
    ThreadWake& operator=(const ThreadWake&) = delete;

    // Any thread: the call runs once on the owner's thread at its next turn; signals
    // made before it runs are taken together.
    void Signal();

private:
    void Drain();

    int m_fd = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    std::function<void()> m_onWake;
};

} // namespace vx
