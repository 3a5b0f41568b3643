// The Earth's orbital elements at one epoch, from the three series of the astronomical solution.
#pragma once

#include <cstddef>

#include "common/vector_path.hpp"
#include "insol/coefficients.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// The series perihelion angle, radians in [0, 2 pi), from the sine sum `S` and the cosine sum
/// `C` of the eccentricity series. When |C| <= 1e-8 (that is, unless |C| is strictly greater) the
/// angle is on an axis, whatever the size of S: 1.5 pi for S < 0, 0.5 pi for S > 0, 0 for S = 0
/// (NaN for a NaN S). Otherwise, with a = atan(S / C): a + pi for C < 0, (pi + pi) + a for C > 0
/// and S < 0, a for C > 0 and S >= 0.
double seriesPerihelionAngle(double S, double C);

/// The orbital elements at epoch `t`, in years from the present (negative in the past; the
/// interactive program passes 1000 * k for k thousand years), for any epoch and any tables.
///
/// - eccentricity = sqrt(S*S + C*C), with S and C the sums of amplitude * sin and * cos of the
///   eccentricity terms at (rate * t) + phase;
/// - the longitude of perihelion: the series angle from the signs of S and C, plus the precession
///   angle (t * 50.439273 + the precession sum) / 3600 + 3.392506 degrees, brought into [0, 360);
/// - obliquity = 23.320556 + the sum of cos * (amplitude / 3600) over the obliquity terms.
///
/// Every sum runs over its table in file order, in IEEE double precision in the order of
/// operations that defines the interactive program; the C library's sin, cos, atan and sqrt are
/// used. Nothing is validated: non-finite terms or epochs flow on as NaN or infinities.
OrbitalElements computeOrbitalElements(const CoefficientTables& tables, double t) noexcept;

/// The elements of computeOrbitalElements, and the longitude of perihelion as the series give it
/// before it is brought into one turn, degrees (to tell where no turn is resolved).
struct SeriesElements {
  OrbitalElements elements;
  double unreducedPerihelion;
};
SeriesElements computeSeriesElements(const CoefficientTables& tables, double t) noexcept;

/// computeSeriesElements at the n epochs t[i] into out[i], the terms' sines and cosines of all the
/// epochs taken together along `path`: with VectorPath::scalar (std::sin, std::cos) the same bits
/// as one epoch at a time; with a vector path (the fast mode) libmvec's, each sum in the same
/// order. Throws std::bad_alloc if its room for 7 n doubles cannot be had.
void computeSeriesElements(const CoefficientTables& tables, const double* t, std::size_t n,
                           VectorPath path, SeriesElements* out);

/// Whether `tables` give the elements of an orbit (an eccentricity in [0, 1), an obliquity within
/// [0, 90] degrees, a finite longitude of perihelion) at every epoch of at most `mostYears` years
/// from the present, as their bounds show: every term finite, with rate * t finite; the
/// eccentricity at most the sum of its terms' |amplitude|, below 0.99; the obliquity within the
/// constant plus or minus the sum of its terms' |amplitude| / 3600, inside [1, 89] degrees. The
/// margins hold the rounding of the sums. False says only that the bounds do not show it: the
/// elements of each epoch must then be checked.
bool seriesGiveOrbits(const CoefficientTables& tables, double mostYears) noexcept;

}  // namespace insol
