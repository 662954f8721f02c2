#include "comm/usb_watcher.h"

#include <libudev.h>

#include "support/bus_topics.h"
#include "support/log.h"

namespace hyx {

namespace {

class UdevEventSource : public DeviceEventSource {
public:
    UdevEventSource(udev* u, udev_monitor* m) : udev_(u), monitor_(m) {}
    ~UdevEventSource() override {
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }
    int fd() const override { return udev_monitor_get_fd(monitor_); }
    int drainEvents() override {
        int n = 0;
        while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
            ++n;
            udev_device_unref(dev);
        }
        return n;
    }

private:
    udev* udev_;
    udev_monitor* monitor_;
};

}  // namespace

std::unique_ptr<DeviceEventSource> makeUdevEventSource() {
    udev* u = udev_new();
    if (!u) return nullptr;
    udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
    if (!m) {
        udev_unref(u);
        return nullptr;
    }
    udev_monitor_filter_add_match_subsystem_devtype(m, "usb", "usb_device");
    if (udev_monitor_enable_receiving(m) < 0) {
        udev_monitor_unref(m);
        udev_unref(u);
        return nullptr;
    }
    return std::make_unique<UdevEventSource>(u, m);
}

UsbDeviceWatcher::UsbDeviceWatcher(std::unique_ptr<DeviceEventSource> source)
    : source_(std::move(source)) {}

int UsbDeviceWatcher::fd() const {
    return source_ ? source_->fd() : -1;
}

int UsbDeviceWatcher::onReadable() {
    if (!source_) return 0;
    int n = source_->drainEvents();
    if (n > 0) messageBus().publish(topics::usbDeviceConnectionChange);
    return n;
}

std::unique_ptr<UsbDeviceWatcher> MonitorUsbDeviceNotifications() {
    auto source = makeUdevEventSource();
    if (!source) {
        logPrint("USB device changes are not watched: udev is not available");
        return nullptr;
    }
    return std::make_unique<UsbDeviceWatcher>(std::move(source));
}

}  // namespace hyx
