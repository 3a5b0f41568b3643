// The Earth's orbital elements at one epoch, from the three series of the astronomical solution.
#pragma once

#include "common/records.hpp"

namespace insol {

/// The series perihelion angle, radians in [0, 2 pi), from the sine sum `S` and the cosine sum
/// `C` of the eccentricity series. When |C| <= 1e-8 (that is, unless |C| is strictly greater) the
/// angle is on an axis, whatever the size of S: 1.5 pi for S < 0, 0.5 pi for S > 0, 0 for S = 0
/// (NaN for a NaN S). Otherwise, with a = atan(S / C): a + pi for C < 0, (pi + pi) + a for C > 0
/// and S < 0, a for C > 0 and S >= 0.
double seriesPerihelionAngle(double S, double C);

/// The orbital elements at epoch `t`, years from the present (negative in the past).
///
/// For each term, the argument is (rate * t) + phase (radians). Every sum runs over its table in
/// file order, one term at a time:
/// - eccentricity = sqrt(S*S + C*C), with S and C the sums of amplitude * sin and * cos of the
///   19 eccentricity terms (S updated before C);
/// - the series perihelion angle from the signs of S and C: on an axis when |C| <= 1e-8 (90 or
///   270 degrees, 0 when S is 0), otherwise atan(S / C) brought into [0, 2 pi); then in degrees;
/// - the precession angle (t * 50.439273 + sum of amplitude * sin over the 78 precession terms)
///   / 3600 + 3.392506 degrees;
/// - perihelionLongitude: the two angles added, reduced by reducePerihelionLongitude;
/// - precessionParameter = sin(perihelionLongitude) * eccentricity;
/// - obliquity = 23.320556 + sum of cos * (amplitude / 3600) over the 47 obliquity terms, degrees;
/// - sinObliquity, and perihelionPlus180 = perihelionLongitude + 180 (not reduced again).
///
/// Nothing is validated: non-finite terms or epochs flow on as NaN or infinities (a NaN sine sum
/// gives a NaN perihelion angle; a perihelion longitude beyond 2^62 degrees is left unreduced).
OrbitalElements computeOrbitalElements(const CoefficientTables& tables, double t);

}  // namespace insol
