// The computations of the point quantities and their table, each part of a formula found once
// per distinct input (point_caches.hpp).
#include "kernel/point_quantities.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/calendar.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/model_calendar.hpp"
#include "insol/request.hpp"
#include "solar/instantaneous.hpp"

namespace insol {
namespace {

void elements(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const OrbitalElements& orbit = orbits.at(p.in[0][i]);
    p.out[0][i] = orbit.eccentricity();
    p.out[1][i] = orbit.perihelionLongitude();
    p.out[2][i] = orbit.precessionParameter();
    p.out[3][i] = orbit.obliquity();
  }
}

void daily(const Points& p, std::size_t first, std::size_t last) {
  // dailyRun counts its points from 0, so each pointer is moved to `first` and the length passed
  // is last - first; the step of 1 says that the values are contiguous.
  DailyRows rows(p);
  dailyRun(rows, {p.in[0] + first, 1}, {p.in[1] + first, 1}, {p.in[2] + first, 1}, last - first,
           p.out[0] + first, 1, p.out[1] + first, 1);
}

void trueLongitudes(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    // Month and day arrive as doubles like every other input; they are turned into whole numbers
    // and checked as a date before the epoch is looked up, so a point with a bad date and a bad
    // epoch reports the date.
    const std::int32_t month = wholeNumberOf(p.in[0][i], RequestField::month);
    const std::int32_t day = wholeNumberOf(p.in[1][i], RequestField::day);
    checkCalendarDate(month, day, RequestField::month);
    p.out[0][i] = trueLongitude(orbits.at(p.in[2][i]), CalendarDate{month, day}).degrees();
  }
}

void annual(const Points& p, std::size_t first, std::size_t last) {
  // In the loop the year is looked up before the Latitude is built, since the object of a member
  // call is evaluated before its arguments; a bad epoch is thus reported ahead of a bad latitude.
  // interval() below takes the latitude first.
  Years years(p);
  for (std::size_t i = first; i < last; ++i)
    p.out[0][i] = years.at(p.in[1][i]).annualMean(Latitude(p.in[0][i]));
}

// An interval of true longitude, from start to end: forwards and at most a year (as the grid's
// intervals), or empty, the limit of intervals that narrow to a point (the daily insolation
// there, over no time). An interval backwards gave a negative duration and energy.
std::pair<TrueLongitude, TrueLongitude> intervalOf(double start, double end) {
  // Called for their checks alone, the results being dropped: an infinite or NaN bound is reported
  // under its own field, start before end, before the two are compared.
  finite(RequestField::start, start);
  finite(RequestField::end, end);
  // 350:370 passes as 20 degrees across the start of the circle, 0:360 passes as a whole year, and
  // 80:80 passes as an empty interval. 350:10 is refused because the end is smaller: a caller has
  // to write the end unwrapped.
  if (!(end >= start && end - start <= fullTurn)) {
    throw RequestError(RequestField::end,
                       "expected intervals start:end of true longitude with start <= end <= "
                       "start + 360 (at most a year), got " +
                           shortestText(start) + ":" + shortestText(end));
  }
  return {TrueLongitude(start), TrueLongitude(end)};
}

void interval(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    // The interval is checked before the year is looked up, so a bad interval costs no orbit or
    // year.
    const auto [start, end] = intervalOf(p.in[1][i], p.in[2][i]);
    const IntervalInsolation result = years.at(p.in[3][i]).interval(latitude, start, end);
    p.out[0][i] = result.meanInsolation;
    p.out[1][i] = result.durationDays;
    p.out[2][i] = result.energy;
  }
}

// The kind is a template argument, so each instance has the plain PointCompute signature that the
// table stores, and only the matching call is compiled into it.
template <PointQuantity kind>
void intervalsOfYear(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const OrbitYear& year = years.at(p.in[1][i]);
    const Latitude latitude(p.in[0][i]);
    // Each point owns `width` consecutive slots in every output: with a width of 12, interval 3 of
    // point 2 goes to 2 * 12 + 3 = 27. The number of intervals must not exceed the width, or a
    // point would write into the slots of the next one, which another thread may be filling.
    auto put = [&](const auto& intervals) {
      for (std::size_t k = 0; k < intervals.size(); ++k) {
        p.out[0][i * p.width + k] = intervals[k].meanInsolation;
        p.out[1][i * p.width + k] = intervals[k].durationDays;
        p.out[2][i * p.width + k] = intervals[k].startLongitude;
        p.out[3][i * p.width + k] = intervals[k].endLongitude;
      }
    };
    if constexpr (kind == PointQuantity::calendarMonths) put(year.calendarMonths(latitude));
    if constexpr (kind == PointQuantity::celestialMonths) put(year.celestialMonths(latitude));
    if constexpr (kind == PointQuantity::seasons) put(year.seasons(latitude));
  }
}

