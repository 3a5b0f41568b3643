// What insol-grid is asked for: the axes of the grid, the quantities and the output, validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "insol/calendar.hpp"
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

/// A whole request, after validation.
struct GridRequest {
  EpochAxis epochs;
  std::vector<double> latitudes;    ///< degrees, within [-90, 90]
  std::vector<double> longitudes;   ///< true longitudes of the Sun, degrees in [0, 360] (or none)
  std::vector<CalendarDate> dates;  ///< calendar dates (or none)
  bool elements = false;            ///< the orbital elements per epoch instead of insolation
  bool wrapTrueLongitude = false;   ///< write the dates' true longitudes in [0, 360)
  std::string coefficientFile;      ///< the coefficient file (empty: the default places)
  double solarConstant = 1367.0;    ///< W/m^2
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
  /// Points per latitude at one epoch: the longitudes, or the dates.
  std::size_t columns() const { return byDate() ? dates.size() : longitudes.size(); }
};

/// The most values one axis may hold.
inline constexpr std::size_t maximumAxisValues = 1'000'000;

/// The most computing threads: far more than the cores of any machine that runs this, and few
/// enough that starting them cannot exhaust the system.
inline constexpr unsigned maximumThreads = 256;

/// `FIRST:LAST[:STEP]` in whole thousands of years, FIRST <= LAST, STEP > 0 (default 1), whose
/// steps reach LAST; a single whole number is one epoch. Every epoch lies in the 32-bit range.
EpochAxis parseEpochs(std::string_view text);

/// Degrees within [low, high] as a list (`65,45`, each value once) or a range `FIRST:LAST:STEP`
/// (FIRST <= LAST, STEP > 0) whose steps reach LAST within a billionth of a step, LAST itself
/// included. Values must be finite. `option` names the option in errors.
std::vector<double> parseDegrees(std::string_view option, std::string_view text, double low,
                                 double high);

/// Calendar dates of the 365-day calendar: a list of `MM-DD` and ranges `MM-DD:MM-DD[:DAYS]`
/// (`06-21,12-21`, `01-01:12-31`, `01-01:12-31:7`), each date once. 02-29 is refused with the
/// reason (the calendar has 365 days).
std::vector<CalendarDate> parseDates(std::string_view text);

/// Days of the 365-day year, 1 to 365, as a list and ranges `FIRST:LAST[:STEP]` (`1:365`,
/// `172,355`), each day once, as dates.
std::vector<CalendarDate> parseDays(std::string_view text);

/// A positive decimal number of W/m2 (no sign, no hexadecimal, finite), for --solar-constant.
double parseSolarConstant(std::string_view text);

/// A whole number of threads from 1 to maximumThreads, for --threads.
unsigned parseThreads(std::string_view text);

/// The rules between options: latitudes and one of longitudes or dates for insolation, neither
/// with --elements; an output file for NetCDF; threads within [1, maximumThreads]; the storage
/// options and a calendar time axis (one epoch, calendar dates) for NetCDF only. Throws
/// UsageError.
void checkRequest(const GridRequest& request);

/// The true longitude written for a date: the date rule's value, or in [0, 360) when the request
/// wraps it (360 added once to a negative value; the insolation is that of the unwrapped value).
double writtenTrueLongitude(const GridRequest& request, double trueLongitude);

/// The epochs of the series' range, thousands of years: the default coefficient file's series
/// hold from 1 Myr ago to 1 Myr ahead.
inline constexpr std::int64_t seriesRangeKyr = 1000;

/// Whether some epoch of the axis lies outside the series' range.
bool beyondSeriesRange(const EpochAxis& epochs);

}  // namespace insol::grid
