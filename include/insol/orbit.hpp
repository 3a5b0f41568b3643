// The Earth's orbital elements at any epoch, from the series of the astronomical solution.
#pragma once

#include "insol/coefficients.hpp"

namespace insol {

/// The Earth's orbital elements at one epoch.
struct OrbitalElements {
  double eccentricity = 0.0;         ///< dimensionless, >= 0
  double perihelionLongitude = 0.0;  ///< degrees from the moving vernal equinox, in [0, 360)
  double precessionParameter = 0.0;  ///< eccentricity * sin(perihelionLongitude)
  double obliquity = 0.0;            ///< degrees
  double sinObliquity = 0.0;         ///< sine of the obliquity
  double perihelionPlus180 = 0.0;    ///< perihelionLongitude + 180 degrees, not reduced again
};

/// The elements of an orbit of eccentricity `eccentricity`, longitude of perihelion
/// `perihelionLongitude` (degrees from the moving vernal equinox, kept as given) and obliquity
/// `obliquity` (degrees), with the values derived from them exactly as computeOrbitalElements
/// derives its own: precessionParameter = sin(d * perihelionLongitude) * eccentricity,
/// sinObliquity = sin(d * obliquity) and perihelionPlus180 = perihelionLongitude + 180, with d the
/// degrees-to-radians factor pi / 180 (pi = 3.14159265358979). So equal elements give equal bits,
/// whichever source they come from.
OrbitalElements makeOrbitalElements(double eccentricity, double perihelionLongitude,
                                    double obliquity) noexcept;

/// The orbital elements at epoch `t`, in years from the present (negative in the past; the
/// interactive program passes 1000 * k for k thousand years).
///
/// Validity: the series of the default coefficient file describe the orbit from 1 million years
/// ago to 1 million years ahead (t from -1e6 to 1e6); outside that range the formulas still give
/// numbers, but they no longer describe the Earth.
///
/// Accuracy: bit-identical to the interactive program insol for the same tables and epoch. Every
/// sum runs over its table in file order, in IEEE double precision in the order of operations
/// that defines the program; the C library's sin, cos, atan and sqrt are used.
///
/// - eccentricity = sqrt(S*S + C*C), with S and C the sums of amplitude * sin and * cos of the
///   eccentricity terms at (rate * t) + phase;
/// - the longitude of perihelion: the series angle from the signs of S and C, plus the precession
///   angle (t * 50.439273 + the precession sum) / 3600 + 3.392506 degrees, brought into [0, 360);
/// - obliquity = 23.320556 + the sum of cos * (amplitude / 3600) over the obliquity terms.
///
/// Non-finite terms or epochs flow on as NaN or infinities; nothing throws.
OrbitalElements computeOrbitalElements(const CoefficientTables& tables, double t) noexcept;

}  // namespace insol
