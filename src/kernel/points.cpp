// The computations over arrays of points, each part computed once per distinct input.
#include "insol/points.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/calendar.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/model_calendar.hpp"
#include "insol/request.hpp"
#include "kernel/parallel.hpp"
#include "kernel/value_cache.hpp"
#include "solar/daily_insolation.hpp"

namespace insol {
namespace {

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

// The points of an array read through strides: the first value and the step between values.
struct Strided {
  const double* data;
  std::ptrdiff_t step;
  double operator[](std::size_t i) const { return data[static_cast<std::ptrdiff_t>(i) * step]; }
  // The points from point i on.
  Strided from(std::size_t i) const { return {&data[static_cast<std::ptrdiff_t>(i) * step], step}; }
};

// The orbit of each epoch, once per distinct epoch among neighbouring points.
//
// Epochs that jump back and forth from point to point (random points, or the epochs of a grid's
// innermost dimension) have their orbits found first, a window of points at a time, once per
// distinct epoch and in the order of their values: the angles of the series' terms then change
// little from one orbit to the next, and the C library's sines and cosines take the same branches
// as the time before, which makes them about 1.3 times as fast. The values are the same in any
// order: each orbit is the same function of its epoch.
class Orbits {
 public:
  explicit Orbits(const Points& points) : points_(points) {}

  // The orbit at `kyr`, found once for repeated epochs.
  const OrbitalElements& at(double kyr) {
    return cache_.get(bitsOf(kyr), 0, [&] {
      return points_.options.orbit.at(Epoch::fromKyr(finite(RequestField::epochs, kyr)),
                                      points_.outside);
    });
  }

  // The orbit of point i of `epochs`, the points from i to `last` coming next in this order.
  const OrbitalElements& atPoint(const double* epochs, std::size_t i, std::size_t last) {
    window({epochs, 1}, i, last);
    return inWindow(i, epochs[i]);
  }

  // Before point i of `epochs`, the points from i to `last` coming next in this order: at the
  // start of each window of points, its orbits found in order (windowFrom).
  void window(Strided epochs, std::size_t i, std::size_t last) {
    if (i >= windowEnd_) windowEnd_ = windowFrom(epochs, i, last);
  }

  // The orbits of the window of points of `epochs` that starts at point i (at most windowPoints,
  // up to `last`), found in order (findInOrder); the end of the window.
  std::size_t windowFrom(Strided epochs, std::size_t i, std::size_t last) {
    const std::size_t n = std::min(windowPoints, last - i);
    windowStart_ = i;
    findInOrder(epochs.from(i), n);
    return i + n;
  }

  // The orbit of point i of the window opened last, whose epoch is `kyr`: the one found in order
  // for it, if any, else at(kyr) (which throws where the epoch does).
  const OrbitalElements& inWindow(std::size_t i, double kyr) {
    const std::size_t k = i - windowStart_;  // beyond the window when i is before it
    if (k < pointOrbit_.size() && pointOrbit_[k] != notFound) return orbits_[pointOrbit_[k]];
    return at(kyr);
  }

 private:
  // The most points of a window: its orbits take at most about a megabyte.
  static constexpr std::size_t windowPoints = 16384;
  static constexpr std::uint32_t notFound = ~std::uint32_t{0};

