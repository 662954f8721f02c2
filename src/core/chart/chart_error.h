// Failures of the chart layer carry their message text.
#pragma once

#include <stdexcept>

namespace hyx::chart {

class ChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hyx::chart
