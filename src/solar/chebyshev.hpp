// Chebyshev interpolation of a smooth function on an interval, and the integral of the
// interpolant from the interval's start: the function sampled once at the Chebyshev-Lobatto
// points, its integral from the start to any point then costs one sum of the series.
//
// The interpolant of degree n through the points t_j = cos(pi j / n), j = 0..n, of [-1, 1] is
// sum' a_k T_k(t), with a_k = (2 / n) sum'' g_j cos(pi j k / n) (the sums primed: the first and
// last terms halved); its integral from -1 is sum b_k T_k(t), b_k = (a_{k-1} - a_{k+1}) / 2k.
// When the last coefficients have fallen below a fraction of the sum of all, the function is
// analytic on a neighbourhood of the interval and the interpolant's error is of the order of the
// last coefficients (L. N. Trefethen, Approximation Theory and Approximation Practice, SIAM 2013,
// chapters 3, 8 and 19).
#pragma once

#include <array>
#include <cstddef>

namespace insol::chebyshev {

/// The degree of the interpolants.
inline constexpr std::size_t degree = 32;

/// The Chebyshev-Lobatto points t_j = cos(pi j / degree), j = 0..degree, from 1 down to -1.
const std::array<double, degree + 1>& points();

/// The integral from `low` of the interpolant of a function on [low, high].
/// Set whole by integralSeries (no default values: the arrays of them a profile keeps are not
/// cleared each time).
struct IntegralSeries {
  double low;
  double high;
  std::array<double, degree + 2> coefficients;  ///< of T_0 .. T_{degree+1}, per unit of s
  double total;                                 ///< the integral over [low, high]
};

/// The integral series of the function whose values at low + (high - low)(1 + t_j) / 2 are
/// `samples[j]`, in `series`; false, and `series` unspecified, when the interpolant does not
/// resolve the function: the last two coefficients exceed `tolerance` times the sum of the
/// magnitudes of all.
bool integralSeries(const std::array<double, degree + 1>& samples, double low, double high,
                    double tolerance, IntegralSeries& series);

/// The integral of the interpolant from series.low to `s`, within [low, high].
double integralTo(const IntegralSeries& series, double s);

}  // namespace insol::chebyshev