  // The orbits of the epochs of `n` points, in the order of their values, when they jump back and
  // forth (else nothing), and the orbit of each point; the orbits found before are forgotten.
  void findInOrder(Strided epochs, std::size_t n) {
    epochs_.clear();
    orbits_.clear();
    pointOrbit_.clear();
    if (epochs.step == 0 || n < 64 || points_.options.orbit.kind() != OrbitSource::Kind::series)
      return;
    // The points' epochs, each seen lately left out (a few epochs again and again are the
    // cache's), and then how far they travel against the range they span.
    seen_.fill(~std::uint64_t{0});  // a NaN, never kept
    for (std::size_t k = 0; k < n; ++k) {
      const double kyr = epochs[k];
      std::uint64_t& slot = seen_[slotOf<10>(bitsOf(kyr))];
      if (slot == bitsOf(kyr)) continue;
      slot = bitsOf(kyr);
      if (std::isfinite(kyr)) epochs_.push_back(kyr);  // the others throw in their turn
    }
    if (!jumpsBackAndForth(epochs_)) return;
    // The points in the order of their epochs' values, those of equal bits side by side.
    byEpoch_.clear();
    for (std::size_t k = 0; k < n; ++k) {
      if (std::isfinite(epochs[k]))
        byEpoch_.emplace_back(orderedBits(epochs[k]), static_cast<std::uint32_t>(k));
    }
    std::sort(byEpoch_.begin(), byEpoch_.end());
    pointOrbit_.assign(n, notFound);
    // Each distinct epoch's orbit once, up to the first epoch that throws: that one throws again
    // at its point, in the points' order.
    for (std::size_t g = 0; g < byEpoch_.size();) {
      const Epoch epoch = Epoch::fromKyr(epochs[byEpoch_[g].second]);
      if (points_.outside == OutsideRange::refused && !points_.options.orbit.covers(epoch)) break;
      try {
        orbits_.push_back(points_.options.orbit.at(epoch, points_.outside));
      } catch (const RequestError&) {
        break;
      }
      const auto orbit = static_cast<std::uint32_t>(orbits_.size() - 1);
      const std::uint64_t bits = byEpoch_[g].first;
      for (; g < byEpoch_.size() && byEpoch_[g].first == bits; ++g)
        pointOrbit_[byEpoch_[g].second] = orbit;
    }
  }

  // The bits of a number that is not NaN, as an integer in the order of the numbers' values.
  static std::uint64_t orderedBits(double value) {
    const std::uint64_t bits = bitsOf(value);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
  }

  // Whether the epochs kept are many, and travel back and forth over the range they span more
  // than a few times (rather than in order, or repeating a few values).
  static bool jumpsBackAndForth(const std::vector<double>& epochs) {
    if (epochs.size() < 32) return false;
    double travel = 0.0;
    for (std::size_t k = 1; k < epochs.size(); ++k)
      travel += std::fabs(epochs[k] - epochs[k - 1]);
    const auto [low, high] = std::minmax_element(epochs.begin(), epochs.end());
    return travel > 4.0 * (*high - *low);
  }

  const Points& points_;
  Cache<OrbitalElements, 256> cache_;
  std::size_t windowStart_ = 0;
  std::size_t windowEnd_ = 0;
  std::vector<double> epochs_;  // the epochs kept to weigh how they travel
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byEpoch_;  // (orderedBits, point)
  std::vector<OrbitalElements> orbits_;                           // in the order of the epochs
  std::vector<std::uint32_t> pointOrbit_;      // each point's orbit in orbits_, or notFound
  std::array<std::uint64_t, 1 << 10> seen_{};  // the bits of epochs seen lately, by slotOf<10>
};

// The year of each epoch, likewise.
class Years {
 public:
  explicit Years(const Points& points) : points_(points), orbits_(points) {}
  // The year of point i of `epochs`, as Orbits::atPoint.
  const OrbitYear& atPoint(const double* epochs, std::size_t i, std::size_t last) {
    orbits_.window({epochs, 1}, i, last);
    const double kyr = epochs[i];
    return cache_.get(bitsOf(kyr), 0, [&] {
      return OrbitYear(orbits_.inWindow(i, kyr), points_.options.solarConstant);
    });
  }

 private:
  const Points& points_;
  Orbits orbits_;
  Cache<OrbitYear, 256> cache_;
};

void elements(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const OrbitalElements& orbit = orbits.atPoint(p.in[0], i, last);
    p.out[0][i] = orbit.eccentricity();
    p.out[1][i] = orbit.perihelionLongitude();
    p.out[2][i] = orbit.precessionParameter();
    p.out[3][i] = orbit.obliquity();
  }
}

// The daily insolation of rows of points that share an epoch and a true longitude, each row's
// latitudes read through a stride and its results written through strides. The latitudes of a
// row are often those of the row before (the same values, or the same memory), and then so are
// their parts.
class DailyRows {
 public:
  explicit DailyRows(const Points& points)
      : K_(points.options.solarConstant / pi), orbits_(points) {}

