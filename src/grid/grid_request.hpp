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

/// A whole request, after validation.
struct GridRequest {
  EpochAxis epochs;
  std::vector<double> latitudes;    ///< degrees, within [-90, 90]
  std::vector<double> longitudes;   ///< true longitudes of the Sun, degrees (or none)
  std::vector<CalendarDate> dates;  ///< calendar dates (or none)
  bool elements = false;            ///< the orbital elements per epoch instead of insolation
  std::string coefficientFile;      ///< the coefficient file (empty: the default places)
  double solarConstant = 1367.0;    ///< W/m^2
  OutputFormat format = OutputFormat::csv;
  std::string output;  ///< empty: standard output (CSV only)
  unsigned threads = 1;
  bool timing = false;  ///< report the time spent computing and writing
  std::string plot;     ///< an SVG picture of the grid (empty: none)

  bool byDate() const { return !dates.empty(); }
  /// Points per latitude at one epoch: the longitudes, or the dates.
  std::size_t columns() const { return byDate() ? dates.size() : longitudes.size(); }
};

/// The most values one axis may hold.
inline constexpr std::size_t maximumAxisValues = 1'000'000;

/// The most computing threads: far more than the cores of any machine that runs this, and few
/// enough that starting them cannot exhaust the system.
inline constexpr unsigned maximumThreads = 256;

/// `FIRST:LAST[:STEP]` in whole thousands of years, FIRST <= LAST, STEP > 0 (default 1); the
/// range includes LAST when the steps reach it. A single whole number is one epoch. Every epoch
/// lies in the 32-bit range.
EpochAxis parseEpochs(std::string_view text);

/// Degrees as a list (`65,45`) or a range `FIRST:LAST:STEP` (FIRST <= LAST, STEP > 0, LAST
/// included when the steps reach it within a billionth of a step). Values must be finite and, when
/// `limit` is given, within [-limit, limit]. `option` names the option in errors.
std::vector<double> parseDegrees(std::string_view option, std::string_view text,
                                 double limit = 0.0);

/// A list of calendar dates `MM-DD` (`06-21,12-21`), each a real date of the 365-day calendar.
std::vector<CalendarDate> parseDates(std::string_view text);

/// A positive decimal number of W/m2 (no sign, no hexadecimal, finite), for --solar-constant.
double parseSolarConstant(std::string_view text);

/// A whole number of threads from 1 to maximumThreads, for --threads.
unsigned parseThreads(std::string_view text);

/// The rules between options: latitudes and one of longitudes or dates for insolation, neither
/// with --elements; an output file for NetCDF; threads within [1, maximumThreads]. Throws
/// UsageError.
void checkRequest(const GridRequest& request);

}  // namespace insol::grid
