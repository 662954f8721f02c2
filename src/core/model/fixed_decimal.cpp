#include "model/fixed_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hyx {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of n, at least minDigits of them (zeros in front), and returns
// the end.
char* writeDigits(char* out, std::uint64_t n, int minDigits) {
    char tmp[24];
    char* p = tmp + sizeof tmp;
    while (n >= 100) {
        const auto pair = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (n >= 10) {
        *--p = kDigitPairs[n * 2 + 1];
        *--p = kDigitPairs[n * 2];
    } else {
        *--p = static_cast<char>('0' + n);
    }
    int len = static_cast<int>(tmp + sizeof tmp - p);
    for (; len < minDigits; ++len) *out++ = '0';
    std::memcpy(out, p, static_cast<std::size_t>(tmp + sizeof tmp - p));
    return out + (tmp + sizeof tmp - p);
}

// |v| * 10^decimals rounded as to_chars rounds it, when the product is small enough for the
// exact test below (below 2^52); false otherwise.
bool scaledRounded(double a, int decimals, std::uint64_t& out) {
    const double scale = kPow10[decimals];
    const double p = a * scale;
    if (!(p < 4503599627370496.0)) return false;  // 2^52
    if (p < 0.25) {
        // The exact product is below a half, whatever the rounding of p.
        out = 0;
        return true;
    }
    // a * scale == p + e exactly (both factors and p are doubles, no underflow here).
    const double e = std::fma(a, scale, -p);
    const double k = std::floor(p);
    // p - k and (p - k) - 0.5 are exact: both are multiples of p's spacing, which is at most
    // 0.5 here. When d is not zero it is at least that spacing and outweighs e.
    const double d = (p - k) - 0.5;
    bool up;
    if (d != 0)
        up = d > 0;
    else if (e != 0)
        up = e > 0;
    else
        up = std::fmod(k, 2.0) != 0;  // an exact tie: to the even neighbour
    out = static_cast<std::uint64_t>(k) + (up ? 1 : 0);
    return true;
}

}  // namespace

char* writeFixed(char* out, double v, int decimals) {
    if (std::isnan(v)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(v)) {
        if (v < 0) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    std::uint64_t scaled = 0;
    // Up to 15 decimals the scale and the scaled value fit the integer arithmetic below.
    if (decimals < 0 || decimals > 15 || !scaledRounded(std::fabs(v), decimals, scaled))
        return std::to_chars(out, out + kFixedTextMax, v, std::chars_format::fixed, decimals).ptr;
    if (std::signbit(v)) *out++ = '-';
    if (decimals == 0) return writeDigits(out, scaled, 1);
    const auto unit = static_cast<std::uint64_t>(kPow10[decimals]);
    out = writeDigits(out, scaled / unit, 1);
    *out++ = '.';
    return writeDigits(out, scaled % unit, decimals);
}

void appendFixed(std::string& out, double v, int decimals) {
    char buf[kFixedTextMax];
    out.append(buf, writeFixed(buf, v, decimals));
}

int formatDecimals(const std::string& format) {
    if (format == "%d") return -1;
    if (format.size() < 4 || format.compare(0, 2, "%.") != 0 || format.back() != 'f') return -2;
    int decimals = 0;
    const char* first = format.data() + 2;
    const char* last = format.data() + format.size() - 1;
    auto [end, ec] = std::from_chars(first, last, decimals);
    if (ec != std::errc{} || end != last || decimals < 0 || decimals > 20) return -2;
    return decimals;
}

}  // namespace hyx
