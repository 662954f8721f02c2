// The failure type of the support services; its message is the text shown to the user.
#pragma once

#include <stdexcept>

#include "support/error.h"

namespace hyx {

class SupportError : public HyxError {
public:
    using HyxError::HyxError;
};

}  // namespace hyx
