// The channels of one run, by unit number: the console (5 and 6), INSOL.IN (8), Insol.out (10).
#pragma once

#include <optional>

#include "run/fd_channels.hpp"

namespace insol {

/// The coefficient file's name, used exactly so, relative to the current directory.
inline constexpr const char* coefficientFileName = "INSOL.IN";
/// The results file's name, used exactly so, relative to the current directory.
inline constexpr const char* resultsFileName = "Insol.out";

/// Every channel of a run. The console is connected from the start (standard input and output;
/// output lines end with a line feed and are stored at once when the output is a terminal, in
/// blocks otherwise); the files are connected by the opening rules below.
struct RunUnits {
  RunUnits();

  /// Opens INSOL.IN for reading from its first line; nothing is created.
  /// A refusal throws IoFailure (OPEN, unit 8, the system's code).
  void openCoefficientFile();

  /// Opens Insol.out for writing from its start, creating it when missing. An existing file is
  /// left as it is until the first lines are stored (then cut after them); its lines end with
  /// carriage return and line feed. A refusal throws IoFailure (OPEN, unit 10, the system's code).
  void openResultsFile();

  FdTextOutput consoleOutput;
  ConsoleInput consoleInput;
  std::optional<FdLineSource> coefficientFile;
  std::optional<FdTextOutput> resultsFile;
};

}  // namespace insol
