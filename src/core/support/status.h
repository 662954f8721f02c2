// What the status bar shows: a text, a gauge percentage and whether the program is busy.
// There is one ready state; every other status is busy (the window is disabled meanwhile).
#pragma once

#include <string>

namespace hyx {

struct Status {
    double percent = 0;
    std::string text = "Ready";
    bool busy = false;

    static Status ready() { return {}; }
    // A long operation's progress ("Downloading...", 40).
    static Status working(std::string text, double percent = 0) {
        return {percent, std::move(text), true};
    }
    bool operator==(const Status&) const = default;
};

}  // namespace hyx
