// The main window as the desktop implements it: the device dialogs are given what they show
// (the information rows, the screen source), never the instrument's link itself.
#pragma once

#include <functional>
#include <string>

#include "app/device_views.h"
#include "app/main_window.h"

namespace hyx {
struct PortChoice;
}

namespace hyx::app {

// The ports of the tool bar's choice, and the one shown.
using PortChoice = hyx::PortChoice;

class DesktopWindow : public MainWindow {
public:
    void showDeviceInformation(const DeviceInfo& info,
                               std::function<std::string()> updateTime) final;
    void showDeviceScreen(SerialCommHYX& comm) final;

    // The modal "HYX Information" dialog of rows; updateTime sets the instrument clock and
    // returns it formatted (throws CommError).
    virtual void showInformationDialog(const DeviceInfoRows& rows,
                                       std::function<std::string()> updateTime) = 0;
    // The modal live "Device Screen" over source.
    virtual void showScreenDialog(DeviceScreenSource& source) = 0;
};

}  // namespace hyx::app
