#pragma once
// Runs the program's clock virtually for the life of the object: sleeps and
// event waits advance it instead of waiting in real time.
#include "platform/Clock.h"

struct VirtualClock {
    VirtualClock() { Clock::setVirtual(true); }
    ~VirtualClock() { Clock::setVirtual(false); }
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;
};
