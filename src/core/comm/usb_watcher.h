// Hot-plug watching: USB device changes republished as "UsbDeviceConnectionChange" (empty
// data) on the message bus. The event source is an interface so that tests inject events;
// the real one is the udev monitor, whose descriptor the GUI adds to its event loop.
#pragma once

#include <memory>

namespace hyx {

class DeviceEventSource {
public:
    virtual ~DeviceEventSource() = default;
    // Readable when events are pending; -1 when there is none (closed).
    virtual int fd() const = 0;
    // Takes every pending event; returns how many concerned USB devices. Never blocks.
    virtual int drainEvents() = 0;
};

// The udev monitor on the "usb" subsystem; nullptr when udev is unavailable.
std::unique_ptr<DeviceEventSource> makeUdevEventSource();

class UsbDeviceWatcher {
public:
    explicit UsbDeviceWatcher(std::unique_ptr<DeviceEventSource> source);
    int fd() const;
    // Call when fd() is readable: publishes one message per pending USB change batch.
    // Returns the number of changes seen.
    int onReadable();

private:
    std::unique_ptr<DeviceEventSource> source_;
};

// Starts watching (udev); nullptr when nothing can be watched.
std::unique_ptr<UsbDeviceWatcher> MonitorUsbDeviceNotifications();

}  // namespace hyx