  std::size_t windowFrom(Strided epochs, std::size_t i, std::size_t last) {
    return orbits_.windowFrom(epochs, i, last);
  }

  // The row of `n` points from point i of the window opened last (windowFrom), whose epoch is
  // `kyr`.
  void row(std::size_t i, const double* lat, std::ptrdiff_t latStride, std::size_t n, double tls,
           double kyr, double* insolation, std::ptrdiff_t insolationStride, double* dayLength,
           std::ptrdiff_t dayLengthStride) {
    const OrbitalElements& orbit = orbits_.inWindow(i, kyr);
    const SunPosition sun = suns_.get(bitsOf(kyr), bitsOf(tls), [&] {
      return sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                         finite(RequestField::longitudes, tls), degreesToRadians, K_);
    });
    const bool sameRow =
        n == circles_.size() && ((lat == rowLatitudes_ && latStride == rowStride_) ||
                                 (latStride == 1 && rowStride_ == 1 &&
                                  std::memcmp(rowLatitudes_, lat, n * sizeof(double)) == 0));
    if (!sameRow) {
      circles_.clear();
      for (std::size_t k = 0; k < n; ++k) {
        const double PHI = lat[static_cast<std::ptrdiff_t>(k) * latStride];
        circles_.push_back(circleCache_.get(bitsOf(PHI), 0, [&] {
          return latitudeCircle(Latitude(PHI).degrees(), degreesToRadians);
        }));
      }
    }
    rowLatitudes_ = lat;
    rowStride_ = latStride;
    days_.resize(n);
    dailyInsolationRow(sun, circles_, pi, angleTolerance, days_);
    for (std::size_t k = 0; k < n; ++k) {
      insolation[static_cast<std::ptrdiff_t>(k) * insolationStride] = days_[k].insolation;
      dayLength[static_cast<std::ptrdiff_t>(k) * dayLengthStride] = days_[k].dayLength;
    }
  }

 private:
  double K_;
  Orbits orbits_;
  Cache<SunPosition, 8192> suns_;
  Cache<LatitudeCircle, 2048> circleCache_;
  std::vector<LatitudeCircle> circles_;
  const double* rowLatitudes_ = nullptr;  // the latitudes of the row before, circles_.size()
  std::ptrdiff_t rowStride_ = 0;
  std::vector<DayInsolation> days_;
};

// `n` points of the daily insolation: consecutive points of the same epoch and longitude (the
// callers put the latitudes last) go through the row kernel together.
void dailyRun(DailyRows& rows, Strided lat, Strided tls, Strided kyr, std::size_t n,
              double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
              std::ptrdiff_t dayLengthStep) {
  const bool oneRow = tls.step == 0 && kyr.step == 0;
  std::size_t windowEnd = 0;  // the rows serve call after call: the windows are this call's
  for (std::size_t i = 0; i < n;) {
    if (i >= windowEnd) windowEnd = rows.windowFrom(kyr, i, n);
    std::size_t end = oneRow ? n : i + 1;
    const std::uint64_t epochBits = bitsOf(kyr[i]);
    const std::uint64_t longitudeBits = bitsOf(tls[i]);
    while (end < n && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
      ++end;
    const auto at = static_cast<std::ptrdiff_t>(i);
    rows.row(i, lat.data + at * lat.step, lat.step, end - i, tls[i], kyr[i],
             insolation + at * insolationStep, insolationStep, dayLength + at * dayLengthStep,
             dayLengthStep);
    i = end;
  }
}

void daily(const Points& p, std::size_t first, std::size_t last) {
  DailyRows rows(p);
  dailyRun(rows, {p.in[0] + first, 1}, {p.in[1] + first, 1}, {p.in[2] + first, 1}, last - first,
           p.out[0] + first, 1, p.out[1] + first, 1);
}

void trueLongitudes(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const std::int32_t month = wholeNumberOf(p.in[0][i], RequestField::month);
    const std::int32_t day = wholeNumberOf(p.in[1][i], RequestField::day);
    checkCalendarDate(month, day, RequestField::month);
    p.out[0][i] =
        trueLongitude(orbits.atPoint(p.in[2], i, last), CalendarDate{month, day}).degrees();
  }
}

