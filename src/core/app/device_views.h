// What the device information and device screen dialogs show, without widgets: the rows of
// the information dialog and the screen dialog's source of images and key presses.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/screen_form.h"
#include "comm/serial_comm_hyx.h"

namespace hyx::app {

// (label, value) rows of the "HYX Information" dialog, in order; the date/time row is last.
std::vector<std::pair<std::string, std::string>> deviceInfoRows(const DeviceInfo& info);
// "1 measurement", "0 measurements".
std::string measurementsText(long count);

// The live screen of the instrument. The form is chosen once, at construction: the fast
// form unless the instrument answers "ERROR" to "scr". On the user-interface thread; a
// query that meets a busy line gets the empty answer, which reads as a dark picture.
class DeviceScreenSource {
public:
    explicit DeviceScreenSource(SerialCommHYX& comm);

    ScreenForm form() const { return form_; }
    // The present picture; absent (logged) when the answer was not an image.
    std::optional<ScreenImage> read();
    // A key of the instrument's keypad; only the digits 0-9 are sent (without terminator).
    // True when sent.
    bool pressKey(char key);

private:
    SerialCommHYX& comm_;
    ScreenForm form_ = ScreenForm::Fast;
};

}  // namespace hyx::app
