// Insolation over time: means over intervals of the year (months, seasons, the whole year), the
// energy above a threshold and Milankovitch's caloric half-years.
//
// Definitions. For one orbit and latitude let W(lambda) be the daily mean insolation at the Sun's
// true longitude lambda, as dailyInsolation computes it (all its cases), and t the time along the
// orbit (orbit_time.hpp: dt/dlambda by Kepler's second law, in days of the year of
// yearLengthDays = Y = 365.25 days).
// - The duration of lambda1 <= lambda <= lambda2 is D = integral of dt, days.
// - Its mean insolation is M = (integral of W dt) / D, W/m^2: a time mean, the mean that a model
//   averaging its daily fluxes sees. The annual mean is M over 0 to 360 degrees.
// - Calendar month m runs from the true longitude of day 1 of month m to that of day 1 of month
//   m + 1 (trueLongitude of calendar.hpp, at the orbit); December runs to that of 1 January plus
//   360, so the twelve months tile the year. Celestial months are 0-30, 30-60, ... 330-360
//   degrees from the vernal equinox; the astronomical seasons 0-90, 90-180, 180-270, 270-360.
// - The energy above a threshold tau is E(tau) = integral of W dt over the instants of the year
//   where W >= tau, GJ/m^2 (days of 86400 s), with the time those instants take, in days.
// - The caloric summer half-year is the half of the year, by time, in which every instant receives
//   at least as much as any instant of the other half. Its energy, the largest that any set of
//   instants lasting Y/2 receives, is the integral of W dt where W > tau*, plus tau* times the
//   time Y/2 lacks there; tau* is the largest tau for which W >= tau during at least Y/2. The
//   caloric winter half-year receives the rest of the year's energy. Where the polar night lasts
//   half a year or more (at a pole, say), tau* is 0 and the winter receives nothing.
//
// Method and accuracy. Since S(lambda) dt/dlambda does not depend on lambda, the integral of W dt
// is (Y / 2 pi) (S0 / pi) / sqrt(1 - e^2) times the integral of the daily formula's geometric
// factor over the true longitude (radians); that factor is cut where the case of the daily formula
// changes (polar day and night, the equinox band of 0.0001 degree) and integrated piece by piece:
// in closed form where it is constant or a sine; elsewhere by Chebyshev interpolants of degree 32
// of its integral, built once per latitude from 33 values on each rising quarter of the year (the
// falling quarters mirror them), in a variable that makes the factor smooth at a polar boundary,
// with adaptive Gauss-Kronrod quadrature where an interpolant would lose digits; and over a whole
// year by a closed reduction to one integral over the Earth's rotation. Every
// mean, energy and duration is within 1e-10 relative (or 1e-9 W/m^2 for values near 0) of a
// high-precision evaluation of the same definition, at every latitude from -90 to 90 and every
// epoch of the series, across polar-night and polar-day boundaries; against the committed table
// of such an evaluation (tests/data/golden/integrals.tsv) the largest difference is 6.4e-13
// relative. The threshold tau* and the level sets are found to within a few units in
// the last place of the true longitudes where W crosses the threshold.
//
// Validity: every latitude (-90 to 90, insol::Latitude); orbits of eccentricity below 1;
// solar constants above 0. Nothing throws once the year is made.
//
// References: M. Milankovitch (1941), Kanon der Erdbestrahlung und seine Anwendung auf das
// Eiszeitenproblem, Royal Serbian Academy, Belgrade (the caloric half-years); P. Huybers (2006),
// Early Pleistocene glacial cycles and the integrated summer insolation forcing, Science 313,
// 508-511 (the energy above a threshold); R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber,
// D. K. Kahaner (1983), QUADPACK, Springer (the Gauss-Kronrod rule); L. N. Trefethen (2013),
// Approximation Theory and Approximation Practice, SIAM (Chebyshev interpolants).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <array>
#include <cstddef>
#include <limits>

#include "insol/constants.hpp"
#include "insol/epoch.hpp"
#include "insol/insolation.hpp"
#include "insol/orbit.hpp"
#include "insol/orbit_source.hpp"
#include "insol/orbit_time.hpp"

namespace insol {

class DaylightProfile;
class InsolationLevels;
class LevelSamples;

/// The insolation received over an interval of the year.
struct IntervalInsolation {
  double startLongitude = 0.0;  ///< degrees: the Sun's true longitude where the interval starts
  double endLongitude = 0.0;    ///< degrees: where it ends (after the start; may pass 360)
  double durationDays = 0.0;    ///< days
  double meanInsolation = 0.0;  ///< W/m^2: the time mean of the daily insolation
  double energy = 0.0;          ///< GJ/m^2: the energy received, meanInsolation x durationDays
};

/// The energy received at the instants of the year when the daily insolation reaches a threshold.
struct ThresholdInsolation {
  double threshold = 0.0;  ///< W/m^2
  double energy = 0.0;     ///< GJ/m^2, over the instants where W >= threshold
  double days = 0.0;       ///< days: how long W >= threshold
};

/// Milankovitch's caloric half-years.
struct CaloricHalfYears {
  double summerEnergy = 0.0;  ///< GJ/m^2 received in the caloric summer half-year
  double winterEnergy = 0.0;  ///< GJ/m^2 received in the caloric winter half-year
  double threshold = 0.0;     ///< W/m^2: tau*, the insolation that divides them
};

/// One orbit's year: what every latitude shares (the orbit's constants, the months' true
/// longitudes and durations), computed once, so that a grid computes each epoch once for all its
/// latitudes.
///
///     const insol::OrbitYear year(source, insol::Epoch::fromKyr(-6));
///     const double annual = year.annualMean(insol::Latitude(65.0));
class OrbitYear {
 public:
  /// The year of `orbit`, for a solar constant of `solarConstantWm2` W/m^2 (checkSolarConstant:
  /// RequestError outside (0, maximumSolarConstant]).
  explicit OrbitYear(const OrbitalElements& orbit, double solarConstantWm2 = defaultSolarConstant);

