// Number texts written straight into an output buffer, without a string per number.
// writeFixed gives exactly std::to_chars(fixed, decimals): the exact binary value rounded to
// the nearest decimal, ties (values exactly halfway) to the even digit.
#pragma once

#include <cstddef>
#include <string>

namespace hyx {

// Room writeFixed may need: the longest fixed text of a double with 20 decimals.
inline constexpr std::size_t kFixedTextMax = 340;

// Writes v with `decimals` (0 to 20) decimals at out and returns the end. NaN and infinities
// are written as "nan", "inf" and "-inf".
char* writeFixed(char* out, double v, int decimals);
void appendFixed(std::string& out, double v, int decimals);

// The decimals of a printf-style format "%.Nf" (N from 0 to 20); -1 for "%d" (whole part);
// -2 for anything else.
int formatDecimals(const std::string& format);

}  // namespace hyx
