// Values as the calculators' fixed-decimal fields show them, for the calculations that work
// from the shown texts rather than from the numbers typed.
#pragma once

namespace hyx {

// The value formatted with that many decimals and read back; non-finite values unchanged.
double roundedAsShown(double value, int decimals);

}  // namespace hyx
