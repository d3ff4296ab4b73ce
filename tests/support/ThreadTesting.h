#pragma once
// A worker thread that does nothing: it waits on its start event and idles while
// running, like a receiver or sender would. Stands in for the live system's
// simulation sender and for any source's or target's thread.

#include "platform/MyThread.h"

#include <chrono>
#include <thread>

class IdleWorker : public CMyThread
{
protected:
    int Run() override
    {
        while (!IsStopRequested()) {
            if (!WaitForStart())
                break;
            while (IsRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
};
