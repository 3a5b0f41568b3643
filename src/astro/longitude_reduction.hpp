// Bringing the longitude of perihelion into one turn.
#pragma once

namespace insol {

/// The longitude of perihelion, degrees, reduced by whole turns exactly as the two loops that
/// define it:
///
///     while (x < 0)      x = x + 360.0;
///     while (x >= 360.0) x = -360.0 + x;
///
/// each step rounded to double. The result is theirs for every x on which they finish (every
/// finite x with |x| <= 2^62, and NaN, which passes both tests untouched), but it is found in a
/// bounded number of operations instead of |x| / 360 steps:
/// - 0 <= x < 360, and -0.0: unchanged;
/// - 360 <= x < 2^56: every step is exact, so the result is fmod(x, 360);
/// - -2^56 < x < 0: every step is exact but the last, which lands in [0, 360) and is rounded:
///   fmod(x, 360) + 360 once, with +0.0 for a negative multiple of 360 and for a sum that rounds
///   to 360 (as for -1e-20);
/// - 2^56 <= |x| <= 2^62: the steps round, but after one step inside a binade each one moves by
///   the same amount, so the binade is crossed in a few exact operations and its edge by literal
///   steps.
///
/// The loops never end for infinities and for |x| > 2^62, where a step no longer changes x; such
/// values (which only extreme coefficient files produce) are returned unchanged.
double reducePerihelionLongitude(double x);

/// The magnitude, degrees, from which neighbouring doubles lie more than a turn apart (2^61: 512
/// degrees apart): a longitude there holds no position within a turn, and no reduction into
/// [0, 360) means anything. The sources of elements refuse such longitudes.
inline constexpr double unresolvedTurnLimit = 0x1p61;

/// Whether the longitude `x`, degrees, resolves a position within a turn: finite, and below
/// unresolvedTurnLimit in magnitude.
inline bool resolvesATurn(double x) {
  return x < unresolvedTurnLimit && x > -unresolvedTurnLimit;
}

/// reducePerihelionLongitude(x) wherever its loops finish, and beyond 2^62 (where x is a multiple
/// of 1024 and fmod is exact) fmod(x, 360), plus 360 when negative: a value in [0, 360) for every
/// finite x. For longitudes given in any turn (orbit tables, fixed elements), which must be
/// written in one. Infinities and NaN are returned unchanged.
double reduceToOneTurn(double x);

}  // namespace insol
