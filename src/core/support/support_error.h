// The failure type of the support services; its message is the text shown to the user.
#pragma once

#include <stdexcept>

namespace hyx {

class SupportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hyx
