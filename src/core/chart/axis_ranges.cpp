#include "chart/axis_ranges.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace hyx::chart {

Range minInterval(double lower, double upper, bool timeAxis) {
    if (std::isnan(lower) || lower == -INFINITY) lower = upper;
    if (std::isnan(upper) || upper == INFINITY) upper = lower;
    if (lower > upper) std::swap(lower, upper);
    if (lower == upper) {
        const double pad = timeAxis ? 60.0 : 0.5;
        return {lower - pad, upper + pad};
    }
    return {lower, upper};
}

std::vector<Range> generateYRanges(const GraphicsList& axes, bool overlap, bool timeAxis) {
    std::vector<Range> out;
    const double n = static_cast<double>(axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const Box b = axes.axes[i].boundingBox();
        Range r = minInterval(b.min.y, b.max.y, timeAxis);
        if (!overlap) {
            const double delta = r.span() * 1.05;
            const double k = static_cast<double>(i);
            r = {r.lo - k * delta, r.lo + (n + 1 - k) * delta};
        }
        out.push_back(r);
    }
    return out;
}

Range generateXRange(const GraphicsList& axes, bool timeAxis) {
    if (axes.empty()) return minInterval(-1, 1, timeAxis);
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& a : axes.axes) {
        const Box b = a.boundingBox();
        lo = std::min(lo, b.min.x);
        hi = std::max(hi, b.max.x);
    }
    return minInterval(lo, hi, timeAxis);
}

bool rangesAcceptable(const Range& x, const std::vector<Range>& ys, bool timeAxis) {
    auto spanOk = [](const Range& r) {
        const double s = r.span();
        return s >= 0.001 && s <= 1e9;
    };
    if (!spanOk(x) || (timeAxis && x.lo < 0) || x.lo > kMaxXStart || x.hi < -kMaxXStart)
        return false;
    for (const auto& y : ys)
        if (!spanOk(y)) return false;
    return true;
}

namespace {

std::optional<double> number(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<Range> parseRangeText(std::string_view text) {
    if (text.size() < 2) return std::nullopt;
    std::string_view inner = text.substr(1, text.size() - 2);
    auto comma = inner.find(',');
    if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    auto lo = number(inner.substr(0, comma));
    auto hi = number(inner.substr(comma + 1));
    if (!lo || !hi) return std::nullopt;
    return Range{*lo, *hi};
}

}  // namespace hyx::chart
