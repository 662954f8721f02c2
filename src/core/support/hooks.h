// Time and waiting hooks: the event-loop "yield", one-shot timers and the instrument clock.
// Durations and time-outs read the monotonic clock (support/monotonic_clock.h); the default
// timers run on it too, so a test that advances a ManualClock fires them.
// The desktop program installs wx-backed versions at start; hyxtool and the tests use the
// simple defaults below. Everything here is meant for the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "support/monotonic_clock.h"

namespace hyx {

// Lets the user-interface event loop run once (pending events, timers, repaints).
using EventLoopHook = std::function<void()>;
// Installs the hook; an empty function restores the default, which fires due default timers.
void setEventLoopHook(EventLoopHook hook);
// Runs the installed hook once. Safe to call from inside a hook (nested calls are skipped).
void yieldEventLoop();

// A one-shot timer: start() (re)arms it for the given seconds, stop() disarms it. The tick
// runs on the user-interface thread (for the default timers: inside yieldEventLoop() or
// runDueTimers()).
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(double seconds) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

using TimerFactory = std::function<std::unique_ptr<OneShotTimer>(std::function<void()> onTick)>;
// Installs the factory; an empty function restores the default.
void setTimerFactory(TimerFactory factory);
std::unique_ptr<OneShotTimer> makeOneShotTimer(std::function<void()> onTick);
// Fires every default timer whose time has come (what the default event-loop hook does).
void runDueTimers();

// "Now" as a quorsecond (seconds since 2000-01-01 00:00 on the local wall clock).
using QuorClock = std::function<std::int64_t()>;
// Installs the clock; an empty function restores the computer's clock.
void setQuorClock(QuorClock clock);
std::int64_t quorNow();

}  // namespace hyx
