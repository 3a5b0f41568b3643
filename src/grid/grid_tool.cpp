#include "grid/grid_tool.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/io_failure.hpp"
#include "grid/csv_writer.hpp"
#include "grid/grid_compute.hpp"
#include "grid/grid_plot.hpp"
#include "grid/grid_request.hpp"
#include "grid/netcdf_writer.hpp"
#include "grid/output_file.hpp"
#include "grid/progress.hpp"
#include "run/coefficient_input.hpp"

namespace insol::grid {
namespace {

constexpr int exitDone = 0;
constexpr int exitOutputFailed = 1;
constexpr int exitBadInput = 2;

int refuse(const std::string& line) {
  std::fprintf(stderr, "insol-grid: %s\n", line.c_str());
  return exitBadInput;
}

// The failure of the coefficient file in the words of the interactive program's report.
std::string describe(const IoFailure& failure) {
  std::string text = std::holds_alternative<SystemError>(failure.cause)
                         ? systemErrorMessage(std::get<SystemError>(failure.cause).code)
                         : programFailureMessage(std::get<ProgramFailure>(failure.cause));
  return text + " (" + statementWord(failure.statement) + ", unit " +
         std::to_string(static_cast<int>(failure.unit)) + ")";
}

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Writes the grid, and its picture; throws OutputError.
void writeGrid(const CoefficientTables& tables, const GridRequest& request) {
  // With a picture and no --output, the picture is the only output.
  const bool data = request.plot.empty() || !request.output.empty();
  std::optional<GridPlot> picture;
  std::optional<OutputFile> pictureFile;
  if (!request.plot.empty()) {
    picture.emplace(request);
    pictureFile.emplace(request.plot);
  }
  std::optional<OutputFile> file;
  if (!request.output.empty()) file.emplace(request.output);
  std::unique_ptr<NetcdfWriter> netcdf;
  if (data && request.format == OutputFormat::netcdf) {
    netcdf = std::make_unique<NetcdfWriter>(request, file->temporaryPath());
  }
  const bool csv = data && request.format == OutputFormat::csv;
  // CSV text goes to the output file, or to standard output without one.
  auto emit = [&](std::string_view text) {
    if (file) {
      file->write(text);
    } else {
      writeAll(STDOUT_FILENO, text.data(), text.size());
    }
  };
  if (csv) emit(csvHeader(request));
  Progress progress(static_cast<std::size_t>(request.epochs.count));
  std::chrono::steady_clock::duration writing{};
  const auto start = std::chrono::steady_clock::now();
  computeGrid(
      tables, request,
      [&](EpochSlab& slab) {
        if (!csv) return;
        slab.text.clear();
        appendCsvRows(request, slab, slab.text);
      },
      [&](const EpochSlab& slab) {
        const auto before = std::chrono::steady_clock::now();
        if (csv) {
          emit(slab.text);
        } else if (netcdf) {
          netcdf->write(slab);
        }
        if (picture) picture->add(slab);
        writing += std::chrono::steady_clock::now() - before;
        progress.advance(slab.index + 1);
      });
  const auto before = std::chrono::steady_clock::now();
  if (netcdf) netcdf->close();
  if (file) file->commit();
  if (picture) {
    pictureFile->write(picture->svg());
    pictureFile->commit();
  }
  writing += std::chrono::steady_clock::now() - before;
  const auto total = std::chrono::steady_clock::now() - start;
  if (request.timing) {
    std::fprintf(stderr, "insol-grid: computed in %.3f s on %u threads, wrote in %.3f s\n",
                 seconds(total - writing), request.threads, seconds(writing));
  }
}

}  // namespace

int runGridTool(int argc, char** argv) {
  CLI::App app{
      "insol-grid: daily mean insolation at the top of the atmosphere (W/m2) and length of day\n"
      "(hours) over a grid of epochs x latitudes x true longitudes of the Sun (or calendar "
      "dates),\n"
      "or the Earth's orbital elements per epoch, computed exactly as the interactive program\n"
      "insol does.",
      "insol-grid"};
  std::string epochs = "0:0";
  std::string latitudes;
  std::string longitudes;
  std::string dates;
  std::string format = "csv";
  GridRequest request;
  request.threads = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("--epochs", epochs,
                 "FIRST:LAST[:STEP] in thousands of years, whole numbers, negative for the past\n"
                 "(default 0:0, the present). Example: --epochs -1000:0 (the last million years)");
  app.add_option("--latitudes", latitudes,
                 "latitudes in degrees (-90 to 90, north positive), a list or a range.\n"
                 "Examples: --latitudes 65,45 or --latitudes -90:90:5");
  app.add_option("--longitudes", longitudes,
                 "true longitudes of the Sun in degrees (0 March equinox, 90 June solstice), a\n"
                 "list or a range. Example: --longitudes 0:330:30");
  app.add_option("--dates", dates,
                 "calendar dates MM-DD of the 365-day calendar, instead of --longitudes; each is\n"
                 "turned into a true longitude for the orbit of every epoch. Example: --dates "
                 "06-21,12-21");
  app.add_flag("--elements", request.elements,
               "write the orbital elements per epoch (eccentricity, longitude of perihelion,\n"
               "precession parameter, obliquity) instead of insolation. Example: --epochs "
               "-1000:0 --elements");
  app.add_option("--coefficients", request.coefficientFile,
                 "the coefficient file, read as insol reads it (default INSOL.IN in the current\n"
                 "folder). Example: --coefficients data/INSOL.IN");
  app.add_option("--solar-constant", request.solarConstant,
                 "the solar constant in W/m2 (default 1367, as insol). Example: --solar-constant "
                 "1361");
  app.add_option("--format", format,
                 "csv or netcdf (default csv). Example: --format netcdf --output grid.nc");
  app.add_option("--output", request.output,
                 "the file to write (CSV goes to standard output without it). Example: --output "
                 "grid.csv");
  app.add_option("--threads", request.threads,
                 "threads to compute with (default: the machine's cores). Example: --threads 1");
  app.add_option("--plot", request.plot,
                 "also draw the grid as an SVG picture: curves over epochs, a map of latitude\n"
                 "against longitude for one epoch, or the elements in three panels; without\n"
                 "--output only the picture is written. Example: --plot curve.svg");
  app.add_flag("--timing", request.timing,
               "report on standard error the time spent computing and writing");
  app.footer(
      "Example, the classic figure (65N at the June solstice over the last million years):\n"
      "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --output curve.csv\n"
      "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --format netcdf --output "
      "curve.nc");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return exitDone;
  } catch (const CLI::ParseError& error) {
    return refuse(error.what());
  }

