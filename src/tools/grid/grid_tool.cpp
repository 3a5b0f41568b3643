#include "tools/grid/grid_tool.hpp"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "insol/coefficients.hpp"
#include "insol/grid.hpp"
#include "insol/number_text.hpp"
#include "insol/orbit_source.hpp"
#include "insol/version.hpp"
#include "io/fifo_wait_notice.hpp"
#include "io/tool_failure.hpp"
#include "tools/grid/coefficient_search.hpp"
#include "tools/grid/command_line.hpp"
#include "tools/grid/grid_files.hpp"
#include "tools/grid/grid_output.hpp"

namespace insol::grid {
namespace {

// The command line as one text, for the history of the file.
std::string commandText(int argc, char** argv) {
  std::string line = "insol-grid";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool plain =
        !argument.empty() && argument.find_first_of(" \t'\"\\$") == std::string::npos;
    line += " " + (plain ? argument : "'" + argument + "'");
  }
  return line;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A table of elements (as --elements writes it) given as a coefficient file: the coefficient
// file's rules read its commas as ends of fields and take its numbers for series terms, so it
// loads, and every value computed from it is meaningless. Said once, with the option meant.
void warnOfAnOrbitTable(const std::string& path, std::string_view title) {
  const std::size_t start = title.find_first_not_of(" \t\xEF\xBB\xBF");
  if (start == std::string_view::npos || title.compare(start, 9, "epoch_kyr") != 0) return;
  io::complain("insol-grid", "warning: --coefficients " + path +
                                 ": its first line is the header of a table of orbital elements, "
                                 "whose numbers are not the terms of series; did you mean "
                                 "--orbit-table " +
                                 path + "?");
}

// A table whose perihelion turns by more than a quarter turn between rows: interpolated, it may
// be wrong by tens of degrees there. Said once, naming the rows.
void warnOfCoarseSteps(const OrbitTable& table) {
  if (const auto warning = table.coarseStepWarning())
    io::complain("insol-grid", "warning: " + *warning);
}

// The source of the orbital elements: the orbit table, or the series of the coefficient file
// (found in the default places when none is named). Records the file, for the file's attributes
// and the check that no output overwrites it. Throws FileError.
OrbitSource loadOrbit(CommandLine& line) {
  GridOutput& output = line.output;
  if (line.orbit) {
    try {
      return OrbitSource(*line.orbit);
    } catch (const RequestError& error) {
      throw usageErrorOf(error, line);
    }
  }
  if (!line.orbitTable.empty()) {
    const io::FifoWaitNotice waiting("insol-grid", line.orbitTable,
                                     io::FifoWaitNotice::Awaited::writer);
    OrbitTable table = loadOrbitTable(line.orbitTable, line.interpolation);
    warnOfCoarseSteps(table);
    output.input = line.orbitTable;
    output.layout.references = table.description();
    return OrbitSource(std::move(table));
  }
  if (line.coefficientFile.empty()) {
    line.coefficientFile = findCoefficientFile(defaultCoefficientPlaces());
  }
  const io::FifoWaitNotice waiting("insol-grid", line.coefficientFile,
                                   io::FifoWaitNotice::Awaited::writer);
  CoefficientTables tables =
      loadCoefficientFile(line.coefficientFile, output.layout.references);  // read once
  output.input = line.coefficientFile;
  output.layout.coefficientFile = line.coefficientFile;
  warnOfAnOrbitTable(line.coefficientFile, output.layout.references);
  return OrbitSource(tables);
}

// Epochs that the series are asked to reach beyond their range: said once.
void warnBeyondTheSeries(const Request& request) {
  if (!request.allowOutsideRange || request.orbit.series() == nullptr) return;
  for (const Epoch epoch : request.epochs) {
    if (!request.orbit.covers(epoch)) {
      io::complain("insol-grid", "warning: epochs beyond " + significantText(seriesFirstKyr, 10) +
                                     " to " + significantText(seriesLastKyr, 10) +
                                     " thousand years: the series hold from 1 Myr ago to 1 Myr "
                                     "ahead, and describe no orbit beyond");
      return;
    }
  }
}

// A grid that would take more than a day to compute is refused unless asked for: an axis typed
// with one digit too many should not hold a machine for weeks. The rate is measured on a sample.
void checkDuration(const Grid& grid, const CommandLine& line) {
  constexpr double day = 86400.0;
  if (line.allowLongRun) return;
  const double seconds = estimatedGridSeconds(grid, line.output.threads);
  if (seconds <= day) return;
  char days[32];
  std::snprintf(days, sizeof days, "%.3g", seconds / day);
  throw UsageError("--allow-long-run",
                   std::string("computing this grid would take about ") + days + " days on " +
                       std::to_string(line.output.threads) +
                       " threads, at the rate measured on a sample of it; give --allow-long-run "
                       "to compute it all the same, or fewer points");
}

}  // namespace

int runGridTool(int argc, char** argv) {
  CommandLine line = readCommandLine(argc, argv);
  if (line.answered) return *line.answered;
  line.request.orbit = loadOrbit(line);
  try {
    const Grid grid(line.request);
    checkOutput(grid, line.output);
    checkFiles(grid, line.output);
    checkDuration(grid, line);
    warnBeyondTheSeries(line.request);
    line.output.layout.source = std::string("insol-grid ") + versionString;
    line.output.layout.history = utcNow() + ": " + commandText(argc, argv);
    writeGrid(grid, line.output);
  } catch (const RequestError& error) {
    throw usageErrorOf(error, line);
  }
  return io::exitDone;
}

}  // namespace insol::grid
