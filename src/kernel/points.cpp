// The computations over arrays of points, each part computed once per distinct input.
#include "insol/points.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/calendar.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/model_calendar.hpp"
#include "insol/request.hpp"
#include "kernel/parallel.hpp"
#include "solar/daily_insolation.hpp"

namespace insol {
namespace {

// The bits of a double, for the caches: equal bits, equal results.
std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// A small direct-mapped cache of a pure function of one or two doubles, by their bits.
template <typename Value, std::size_t size>
class Cache {
 public:
  template <typename Compute>
  const Value& get(std::uint64_t a, std::uint64_t b, Compute compute) {
    const std::uint64_t key = a ^ (b * 0xC2B2AE3D27D4EB4Full);
    Entry& entry =
        entries_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1)];
    if (!entry.value || entry.a != a || entry.b != b) {
      entry.value.emplace(compute());
      entry.a = a;
      entry.b = b;
    }
    return *entry.value;
  }

 private:
  struct Entry {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::optional<Value> value;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(size);
};

double finite(RequestField field, double value) {
  if (!std::isfinite(value)) {
    throw RequestError(field, "expected finite numbers, got " + shortestText(value));
  }
  return value;
}

// What every computation of a part of the points takes.
struct Points {
  const PointOptions& options;
  OutsideRange outside;
  const std::vector<const double*>& in;
  const std::vector<double*>& out;
  std::size_t width;
};

// The orbit of each epoch, once per distinct epoch among neighbouring points.
class Orbits {
 public:
  explicit Orbits(const Points& points) : points_(points) {}
  const OrbitalElements& at(double kyr) {
    return cache_.get(bitsOf(kyr), 0, [&] {
      return points_.options.orbit.at(Epoch::fromKyr(finite(RequestField::epochs, kyr)),
                                      points_.outside);
    });
  }

 private:
  const Points& points_;
  Cache<OrbitalElements, 256> cache_;
};

// The year of each epoch, likewise.
class Years {
 public:
  explicit Years(const Points& points) : points_(points), orbits_(points) {}
  const OrbitYear& at(double kyr) {
    return cache_.get(bitsOf(kyr), 0,
                      [&] { return OrbitYear(orbits_.at(kyr), points_.options.solarConstant); });
  }

 private:
  const Points& points_;
  Orbits orbits_;
  Cache<OrbitYear, 256> cache_;
};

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

// Consecutive points of the same epoch and longitude (the callers put the latitudes last) go
// through the row kernel together; the latitudes of a run are often those of the run before,
// and then so are their parts.
void daily(const Points& p, std::size_t first, std::size_t last) {
  const double* lat = p.in[0];
  const double* tls = p.in[1];
  const double* kyr = p.in[2];
  const double K = p.options.solarConstant / pi;
  Orbits orbits(p);
  Cache<SunPosition, 8192> suns;
  Cache<LatitudeCircle, 2048> circles;
  std::vector<LatitudeCircle> row;
  const double* rowLatitudes = lat;  // the latitudes of the run before, row.size() of them
  std::vector<DayInsolation> days;
  for (std::size_t i = first; i < last;) {
    const std::uint64_t epochBits = bitsOf(kyr[i]);
    const std::uint64_t longitudeBits = bitsOf(tls[i]);
    std::size_t end = i + 1;
    while (end < last && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
      ++end;
    const OrbitalElements& orbit = orbits.at(kyr[i]);
    const SunPosition sun = suns.get(epochBits, longitudeBits, [&] {
      return sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                         finite(RequestField::longitudes, tls[i]), degreesToRadians, K);
    });
    const bool sameRow = end - i == row.size() &&
                         std::memcmp(rowLatitudes, lat + i, row.size() * sizeof(double)) == 0;
    if (!sameRow) {
      row.clear();
      for (std::size_t k = i; k < end; ++k) {
        row.push_back(circles.get(bitsOf(lat[k]), 0, [&] {
          return latitudeCircle(Latitude(lat[k]).degrees(), degreesToRadians);
        }));
      }
    }
    rowLatitudes = lat + i;
    days.resize(row.size());
    dailyInsolationRow(sun, row, pi, angleTolerance, days);
    for (std::size_t k = i; k < end; ++k) {
      p.out[0][k] = days[k - i].insolation;
      p.out[1][k] = days[k - i].dayLength;
    }
    i = end;
  }
}

void trueLongitudes(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const std::int32_t month = wholeNumberOf(p.in[0][i], RequestField::month);
    const std::int32_t day = wholeNumberOf(p.in[1][i], RequestField::day);
    checkCalendarDate(month, day, RequestField::month);
    p.out[0][i] = trueLongitude(orbits.at(p.in[2][i]), CalendarDate{month, day});
  }
}

void annual(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i)
    p.out[0][i] = years.at(p.in[1][i]).annualMean(Latitude(p.in[0][i]));
}

void interval(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const TrueLongitude start(finite(RequestField::start, p.in[1][i]));
    const TrueLongitude end(finite(RequestField::end, p.in[2][i]));
    const IntervalInsolation result = years.at(p.in[3][i]).interval(latitude, start, end);
    p.out[0][i] = result.meanInsolation;
    p.out[1][i] = result.durationDays;
    p.out[2][i] = result.energy;
  }
}

