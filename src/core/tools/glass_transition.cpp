#include "tools/glass_transition.h"

#include "tools/isotherm_file.h"
#include "tools/isotherm_series.h"

namespace hyx {

namespace {

constexpr std::size_t kHalfWindow = 5;

bool isDdiRow(const ValuePtr& row) {
    if (!row || !row->isSequence() || row->items().size() <= isorow::method) return false;
    const ValuePtr& method = row->items()[isorow::method];
    return method && method->isNumber() && method->asDouble() == 0.0;
}

}  // namespace

std::vector<float> savitzkyGolayDerivative11(const std::vector<double>& y, double divisor) {
    std::vector<float> out;
    if (y.size() < 2 * kHalfWindow + 1) return out;
    out.reserve(y.size() - 2 * kHalfWindow);
    for (std::size_t i = kHalfWindow; i + kHalfWindow < y.size(); ++i) {
        double sum = 0;
        for (std::size_t k = 1; k <= kHalfWindow; ++k)
            sum += static_cast<double>(k) * (y[i + k] - y[i - k]);
        out.push_back(static_cast<float>(sum / divisor));
    }
    return out;
}

GlassTransitionCurves glassTransition(const Value::List& rows) {
    for (const auto& row : rows)
        if (!isDdiRow(row)) throw GlassTransitionError(glass_messages::notDdi);
    IsothermSeries series = isothermSeries(rows);
    GlassTransitionCurves c;
    c.aw = std::move(series.aw);
    c.moisture = std::move(series.moisture);
    c.d1 = savitzkyGolayDerivative11(c.moisture, 110.0);
    c.d2 = savitzkyGolayDerivative11(std::vector<double>(c.d1.begin(), c.d1.end()), 429.0);
    if (c.d2.empty()) throw GlassTransitionError(glass_messages::tooFewPoints);
    c.d2Aw.assign(c.aw.begin() + 2 * kHalfWindow, c.aw.end() - 2 * kHalfWindow);
    return c;
}

}  // namespace hyx