void annual(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i)
    p.out[0][i] = years.atPoint(p.in[1], i, last).annualMean(Latitude(p.in[0][i]));
}

// An interval of true longitude, from start to end: forwards and at most a year (as the grid's
// intervals), or empty, the limit of intervals that narrow to a point (the daily insolation
// there, over no time). An interval backwards gave a negative duration and energy.
std::pair<TrueLongitude, TrueLongitude> intervalOf(double start, double end) {
  finite(RequestField::start, start);
  finite(RequestField::end, end);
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
    const auto [start, end] = intervalOf(p.in[1][i], p.in[2][i]);
    const IntervalInsolation result =
        years.atPoint(p.in[3], i, last).interval(latitude, start, end);
    p.out[0][i] = result.meanInsolation;
    p.out[1][i] = result.durationDays;
    p.out[2][i] = result.energy;
  }
}

template <PointQuantity kind>
void intervalsOfYear(const Points& p, std::size_t first, std::size_t last) {
  Years years(p);
  for (std::size_t i = first; i < last; ++i) {
    const OrbitYear& year = years.atPoint(p.in[1], i, last);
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

// The levels of the daily insolation over runs of neighbouring points that share an epoch (and
// a threshold): each run's latitudes together, which share the year's samples.
template <typename Compute>
void levelRuns(const Points& p, std::size_t first, std::size_t last, std::size_t epochInput,
               std::size_t levelInput, Compute compute) {
  Years years(p);
  std::vector<Latitude> latitudes;
  auto same = [&](std::size_t a, std::size_t b) {
    return bitsOf(p.in[epochInput][a]) == bitsOf(p.in[epochInput][b]) &&
           (levelInput == 0 || bitsOf(p.in[levelInput][a]) == bitsOf(p.in[levelInput][b]));
  };
  for (std::size_t i = first; i < last;) {
    std::size_t end = i + 1;
    while (end < last && same(end, i))
      ++end;
    const OrbitYear& year = years.atPoint(p.in[epochInput], i, last);
    latitudes.clear();
    for (std::size_t k = i; k < end; ++k)
      latitudes.emplace_back(p.in[0][k]);
    compute(year, i, latitudes);
    i = end;
  }
}

void caloric(const Points& p, std::size_t first, std::size_t last) {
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
  levelRuns(p, first, last, 2, 1,
            [&](const OrbitYear& year, std::size_t i, const std::vector<Latitude>& latitudes) {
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
    const InstantInsolation instant = instantaneousInsolation(
        orbits.atPoint(p.in[3], i, last), latitude, longitude, hour, p.options.solarConstant);
    p.out[0][i] = instant.insolation;
    p.out[1][i] = instant.cosZenith;
  }
}

void durations(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const auto [start, end] = intervalOf(p.in[0][i], p.in[1][i]);
    p.out[0][i] = orbitalDurationDays(orbits.atPoint(p.in[2], i, last), start, end);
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
    const OrbitalElements& orbit = orbits.atPoint(p.in[5], i, last);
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
    p.out[0][i] = equationOfTimeMinutes(orbits.atPoint(p.in[1], i, last), longitude);
  }
}

void dailyCosZenith(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  for (std::size_t i = first; i < last; ++i) {
    const Latitude latitude(p.in[0][i]);
    const TrueLongitude longitude(finite(RequestField::longitudes, p.in[1][i]));
    p.out[0][i] = dailyMeanCosZenith(orbits.atPoint(p.in[2], i, last), latitude, longitude);
  }
}

// At day `dayOfYear` of the calendar's first year, 1 at the start of 1 January, its fraction the
// time of day (172.5 is the middle of day 172): the Sun's true longitude at that instant; for
// the noleap calendar at the start of a day, the date rule's, bit for bit.
void dayLongitudes(const Points& p, std::size_t first, std::size_t last) {
  Orbits orbits(p);
  const ModelCalendar& calendar = p.options.calendar;
  const std::int64_t year = calendar.firstYear;
  const double days = static_cast<double>(yearLength(calendar, year));
  for (std::size_t i = first; i < last; ++i) {
    const double value = finite(RequestField::dayOfYear, p.in[0][i]);
    if (!(value >= 1.0 && value < days + 1.0)) {
      throw RequestError(RequestField::dayOfYear, "expected days of the year from 1 to less than " +
                                                      shortestText(days + 1.0) +
                                                      " (1 is the start of 1 January), got " +
                                                      shortestText(value));
    }
    const double whole = std::floor(value);
    const CalendarDate date = dateOfDay(calendar, year, static_cast<std::int64_t>(whole));
    p.out[0][i] =
        trueLongitudeAt(orbits.atPoint(p.in[1], i, last), calendar, year, date, value - whole);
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

// Points per part: about a millisecond of work, so that the parts spread evenly over the threads
// and a stop waits for one part at most (a caloric point takes some 12 to 20 microseconds).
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

const std::vector<ResultInfo>& resultInfos() {
  static const std::vector<ResultInfo> results{
      {"insolation", "W m-2", "insolation at the top of the atmosphere",
       "toa_incoming_shortwave_flux"},
      {"day_length", "h", "length of the day, sunrise to sunset", ""},
      {"cos_zenith", "1", "cosine of the solar zenith angle", ""},
      {"azimuth", "degree", "solar azimuth, clockwise from north", ""},
      {"true_longitude", "degree", "true longitude of the Sun from the vernal equinox", ""},
      {"equation_of_time", "min", "equation of time, apparent minus mean solar time", ""},
      {"eccentricity", "1", "eccentricity of the Earth's orbit", ""},
      {"perihelion_longitude", "degree", "longitude of perihelion from the moving vernal equinox",
       ""},
      {"precession_parameter", "1", "climatic precession, e sin(perihelion longitude)", ""},
      {"obliquity", "degree", "obliquity of the ecliptic", ""},
      {"mean", "W m-2", "time mean of the daily mean insolation over the interval",
       "toa_incoming_shortwave_flux"},
      {"duration", "d", "duration of the interval (days of 365.25 per year)", ""},
      {"energy", "GJ m-2", "energy received at the top of the atmosphere", ""},
      {"start", "degree", "true longitude where the interval starts", ""},
      {"end", "degree", "true longitude where the interval ends", ""},
      {"summer", "GJ m-2", "energy of the caloric summer half-year", ""},
      {"winter", "GJ m-2", "energy of the caloric winter half-year", ""},
      {"threshold", "W m-2", "daily insolation that divides the caloric half-years", ""},
      {"days", "d", "time above the threshold (days of 365.25 per year)", ""},
  };
  return results;
}

const ResultInfo& resultInfo(std::string_view name) {
  for (const ResultInfo& result : resultInfos()) {
    if (name == result.name) return result;
  }
  throw Error("resultInfo: no point quantity gives '" + std::string(name) + "'");
}

const PointQuantityInfo& pointQuantityInfo(PointQuantity quantity) {
  const auto index = static_cast<std::size_t>(quantity);  // a negative one wraps beyond the table
  if (index >= table().size()) {
    throw RequestError(RequestField::quantity,
                       "expected an enumerator of insol::PointQuantity, got the number " +
                           std::to_string(static_cast<long long>(quantity)));
  }
  return table()[index].first;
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

namespace {

// The checks and the computation that both forms of computePoints share.
struct PointWork {
  const PointQuantityInfo& info;
  Compute compute;
  OutsideRange outside;
};

PointWork pointWork(PointQuantity quantity, const PointOptions& options, std::size_t inputs,
                    std::size_t outputs) {
  const PointQuantityInfo& info = pointQuantityInfo(quantity);
  if (inputs != info.inputs.size() || outputs != info.outputs.size()) {
    throw Error(std::string("computePoints: ") + info.name + " takes " +
                std::to_string(info.inputs.size()) + " inputs and gives " +
                std::to_string(info.outputs.size()) + " outputs");
  }
  checkSettings(options, 1, info.takesSolarConstant);
  return {info, table()[static_cast<std::size_t>(info.quantity)].second,
          options.allowOutsideRange ? OutsideRange::allowed : OutsideRange::refused};
}

// The points of a strided shape in the order they are computed: the dimensions `order`, the
// last fastest, taken in runs along the last one, with the offset of each array at the start of
// the current run kept as the walk goes on.
class StridedWalk {
 public:
  StridedWalk(const std::vector<std::size_t>& shape, const std::vector<std::size_t>& order,
              const std::vector<const std::vector<std::ptrdiff_t>*>& strides, std::size_t first)
      : shape_(shape),
        order_(order),
        strides_(strides),
        index_(order.size(), 0),
        offsets_(strides.size(), 0) {
    // The place of point `first`: its index along each dimension, the last fastest.
    for (std::size_t d = order_.size(); d-- > 0;) {
      const std::size_t length = shape_[order_[d]];
      index_[d] = first % length;
      first /= length;
      for (std::size_t a = 0; a < strides_.size(); ++a)
        offsets_[a] += static_cast<std::ptrdiff_t>(index_[d]) * (*strides_[a])[order_[d]];
    }
  }

  // The points left in the current run, at most `most`.
  std::size_t run(std::size_t most) const {
    if (order_.empty()) return std::min<std::size_t>(most, 1);
    return std::min(most, shape_[order_.back()] - index_.back());
  }
  std::ptrdiff_t offset(std::size_t array) const { return offsets_[array]; }
  std::ptrdiff_t stride(std::size_t array) const {
    return order_.empty() ? 0 : (*strides_[array])[order_.back()];
  }

  // Moves on by `points` along the current run, and to the next run at its end.
  void advance(std::size_t points) {
    if (order_.empty()) return;
    const std::size_t last = order_.size() - 1;
    for (std::size_t a = 0; a < strides_.size(); ++a)
      offsets_[a] += static_cast<std::ptrdiff_t>(points) * (*strides_[a])[order_[last]];
    index_[last] += points;
    for (std::size_t d = last; index_[d] == shape_[order_[d]] && d > 0; --d) {
      for (std::size_t a = 0; a < strides_.size(); ++a) {
        offsets_[a] -= static_cast<std::ptrdiff_t>(index_[d]) * (*strides_[a])[order_[d]];
        offsets_[a] += (*strides_[a])[order_[d - 1]];
      }
      index_[d] = 0;
      ++index_[d - 1];
    }
  }

 private:
  const std::vector<std::size_t>& shape_;
  const std::vector<std::size_t>& order_;
  const std::vector<const std::vector<std::ptrdiff_t>*>& strides_;
  std::vector<std::size_t> index_;
  std::vector<std::ptrdiff_t> offsets_;
};

// States kept for the computing threads of one call, each leased by one part at a time and
// made when none is free: as many as threads run at once.
template <typename State>
class Pool {
 public:
  using Make = std::function<std::unique_ptr<State>()>;
  explicit Pool(Make make) : make_(std::move(make)) {}

  // A state for one part; given back when the lease ends (dropped when its part failed).
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<State> state) : pool_(pool), state_(std::move(state)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (std::uncaught_exceptions() > 0) return;
      const std::lock_guard<std::mutex> lock(pool_.mutex_);
      pool_.free_.push_back(std::move(state_));
    }
    State& operator*() const { return *state_; }
    State* operator->() const { return state_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<State> state_;
  };

  Lease lease() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<State> state = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(state));
      }
    }
    return Lease(*this, make_());
  }

 private:
  Make make_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<State>> free_;
};

// The order of the dimensions: those along which only the first input varies last.
std::vector<std::size_t> walkOrder(const std::vector<std::size_t>& shape,
                                   const std::vector<StridedInput>& inputs, bool latitudeFirst) {
  std::vector<std::size_t> order(shape.size());
  for (std::size_t d = 0; d < order.size(); ++d)
    order[d] = d;
  if (!latitudeFirst || inputs.size() < 2) return order;
  const auto alone = [&](std::size_t d) {
    if (shape[d] < 2 || inputs[0].strides[d] == 0) return false;
    for (std::size_t k = 1; k < inputs.size(); ++k) {
      if (inputs[k].strides[d] != 0) return false;
    }
    return true;
  };
  std::stable_partition(order.begin(), order.end(), [&](std::size_t d) { return !alone(d); });
  return order;
}

}  // namespace