// The levels of the daily insolation over runs of neighbouring points that share an epoch (and
// a threshold): each run's latitudes together, which share the year's samples.
template <typename Compute>
void levelRuns(const Points& p, std::size_t first, std::size_t last, std::size_t epochInput,
               std::size_t levelInput, Compute compute) {
  Years years(p);
  std::vector<Latitude> latitudes;
  // A levelInput of 0 means that there is no level to compare; 0 is free for this because input 0
  // holds the latitudes. Bits are compared, not values, so a NaN equals itself and 0.0 starts a
  // new run after -0.0.
  auto same = [&](std::size_t a, std::size_t b) {
    return bitsOf(p.in[epochInput][a]) == bitsOf(p.in[epochInput][b]) &&
           (levelInput == 0 || bitsOf(p.in[levelInput][a]) == bitsOf(p.in[levelInput][b]));
  };
  // Cuts the slice into runs: epochs a a a b give compute the runs 0-2 and 3. A run also ends
  // where the slice ends, so an epoch that spans two slices is handled in each of them. Points of
  // one epoch that are not neighbours form separate runs.
  for (std::size_t i = first; i < last;) {
    std::size_t end = i + 1;
    while (end < last && same(end, i))
      ++end;
    const OrbitYear& year = years.at(p.in[epochInput][i]);
    // Cleared, not built anew, so the memory of a longer run serves the later ones.
    latitudes.clear();
    for (std::size_t k = i; k < end; ++k)
      latitudes.emplace_back(p.in[0][k]);
    // `i` is the index of the run's first point in the whole arrays, so latitude k of the run
    // belongs to output i + k.
    compute(year, i, latitudes);
    i = end;
  }
}

void caloric(const Points& p, std::size_t first, std::size_t last) {
  // Kept outside the lambda so that the runs share one buffer; it is resized to each run, because
  // the year writes one element per latitude through the bare pointer.
  std::vector<CaloricHalfYears> halves;
  levelRuns(p, first, last, 1, 0,
            [&](const OrbitYear& year, std::size_t i, const std::vector<Latitude>& latitudes) {
              halves.resize(latitudes.size());
              year.caloricHalfYears(latitudes.size(), latitudes.data(), halves.data());
              for (std::size_t k = 0; k < latitudes.size(); ++k) {
                p.out[0][i + k] = halves[k].summerEnergy;
                p.out[1][i + k] = halves[k].winterEnergy;
                p.out[2][i + k] = halves[k].threshold;
              }
            });
}

void threshold(const Points& p, std::size_t first, std::size_t last) {
  std::vector<ThresholdInsolation> above;
  // Epochs are input 2 here and the threshold is input 1, so a change of either ends a run.
  levelRuns(p, first, last, 2, 1,
            [&](const OrbitYear& year, std::size_t i, const std::vector<Latitude>& latitudes) {
              // Reading the first point's level is enough, since levelRuns only joins points whose
              // levels have the same bits.
              const double level = finite(RequestField::threshold, p.in[1][i]);
              above.resize(latitudes.size());
              year.aboveThreshold(latitudes.size(), latitudes.data(), level, above.data());
              for (std::size_t k = 0; k < latitudes.size(); ++k) {
                p.out[0][i + k] = above[k].energy;
                p.out[1][i + k] = above[k].days;
              }
            });
}

void instantaneous(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const TrueLongitude longitude(finite(RequestField::longitudes, p.in[1][i]));
    const HourAngle hour(finite(RequestField::hourAngles, p.in[2][i]));
    // The other inputs were converted above, so the epoch is the last input of the point to be
    // checked.
    const InstantInsolation instant = instantaneousInsolation(
        orbits.at(p.in[3][i]), latitude, longitude, hour, p.options.solarConstant);
    p.out[0][i] = instant.insolation;
    p.out[1][i] = instant.cosZenith;
  }
}

void durations(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    // An interval with equal bounds is accepted here as well, since both quantities share
    // intervalOf.
    const auto [start, end] = intervalOf(p.in[0][i], p.in[1][i]);
    p.out[0][i] = orbitalDurationDays(orbits.at(p.in[2][i]), start, end);
  }
}

