// What insol-grid is asked for: the axes of the grid, the quantities and the output, validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "insol/calendar.hpp"
#include "insol/orbit_table.hpp"
#include "io/errors.hpp"

namespace insol::grid {

/// Whole thousands of years, first + i * step for i < count, or the given `values`; negative in
/// the past.
struct EpochAxis {
  std::int64_t first = 0;
  std::int64_t step = 1;
  std::int64_t count = 1;
  std::vector<std::int32_t> values;  ///< when not empty, the epochs themselves (count of them)

  std::int32_t at(std::size_t i) const {
    if (!values.empty()) return values[i];
    return static_cast<std::int32_t>(first + static_cast<std::int64_t>(i) * step);
  }
};

enum class OutputFormat { csv, netcdf };

/// The time axis of a NetCDF grid: the epochs (thousands of years from 1950), or, for the
/// calendar dates of one epoch, a CF calendar time axis (days since the start of that epoch's
/// year, 365-day calendar) that CDO, NCO and models read as a time series.
enum class TimeAxis { epoch, calendar };

/// What the grid holds at each epoch and latitude:
/// - daily: the daily mean insolation and the length of the day at each true longitude or date;
/// - annual: the annual mean insolation;
/// - mean: the time mean over each interval of the year (months, seasons or given intervals);
/// - caloric: the energies of the caloric summer and winter half-years and the threshold between;
/// - threshold: the energy received while the daily insolation reaches a threshold, and for how
///   many days;
/// - instantaneous: the insolation at each hour angle (or local solar time) of each true
///   longitude or date, with the cosine of the Sun's zenith angle.
enum class Quantity { daily, annual, mean, caloric, threshold, instantaneous };

/// The intervals of the year of --quantity mean.
enum class Intervals {
  none,
  calendarMonths,   ///< January to December, from the true longitude of each month's first day
  celestialMonths,  ///< 30 degrees each from the vernal equinox
  seasons,          ///< 90 degrees each from the vernal equinox
  between,          ///< the intervals of --between
};

/// An interval of true longitude, degrees, start < end <= start + 360, and its label.
struct LongitudeInterval {
  double start = 0.0;
  double end = 0.0;
  std::string label;
};

/// A whole request, after validation.
struct GridRequest {
  Quantity quantity = Quantity::daily;
  Intervals intervals = Intervals::none;
  /// The intervals of true longitude of the celestial months, the seasons or --between (the
  /// calendar months' depend on the epoch and are computed with it).
  std::vector<LongitudeInterval> fixedIntervals;
  double threshold = 275.0;        ///< W/m^2, for --quantity threshold
  std::vector<double> hourAngles;  ///< degrees, for --quantity instantaneous
  std::vector<double> solarTimes;  ///< hours, when the hour angles were given as --hours
  EpochAxis epochs;
  std::vector<double> latitudes;    ///< degrees, within [-90, 90]
  std::vector<double> longitudes;   ///< true longitudes of the Sun, degrees in [0, 360] (or none)
  std::vector<CalendarDate> dates;  ///< calendar dates (or none)
  bool elements = false;            ///< the orbital elements per epoch instead of insolation
  bool wrapTrueLongitude = false;   ///< write the dates' true longitudes in [0, 360)
  std::string coefficientFile;      ///< the coefficient file (empty: the default places)
  /// The orbit table whose interpolated elements replace the series' (empty: the series).
  std::string orbitTable;
  Interpolation interpolation = Interpolation::linear;
  double tableFirstKyr = 0.0;     ///< the first epoch of the orbit table, thousands of years
  double tableLastKyr = 0.0;      ///< its last
  double solarConstant = 1367.0;  ///< W/m^2
  OutputFormat format = OutputFormat::csv;
  TimeAxis timeAxis = TimeAxis::epoch;
  bool float32 = false;  ///< NetCDF: the grid's values as 32-bit floats
  int deflate = 0;       ///< NetCDF: deflate level 1 to 9 with the shuffle filter, 0 for none
  std::string output;    ///< empty: standard output (CSV only)
  unsigned threads = 1;
  bool timing = false;  ///< report the time spent computing and writing
  std::string plot;     ///< an SVG picture of the grid (empty: none)
  // What the file says of its making (global attributes of the NetCDF file).
  std::string source;      ///< the program and its version
  std::string history;     ///< when, and by which command
  std::string references;  ///< the coefficient file's first header line

