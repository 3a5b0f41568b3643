// What the points of one call of computePoints share, computed once per call: the orbit (or the
// year) of each distinct epoch, and the Sun of each distinct UTC instant, however the points are
// ordered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "insol/insolation_integrals.hpp"
#include "insol/model_calendar.hpp"
#include "insol/points.hpp"
#include "insol/request.hpp"
#include "kernel/distinct_table.hpp"
#include "solar/instantaneous.hpp"

namespace insol {

// `value`, when finite; else RequestError naming `field`.
double finite(RequestField field, double value);

// What the points of a quantity share per call: the orbit of each epoch, its year, or the Sun
// at each UTC instant (with the orbits it takes); or, for the fast mode's daily insolation, the
// orbits of the series computed a run of epochs at a time with the C library's vector sines and
// cosines (orbitsAt along the CPU's widest path).
enum class SharedPerCall { orbits, years, utcInstants, vectorOrbits };

// The inputs of a call's points: each input's first value and its strides along each dimension
// of `shape` (the flat form's: one dimension of its count, each stride 1).
struct PointInputs {
  const std::vector<std::size_t>& shape;
  const std::vector<StridedInput>& inputs;
};

// The Sun at a UTC instant of a date of the calendar's first year, for an epoch's orbit.
struct UtcInstant {
  double longitude = 0.0;       // the Sun's true longitude then, degrees
  double equationOfTime = 0.0;  // minutes
  InstantSun sun;
};

// The most memory each table of a call takes, and so its most entries: about 520,000 orbits,
// 250,000 years or 280,000 instants. The points of further distinct values compute their own
// (once among neighbouring points, as Orbits and Years keep them).
inline constexpr std::size_t tableBytes = std::size_t{64} << 20;

// The tables of a call: their keys found before its points are computed, on the call's threads;
// each value computed once, when a point first asks for it (DistinctTable::computeBy), whatever
// the thread.
class PointTables {
 public:
  // No table: each point computes its own.
  PointTables() = default;

  // The table that the points of `points` share (`shared`), of their distinct values (the
  // epochs are every quantity's last input), each computed once; those that break a rule have
  // none (their points throw in their turn). A stop asked by options.monitor (called with 0
  // done) while the keys are found throws Interrupted.
  PointTables(SharedPerCall shared, const PointOptions& options, OutsideRange outside,
              const PointInputs& points, unsigned threads);

  // The orbit of `kyr`, or null when the table has none.
  const OrbitalElements* orbit(double kyr) const { return orbits_.find({orderedBits(kyr)}); }
  // The year of `kyr`, likewise.
  const OrbitYear* year(double kyr) const { return years_.find({orderedBits(kyr)}); }
  // The instant of these inputs, likewise.
  const UtcInstant* instant(double month, double day, double utcHours, double kyr) const {
    return instants_.find(
        {orderedBits(kyr), orderedBits(month), orderedBits(day), orderedBits(utcHours)});
  }

 private:
  // The table of orbits: its keys, and its values one by one or, `inLanes`, a run at a time with
  // the series' vector sines and cosines (computeVectorOrbits).
  void findOrbits(const PointOptions& options, OutsideRange outside, const PointInputs& points,
                  unsigned threads, const Monitor& monitor, bool inLanes);
  // The orbits of the table's series computed a run at a time along the widest vector path.
  void computeVectorOrbits(const PointOptions& options, OutsideRange outside);
  void findYears(const PointOptions& options, OutsideRange outside, const PointInputs& points,
                 unsigned threads, const Monitor& monitor);
  void findInstants(const PointOptions& options, OutsideRange outside, const PointInputs& points,
                    unsigned threads, const Monitor& monitor);

  DistinctTable<1, OrbitalElements> orbits_;
  DistinctTable<1, OrbitYear> years_;
  DistinctTable<4, UtcInstant> instants_;
};

// How many orbits, years and UTC instants the computations over points have computed since the
// program started (those that threw included): the tests hold with them that each is computed
// once per call.
struct PointEvaluations {
  std::uint64_t orbits = 0;
  std::uint64_t years = 0;
  std::uint64_t instants = 0;
};
PointEvaluations pointEvaluations() noexcept;

// The orbit at `kyr` (RequestError where the epoch breaks a rule), counted.
OrbitalElements orbitOf(const PointOptions& options, OutsideRange outside, double kyr);

// The year of `orbit`, counted.
OrbitYear yearOf(const OrbitalElements& orbit, double solarConstant);

// One more UTC instant computed, for pointEvaluations.
void countInstant() noexcept;

// The instant's inputs checked in the points' order (month, day, date, UTC hour), then its orbit
// found by `orbitAt(kyr)`: the instant's Sun, counted.
template <typename OrbitAt>
UtcInstant utcInstantOf(const PointOptions& options, double month, double day, double utcHours,
                        double kyr, OrbitAt orbitAt) {
  const ModelCalendar& calendar = options.calendar;
  const std::int32_t m = wholeNumberOf(month, RequestField::month);
  const std::int32_t d = wholeNumberOf(day, RequestField::day);
  checkCalendarDate(m, d, RequestField::month, calendar);
  const double utc = finite(RequestField::utcHours, utcHours);
  const OrbitalElements& orbit = orbitAt(kyr);
  countInstant();
  const double lambda = trueLongitudeAt(orbit, calendar, calendar.firstYear, {m, d}, utc / 24.0);
  return {lambda, equationOfTimeMinutes(orbit, TrueLongitude(lambda)),
          instantSun(orbit, TrueLongitude(lambda), options.solarConstant)};
}

}  // namespace insol
