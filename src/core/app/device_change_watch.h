// USB device changes for the desktop: the hot-plug watcher of the instrument link behind a
// handle the desktop adds to its event loop. Each change is published on the message bus
// ("UsbDeviceConnectionChange"), where the port list listens.
#pragma once

#include <memory>

namespace hyx {
class UsbDeviceWatcher;
}

namespace hyx::app {

class DeviceChangeWatch {
public:
    // Starts watching; null when nothing can be watched (no udev: the run log says why).
    static std::unique_ptr<DeviceChangeWatch> start();
    ~DeviceChangeWatch();
    DeviceChangeWatch(const DeviceChangeWatch&) = delete;
    DeviceChangeWatch& operator=(const DeviceChangeWatch&) = delete;

    // The descriptor that becomes readable when changes are pending (never blocks).
    int fd() const;
    // Call when fd() is readable: publishes the pending changes.
    void onReadable();

private:
    explicit DeviceChangeWatch(std::unique_ptr<UsbDeviceWatcher> watcher);
    std::unique_ptr<UsbDeviceWatcher> watcher_;
};

}  // namespace hyx::app
