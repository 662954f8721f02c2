/*
 * Converts instrument data into rows or a screen source before calling the dialogs that a derived
 * window supplies.
 */
#include "app/desktop_window.h"

namespace hyx::app {

void DesktopWindow::showDeviceInformation(const DeviceInfo& info,
                                          std::function<std::string()> updateTime) {
    showInformationDialog(deviceInfoRows(info), std::move(updateTime));
}

void DesktopWindow::showDeviceScreen(SerialCommHYX& comm) {
    // The source lives on this stack frame, so the dialog must be finished with it on return.
    DeviceScreenSource source(comm);
    showScreenDialog(source);
}

}  // namespace hyx::app