  /// The year of the orbit that `source` gives at `epoch` (OrbitSource::at, whose RequestError
  /// it throws for an epoch outside the source's range unless `outside` allows it).
  OrbitYear(const OrbitSource& source, Epoch epoch, double solarConstantWm2 = defaultSolarConstant,
            OutsideRange outside = OutsideRange::refused)
      : OrbitYear(source.at(epoch, outside), solarConstantWm2) {}

  const OrbitalElements& orbit() const noexcept { return orbit_; }
  double solarConstant() const noexcept { return solarConstant_; }

  /// Days from true longitude `start` to `end` (orbitalDurationDays). For an interval narrower
  /// than 0.001 degree, the limit: the rate at its middle times its width (the difference of two
  /// nearly equal mean anomalies would lose the digits).
  double durationDays(TrueLongitude start, TrueLongitude end) const noexcept;

  /// The insolation over `start` <= lambda <= `end` at `latitude`. `end` may pass 360; an
  /// interval of several turns is averaged over all of them; `end` before `start` gives a
  /// negative duration and energy, and the mean of the interval from `end` to `start`. An
  /// interval narrower than 0.001 degree takes the limit of each: its mean is the daily
  /// insolation at its middle, its duration and energy the rates there times its width (within a
  /// relative 1e-10 of the exact values, where the quadrature's differences would keep fewer
  /// digits, and none at all for widths near the spacing of doubles).
  IntervalInsolation interval(Latitude latitude, TrueLongitude start,
                              TrueLongitude end) const noexcept;

  /// The insolation over each of `count` intervals, from `starts[i]` to `ends[i]`, at each of
  /// `latitudeCount` latitudes: results[l * count + i] is interval(latitudes[l], starts[i],
  /// ends[i]) to the bit, the durations found once for all latitudes and the work of each
  /// latitude once for all its intervals.
  void intervals(std::size_t latitudeCount, const Latitude* latitudes, std::size_t count,
                 const TrueLongitude* starts, const TrueLongitude* ends,
                 IntervalInsolation* results) const noexcept;

  /// The annual mean insolation at `latitude`, W/m^2.
  double annualMean(Latitude latitude) const noexcept;

  /// The twelve calendar months, January to December.
  std::array<IntervalInsolation, 12> calendarMonths(Latitude latitude) const noexcept;

  /// The twelve celestial months, 0-30 to 330-360 degrees.
  std::array<IntervalInsolation, 12> celestialMonths(Latitude latitude) const noexcept;

  /// The astronomical seasons: spring 0-90, summer 90-180, autumn 180-270, winter 270-360 degrees
  /// (of the northern hemisphere).
  std::array<IntervalInsolation, 4> seasons(Latitude latitude) const noexcept;

  /// The energy received while the daily insolation is at least `thresholdWm2` W/m^2, and how
  /// long that lasts. A threshold of 0 or below takes the whole year.
  ThresholdInsolation aboveThreshold(Latitude latitude, double thresholdWm2) const noexcept;

  /// aboveThreshold(latitudes[l], thresholdWm2) to the bit in results[l], for each of `count`
  /// latitudes, what depends on the year alone found once for all.
  void aboveThreshold(std::size_t count, const Latitude* latitudes, double thresholdWm2,
                      ThresholdInsolation* results) const noexcept;

  /// The caloric summer and winter half-years at `latitude`.
  CaloricHalfYears caloricHalfYears(Latitude latitude) const noexcept;

  /// caloricHalfYears(latitudes[l]) to the bit in results[l], for each of `count` latitudes.
  void caloricHalfYears(std::size_t count, const Latitude* latitudes,
                        CaloricHalfYears* results) const noexcept;

  /// The true longitude, degrees, where calendar month `month` (1 to 13; 13 is January of the
  /// next year, 360 degrees after this year's) begins at this orbit; NaN for other months.
  double monthStart(int month) const noexcept {
    if (month < 1 || month > 13) return std::numeric_limits<double>::quiet_NaN();
    return monthStarts_[static_cast<unsigned>(month - 1)];
  }

 private:
  friend class InsolationLevels;
  friend class LevelSamples;

  // The interval's insolation from the year's profile at its latitude, which the intervals of
  // one latitude share, and its duration in days, which every latitude shares.
  IntervalInsolation interval(const DaylightProfile& profile, TrueLongitude start,
                              TrueLongitude end, double days) const noexcept;

  // Days of W/m^2 per unit of the integral of the daily formula's geometric factor over the true
  // longitude in radians: (Y / 2 pi) (S0 / pi) / sqrt(1 - e^2).
  double energyFactor() const noexcept { return energyFactor_; }
  // The mean anomaly, radians, continued over whole turns, at true longitude `lambdaRadians`.
  double meanAnomaly(double lambdaRadians) const noexcept;
  // Its derivative with respect to the true longitude.
  double meanAnomalyRate(double lambdaRadians) const noexcept;
  // Days per radian of mean anomaly: Y / 2 pi.
  static double daysPerRadian() noexcept;

  OrbitalElements orbit_;
  double solarConstant_;
  double perihelionRadians_;
  double anomalyScale_;  // sqrt((1 - e) / (1 + e)), of the eccentric anomaly
  double energyFactor_;
  std::array<double, 13> monthStarts_{};
};

}  // namespace insol

#endif  // C++17