  bool byDate() const { return !dates.empty(); }
  /// The true longitudes or dates of the daily or instantaneous insolation.
  std::size_t days() const { return byDate() ? dates.size() : longitudes.size(); }
  /// Points per latitude at one epoch: the longitudes or dates (times the hour angles, for the
  /// instantaneous insolation), the intervals of a mean, or one.
  std::size_t columns() const {
    switch (quantity) {
      case Quantity::daily:
        return days();
      case Quantity::instantaneous:
        return days() * hourAngles.size();
      case Quantity::mean:
        return intervals == Intervals::calendarMonths ? 12 : fixedIntervals.size();
      case Quantity::annual:
      case Quantity::caloric:
      case Quantity::threshold:
        break;
    }
    return 1;
  }
  /// The values at each point: two for the daily and the instantaneous insolation and the
  /// threshold, three for the caloric half-years, one otherwise.
  std::size_t fields() const {
    switch (quantity) {
      case Quantity::daily:
      case Quantity::instantaneous:
      case Quantity::threshold:
        return 2;
      case Quantity::caloric:
        return 3;
      case Quantity::annual:
      case Quantity::mean:
        break;
    }
    return 1;
  }
};

/// The most values one axis may hold.
inline constexpr std::size_t maximumAxisValues = 1'000'000;

/// The most computing threads: far more than the cores of any machine that runs this, and few
/// enough that starting them cannot exhaust the system.
inline constexpr unsigned maximumThreads = 256;

/// `FIRST:LAST[:STEP]` in whole thousands of years, FIRST <= LAST, STEP > 0 (default 1), whose
/// steps reach LAST; a single whole number is one epoch. Every epoch lies in the 32-bit range.
EpochAxis parseEpochs(std::string_view text);

/// Degrees (or another `unit`, in messages) within [low, high] as a list (`65,45`, each value once)
/// or a range `FIRST:LAST:STEP` (FIRST <= LAST, STEP > 0) whose steps reach LAST within a billionth
/// of a step, LAST itself included. Values must be finite. `option` names the option in errors.
std::vector<double> parseDegrees(std::string_view option, std::string_view text, double low,
                                 double high, const char* unit = "degrees");

/// Calendar dates of the 365-day calendar: a list of `MM-DD` and ranges `MM-DD:MM-DD[:DAYS]`
/// (`06-21,12-21`, `01-01:12-31`, `01-01:12-31:7`), each date once. 02-29 is refused with the
/// reason (the calendar has 365 days).
std::vector<CalendarDate> parseDates(std::string_view text);

/// Days of the 365-day year, 1 to 365, as a list and ranges `FIRST:LAST[:STEP]` (`1:365`,
/// `172,355`), each day once, as dates.
std::vector<CalendarDate> parseDays(std::string_view text);

/// The name of --quantity: daily, annual, mean, caloric, threshold or instantaneous.
Quantity parseQuantity(std::string_view text);

/// The name of a quantity, as --quantity takes it.
const char* quantityName(Quantity quantity);

/// The intervals of --months (calendar or celestial), --seasons or --between; `months` and
/// `between` are the options' texts (empty when not given). --between takes `A:B[,C:D...]` in
/// degrees, A < B <= A + 360 (B may pass 360), each interval once; its labels are `A-B`. Throws
/// UsageError when more than one is given.
Intervals parseIntervals(std::string_view months, bool seasons, std::string_view between,
                         std::vector<LongitudeInterval>& fixed);

/// Local solar times for --hours, 0 to 24, as a list (6,12,18) or FIRST:LAST[:STEP] (0:24:0.5,
/// one hour by default).
std::vector<double> parseHours(std::string_view text);

/// A decimal number of W/m2 for --threshold (finite; 0 or below takes the whole year).
double parseThreshold(std::string_view text);

/// A positive decimal number of W/m2 (no sign, no hexadecimal, finite), for --solar-constant.
double parseSolarConstant(std::string_view text);

/// A whole number of threads from 1 to maximumThreads, for --threads.
unsigned parseThreads(std::string_view text);

/// The rules between options: latitudes and one of longitudes or dates for the daily and the
/// instantaneous insolation, latitudes alone for the quantities over the year, neither with
/// --elements; intervals for a mean, hour angles for the instantaneous insolation, and each option
/// only with its quantity; an output file for NetCDF; threads within [1, maximumThreads]; the
/// storage options and a calendar time axis (one epoch, calendar dates, daily insolation) for
/// NetCDF only. Throws UsageError.
void checkRequest(const GridRequest& request);

/// The true longitude written for a date: the date rule's value, or in [0, 360) when the request
/// wraps it (360 added once to a negative value; the insolation is that of the unwrapped value).
double writtenTrueLongitude(const GridRequest& request, double trueLongitude);

/// The epochs of the series' range, thousands of years: the default coefficient file's series
/// hold from 1 Myr ago to 1 Myr ahead.
inline constexpr std::int64_t seriesRangeKyr = 1000;

/// The first epoch of the axis that lies outside `first` to `last` thousand years, if any.
std::optional<std::int64_t> epochBeyond(const EpochAxis& epochs, double first, double last);

/// The interpolation named by --interpolation: linear or cubic.
Interpolation parseInterpolation(std::string_view text);

}  // namespace insol::grid