void computePoints(PointQuantity quantity, const PointOptions& options, std::size_t count,
                   const std::vector<const double*>& inputs, const std::vector<double*>& outputs) {
  const PointWork work = pointWork(quantity, options, inputs.size(), outputs.size());
  const Points points{options, work.outside, inputs, outputs, work.info.width};
  parallelFor(
      count, computingThreads(options.threads), grainOf(quantity),
      [&](std::size_t first, std::size_t last) { work.compute(points, first, last); },
      options.monitor);
}

namespace {

// What a strided call shares with its parts: the shape, the order of its walk and every array's
// strides (the inputs' first, then the outputs').
struct StridedCall {
  const std::vector<std::size_t>& shape;
  std::vector<std::size_t> order;
  std::vector<const std::vector<std::ptrdiff_t>*> strides;
  const std::vector<StridedInput>& inputs;
  const std::vector<StridedOutput>& outputs;
  std::size_t count;
  unsigned threads;
};

// The daily insolation, read and written in place, run by run; each computing thread keeps its
// rows from part to part.
void computeDailyInPlace(const StridedCall& call, const PointOptions& options,
                         const PointWork& work) {
  const std::vector<const double*> none;
  const std::vector<double*> noOutputs;
  const Points points{options, work.outside, none, noOutputs, work.info.width};
  Pool<DailyRows> pool([&] { return std::make_unique<DailyRows>(points); });
  // The parts are whole blocks of the innermost dimensions (those of a part's points that share
  // an epoch, say), as many as make up about a grain: a block cut between two threads would
  // have its orbit and its Sun's positions found by both.
  const std::size_t grain = grainOf(PointQuantity::daily);
  std::size_t unit = 1;
  for (std::size_t d = call.order.size(); d-- > 0 && unit * call.shape[call.order[d]] <= grain;)
    unit *= call.shape[call.order[d]];
  parallelFor(
      call.count / unit, call.threads, (grain + unit - 1) / unit,
      [&](std::size_t firstBlock, std::size_t lastBlock) {
        const std::size_t first = firstBlock * unit;
        const std::size_t last = lastBlock * unit;
        const auto rows = pool.lease();
        StridedWalk walk(call.shape, call.order, call.strides, first);
        for (std::size_t i = first; i < last;) {
          const std::size_t n = walk.run(last - i);
          const auto in = [&](std::size_t k) {
            return Strided{call.inputs[k].data + walk.offset(k), walk.stride(k)};
          };
          dailyRun(*rows, in(0), in(1), in(2), n, call.outputs[0].data + walk.offset(3),
                   walk.stride(3), call.outputs[1].data + walk.offset(4), walk.stride(4));
          walk.advance(n);
          i += n;
        }
      },
      options.monitor);
}

// A thread's block of gathered points: the inputs side by side, the outputs as computed, and
// the runs the block was gathered from (where each starts in it, its length, and each output's
// offset and stride at it).
struct GatheredBlock {
  static constexpr std::size_t size = 4096;
  std::vector<std::vector<double>> in, out;
  std::vector<const double*> inPointers;
  std::vector<double*> outPointers;
  std::vector<std::size_t> runStart, runLength;
  std::vector<std::ptrdiff_t> runAt, runStep;

