#include "tools/grid/grid_tool.hpp"

#include <ctime>
#include <string>

#include "insol/coefficients.hpp"
#include "insol/orbit_source.hpp"
#include "insol/version.hpp"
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

// The source of the orbital elements: the orbit table, or the series of the coefficient file
// (found in the default places when none is named). Records the file, for the file's attributes
// and the check that no output overwrites it. Throws FileError.
OrbitSource loadOrbit(CommandLine& line) {
  GridOutput& output = line.output;
  if (!line.orbitTable.empty()) {
    OrbitTable table = loadOrbitTable(line.orbitTable, line.interpolation);
    output.input = line.orbitTable;
    output.layout.references = table.description();
    return OrbitSource(std::move(table));
  }
  if (line.coefficientFile.empty()) {
    line.coefficientFile = findCoefficientFile(defaultCoefficientPlaces());
  }
  CoefficientTables tables = loadCoefficientFile(line.coefficientFile);
  output.input = line.coefficientFile;
  output.layout.coefficientFile = line.coefficientFile;
  output.layout.references = coefficientFileTitle(line.coefficientFile);
  return OrbitSource(tables);
}

// Epochs that the series are asked to reach beyond their range: said once.
void warnBeyondTheSeries(const Request& request) {
  if (!request.allowOutsideRange || request.orbit.series() == nullptr) return;
  for (const Epoch epoch : request.epochs) {
    if (!request.orbit.covers(epoch)) {
      io::complain("insol-grid",
                   "warning: epochs beyond -1000 to 1000 thousand years: the series hold from 1 "
                   "Myr ago to 1 Myr ahead, and describe no orbit beyond");
      return;
    }
  }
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
