#include "tools/control_chart.h"

#include <cmath>
#include <stdexcept>

namespace hyx {

IndividualsChart individualsChart(const std::vector<double>& values) {
    if (values.size() < 2) throw std::invalid_argument("a control chart needs two values");
    IndividualsChart c;
    double sum = 0, ranges = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i > 0) ranges += std::fabs(values[i] - values[i - 1]);
    }
    c.mean = sum / static_cast<double>(values.size());
    c.sigma = ranges / static_cast<double>(values.size() - 1) / kMovingRangeD2;
    c.lower = c.mean - 3 * c.sigma;
    c.upper = c.mean + 3 * c.sigma;
    c.outside.reserve(values.size());
    for (double v : values) c.outside.push_back(v < c.lower || v > c.upper);
    return c;
}

}  // namespace hyx
