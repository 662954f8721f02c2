// The root of the program's own failures: its message is the text shown to the user. Each
// layer derives its error from it (SupportError, ValueError, CommError, ChartError, ...); a
// command shows such a failure and logs anything else as a defect with its stack.
#pragma once

#include <stdexcept>

namespace hyx {

class HyxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hyx
