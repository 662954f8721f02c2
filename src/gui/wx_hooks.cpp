#include "wx_hooks.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>

#include "support/bus_topics.h"
#include "support/hooks.h"
#include "support/log.h"

namespace hyx::gui {

namespace {

// A wxTimer whose tick runs from the event loop after the timer event has returned, so the
// tick may destroy the timer (a communicator closed from its own keep-alive). Stopping or
// restarting the timer cancels a tick that is already queued.
class WxOneShotTimer : public OneShotTimer {
public:
    explicit WxOneShotTimer(std::function<void()> onTick)
        : tick_(std::make_shared<std::function<void()>>(std::move(onTick))) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            auto generation = generation_;
            long expected = *generation;
            auto tick = tick_;
            if (!wxTheApp) return;
            wxTheApp->CallAfter([generation, expected, tick] {
                if (*generation == expected) (*tick)();
            });
        });
    }
    ~WxOneShotTimer() override {
        ++*generation_;
        timer_.Stop();
    }
    void start(double seconds) override {
        ++*generation_;
        timer_.StartOnce(std::max(1, static_cast<int>(std::lround(seconds * 1000))));
    }
    void stop() override {
        ++*generation_;
        timer_.Stop();
    }
    bool isRunning() const override { return timer_.IsRunning(); }

private:
    wxTimer timer_;
    std::shared_ptr<std::function<void()>> tick_;
    std::shared_ptr<long> generation_ = std::make_shared<long>(0);
};

void pumpEvents() {
    if (!wxTheApp) return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    if (!loop) {
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = temporary.get();
    }
    if (loop) loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
}

}  // namespace

void installWxHooks() {
    setEventLoopHook(pumpEvents);
    setTimerFactory([](std::function<void()> onTick) -> std::unique_ptr<OneShotTimer> {
        return std::make_unique<WxOneShotTimer>(std::move(onTick));
    });
}

void removeWxHooks() {
    setEventLoopHook({});
    setTimerFactory({});
}

std::unique_ptr<JobRunner> makeWxJobRunner() {
    return std::make_unique<JobRunner>([](std::function<void()> work) {
        if (wxTheApp) wxTheApp->CallAfter(std::move(work));
    });
}

UsbWatch::UsbWatch() : watcher_(app::DeviceChangeWatch::start()) {
    if (!watcher_) return;
    source_ = wxEventLoopBase::AddSourceForFD(watcher_->fd(), this,
                                              wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
    if (!source_) watcher_.reset();
}

UsbWatch::~UsbWatch() {
    *alive_ = false;
    stop();
}

void UsbWatch::stop() {
    delete source_;
    source_ = nullptr;
    watcher_.reset();
}

void UsbWatch::OnReadWaiting() {
    if (watcher_) watcher_->onReadable();
}

void UsbWatch::OnExceptionWaiting() {
    logPrint("The USB change monitor hung up; USB changes are no longer watched");
    // The source is removed once its own callback has returned.
    auto alive = alive_;
    if (wxTheApp)
        wxTheApp->CallAfter([this, alive] {
            if (*alive) stop();
        });
}

}  // namespace hyx::gui
