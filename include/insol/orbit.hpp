// The Earth's orbital elements at one epoch.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

namespace insol {

/// The eccentricity of an orbit, dimensionless (0 for a circle).
struct Eccentricity {
  constexpr explicit Eccentricity(double given) noexcept : value(given) {}
  double value;
};

/// The obliquity of the ecliptic, degrees.
struct Obliquity {
  constexpr explicit Obliquity(double given) noexcept : degrees(given) {}
  double degrees;
};

/// The longitude of perihelion, degrees from the moving vernal equinox (PMIP's "longitude of
/// perihelion - 180" is this, with the Sun at the focus).
struct PerihelionLongitude {
  constexpr explicit PerihelionLongitude(double given) noexcept : degrees(given) {}
  double degrees;
};

/// The Sun's true longitude, degrees from the vernal equinox (0 March equinox, 90 June
/// solstice): its place on the orbit. Any value, not reduced (-30 is 330).
class TrueLongitude {
 public:
  constexpr explicit TrueLongitude(double degrees) noexcept : degrees_(degrees) {}

  constexpr double degrees() const noexcept { return degrees_; }

 private:
  double degrees_;
};

/// The Earth's orbital elements at one epoch: the eccentricity, the longitude of perihelion and
/// the obliquity, with the values derived from them that the formulas use. Only those three are
/// given; the derived values are computed from them when the elements are made, so that they
/// always agree:
///
///     precessionParameter = sin(d x perihelionLongitude) x eccentricity
///     sinObliquity        = sin(d x obliquity)
///     perihelionPlus180   = perihelionLongitude + 180
///
/// with d = pi / 180 for the 15-digit pi 3.14159265358979 of the daily formula. Equal elements
/// give equal bits, whichever source (the series, an orbit table, fixed values) they come from.
///
/// Validity: an eccentricity in [0, 1) and an obliquity within [0, 90] degrees describe an orbit
/// and an axis; the formulas take other values and give numbers that describe neither. The
/// sources (insol/orbit_source.hpp) give only such elements.
class OrbitalElements {
 public:
  /// A circular orbit with an upright axis: every element 0 (perihelionPlus180 is 180).
  OrbitalElements() noexcept;

  /// The elements of an orbit, named and in the order of PMIP's tables and of every front end
  /// (e, obliquity, perihelion): a call with the values in another order, or as plain numbers,
  /// does not compile. The longitude of perihelion is kept as given.
  ///
  ///     const OrbitalElements midHolocene(Eccentricity(0.018682), Obliquity(24.105),
  ///                                       PerihelionLongitude(0.87));
  OrbitalElements(Eccentricity eccentricity, Obliquity obliquity,
                  PerihelionLongitude perihelionLongitude) noexcept;

  /// Dimensionless, 0 for a circle.
  double eccentricity() const noexcept { return eccentricity_; }
  /// Degrees from the moving vernal equinox; in [0, 360) from every source of the library.
  double perihelionLongitude() const noexcept { return perihelionLongitude_; }
  /// eccentricity x sin(perihelionLongitude), dimensionless.
  double precessionParameter() const noexcept { return precessionParameter_; }
  /// Degrees.
  double obliquity() const noexcept { return obliquity_; }
  /// The sine of the obliquity.
  double sinObliquity() const noexcept { return sinObliquity_; }
  /// perihelionLongitude + 180 degrees, not reduced again: the Sun's true anomaly is its true
  /// longitude minus this.
  double perihelionPlus180() const noexcept { return perihelionPlus180_; }

 private:
  double eccentricity_;
  double perihelionLongitude_;
  double precessionParameter_;
  double obliquity_;
  double sinObliquity_;
  double perihelionPlus180_;
};

}  // namespace insol

#endif  // C++17
