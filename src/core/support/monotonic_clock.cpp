/*
 * Routes reading the time, sleeping and waiting on a descriptor through one installed clock, or
 * the system clock when the installed pointer is null. Both clocks wait on descriptors with the
 * same poll() loop; the manual one then moves its own time instead of waiting out the rest.
 */
#include "support/monotonic_clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

namespace hyx {

namespace {

int pollMillis(double seconds) {
    if (seconds <= 0) return 0;
    // Rounded up, so 0.4 ms left polls for 1 ms; rounding down would give 0 and spin until the
    // deadline.
    return static_cast<int>(std::ceil(seconds * 1000.0));
}

// One poll() over the descriptor for up to the seconds, retried after signals.
short pollFor(int fd, short events, double seconds) {
    using Steady = std::chrono::steady_clock;
    // Fixed once, so a retry after a signal waits for the remaining time and not the full period
    // again.
    auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                        std::chrono::duration<double>(std::max(0.0, seconds)));
    for (;;) {
        pollfd p{fd, events, 0};
        double left = std::chrono::duration<double>(deadline - Steady::now()).count();
        int r = ::poll(&p, 1, pollMillis(left));
        if (r > 0) return p.revents;
        if (r == 0 || errno != EINTR) return 0;
        if (Steady::now() >= deadline) return 0;
    }
}

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<MonotonicClock*>& installedClock() {
    static std::atomic<MonotonicClock*> clock{nullptr};
    return clock;
}

}  // namespace

MonotonicClock::Duration SystemClock::now() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(Duration d) {
    if (d.count() > 0) std::this_thread::sleep_for(d);
}

short SystemClock::waitFd(int fd, short events, Duration d) {
    return pollFor(fd, events, d.count());
}

void ManualClock::advance(Duration d) {
    // Rounding up makes even 0.2 ns count as 1, so a loop that waits for a deadline always gets
    // nearer to it.
    if (d.count() > 0)
        nanoseconds_.fetch_add(std::max(1LL, static_cast<long long>(std::ceil(d.count() * 1e9))));
}

short ManualClock::waitFd(int fd, short events, Duration d) {
    // With d of 5 s and a grace of 0.1 s, a silent descriptor costs 0.1 s of real time and then
    // moves the clock by the full 5 s. An event leaves the clock where it was.
    short ready = fd >= 0 ? pollFor(fd, events, std::min(d, peerGrace_).count()) : 0;
    if (!ready) advance(d);
    return ready;
}

MonotonicClock& monotonicClock() {
    MonotonicClock* clock = installedClock().load();
    return clock ? *clock : systemClock();
}

void setMonotonicClock(MonotonicClock* clock) {
    installedClock().store(clock);
}

double monotonicSeconds() {
    return monotonicClock().now().count();
}

void sleepSeconds(double seconds) {
    monotonicClock().sleepFor(MonotonicClock::Duration(seconds));
}

bool waitReadableFd(int fd, double seconds) {
    return (monotonicClock().waitFd(fd, POLLIN, MonotonicClock::Duration(seconds)) & POLLIN) != 0;
}

}  // namespace hyx