  GatheredBlock(std::size_t inputs, std::size_t outputs, std::size_t width) {
    for (std::size_t k = 0; k < inputs; ++k) {
      in.emplace_back(size);
      inPointers.push_back(in.back().data());
    }
    for (std::size_t k = 0; k < outputs; ++k) {
      out.emplace_back(size * width);
      outPointers.push_back(out.back().data());
    }
  }

  // The next n points of the walk copied into the block, their runs noted.
  void gather(const StridedCall& call, StridedWalk& walk, std::size_t n) {
    runStart.clear();
    runLength.clear();
    runAt.clear();
    runStep.clear();
    for (std::size_t i = 0; i < n;) {
      const std::size_t length = walk.run(n - i);
      for (std::size_t k = 0; k < call.inputs.size(); ++k) {
        const Strided from{call.inputs[k].data + walk.offset(k), walk.stride(k)};
        double* to = in[k].data() + i;
        for (std::size_t j = 0; j < length; ++j)
          to[j] = from[j];
      }
      runStart.push_back(i);
      runLength.push_back(length);
      for (std::size_t k = 0; k < call.outputs.size(); ++k) {
        runAt.push_back(walk.offset(call.inputs.size() + k));
        runStep.push_back(walk.stride(call.inputs.size() + k));
      }
      walk.advance(length);
      i += length;
    }
  }

