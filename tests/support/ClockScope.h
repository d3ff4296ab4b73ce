#pragma once
// Installs a test clock for a scope and puts the steady clock back after it.

#include "platform/Clock.h"

class ClockScope
{
public:
    explicit ClockScope(vx::IClock* clock) { vx::SetClock(clock); }
    ~ClockScope() { vx::SetClock(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};
