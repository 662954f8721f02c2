// The failure of the instrument link and its usual text.
#pragma once

#include <stdexcept>

namespace hyx {

// A failure of the instrument link; the message is shown to the user.
class CommError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kCommErrorText =
    "There was an error communicating with attached device.";

}  // namespace hyx