  // The block's results copied back to the runs it was gathered from.
  void scatter(const StridedCall& call, std::size_t width) const {
    const std::size_t outputs = call.outputs.size();
    for (std::size_t r = 0; r < runStart.size(); ++r) {
      for (std::size_t k = 0; k < outputs; ++k) {
        double* to = call.outputs[k].data + runAt[r * outputs + k];
        const std::ptrdiff_t step = runStep[r * outputs + k];
        const double* from = out[k].data() + runStart[r] * width;
        for (std::size_t j = 0; j < runLength[r]; ++j) {
          for (std::size_t w = 0; w < width; ++w)
            to[static_cast<std::ptrdiff_t>(j) * step + static_cast<std::ptrdiff_t>(w)] =
                from[j * width + w];
        }
      }
    }
  }
};

// Any other quantity: gathered, computed and scattered in blocks.
void computeGathered(const StridedCall& call, PointQuantity quantity, const PointOptions& options,
                     const PointWork& work) {
  const std::size_t width = work.info.width;
  Pool<GatheredBlock> pool([&] {
    return std::make_unique<GatheredBlock>(call.inputs.size(), call.outputs.size(), width);
  });
  parallelFor(
      call.count, call.threads, grainOf(quantity),
      [&](std::size_t first, std::size_t last) {
        const auto leased = pool.lease();
        GatheredBlock& b = *leased;
        const Points points{options, work.outside, b.inPointers, b.outPointers, width};
        StridedWalk walk(call.shape, call.order, call.strides, first);
        for (std::size_t start = first; start < last; start += GatheredBlock::size) {
          const std::size_t n = std::min(GatheredBlock::size, last - start);
          b.gather(call, walk, n);
          work.compute(points, 0, n);
          b.scatter(call, width);
        }
      },
      options.monitor);
}

}  // namespace

