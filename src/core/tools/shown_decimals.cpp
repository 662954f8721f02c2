#include "tools/shown_decimals.h"

#include <charconv>
#include <cmath>

namespace hyx {

double roundedAsShown(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc{}) return value;
    double out = value;
    std::from_chars(buf, res.ptr, out);
    return out;
}

}  // namespace hyx
