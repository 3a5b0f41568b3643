// The Earth's orbital elements at one epoch, from the three series of the astronomical solution.
#pragma once

#include "insol/orbit.hpp"

namespace insol {

/// The series perihelion angle, radians in [0, 2 pi), from the sine sum `S` and the cosine sum
/// `C` of the eccentricity series. When |C| <= 1e-8 (that is, unless |C| is strictly greater) the
/// angle is on an axis, whatever the size of S: 1.5 pi for S < 0, 0.5 pi for S > 0, 0 for S = 0
/// (NaN for a NaN S). Otherwise, with a = atan(S / C): a + pi for C < 0, (pi + pi) + a for C > 0
/// and S < 0, a for C > 0 and S >= 0.
double seriesPerihelionAngle(double S, double C);

// computeOrbitalElements(tables, t), the elements at an epoch, is declared in insol/orbit.hpp.

}  // namespace insol
