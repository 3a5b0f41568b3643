// The daily insolation over one year at one latitude as a sequence of monotonic stretches, from
// which the instants above any level follow: the energy above a threshold and the caloric
// half-years.
#pragma once

#include <array>
#include <cstddef>

#include "insol/insolation_integrals.hpp"
#include "solar/daylight.hpp"

namespace insol {

/// The part of the year where the daily insolation W is at or above some level (or below it).
struct LevelPart {
  double days = 0.0;      ///< how long it lasts
  double integral = 0.0;  ///< the integral over it of the daily formula's geometric factor
};

class InsolationLevels {
 public:
  /// The stretches of the year of `year` at the latitude of `profile`: the pieces of the profile,
  /// cut again where W has a maximum or minimum, found where the derivative of W changes sign
  /// between samples at most a degree apart and then to the last digits.
  InsolationLevels(const OrbitYear& year, const DaylightProfile& profile);

  /// W at `lambda` (radians) by the case `kind`, W/m^2.
  double insolation(DaylightCase kind, double lambda) const;

  /// The instants where W >= level (`above`), or W < level.
  LevelPart part(double level, bool above, bool withIntegral = true) const;

  /// tau*, the largest level that W reaches or passes during at least half the year.
  double caloricThreshold() const;

 private:
  struct Stretch {
    double start = 0.0;
    double end = 0.0;
    DaylightCase kind = DaylightCase::general;
    double startValue = 0.0;  // W at the start and end, by the stretch's own case
    double endValue = 0.0;
    double startAnomaly = 0.0;  // the mean anomaly at the start and end
    double endAnomaly = 0.0;
  };
  static constexpr std::size_t capacity = 128;

  const OrbitYear& year_;
  const DaylightProfile& profile_;
  double solarConstantOverPi_;
  double perihelion_;
  double cosPerihelion_;
  double sinPerihelion_;
  double eccentricity_;
  double oneMinusESquared_;
  std::array<Stretch, capacity> stretches_{};
  std::size_t count_ = 0;

  double derivativeSign(DaylightCase kind, double lambda) const;
  void addStretches(const DaylightPiece& piece);
};

}  // namespace insol
