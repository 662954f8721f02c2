// What the device information and device screen dialogs show, without widgets: the rows of
// the information dialog and the screen dialog's source of pictures and key presses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hyx {
struct DeviceInfo;
class SerialCommHYX;
}  // namespace hyx

namespace hyx::app {

// (label, value) rows of the "HYX Information" dialog, in order; the date/time row is last.
using DeviceInfoRows = std::vector<std::pair<std::string, std::string>>;
DeviceInfoRows deviceInfoRows(const DeviceInfo& info);
// "1 measurement", "0 measurements".
std::string measurementsText(long count);

// A picture of the instrument's display, kWidth x kHeight dots.
class ScreenPicture {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;
    // Out-of-range positions read as dark.
    bool lit(int column, int row) const;
    // Lights a dot; out-of-range positions are ignored.
    void set(int column, int row);
    std::size_t litCount() const;
    bool operator==(const ScreenPicture& other) const = default;

private:
    std::vector<bool> dots_ = std::vector<bool>(kWidth * kHeight);
};

// The live screen of the instrument. The form is chosen once, at construction: the fast
// form unless the instrument answers "ERROR" to "scr". On the user-interface thread; a
// query that meets a busy line gets the empty answer, which reads as a dark picture.
class DeviceScreenSource {
public:
    explicit DeviceScreenSource(SerialCommHYX& comm);
    // The fast form is drawn as light dots on black, the slow one as dark dots on white.
    bool fast() const { return fast_; }
    // The present picture; absent (logged) when the answer was not an image.
    std::optional<ScreenPicture> read();
    // A key of the instrument's keypad; only the digits 0-9 are sent (without terminator).
    // True when sent.
    bool pressKey(char key);

private:
    SerialCommHYX& comm_;
    bool fast_ = true;
};

}  // namespace hyx::app
