/*
 * Turns intervals of true longitude, and sets of instants above or below a level of W, into
 * durations, mean insolations and energies for one orbit. Time comes from the mean anomaly, while
 * energy needs only the integral of the daylight factor over longitude, because the squared
 * distance in W cancels against the one in the orbital speed. The constructor fixes what depends
 * on the orbit alone, and each latitude then adds its own DaylightProfile. Months and seasons go
 * through the batch method for intervals; thresholds and caloric half-years go through
 * InsolationLevels, with one set of LevelSamples shared by all latitudes of a call.
 */
#include "insol/insolation_integrals.hpp"

#include <cmath>
#include <utility>

#include "common/constants.hpp"
#include "solar/date_longitude.hpp"
#include "solar/daylight.hpp"
#include "solar/insolation_levels.hpp"
#include "solar/orbit_time.hpp"

namespace insol {
namespace {

bool narrow(TrueLongitude start, TrueLongitude end) {
  return std::fabs(end.degrees() - start.degrees()) < narrowIntervalDegrees;
}

// The interval's middle, and its width, radians.
double middleRadians(TrueLongitude start, TrueLongitude end) {
  return (start.degrees() + 0.5 * (end.degrees() - start.degrees())) * degreesToRadians;
}

// Signed: an end before the start gives a negative width, and with it a negative duration and
// energy.
double widthRadians(TrueLongitude start, TrueLongitude end) {
  return (end.degrees() - start.degrees()) * degreesToRadians;
}

// W/m^2 over days, to GJ/m^2.
double gigajoules(double wattDays) {
  return wattDays * secondsPerDay / gigajoule;
}

}  // namespace

// energyFactor_ turns an integral of f over longitude into W/m^2 times days. With q = (1 + e cos
// v) / (1 - e^2), W = (S0 / pi) q^2 f, and q^2 dM/dlambda reduces to the constant 1 / sqrt(1 -
// e^2), so no distance is left under the integral.
OrbitYear::OrbitYear(const OrbitalElements& orbit, double solarConstantWm2)
    : orbit_(orbit),
      solarConstant_(solarConstantWm2),
      perihelionRadians_(orbit.perihelionPlus180() * degreesToRadians),
      anomalyScale_(eccentricAnomalyScale(orbit.eccentricity())),
      energyFactor_(daysPerRadian() * (solarConstantWm2 / pi) /
                    std::sqrt(1.0 - orbit.eccentricity() * orbit.eccentricity())) {
  checkSolarConstant(solarConstantWm2);
  for (int month = 1; month <= 12; ++month) {
    monthStarts_[static_cast<unsigned>(month - 1)] = trueLongitudeFromDate(
        month, 1, orbit.eccentricity(), orbit.perihelionPlus180(), degreesToRadians);
  }
  // December ends at the January start one turn later, not at the January start itself, which
  // would give it a negative width.
  monthStarts_[12] = monthStarts_[0] + fullTurn;
}

double OrbitYear::daysPerRadian() noexcept {
  return yearLengthDays / (2.0 * pi);
}

double OrbitYear::meanAnomaly(double lambdaRadians) const noexcept {
  // The qualifier is needed: inside the class the member's name hides the free function.
  return insol::meanAnomaly(orbit_.eccentricity(), anomalyScale_, perihelionRadians_,
                            lambdaRadians);
}

// dM/dlambda = (1 - e^2)^(3/2) / (1 + e cos v)^2, v = lambda - perihelion the true anomaly.
double OrbitYear::meanAnomalyRate(double lambdaRadians) const noexcept {
  const double e = orbit_.eccentricity();
  const double closeness = 1.0 + e * std::cos(lambdaRadians - perihelionRadians_);
  const double oneMinusSquare = 1.0 - e * e;
  // For e = 0 the rate is 1 everywhere; for e = 0.0167 at v = 0 it is 0.99958 / 1.03368 = 0.967,
  // so a radian of longitude there takes about 3 percent less time than the average.
  return oneMinusSquare * std::sqrt(oneMinusSquare) / (closeness * closeness);
}

double OrbitYear::durationDays(TrueLongitude start, TrueLongitude end) const noexcept {
  // The difference of two nearly equal mean anomalies would lose its leading digits, so a narrow
  // interval takes the rate at its middle times its width.
  if (narrow(start, end)) {
    return daysPerRadian() *
           (meanAnomalyRate(middleRadians(start, end)) * widthRadians(start, end));
  }
  return daysPerRadian() * (meanAnomaly(end.degrees() * degreesToRadians) -
                            meanAnomaly(start.degrees() * degreesToRadians));
}

IntervalInsolation OrbitYear::interval(Latitude latitude, TrueLongitude start,
                                       TrueLongitude end) const noexcept {
  return interval(DaylightProfile(orbit_.sinObliquity(), latitude.degrees()), start, end,
                  durationDays(start, end));
}

// The caller supplies `days`, which does not depend on latitude, so that a batch computes it once
// per interval. It must be durationDays(start, end).
IntervalInsolation OrbitYear::interval(const DaylightProfile& profile, TrueLongitude start,
                                       TrueLongitude end, double days) const noexcept {
  IntervalInsolation result;
  result.startLongitude = start.degrees();
  result.endLongitude = end.degrees();
  result.durationDays = days;
  if (narrow(start, end)) {
    // The rates at the middle: the mean is their ratio, also for an interval of no width.
    const double middle = middleRadians(start, end);
    const double wattDaysPerRadian = energyFactor_ * profile.value(profile.caseAt(middle), middle);
    result.meanInsolation = wattDaysPerRadian / (daysPerRadian() * meanAnomalyRate(middle));
    result.energy = gigajoules(wattDaysPerRadian * widthRadians(start, end));
    return result;
  }
  const double wattDays = energyFactor_ * profile.integral(start.degrees() * degreesToRadians,
                                                           end.degrees() * degreesToRadians);
  // For a reversed interval both the integral and the duration change sign, so the mean keeps its
  // own.
  result.meanInsolation = wattDays / result.durationDays;
  result.energy = gigajoules(wattDays);
  return result;
}

// `results` must hold latitudeCount * count elements, one block of `count` intervals per latitude.
void OrbitYear::intervals(std::size_t latitudeCount, const Latitude* latitudes, std::size_t count,
                          const TrueLongitude* starts, const TrueLongitude* ends,
                          IntervalInsolation* results) const noexcept {
  if (count == 0 || latitudeCount == 0) return;
  // The durations in the first latitude's results, which are written last.
  for (std::size_t i = 0; i < count; ++i)
    results[i].durationDays = durationDays(starts[i], ends[i]);
  // Runs backwards because block 0 holds the shared durations until the end: with 3 latitudes and
  // 12 intervals, elements 24 to 35 are written first, then 12 to 23, then 0 to 11, each of the
  // last reading its own duration just before it is overwritten.
  for (std::size_t l = latitudeCount; l-- > 0;) {
    const DaylightProfile profile(orbit_.sinObliquity(), latitudes[l].degrees());
    for (std::size_t i = 0; i < count; ++i)
      results[l * count + i] = interval(profile, starts[i], ends[i], results[i].durationDays);
  }
}

double OrbitYear::annualMean(Latitude latitude) const noexcept {
  return energyFactor_ * DaylightProfile::turnIntegral(orbit_.sinObliquity(), latitude.degrees()) /
         yearLengthDays;
}

namespace {

// The true longitudes of degrees[I]...
template <std::size_t... I>
std::array<TrueLongitude, sizeof...(I)> longitudes(const double* degrees,
                                                   std::index_sequence<I...>) {
  // Expanding the pack constructs every element in place, so TrueLongitude needs no default
  // constructor.
  return {TrueLongitude(degrees[I])...};
}

// The intervals between consecutive bounds, at one latitude.
template <std::size_t N>
std::array<IntervalInsolation, N> consecutive(const OrbitYear& year, Latitude latitude,
                                              const std::array<double, N + 1>& bounds) {
  // N + 1 bounds give N intervals: interval i runs from bounds[i] to bounds[i + 1], so neighbours
  // share a bound exactly and leave no gap.
  const std::array<TrueLongitude, N> starts =
      longitudes(bounds.data(), std::make_index_sequence<N>());
  const std::array<TrueLongitude, N> ends =
      longitudes(bounds.data() + 1, std::make_index_sequence<N>());
  std::array<IntervalInsolation, N> results;
  year.intervals(1, &latitude, N, starts.data(), ends.data(), results.data());
  return results;
}

}  // namespace

std::array<IntervalInsolation, 12> OrbitYear::calendarMonths(Latitude latitude) const noexcept {
  return consecutive<12>(*this, latitude, monthStarts_);
}

// Twelve equal steps of 30 degrees from longitude 0, so month index 3 runs from 90 to 120. Their
// durations differ unless the orbit is circular.
std::array<IntervalInsolation, 12> OrbitYear::celestialMonths(Latitude latitude) const noexcept {
  std::array<double, 13> bounds{};
  for (std::size_t m = 0; m <= 12; ++m)
    bounds[m] = 30.0 * static_cast<double>(m);
  return consecutive<12>(*this, latitude, bounds);
}

std::array<IntervalInsolation, 4> OrbitYear::seasons(Latitude latitude) const noexcept {
  std::array<double, 5> bounds{};
  for (std::size_t s = 0; s <= 4; ++s)
    bounds[s] = quarterTurn * static_cast<double>(s);
  return consecutive<4>(*this, latitude, bounds);
}

ThresholdInsolation OrbitYear::aboveThreshold(Latitude latitude,
                                              double thresholdWm2) const noexcept {
  ThresholdInsolation result;
  aboveThreshold(1, &latitude, thresholdWm2, &result);
  return result;
}

void OrbitYear::aboveThreshold(std::size_t count, const Latitude* latitudes, double thresholdWm2,
                               ThresholdInsolation* results) const noexcept {
  if (count == 0) return;
  // Depends on the orbit only, so it is built once, before the loop. It also keeps the mean
  // anomalies it finds, which later latitudes use again.
  const LevelSamples samples(*this);
  for (std::size_t l = 0; l < count; ++l) {
    const DaylightProfile profile(orbit_.sinObliquity(), latitudes[l].degrees());
    const InsolationLevels levels(*this, profile, samples);
    // The part includes instants exactly at the threshold. A NaN threshold gives NaN days and
    // energy.
    const LevelPart part = levels.part(thresholdWm2, true);
    results[l] = {thresholdWm2, gigajoules(energyFactor_ * part.integral), part.days};
  }
}

CaloricHalfYears OrbitYear::caloricHalfYears(Latitude latitude) const noexcept {
  CaloricHalfYears result;
  caloricHalfYears(1, &latitude, &result);
  return result;
}

void OrbitYear::caloricHalfYears(std::size_t count, const Latitude* latitudes,
                                 CaloricHalfYears* results) const noexcept {
  if (count == 0) return;
  const LevelSamples samples(*this);
  const double half = 0.5 * yearLengthDays;
  for (std::size_t l = 0; l < count; ++l) {
    const DaylightProfile profile(orbit_.sinObliquity(), latitudes[l].degrees());
    const InsolationLevels levels(*this, profile, samples);
    const double threshold = levels.caloricThreshold();
    // Taken right after the search, at the level it returned: crossings that its last exact scan
    // found at that level are reused, not solved again.
    const auto [above, below] = levels.parts(threshold);
    // The summer takes the instants above tau*, and as much of the level tau* as it lacks for
    // half a year; the winter the instants below, and the rest of the level.
    const double summer = energyFactor_ * above.integral + threshold * (half - above.days);
    // If the part above is 2 days short of half a year, the summer gains 2 * threshold; the part
    // below is then 2 days too long and this term is -2 * threshold, so the year's total is kept.
    const double winter =
        energyFactor_ * below.integral + threshold * ((yearLengthDays - below.days) - half);
    results[l] = {gigajoules(summer), gigajoules(winter), threshold};
  }
}

}  // namespace insol
