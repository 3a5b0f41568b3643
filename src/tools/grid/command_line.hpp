// insol-grid's command line: its options, read into a request and the tool's own output settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "insol/error.hpp"
#include "insol/request.hpp"
#include "tools/grid/grid_output.hpp"

namespace insol::grid {

/// The options as given, before the orbit's source is loaded.
struct CommandLine {
  Request request;              ///< everything but the orbit
  GridOutput output;            ///< where and how the grid is written
  std::string coefficientFile;  ///< --coefficients (empty: the default places)
  std::string orbitTable;       ///< --orbit-table (empty: the series)
  Interpolation interpolation = Interpolation::linear;
  std::optional<OrbitalElements> orbit;  ///< --orbit: fixed elements
  bool datesFromDays = false;            ///< the dates came as --days
  std::string intervalsOption;           ///< the option that gave the intervals of a mean, if any
  bool allowLongRun = false;             ///< --allow-long-run: no refusal of a grid that takes days
  /// --help or --version (or no argument) was answered: the exit status.
  std::optional<int> answered;
};

/// Reads the command line `argv`. Throws UsageError for an option or value that cannot be read
/// (the request's rules are checked later, by Grid).
CommandLine readCommandLine(int argc, char** argv);

/// A field of the request as the command line `line` writes it: "--hours", or with a value
/// "--quantity annual", "--months calendar", "--seasons"; the dates as --days when they came so,
/// the intervals as the option that gave them.
std::string optionSpelling(RequestField field, std::string_view value, const CommandLine& line);

/// A RequestError as the command line words it: UsageError("--hours", "applies to --quantity
/// instantaneous").
UsageError usageErrorOf(const RequestError& error, const CommandLine& line);

}  // namespace insol::grid
