// A root of a function of one variable within a bracket.
#pragma once

#include <cmath>

namespace insol {

/// A root of `f` in [low, high], where `fLow` = f(low) and `fHigh` = f(high) have opposite signs
/// (or one is 0): the Illinois variant of the false-position method, which keeps the root
/// bracketed, with a bisection whenever a step fails to halve the bracket. It stops when the
/// bracket is at most `tolerance` wide, when f is 0, or when no double lies strictly inside the
/// bracket; at most 200 steps. Discontinuous or NaN-valued functions end too (at a jump, or where
/// the bracket can no longer be told apart).
template <typename Function>
double bracketedRoot(const Function& f, double low, double high, double fLow, double fHigh,
                     double tolerance) {
  if (fLow == 0.0) return low;
  if (fHigh == 0.0) return high;
  int kept = 0;  // which end was kept by the last step: -1 low, 1 high
  double width = high - low;
  for (int step = 0; step < 200 && high - low > tolerance; ++step) {
    double x = (low * fHigh - high * fLow) / (fHigh - fLow);
    // Every third step, a step that has not halved the bracket gives way to a bisection.
    if (step % 3 == 2) {
      if (high - low > 0.5 * width) x = 0.5 * (low + high);
      width = high - low;
    }
    if (!(x > low && x < high)) x = 0.5 * (low + high);
    if (!(x > low && x < high)) break;  // no double lies between the ends
    const double fx = f(x);
    if (fx == 0.0) return x;
    if ((fx < 0.0) == (fLow < 0.0)) {
      low = x;
      fLow = fx;
      if (kept == 1) fHigh *= 0.5;
      kept = 1;
    } else if ((fx < 0.0) == (fHigh < 0.0)) {
      high = x;
      fHigh = fx;
      if (kept == -1) fLow *= 0.5;
      kept = -1;
    } else {
      break;  // NaN
    }
  }
  return std::fabs(fLow) <= std::fabs(fHigh) ? low : high;
}

/// A root of `f` in [low, high], bracketed as for bracketedRoot, from a first guess `x` within
/// the bracket: the secant method on the guess and the end where |f| is least, each step kept
/// within the bracket (a bisection when it would leave it). It stops when a step is at most
/// `tolerance`, when f is 0, or after 60 steps; for a smooth f and a good guess, in a few.
template <typename Function>
double secantRoot(const Function& f, double low, double high, double fLow, double fHigh, double x,
                  double tolerance) {
  if (fLow == 0.0) return low;
  if (fHigh == 0.0) return high;
  double previous = std::fabs(fLow) <= std::fabs(fHigh) ? low : high;
  double fPrevious = previous == low ? fLow : fHigh;
  if (!(x > low && x < high)) x = 0.5 * (low + high);
  for (int step = 0; step < 60; ++step) {
    const double fx = f(x);
    if (fx == 0.0 || std::isnan(fx)) return x;
    if ((fx < 0.0) == (fLow < 0.0)) {
      low = x;
      fLow = fx;
    } else {
      high = x;
      fHigh = fx;
    }
    double next = fx != fPrevious ? x - fx * ((x - previous) / (fx - fPrevious)) : x;
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (std::fabs(next - x) <= tolerance || !(next > low && next < high)) return next;
    previous = x;
    fPrevious = fx;
    x = next;
  }
  return x;
}

}  // namespace insol
