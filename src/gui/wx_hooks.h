// The wx side of the core's waiting hooks: the event-loop pump used while the serial line is
// waited on, one-shot timers on wxTimer, the job runner whose progress and finish steps run
// on the UI thread, and the USB hot-plug watcher on the event loop.
#pragma once

#include <wx/evtloopsrc.h>

#include <memory>

#include "app/device_change_watch.h"
#include "support/job.h"

namespace hyx::gui {

// Installs the event-loop hook and the timer factory. While the line is waited on, everything
// but user input is handled (paint, timers, queued calls); the busy window takes no input.
void installWxHooks();
// Restores the core's defaults (for tests that end the toolkit).
void removeWxHooks();

// A job runner whose progress reports and finish steps are queued on the UI thread
// (CallAfter), in the order they were made.
std::unique_ptr<JobRunner> makeWxJobRunner();

// Watches USB device changes through the event loop; does nothing where udev is missing.
class UsbWatch : public wxEventLoopSourceHandler {
public:
    UsbWatch();
    ~UsbWatch() override;
    UsbWatch(const UsbWatch&) = delete;
    UsbWatch& operator=(const UsbWatch&) = delete;

    bool active() const { return source_ != nullptr; }

    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override;

private:
    void stop();
    std::unique_ptr<app::DeviceChangeWatch> watcher_;
    wxEventLoopSource* source_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hyx::gui
