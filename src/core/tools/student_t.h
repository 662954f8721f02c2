// Student's t distribution: the distribution function and its quantile, for confidence
// intervals of fitted coefficients.
#pragma once

namespace hyx {

// P(T <= t) for dof > 0 degrees of freedom (dof need not be whole).
double studentTCdf(double t, double dof);

// The quantile: t with P(T <= t) = prob, for 0 < prob < 1 and dof > 0; NaN otherwise.
double studentTQuantile(double prob, double dof);

}  // namespace hyx