void computePoints(PointQuantity quantity, const PointOptions& options,
                   const std::vector<std::size_t>& shape, const std::vector<StridedInput>& inputs,
                   const std::vector<StridedOutput>& outputs) {
  const PointWork work = pointWork(quantity, options, inputs.size(), outputs.size());
  for (const StridedInput& input : inputs) {
    if (input.strides.size() != shape.size()) throw Error("computePoints: strides of each array");
  }
  for (const StridedOutput& output : outputs) {
    if (output.strides.size() != shape.size()) throw Error("computePoints: strides of each array");
  }
  std::size_t count = 1;
  bool overflows = false;  // more points than a signed index reaches: a shape no array has
  for (const std::size_t length : shape)
    overflows |= __builtin_mul_overflow(count, length, &count);
  if (overflows || count > static_cast<std::size_t>(PTRDIFF_MAX)) {
    throw Error("computePoints: the shape holds more points than an array can index");
  }
  if (count == 0) return;  // an empty dimension: no points, and no walk through them
  StridedCall call{shape,
                   walkOrder(shape, inputs, work.info.inputs.front() == RequestField::latitudes),
                   {},
                   inputs,
                   outputs,
                   count,
                   computingThreads(options.threads)};
  for (const StridedInput& input : inputs)
    call.strides.push_back(&input.strides);
  for (const StridedOutput& output : outputs)
    call.strides.push_back(&output.strides);
  if (quantity == PointQuantity::daily) {
    computeDailyInPlace(call, options, work);
  } else {
    computeGathered(call, quantity, options, work);
  }
}

}  // namespace insol
