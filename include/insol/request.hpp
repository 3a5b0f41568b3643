// One request for every front end: what to compute over which axes, from which orbit, with which
// solar constant; validated in one place.
//
// insol-grid builds a Request from its command line, the Python module from its arguments, a C++
// program directly. Grid checks it and holds what follows from it; a RequestError names the field
// at fault, which each front end writes in its own spelling (--hours, hours=, solarTimes). How the
// result is written (files, formats, compression) is the front end's own business.
//
//     insol::Request request;
//     request.quantity = insol::Quantity::daily;
//     request.epochs = {insol::Epoch::fromKyr(-10), insol::Epoch::fromKyr(0)};
//     request.latitudes = {65.0};
//     request.longitudes = {90.0};
//     request.orbit = insol::OrbitSource(insol::loadCoefficientFile("INSOL.IN"));
//     const insol::Grid grid(request);   // throws insol::RequestError
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "insol/calendar.hpp"
#include "insol/constants.hpp"
#include "insol/epoch.hpp"
#include "insol/error.hpp"
#include "insol/insolation.hpp"  // checkSolarConstant, which the request applies
#include "insol/model_calendar.hpp"
#include "insol/orbit_source.hpp"

namespace insol {

/// What a request computes at each epoch and latitude.
enum class Quantity {
  daily,          ///< the daily mean insolation and the day length at longitudes or dates
  annual,         ///< the annual mean insolation
  mean,           ///< the time mean over intervals of the year
  caloric,        ///< the caloric summer and winter half-years and the threshold between them
  threshold,      ///< the energy received while the daily insolation reaches a threshold
  instantaneous,  ///< the insolation and the cosine of the zenith angle at hours of the day
  elements,       ///< the orbital elements, per epoch only
};

/// The name of a quantity: "daily", "annual", "mean", "caloric", "threshold", "instantaneous",
/// "elements".
const char* quantityName(Quantity quantity) noexcept;

/// The quantity called `name`, or nothing.
std::optional<Quantity> quantityNamed(std::string_view name) noexcept;

/// Every quantity's name, in the order of the enumeration.
const std::vector<std::string_view>& quantityNames();

/// "a, b or c": `names` for an "expected ..." message, each between `quote`s (none for the
/// tools' options, ' for Python's strings).
std::string choicesText(const std::vector<std::string_view>& names, std::string_view quote = "");

/// The intervals of the year of a mean.
enum class Intervals {
  none,
  calendarMonths,   ///< January to December, from the true longitude of each month's first day
  celestialMonths,  ///< 30 degrees each from the vernal equinox
  seasons,          ///< 90 degrees each from the vernal equinox
  between,          ///< the intervals of Request::between
  days,             ///< the days of the year of Request::dayRanges
};

/// An interval of the Sun's true longitude, degrees: start < end <= start + 360.
struct LongitudeInterval {
  double start = 0.0;
  double end = 0.0;
};

/// Days of the year, from the start of `first` to the end of `last` (1 is 1 January).
struct DayRange {
  std::int32_t first = 1;
  std::int32_t last = 1;
};

/// The time axis of a grid: one step per epoch, or the instants of each epoch's year in turn.
///
/// Epoch after epoch is model year after model year of Request::calendar from its first year.
/// With the epoch axis, each value belongs to its epoch's year, and a date's true longitude is
/// that of the start of the day (the date rule). With the calendar axis, each value belongs to
/// an instant of the year: a day's daily insolation to the middle of the day (its true longitude
/// taken half a day after the start), an instant's to the instant, a month's or an interval of
/// days' mean to the interval.
enum class TimeAxis {
  epoch,     ///< one step per epoch
  calendar,  ///< the dates (or the instants, or the months) of each epoch's year
};

/// "epoch", "calendar".
const char* timeAxisName(TimeAxis axis) noexcept;

/// The time axis called `name`, or nothing.
std::optional<TimeAxis> timeAxisNamed(std::string_view name) noexcept;

/// Every time axis's name, in the order of the enumeration.
const std::vector<std::string_view>& timeAxisNames();

/// The months of a mean by name: "calendar" (Intervals::calendarMonths) or "celestial"
/// (Intervals::celestialMonths), or nothing.
std::optional<Intervals> monthsNamed(std::string_view name) noexcept;

/// The names that monthsNamed takes, in its order.
const std::vector<std::string_view>& monthsNames();

/// What every computation takes beside its points or its axes: where the orbital elements come
/// from, the solar constant, the opt-in for the series beyond their range, and the model calendar.
/// A Request and the PointOptions of computePoints are each one, checked by one rule
/// (checkSettings).
struct ComputationSettings {
  OrbitSource orbit;                            ///< where the orbital elements come from
  double solarConstant = defaultSolarConstant;  ///< W/m^2, above 0
  /// Series evaluated at epochs outside their range instead of refused (OutsideRange::allowed).
  bool allowOutsideRange = false;
  ModelCalendar calendar;  ///< the calendar of the dates and model years
  /// The fast mode of the daily insolation: the inverse cosines of its sunsets computed by the C
  /// library's vector functions (fastModePath() says which); in computePoints also the orbits of
  /// its distinct epochs (the series' sines and cosines), and, for points that share neither
  /// epoch nor true longitude with their neighbours, the Sun's and the latitude's sines,
  /// cosines and arctangent; every other operation as in the exact mode. Off by default: the
  /// exact mode gives every value to the bit as the single-point functions and the classic
  /// program. Largest differences from the exact mode, measured over latitudes -90 to 90, true
  /// longitudes 0 to 360 and epochs -1000 to 1000 kyr, at the edges of the special cases and on
  /// the polar circles (90 - |declination|), on the AVX-512 and AVX2 paths alike:
  /// - daily insolation: 1.3e-12 W/m^2; held within max(1e-12 of the value, 1e-10 W/m^2);
  /// - day length: 7.1e-15 h in a Grid; in computePoints 2e-13 h at latitudes 0.01 degree or
  ///   more from the polar circles, held within 1e-12 h; closer, where the day length is
  ///   ill-conditioned (its derivative grows without bound on the circle), 7.6e-7 h on the
  ///   circle, held within 1e-5 h;
  /// - computePoints' orbits: eccentricity 2.1e-17, obliquity 7.1e-15 degrees, longitude of
  ///   perihelion 7.3e-12 degrees.
  /// tests/common/vector_path_test.cpp, tests/solar/daily_insolation_columns_test.cpp,
  /// tests/astro/orbital_elements_test.cpp, tests/kernel/points_test.cpp and the Python tests
  /// hold these bounds. The other quantities (annual and interval means, caloric half-years,
  /// energy above a threshold, instantaneous insolation, the elements) are computed as in the
  /// exact mode, to the bit.
  bool fast = false;
};

/// What the fast mode runs on this CPU: "avx512" or "avx2" (libmvec's 8- and 4-wide inverse
/// cosines), or "scalar" where neither is available (WebAssembly, other processors, older CPUs),
/// which gives the exact mode's values.
const char* fastModePath();

/// Checks `settings` for `years` model years (at least one): a source of orbital elements, a
/// solar constant within checkSolarConstant's bounds (unless `takesSolarConstant` is false) and
/// the model calendar (checkModelCalendar). Throws RequestError (orbit, solarConstant, calendar,
/// equinox or firstYear).
void checkSettings(const ComputationSettings& settings, std::size_t years,
                   bool takesSolarConstant = true);

/// A request, as the user gave it. Every field left empty is "not given"; its settings
/// (ComputationSettings: orbit, solarConstant, allowOutsideRange, calendar) are those of every
/// computation.
struct Request : ComputationSettings {
  Quantity quantity = Quantity::daily;
  std::vector<Epoch> epochs;        ///< any finite epochs, each once
  std::vector<double> latitudes;    ///< degrees, -90 to 90, each once
  std::vector<double> longitudes;   ///< the Sun's true longitudes, degrees, 0 to 360, each once
  std::vector<CalendarDate> dates;  ///< or dates of the 365-day calendar, each once
  Intervals intervals = Intervals::none;   ///< the intervals of a mean
  std::vector<LongitudeInterval> between;  ///< Intervals::between: the intervals, each once
  std::vector<DayRange> dayRanges;         ///< Intervals::days: days of the year, each once
  std::optional<double> threshold;         ///< W/m^2, threshold only (default 275)
  std::vector<double> solarTimes;          ///< instantaneous: local solar times, 0 to 24 h
  std::vector<double> hourAngles;          ///< or hour angles, -180 to 180 degrees
  std::vector<double> utcHours;            ///< or UTC hours, 0 to 24, at gridLongitudes
  /// Geographic longitudes, degrees east (-180 to 360, increasing, less than a turn apart): a
  /// longitude-latitude field, along which the values repeat (or differ, at utcHours).
  std::vector<double> gridLongitudes;
  /// Daily insolation: also the daily mean cosine of the Sun's zenith angle, weighted by the
  /// insolation.
  bool cosZenith = false;
  TimeAxis timeAxis = TimeAxis::epoch;  ///< what each value belongs to
  /// The true longitudes of dates given within [0, 360) (360 added to the negative ones).
  bool wrapTrueLongitude = false;
};

/// A checked request, and what follows from it: the axes and what each point holds.
///
/// The rules: the quantity's own fields are given and no other quantity's (latitudes for every
/// quantity but the elements; one of longitudes and dates for the daily and the instantaneous
/// insolation, and neither for the others; intervals for a mean; one of solar times and hour
/// angles for the instantaneous insolation; a threshold only for the threshold); every value
/// finite and within its range (above); each axis holds each value once and at most
/// maximumAxisValues values; every epoch inside the orbit's range (unless allowOutsideRange, for
/// the series); a positive solar constant.
class Grid {
 public:
  /// Checks `request`; throws RequestError, naming the field, at the first rule it breaks.
  explicit Grid(Request request);

