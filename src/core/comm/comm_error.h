// The failure of the instrument link and its usual text.
#pragma once

#include <stdexcept>

#include "support/error.h"

namespace hyx {

// A failure of the instrument link; the message is shown to the user.
class CommError : public HyxError {
public:
    using HyxError::HyxError;
};

inline constexpr const char* kCommErrorText =
    "There was an error communicating with attached device.";

}  // namespace hyx
