// The monotonic clock behind every time-out, keep-alive period and pause of the core.
// The system clock reads std::chrono::steady_clock and really waits. Tests install a
// ManualClock, whose time moves only when the test advances it or when code waits on it:
// a wait with nothing to read passes at once, so time-outs are tested without real waiting.
#pragma once

#include <atomic>
#include <chrono>

namespace hyx {

class MonotonicClock {
public:
    using Duration = std::chrono::duration<double>;  // seconds

    virtual ~MonotonicClock() = default;
    // Time since a fixed start; never goes back. Safe to call from any thread.
    virtual Duration now() const = 0;
    // Blocks the calling thread for d.
    virtual void sleepFor(Duration d) = 0;
    // Waits until the descriptor reports one of the poll() events or d has passed. Returns the
    // reported events (POLLHUP and POLLERR included), 0 when d passed first.
    virtual short waitFd(int fd, short events, Duration d) = 0;
};

class SystemClock : public MonotonicClock {
public:
    Duration now() const override;
    void sleepFor(Duration d) override;
    short waitFd(int fd, short events, Duration d) override;
};

// Time that tests move. Waiting advances it: sleepFor(d) by d, and waitFd(d) by d when the
// descriptor has nothing to report. A real peer process (the simulator on a pseudo-terminal)
// needs some real time to answer: peerGrace is how long a wait on a descriptor gives it before
// the clock concludes silence and jumps (0: not at all). The time moves in whole nanoseconds,
// at least one per wait. Advancing is safe from any thread.
class ManualClock : public MonotonicClock {
public:
    explicit ManualClock(Duration peerGrace = Duration::zero()) : peerGrace_(peerGrace) {}

    Duration now() const override { return Duration(nanoseconds_.load() * 1e-9); }
    void advance(Duration d);
    void sleepFor(Duration d) override { advance(d); }
    short waitFd(int fd, short events, Duration d) override;

private:
    // Whole nanoseconds, so that even the smallest wait moves the time on.
    std::atomic<long long> nanoseconds_{1'000'000'000'000LL};
    Duration peerGrace_;
};

// The clock in use: the system clock unless another was installed.
MonotonicClock& monotonicClock();
// Installs a clock for the whole process; nullptr restores the system clock. The caller keeps
// the clock alive while it is installed. Install it before threads that read the clock start.
void setMonotonicClock(MonotonicClock* clock);

// Installs a clock for the life of this object (tests).
class ScopedMonotonicClock {
public:
    explicit ScopedMonotonicClock(MonotonicClock& clock) { setMonotonicClock(&clock); }
    ~ScopedMonotonicClock() { setMonotonicClock(nullptr); }
    ScopedMonotonicClock(const ScopedMonotonicClock&) = delete;
    ScopedMonotonicClock& operator=(const ScopedMonotonicClock&) = delete;
};

// Shorthands over monotonicClock(), in seconds.
double monotonicSeconds();
void sleepSeconds(double seconds);
// Waits until fd is readable (or hung up) or the seconds have passed; true when it is.
bool waitReadableFd(int fd, double seconds);

}  // namespace hyx