  const Request& request() const noexcept { return request_; }
  Quantity quantity() const noexcept { return request_.quantity; }
  bool elements() const noexcept { return request_.quantity == Quantity::elements; }
  /// The daily or the instantaneous insolation: values at true longitudes or dates.
  bool overDays() const noexcept;
  bool byDate() const noexcept { return !request_.dates.empty(); }

  std::size_t epochs() const noexcept { return request_.epochs.size(); }
  /// The latitudes: none for the elements.
  std::size_t rows() const noexcept { return request_.latitudes.size(); }
  /// The true longitudes or dates of the daily or instantaneous insolation.
  std::size_t days() const noexcept;
  /// Points per latitude at one epoch: the days (times the hours, for the instantaneous
  /// insolation), the intervals of a mean, or one; none for the elements.
  std::size_t columns() const noexcept;
  /// Values at each point: two for the daily insolation (three with cosZenith), two for the
  /// instantaneous insolation (three at utcHours, with the azimuth) and the threshold, three for
  /// the caloric half-years, one otherwise (none for the elements).
  std::size_t fields() const noexcept;

  /// The hour angles of the instantaneous insolation, degrees (15 (t - 12) for solar times t).
  const std::vector<double>& hourAngles() const noexcept { return hourAngles_; }
  /// Their local solar times, hours (as given, or 12 + angle / 15).
  const std::vector<double>& solarTimes() const noexcept { return solarTimes_; }
  /// The intervals of the celestial months, the seasons or Request::between (the calendar
  /// months' depend on the epoch).
  const std::vector<LongitudeInterval>& fixedIntervals() const noexcept { return intervals_; }
  /// The threshold, W/m^2.
  double threshold() const noexcept { return request_.threshold.value_or(defaultThreshold); }
  /// The true longitude written for a date: as the date rule gives it, or within [0, 360) when
  /// the request wraps it.
  double writtenTrueLongitude(double trueLongitude) const noexcept;

