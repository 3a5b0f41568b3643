#include "astro/longitude_reduction.hpp"

#include <cmath>
#include <cstdint>

#include "common/constants.hpp"

namespace insol {
namespace {

// Below this magnitude every step of 360 is exact (the spacing of doubles is at most 8).
constexpr double exactStepLimit = 0x1p56;
// Up to this magnitude inclusive a step of 360 still changes a double.
constexpr double lastReducible = 0x1p62;

// The first value below 2^56 of the sequence y, round(y - 360), round(round(y - 360) - 360), ...
// for 2^56 <= y <= 2^62. Rounding is symmetric in sign, so the upward loop on -y follows the
// negated sequence.
double stepBelowExactLimit(double y) {
  while (y >= exactStepLimit) {
    int exponent = 0;
    (void)std::frexp(y, &exponent);
    const double binadeLow = std::ldexp(1.0, exponent - 1);  // y lies in [binadeLow, 2 binadeLow)

    // Two literal steps: the first fixes the parity that decides ties, after it the step is the
    // same, `stride`, for as long as y - 360 stays in the binade.
    const double first = -fullTurn + y;
    if (first < binadeLow) {
      y = first;
      continue;
    }
    const double second = -fullTurn + first;
    if (second < binadeLow) {
      y = second;
      continue;
    }
    // Integers in this range are exact both as doubles and as 64-bit unsigned values.
    const auto current = static_cast<std::uint64_t>(second);
    const auto stride = static_cast<std::uint64_t>(first - second);
    const auto low = static_cast<std::uint64_t>(binadeLow) + static_cast<std::uint64_t>(fullTurn);
    // While y >= binadeLow + 360 the exact y - 360 is in the binade, so each step is y - stride.
    const std::uint64_t steps = current >= low ? (current - low) / stride : 0;
    y = static_cast<double>(current - steps * stride);
  }
  return y;
}

// The loops for -2^56 < x < 0: exact steps up to the last one, which is rounded into [0, 360].
double reduceNegative(double x) {
  const double remainder = std::fmod(x, fullTurn);  // exact, in (-360, 0]
  if (remainder == 0.0) return 0.0;
  const double up = remainder + fullTurn;
  return up >= fullTurn ? 0.0 : up;
}

}  // namespace

double reducePerihelionLongitude(double x) {
  if (!(std::fabs(x) <= lastReducible)) return x;  // NaN, infinities, |x| > 2^62
  if (x >= 0.0 && x < fullTurn) return x;
  if (x < 0.0) {
    if (x <= -exactStepLimit) x = -stepBelowExactLimit(-x);
    return reduceNegative(x);
  }
  if (x >= exactStepLimit) x = stepBelowExactLimit(x);
  return std::fmod(x, fullTurn);
}

double reduceToOneTurn(double x) {
  if (!std::isfinite(x) || std::fabs(x) <= lastReducible) return reducePerihelionLongitude(x);
  const double remainder = std::fmod(x, fullTurn);  // exact, a whole number of degrees
  return remainder < 0.0 ? remainder + fullTurn : remainder;
}

}  // namespace insol
