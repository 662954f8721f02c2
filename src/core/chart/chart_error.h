// Failures of the chart layer carry their message text.
#pragma once

#include <stdexcept>

#include "support/error.h"

namespace hyx::chart {

class ChartError : public HyxError {
public:
    using HyxError::HyxError;
};

}  // namespace hyx::chart