  /// The model year of epoch `index`: the calendar's first year plus `index`.
  std::int64_t modelYear(std::size_t index) const noexcept {
    return request_.calendar.firstYear + static_cast<std::int64_t>(index);
  }
  /// The calendar time axis: the columns are instants of each epoch's year.
  bool calendarAxis() const noexcept { return request_.timeAxis == TimeAxis::calendar; }
  /// The geographic longitudes of the field (1 without them).
  std::size_t longitudes() const noexcept {
    return request_.gridLongitudes.empty() ? 1 : request_.gridLongitudes.size();
  }
  /// Whether the geographic longitudes are columns of their own (at UTC hours), or the values
  /// repeat along them.
  bool longitudesComputed() const noexcept { return !request_.utcHours.empty(); }
  /// The columns per geographic longitude: the instants, days, intervals or the one value of
  /// each epoch and latitude.
  std::size_t instants() const noexcept {
    return longitudesComputed() ? columns() / longitudes() : columns();
  }
  /// The steps of the time axis that epoch `index` holds: one on the epoch axis; on the calendar
  /// axis its instants, less those of 29 February in the common years of a Gregorian calendar
  /// whose dates hold it.
  std::size_t timeSteps(std::size_t index) const noexcept;
  /// The first step of epoch `index` along the time axis (Grid::epochs() for the length).
  std::size_t firstTimeStep(std::size_t index) const noexcept;
  /// The step along the time axis of instant `instant` (a column, or a column over the
  /// longitudes at UTC hours) of epoch `index`, or nothing for 29 February of a common year.
  std::optional<std::size_t> timeStep(std::size_t index, std::size_t instant) const noexcept;