  try {
    request.epochs = parseEpochs(epochs);
    if (!latitudes.empty()) request.latitudes = parseDegrees("--latitudes", latitudes, 90.0);
    if (!longitudes.empty()) request.longitudes = parseDegrees("--longitudes", longitudes);
    if (!dates.empty()) request.dates = parseDates(dates);
    if (format == "netcdf") {
      request.format = OutputFormat::netcdf;
    } else if (format != "csv") {
      throw UsageError{"--format", "expected csv or netcdf, got '" + format + "'"};
    }
    checkRequest(request);
    checkPlot(request);
  } catch (const UsageError& error) {
    return refuse(error.option + ": " + error.message);
  }

  CoefficientTables tables;
  try {
    tables = loadCoefficientFile(request.coefficientFile);
  } catch (const IoFailure& failure) {
    return refuse("--coefficients " + request.coefficientFile + ": " + describe(failure));
  }

  try {
    writeGrid(tables, request);
  } catch (const OutputError& error) {
    const std::string name = !request.output.empty() ? request.output
                             : !request.plot.empty() ? request.plot
                                                     : "standard output";
    std::fprintf(stderr, "insol-grid: cannot write %s: %s\n", name.c_str(), error.message.c_str());
    if (error.libraryLeftOpen) {  // the temporary file is already removed
      std::fflush(nullptr);
      std::_Exit(exitOutputFailed);
    }
    return exitOutputFailed;
  }
  return exitDone;
}

}  // namespace insol::grid
