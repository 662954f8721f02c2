#include "support/hooks.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace hyx {

namespace {

// Default timers: a list of armed deadlines, fired from yieldEventLoop()/runDueTimers().
class DefaultTimer;
std::vector<DefaultTimer*>& defaultTimers() {
    static std::vector<DefaultTimer*> list;
    return list;
}

class DefaultTimer : public OneShotTimer {
public:
    explicit DefaultTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
        defaultTimers().push_back(this);
    }
    ~DefaultTimer() override {
        auto& list = defaultTimers();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    void start(double seconds) override {
        deadline_ = monotonicSeconds() + seconds;
        running_ = true;
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

    bool due(double now) const { return running_ && now >= deadline_; }
    void fire() {
        running_ = false;
        // The tick may destroy this timer (a lost connection closes the communicator).
        auto tick = onTick_;
        if (tick) tick();
    }

private:
    std::function<void()> onTick_;
    double deadline_ = 0;
    bool running_ = false;
};

EventLoopHook& eventLoopHook() {
    static EventLoopHook hook;
    return hook;
}

TimerFactory& timerFactory() {
    static TimerFactory factory;
    return factory;
}

QuorClock& quorClock() {
    static QuorClock clock;
    return clock;
}

thread_local int yieldDepth = 0;

}  // namespace

void setEventLoopHook(EventLoopHook hook) {
    eventLoopHook() = std::move(hook);
}

void yieldEventLoop() {
    if (yieldDepth > 0) return;
    ++yieldDepth;
    try {
        if (eventLoopHook()) {
            eventLoopHook()();
        } else {
            runDueTimers();
        }
    } catch (...) {
        --yieldDepth;
        throw;
    }
    --yieldDepth;
}

void setTimerFactory(TimerFactory factory) {
    timerFactory() = std::move(factory);
}

std::unique_ptr<OneShotTimer> makeOneShotTimer(std::function<void()> onTick) {
    if (timerFactory()) return timerFactory()(std::move(onTick));
    return std::make_unique<DefaultTimer>(std::move(onTick));
}

void runDueTimers() {
    double now = monotonicSeconds();
    // A tick may create or destroy timers: look the timer up again before each fire.
    std::vector<DefaultTimer*> due;
    for (auto* t : defaultTimers())
        if (t->due(now)) due.push_back(t);
    for (auto* t : due) {
        auto& list = defaultTimers();
        if (std::find(list.begin(), list.end(), t) != list.end() && t->due(now)) t->fire();
    }
}

void setQuorClock(QuorClock clock) {
    quorClock() = std::move(clock);
}

std::int64_t quorNow() {
    if (quorClock()) return quorClock()();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The local calendar figures counted as UTC, less 2000-01-01 00:00:00.
    return static_cast<std::int64_t>(timegm(&local)) - 946684800;
}

}  // namespace hyx