// At a geographic longitude and a universal time of a date: the true longitude of that instant of
// the calendar's first year, and the hour angle from the equation of time; the instant's part
// once per call (UtcInstants).
void utcInstants(const Points& p, std::size_t first, std::size_t last) {
  UtcInstants instants(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const double east = finite(RequestField::gridLongitudes, p.in[1][i]);
    // The reference points into `instants`, which overwrites the value at the next different
    // instant, so it must not be kept beyond this iteration. Points that differ only in latitude
    // or geographic longitude reuse it when they follow each other.
    const UtcInstant& instant = instants.at(p.in[2][i], p.in[3][i], p.in[4][i], p.in[5][i]);
    // The UTC hours are used twice: as part of the instant's key above, and here with the
    // geographic longitude for the local hour angle.
    const InstantInsolation at = instantInsolation(
        instant.sun, latitude, hourAngleAtUtc(instant.equationOfTime, east, p.in[4][i]));
    p.out[0][i] = at.insolation;
    p.out[1][i] = at.cosZenith;
    p.out[2][i] = at.azimuth;
    p.out[3][i] = instant.longitude;
  }
}

void equationsOfTime(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    // The longitude is checked before the epoch.
    const TrueLongitude longitude(finite(RequestField::longitudes, p.in[0][i]));
    p.out[0][i] = equationOfTimeMinutes(orbits.at(p.in[1][i]), longitude);
  }
}

void dailyCosZenith(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const TrueLongitude longitude(finite(RequestField::longitudes, p.in[1][i]));
    p.out[0][i] = dailyMeanCosZenith(orbits.at(p.in[2][i]), latitude, longitude);
  }
}

// At day `dayOfYear` of the calendar's first year, 1 at the start of 1 January, its fraction the
// time of day (172.5 is the middle of day 172): the Sun's true longitude at that instant; for
// the noleap calendar at the start of a day, the date rule's, bit for bit.
void dayLongitudes(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  const ModelCalendar& calendar = p.options.calendar;
  const std::int64_t year = calendar.firstYear;
  // The length depends on the calendar and its first year, so the accepted range is found once for
  // the slice instead of being fixed at 365 days.
  const double days = static_cast<double>(yearLength(calendar, year));
  for (std::size_t i = first; i < last; ++i) {
    const double value = finite(RequestField::dayOfYear, p.in[0][i]);
    // With 365 days, 365.75 is accepted as the last evening and 366 is refused, being the start of
    // the next year. This also keeps the day number passed to dateOfDay within 1 to the year's
    // length.
    if (!(value >= 1.0 && value < days + 1.0)) {
      throw RequestError(RequestField::dayOfYear, "expected days of the year from 1 to less than " +
                                                      shortestText(days + 1.0) +
                                                      " (1 is the start of 1 January), got " +
                                                      shortestText(value));
    }
    // Splits the value into the day and the time of day: 172.5 gives day 172, which is 21 June in
    // a year of 365 days, and the fraction 0.5. A whole number leaves a fraction of exactly 0.
    const double whole = std::floor(value);
    const CalendarDate date = dateOfDay(calendar, year, static_cast<std::int64_t>(whole));
    p.out[0][i] = trueLongitudeAt(orbits.at(p.in[1][i]), calendar, year, date, value - whole);
  }
}