template <PointQuantity kind>
void intervalsOfYear(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const OrbitYear& year = years.at(p.in[1][i]);
    const Latitude latitude(p.in[0][i]);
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

void caloric(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const CaloricHalfYears halves = years.at(p.in[1][i]).caloricHalfYears(Latitude(p.in[0][i]));
    p.out[0][i] = halves.summerEnergy;
    p.out[1][i] = halves.winterEnergy;
    p.out[2][i] = halves.threshold;
  }
}

void threshold(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const double level = finite(RequestField::threshold, p.in[1][i]);
    const ThresholdInsolation above = years.at(p.in[2][i]).aboveThreshold(latitude, level);
    p.out[0][i] = above.energy;
    p.out[1][i] = above.days;
  }
}

void instantaneous(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const TrueLongitude longitude(finite(RequestField::longitudes, p.in[1][i]));
    const HourAngle hour(finite(RequestField::hourAngles, p.in[2][i]));
    const InstantInsolation instant = instantaneousInsolation(
        orbits.at(p.in[3][i]), latitude, longitude, hour, p.options.solarConstant);
    p.out[0][i] = instant.insolation;
    p.out[1][i] = instant.cosZenith;
  }
}

void durations(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const TrueLongitude start(finite(RequestField::start, p.in[0][i]));
    const TrueLongitude end(finite(RequestField::end, p.in[1][i]));
    p.out[0][i] = orbitalDurationDays(orbits.at(p.in[2][i]), start, end);
  }
}

// At a geographic longitude and a universal time of a date: the true longitude of that instant of
// the calendar's first year, and the hour angle from the equation of time.
void utcInstants(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  const ModelCalendar& calendar = p.options.calendar;
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const double east = finite(RequestField::gridLongitudes, p.in[1][i]);
    const std::int32_t month = wholeNumberOf(p.in[2][i], RequestField::month);
    const std::int32_t day = wholeNumberOf(p.in[3][i], RequestField::day);
    checkCalendarDate(month, day, RequestField::month, calendar);
    const double utc = finite(RequestField::utcHours, p.in[4][i]);
    const OrbitalElements& orbit = orbits.at(p.in[5][i]);
    const double lambda =
        trueLongitudeAt(orbit, calendar, calendar.firstYear, {month, day}, utc / 24.0);
    const InstantInsolation instant = instantaneousInsolation(
        orbit, latitude, TrueLongitude(lambda),
        hourAngleAtUtc(orbit, TrueLongitude(lambda), east, utc), p.options.solarConstant);
    p.out[0][i] = instant.insolation;
    p.out[1][i] = instant.cosZenith;
    p.out[2][i] = instant.azimuth;
    p.out[3][i] = lambda;
  }
}

void equationsOfTime(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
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

using Compute = void (*)(const Points&, std::size_t, std::size_t);

using F = RequestField;
const std::vector<std::pair<PointQuantityInfo, Compute>>& table() {
  static const std::vector<std::pair<PointQuantityInfo, Compute>> quantities{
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
  };
  return quantities;
}

// Points per part: about a millisecond of work, so that the parts spread evenly over the threads
// and a stop waits for one part at most (a caloric point takes some 40 microseconds).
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

}  // namespace

const PointQuantityInfo& pointQuantityInfo(PointQuantity quantity) {
  return table()[static_cast<std::size_t>(quantity)].first;
}

const std::vector<PointQuantityInfo>& pointQuantities() {
  static const std::vector<PointQuantityInfo> infos = [] {
    std::vector<PointQuantityInfo> result;
    for (const auto& entry : table())
      result.push_back(entry.first);
    return result;
  }();
  return infos;
}

void computePoints(PointQuantity quantity, const PointOptions& options, std::size_t count,
                   const std::vector<const double*>& inputs, const std::vector<double*>& outputs) {
  const PointQuantityInfo& info = table()[static_cast<std::size_t>(quantity)].first;
  const Compute compute = table()[static_cast<std::size_t>(quantity)].second;
  if (inputs.size() != info.inputs.size() || outputs.size() != info.outputs.size()) {
    throw Error(std::string("computePoints: ") + info.name + " takes " +
                std::to_string(info.inputs.size()) + " inputs and gives " +
                std::to_string(info.outputs.size()) + " outputs");
  }
  if (info.takesSolarConstant &&
      (!(options.solarConstant > 0.0) || !std::isfinite(options.solarConstant))) {
    throw RequestError(RequestField::solarConstant, "expected a positive number of W/m2, got " +
                                                        shortestText(options.solarConstant));
  }
  if (options.orbit.kind() == OrbitSource::Kind::none) (void)options.orbit.at(Epoch::fromKyr(0));
  const Points points{options,
                      options.allowOutsideRange ? OutsideRange::allowed : OutsideRange::refused,
                      inputs, outputs, info.width};
  parallelFor(
      count, std::clamp(options.threads, 1u, maximumThreads), grainOf(quantity),
      [&](std::size_t first, std::size_t last) { compute(points, first, last); }, options.monitor);
}

}  // namespace insol