  /// Where in the day a date's true longitude is taken: 0 at its start (the date rule), 0.5 at
  /// its middle (the calendar time axis, for the daily insolation).
  double dayFraction() const noexcept {
    return calendarAxis() && request_.quantity == Quantity::daily ? 0.5 : 0.0;
  }

 private:
  // The instants of each date, and the place of 02-29 among the dates (or none), on a Gregorian
  // calendar time axis.
  std::size_t instantsPerDate() const noexcept;
  std::optional<std::size_t> leapDay_;

  Request request_;
  std::vector<double> hourAngles_;
  std::vector<double> solarTimes_;
  std::vector<LongitudeInterval> intervals_;
};

/// The cores the calling thread may run on (its affinity mask on Linux: taskset, a container's
/// cpuset), or the machine's where the system does not tell; at least 1.
unsigned usableCores();

/// The number of threads for a computation: `requested` from 1 to maximumThreads, or 0 for one
/// per usable core (usableCores). Throws RequestError (threads) for other numbers.
unsigned computingThreads(long long requested);

/// Throws the RequestError (threads) of computingThreads for a count written `given` (one beyond
/// any integer type, from a front end whose integers have no bound).
[[noreturn]] void refuseThreadCount(std::string_view given);

/// Checks a model calendar for `years` model years from its first (at least one): a kind of
/// CalendarKind, an equinox of its own only outside noleap (a date of every year, a time from 0
/// to below 24 hours), and years from 1 to lastModelYear; throws RequestError (calendar, equinox
/// or firstYear).
void checkModelCalendar(const ModelCalendar& calendar, std::size_t years);

/// Checks that `month` and `day` name a date of every year of `calendar` (the 365-day calendar by
/// default; 02-29 is not one); throws RequestError (`field`) naming the date.
void checkCalendarDate(std::int64_t month, std::int64_t day, RequestField field,
                       const ModelCalendar& calendar = {});

/// `value` as a whole number of the 32-bit range (a month or a day given as a number); throws
/// RequestError (`field`) for any other number.
std::int32_t wholeNumberOf(double value, RequestField field);

}  // namespace insol

#endif  // C++17