using F = RequestField;
// The entries must stand in the order of the PointQuantity enumerators, because the lookups below
// index by the enumerator's value and do not search. A new quantity needs its entry at the
// matching place. The table is built at the first call, which C++ guarantees to happen once even
// when threads race, and the reference stays valid afterwards.
const std::vector<std::pair<PointQuantityInfo, PointCompute>>& table() {
  static const std::vector<std::pair<PointQuantityInfo, PointCompute>> quantities{
      {{PointQuantity::elements,
        "elements",
        {F::epochs},
        {"eccentricity", "perihelion_longitude", "precession_parameter", "obliquity"},
        1,
        false},
       elements},
      {{PointQuantity::daily,
        "daily",
        {F::latitudes, F::longitudes, F::epochs},
        {"insolation", "day_length"},
        1,
        true},
       daily},
      {{PointQuantity::trueLongitude,
        "trueLongitude",
        {F::month, F::day, F::epochs},
        {"true_longitude"},
        1,
        false},
       trueLongitudes},
      {{PointQuantity::annual, "annual", {F::latitudes, F::epochs}, {"insolation"}, 1, true},
       annual},
      {{PointQuantity::interval,
        "interval",
        {F::latitudes, F::start, F::end, F::epochs},
        {"mean", "duration", "energy"},
        1,
        true},
       interval},
      {{PointQuantity::calendarMonths,
        "calendarMonths",
        {F::latitudes, F::epochs},
        {"mean", "duration", "start", "end"},
        12,
        true},
       intervalsOfYear<PointQuantity::calendarMonths>},
      {{PointQuantity::celestialMonths,
        "celestialMonths",
        {F::latitudes, F::epochs},
        {"mean", "duration", "start", "end"},
        12,
        true},
       intervalsOfYear<PointQuantity::celestialMonths>},
      {{PointQuantity::seasons,
        "seasons",
        {F::latitudes, F::epochs},
        {"mean", "duration", "start", "end"},
        4,
        true},
       intervalsOfYear<PointQuantity::seasons>},
      {{PointQuantity::caloric,
        "caloric",
        {F::latitudes, F::epochs},
        {"summer", "winter", "threshold"},
        1,
        true},
       caloric},
      {{PointQuantity::threshold,
        "threshold",
        {F::latitudes, F::threshold, F::epochs},
        {"energy", "days"},
        1,
        true},
       threshold},
      {{PointQuantity::instantaneous,
        "instantaneous",
        {F::latitudes, F::longitudes, F::hourAngles, F::epochs},
        {"insolation", "cos_zenith"},
        1,
        true},
       instantaneous},
      {{PointQuantity::duration, "duration", {F::start, F::end, F::epochs}, {"duration"}, 1, false},
       durations},
      {{PointQuantity::utcInstant,
        "utcInstant",
        {F::latitudes, F::gridLongitudes, F::month, F::day, F::utcHours, F::epochs},
        {"insolation", "cos_zenith", "azimuth", "true_longitude"},
        1,
        true},
       utcInstants},
      {{PointQuantity::equationOfTime,
        "equationOfTime",
        {F::longitudes, F::epochs},
        {"equation_of_time"},
        1,
        false},
       equationsOfTime},
      {{PointQuantity::dailyCosZenith,
        "dailyCosZenith",
        {F::latitudes, F::longitudes, F::epochs},
        {"cos_zenith"},
        1,
        false},
       dailyCosZenith},
      {{PointQuantity::dayLongitude,
        "dayLongitude",
        {F::dayOfYear, F::epochs},
        {"true_longitude"},
        1,
        false},
       dayLongitudes},
  };
  return quantities;
}

}  // namespace

// Expects a quantity that is in the table; the index is not checked here, pointQuantityInfo being
// the lookup that does so.
PointCompute pointCompute(PointQuantity quantity) {
  return table()[static_cast<std::size_t>(quantity)].second;
}

// Fewer points a part where a point costs more work. As the grain of parallelFor, 10000 points
// make at most 10000 / 512 = 19 parts for annual, 312 for caloric and 2 for daily.
std::size_t grainOf(PointQuantity quantity) {
  switch (quantity) {
    case PointQuantity::caloric:
    case PointQuantity::threshold:
    case PointQuantity::calendarMonths:
    case PointQuantity::celestialMonths:
    case PointQuantity::seasons:
      return 32;
    case PointQuantity::annual:
    case PointQuantity::interval:
      return 512;
    default:
      return 4096;
  }
}

SharedPerCall sharedPerCall(PointQuantity quantity, bool fast) {
  // Has to come before the switch, whose default would give daily the plain orbits.
  if (fast && quantity == PointQuantity::daily) return SharedPerCall::vectorOrbits;
  switch (quantity) {
    // These are the quantities whose functions build a Years object. The choice must follow the
    // functions above: a value that the call's tables lack is found by the slice's own cache, and
    // so possibly once more in every slice.
    case PointQuantity::annual:
    case PointQuantity::interval:
    case PointQuantity::calendarMonths:
    case PointQuantity::celestialMonths:
    case PointQuantity::seasons:
    case PointQuantity::caloric:
    case PointQuantity::threshold:
      return SharedPerCall::years;
    case PointQuantity::utcInstant:
      return SharedPerCall::utcInstants;
    default:
      return SharedPerCall::orbits;
  }
}

const PointQuantityInfo& pointQuantityInfo(PointQuantity quantity) {
  const auto index = static_cast<std::size_t>(quantity);  // a negative one wraps beyond the table
  // A value of -1 becomes the largest size_t, so this one comparison refuses both ends; the
  // message converts the enumerator again to show the signed number.
  if (index >= table().size()) {
    throw RequestError(RequestField::quantity,
                       "expected an enumerator of insol::PointQuantity, got the number " +
                           std::to_string(static_cast<long long>(quantity)));
  }
  return table()[index].first;
}

const std::vector<PointQuantityInfo>& pointQuantities() {
  // Copies the descriptions once, in the table's order, so that callers see them without the
  // compute functions; later calls return the same vector.
  static const std::vector<PointQuantityInfo> infos = [] {
    std::vector<PointQuantityInfo> result;
    for (const auto& entry : table())
      result.push_back(entry.first);
    return result;
  }();
  return infos;
}

}  // namespace insol
