#include "grid/grid_tool.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "grid/coefficient_search.hpp"
#include "grid/csv_writer.hpp"
#include "grid/grid_compute.hpp"
#include "grid/grid_files.hpp"
#include "grid/grid_plot.hpp"
#include "grid/grid_request.hpp"
#include "grid/netcdf_writer.hpp"
#include "grid/progress.hpp"
#include "insol/coefficients.hpp"
#include "insol/version.hpp"
#include "io/descriptors.hpp"
#include "io/output_file.hpp"
#include "io/tool_failure.hpp"

namespace insol::grid {
namespace {

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void writeStandardOutput(std::string_view text) {
  if (const int code = io::writeAll(STDOUT_FILENO, text.data(), text.size())) {
    throw io::OutputError("standard output", std::strerror(code));
  }
}

// Writes the grid, and its picture; throws io::OutputError.
void writeGrid(const CoefficientTables& tables, const GridRequest& request) {
  // With a picture and no --output, the picture is the only output.
  const bool data = request.plot.empty() || !request.output.empty();
  const bool netcdf = data && request.format == OutputFormat::netcdf;
  const bool csv = data && request.format == OutputFormat::csv;
  std::optional<GridPlot> picture;
  std::optional<io::OutputFile> pictureFile;
  if (!request.plot.empty()) {
    picture.emplace(request);
    pictureFile.emplace(request.plot, io::OutputKind::stream);
  }
  std::optional<io::OutputFile> file;
  if (!request.output.empty() && data) {
    file.emplace(request.output, netcdf ? io::OutputKind::named : io::OutputKind::stream);
  }
  std::unique_ptr<NetcdfWriter> netcdfWriter;
  if (netcdf) {
    netcdfWriter = std::make_unique<NetcdfWriter>(request, request.output, file->libraryPath());
  }
  // CSV text goes to the output file, or to standard output without one.
  auto emit = [&](std::string_view text) {
    if (file) {
      file->write(text);
    } else {
      writeStandardOutput(text);
    }
  };
  if (csv) emit(csvHeader(request));
  Progress progress(static_cast<std::size_t>(request.epochs.count));
  std::size_t netcdfBytes = 0;
  std::chrono::steady_clock::duration writing{};
  const auto start = std::chrono::steady_clock::now();
  computeGrid(
      tables, request,
      [&](GridPiece& piece) {
        if (!csv) return;
        piece.text.clear();
        appendCsvRows(request, piece, piece.text);
      },
      [&](const GridPiece& piece) {
        const auto before = std::chrono::steady_clock::now();
        if (csv) {
          emit(piece.text);
        } else if (netcdfWriter) {
          netcdfWriter->write(piece);
          // Every 4 MB of numbers, the system starts storing what the library wrote.
          netcdfBytes += 16 * piece.insolation.size();
          if (netcdfBytes >= (std::size_t{4} << 20)) {
            file->startStoring();
            netcdfBytes = 0;
          }
        }
        if (picture) picture->add(piece);
        writing += std::chrono::steady_clock::now() - before;
        if (piece.lastOfEpoch) progress.advance(piece.epochIndex + 1);
      });
  const auto before = std::chrono::steady_clock::now();
  if (netcdfWriter) netcdfWriter->close();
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

// The command line's options, as text until they are checked.
struct Options {
  std::string epochs = "0:0";
  std::string latitudes;
  std::string longitudes;
  std::string dates;
  std::string format = "csv";
  std::string solarConstant;
  std::string threads;
};

constexpr const char* description =
    "insol-grid: daily mean insolation at the top of the atmosphere (W/m2) and length of day\n"
    "(hours) over a grid of epochs x latitudes x true longitudes of the Sun (or calendar dates),\n"
    "or the Earth's orbital elements per epoch, computed exactly as the interactive program\n"
    "insol does.";

constexpr const char* footer =
    "Example, the classic figure (65N at the June solstice over the last million years):\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --output curve.csv\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --format netcdf --output "
    "curve.nc";

// The flags, which take no value ("--elements=yes" is refused).
constexpr const char* flags[] = {"--elements", "--timing", "--help", "--version"};

}  // namespace

int runGridTool(int argc, char** argv) {
  CLI::App app{description, "insol-grid"};
  Options options;
  GridRequest request;
  app.add_option("--epochs", options.epochs,
                 "FIRST:LAST[:STEP] in thousands of years, whole numbers, negative for the past\n"
                 "(default 0:0, the present). Example: --epochs -1000:0 (the last million years)");
  app.add_option("--latitudes", options.latitudes,
                 "latitudes in degrees (-90 to 90, north positive), a list or a range.\n"
                 "Examples: --latitudes 65,45 or --latitudes -90:90:5");
  app.add_option("--longitudes", options.longitudes,
                 "true longitudes of the Sun in degrees (0 March equinox, 90 June solstice), a\n"
                 "list or a range. Example: --longitudes 0:330:30");
  app.add_option("--dates", options.dates,
                 "calendar dates MM-DD of the 365-day calendar, instead of --longitudes; each is\n"
                 "turned into a true longitude for the orbit of every epoch. Example: --dates "
                 "06-21,12-21");
  app.add_flag("--elements", request.elements,
               "write the orbital elements per epoch (eccentricity, longitude of perihelion,\n"
               "precession parameter, obliquity) instead of insolation. Example: --epochs "
               "-1000:0 --elements");
  app.add_option("--coefficients", request.coefficientFile,
                 "the coefficient file, read as insol reads it (default: INSOL.IN in the current\n"
                 "folder, else the installed copy). Example: --coefficients data/INSOL.IN");
  app.add_option("--solar-constant", options.solarConstant,
                 "the solar constant in W/m2 (default 1367, as insol). Example: --solar-constant "
                 "1361");
  app.add_option("--format", options.format,
                 "csv or netcdf (default csv). Example: --format netcdf --output grid.nc");
  app.add_option("--output", request.output,
                 "the file to write (CSV goes to standard output without it). Example: --output "
                 "grid.csv");
  app.add_option("--threads", options.threads,
                 "threads to compute with, 1 to " + std::to_string(maximumThreads) +
                     " (default: the machine's cores). Example: --threads 1");
  app.add_option("--plot", request.plot,
                 "also draw the grid as an SVG picture: curves over epochs, a map of latitude\n"
                 "against longitude for one epoch, or the elements in three panels; without\n"
                 "--output only the picture is written. Example: --plot curve.svg");
  app.add_flag("--timing", request.timing,
               "report on standard error the time spent computing and writing");
  app.footer(footer);
  app.set_version_flag("--version", std::string("insol-grid ") + versionString);

  for (int i = 1; i < argc; ++i) {
    for (const char* flag : flags) {
      const std::size_t length = std::strlen(flag);
      if (std::strncmp(argv[i], flag, length) == 0 && argv[i][length] == '=') {
        throw UsageError(flag, "takes no value, got '" + std::string(argv[i]) + "'");
      }
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    writeStandardOutput(app.help());
    return io::exitDone;
  } catch (const CLI::CallForVersion&) {
    writeStandardOutput(std::string("insol-grid ") + versionString + "\n");
    return io::exitDone;
  } catch (const CLI::ParseError& error) {
    throw UsageError("command line", error.what());
  }
  const std::pair<const char*, const std::string&> files[] = {
      {"--output", request.output},
      {"--plot", request.plot},
      {"--coefficients", request.coefficientFile}};
  for (const auto& [name, path] : files) {
    if (app.count(name) > 0 && path.empty()) throw UsageError(name, "expected a file name, got ''");
  }

  request.epochs = parseEpochs(options.epochs);
  if (!options.latitudes.empty()) {
    request.latitudes = parseDegrees("--latitudes", options.latitudes, 90.0);
  }
  if (!options.longitudes.empty()) {
    request.longitudes = parseDegrees("--longitudes", options.longitudes);
  }
  if (!options.dates.empty()) request.dates = parseDates(options.dates);
  if (options.format == "netcdf") {
    request.format = OutputFormat::netcdf;
  } else if (options.format != "csv") {
    throw UsageError("--format", "expected csv or netcdf, got '" + options.format + "'");
  }
  if (app.count("--solar-constant") > 0) {
    request.solarConstant = parseSolarConstant(options.solarConstant);
  }
  request.threads = app.count("--threads") > 0
                        ? parseThreads(options.threads)
                        : std::clamp(std::thread::hardware_concurrency(), 1u, maximumThreads);
  checkRequest(request);
  checkPlot(request);

  CoefficientTables tables;
  try {
    if (request.coefficientFile.empty()) {
      request.coefficientFile = findCoefficientFile(defaultCoefficientPlaces());
    }
    checkFiles(request);
    tables = loadCoefficientFile(request.coefficientFile);
  } catch (const CoefficientFileError& error) {
    throw UsageError("--coefficients", error.what());
  }
  writeGrid(tables, request);
  return io::exitDone;
}

}  // namespace insol::grid
