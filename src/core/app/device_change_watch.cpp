/*
 * Wraps the USB watcher so that the desktop sees only a descriptor and a call to make when it is
 * readable.
 */
#include "app/device_change_watch.h"

#include <string>

#include "comm/usb_watcher.h"
#include "support/log.h"

namespace hyx::app {

std::unique_ptr<DeviceChangeWatch> DeviceChangeWatch::start() {
    std::unique_ptr<UsbDeviceWatcher> watcher;
    try {
        watcher = MonitorUsbDeviceNotifications();
    } catch (const std::exception& e) {
        logPrint(std::string("USB changes are not watched: ") + e.what());
    }
    // Covers both a failed start and a watcher without a descriptor to wait on, so an existing
    // watch has had a usable fd.
    if (!watcher || watcher->fd() < 0) return nullptr;
    return std::unique_ptr<DeviceChangeWatch>(new DeviceChangeWatch(std::move(watcher)));
}

DeviceChangeWatch::DeviceChangeWatch(std::unique_ptr<UsbDeviceWatcher> watcher)
    : watcher_(std::move(watcher)) {}

// Defined here, where UsbDeviceWatcher is a complete type, as unique_ptr needs to delete it.
DeviceChangeWatch::~DeviceChangeWatch() = default;

int DeviceChangeWatch::fd() const {
    return watcher_->fd();
}

void DeviceChangeWatch::onReadable() {
    watcher_->onReadable();
}

}  // namespace hyx::app
