/*
 * Turns the insol-grid command line into a request and writes the grid that answers it. CLI11
 * stores option texts in Options, or directly in GridRequest where no further parsing is needed;
 * runGridTool parses the texts and has the whole request checked. Then orbitSource loads the orbit
 * table or the coefficient series and records its origin in the request, and writeGrid passes the
 * computed pieces on to CSV, NetCDF or an SVG picture. The request must be filled before writeGrid
 * starts, since headers and attributes are built from it.
 */
#include "grid/grid_tool.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/decimal_text.hpp"
#include "grid/coefficient_search.hpp"
#include "grid/csv_writer.hpp"
#include "grid/grid_compute.hpp"
#include "grid/grid_files.hpp"
#include "grid/grid_layout.hpp"
#include "grid/grid_plot.hpp"
#include "grid/grid_request.hpp"
#include "grid/netcdf_writer.hpp"
#include "grid/progress.hpp"
#include "insol/coefficients.hpp"
#include "insol/instantaneous.hpp"
#include "insol/orbit_source.hpp"
#include "insol/version.hpp"
#include "io/descriptors.hpp"
#include "io/output_file.hpp"
#include "io/tool_failure.hpp"

namespace insol::grid {
namespace {

// A long text broken into lines of at most 78 columns, for the help.
std::string wrapped(const std::string& text) {
  // Greedy wrapping: column is the width of the current line, and a word moves to a new line when
  // a space and its letters would pass 78. At column 70 a word of 7 still fits (70 + 1 + 7 = 78),
  // while one of 8 starts the next line. Words are not split.
  std::string result;
  std::size_t column = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (column > 0 && column + 1 + word.size() > 78) {
      result += "\n";
      column = 0;
    } else if (column > 0) {
      result += " ";
      ++column;
    }
    result += word;
    column += word.size();
    start = end + 1;
  }
  return result;
}

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void writeStandardOutput(std::string_view text) {
  if (const int code = io::writeAll(STDOUT_FILENO, text.data(), text.size())) {
    throw io::OutputError("standard output", std::strerror(code));
  }
}

// Writes the grid, and its picture; throws io::OutputError.
void writeGrid(const OrbitSource& orbits, const GridRequest& request) {
  // With a picture and no --output, the picture is the only output.
  const bool data = request.plot.empty() || !request.output.empty();
  // Both stay false for a run that only draws. The callbacks below test these two rather than the
  // format, which can still say csv in such a run.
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
    // The NetCDF library opens its file by name, whereas CSV text goes through OutputFile::write.
    file.emplace(request.output, netcdf ? io::OutputKind::named : io::OutputKind::stream);
  }
  std::unique_ptr<NetcdfWriter> netcdfWriter;
  if (netcdf) {
    // Here file must hold a value, so a NetCDF request without a picture has to come with an
    // output name. The library writes to libraryPath(), while request.output is the name used in
    // error messages.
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
  GridTiming timing;
  // The first callback formats a piece and may change it; the second only reads it and sends it
  // out. CSV text carries no position, so the rows land in the order in which the second callback
  // receives the pieces.
  computeGrid(
      orbits, request,
      [&](GridPiece& piece) {
        if (!csv) return;
        // appendCsvRows adds to the text it is given, so text left in the piece from earlier would
        // be written a second time.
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
          for (const std::vector<double>& values : piece.values)
            netcdfBytes += 8 * values.size();
          // 4 << 20 is 4,194,304 bytes, or 524,288 doubles. Numbers count as 8 bytes even when the
          // file stores floats or compresses them, and the test comes after a whole piece, so the
          // interval can be longer than that.
          if (netcdfBytes >= (std::size_t{4} << 20)) {
            file->startStoring();
            netcdfBytes = 0;
          }
        }
        if (picture) picture->add(piece);
        // Counts the second callback and, further down, the closing steps; formatting CSV rows in
        // the first callback is not included.
        writing += std::chrono::steady_clock::now() - before;
        // epochIndex counts from zero, so the last piece of epoch 0 reports one epoch done. When
        // an epoch is cut into several pieces, the earlier ones do not move the progress.
        if (piece.lastOfEpoch) progress.advance(piece.epochIndex + 1);
      },
      &timing);
  const auto before = std::chrono::steady_clock::now();
  // The writer still holds unwritten blocks, so it must be closed before the file is committed, or
  // the end of the grid would be missing. An exception earlier in the function skips these steps,
  // and nothing is committed.
  if (netcdfWriter) netcdfWriter->close();
  if (file) file->commit();
  if (picture) {
    // The picture becomes text only now, when it has received the last piece. The data file is
    // already committed, so a failure here does not undo it.
    pictureFile->write(picture->svg());
    pictureFile->commit();
  }
  writing += std::chrono::steady_clock::now() - before;
  const auto total = std::chrono::steady_clock::now() - start;
  if (request.timing) {
    std::fprintf(stderr,
                 "insol-grid: %.3f s in all (wall clock); the last piece was computed after "
                 "%.3f s, by %u threads busy %.3f s in all; the main thread wrote for %.3f s and "
                 "waited %.3f s for pieces (computing and writing overlap)\n",
                 seconds(total), timing.lastComputed, request.threads, timing.busy,
                 seconds(writing), timing.waiting);
  }
}

// The command line's options, as text until they are checked.
struct Options {
  // Defaults are texts as well and take the path of typed values: "0:0" goes through parseEpochs
  // just as "-1000:0" does. For hours, hour angles, latitudes, longitudes, dates and days an empty
  // text counts as not given; threshold, deflate, solar constant, threads and interpolation are
  // looked up with app.count, so an explicit empty value reaches their parsing.
  std::string quantity = "daily";
  std::string months;
  bool seasons = false;
  std::string between;
  std::string threshold;
  std::string hours;
  std::string hourAngles;
  std::string epochs = "0:0";
  std::string latitudes;
  std::string longitudes;
  std::string dates;
  std::string days;
  std::string timeAxis = "epoch";
  std::string deflate;
  std::string format = "csv";
  std::string solarConstant;
  std::string threads;
  std::string interpolation;
};

constexpr const char* description =
    "insol-grid: daily mean insolation at the top of the atmosphere (W/m2) and length of day\n"
    "(hours) over a grid of epochs x latitudes x true longitudes of the Sun (or calendar dates),\n"
    "or the Earth's orbital elements per epoch, computed exactly as the interactive program\n"
    "insol does; and over the year: annual, monthly and seasonal means, the caloric half-years,\n"
    "the energy above a threshold, and the instantaneous insolation through the day.";

constexpr const char* footer =
    "Example, the classic figure (65N at the June solstice over the last million years):\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --output curve.csv\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --format netcdf --output "
    "curve.nc";

// The flags, which take no value ("--elements=yes" is refused).
constexpr const char* flags[] = {
    "--elements",           "--timing", "--help", "--version", "--float32", "--seasons",
    "--wrap-true-longitude"};

// The command line as one text, for the history of the file.
std::string commandLine(int argc, char** argv) {
  std::string line = "insol-grid";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An argument with a space, or an empty one, is put in quotes so that its limits stay visible
    // in the history: the file name my grid.nc is recorded as 'my grid.nc'.
    const bool plain =
        !argument.empty() && argument.find_first_of(" \t'\"\\$") == std::string::npos;
    line += " " + (plain ? argument : "'" + argument + "'");
  }
  return line;
}

std::string utcNow() {
  // gmtime_r fills the caller's structure instead of a shared one and gives UTC, as the Z at the
  // end of the text says. A four-digit year makes 20 characters, which fit the buffer.
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The coefficient file's first header line, for the file's references.
std::string firstLine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  // A file that cannot be opened leaves line empty, without an exception. With CRLF line ends
  // getline removes just the newline, so the carriage return is dropped below.
  std::getline(file, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The source of the orbital elements: the orbit table, whose range every epoch must lie in, or
// the series of the coefficient file, with a warning for epochs beyond the range they describe.
// Names the source in the request, for the file's attributes. Throws UsageError.
OrbitSource orbitSource(GridRequest& request) {
  if (!request.orbitTable.empty()) {
    // The table's path is known from the start, so the files are checked at once; for the series
    // the check waits until the coefficient path is settled.
    checkFiles(request);
    try {
      OrbitTable table = loadOrbitTable(request.orbitTable, request.interpolation);
      // The range and the description have to be read before the table is moved into the returned
      // source.
      request.tableFirstKyr = table.firstEpochKyr();
      request.tableLastKyr = table.lastEpochKyr();
      request.references = table.description();
      // epochBeyond yields an epoch outside the range, or nothing when the request fits. With a
      // table from -500 to 0, a request for -1000:0 is refused here.
      if (const auto beyond =
              epochBeyond(request.epochs, table.firstEpochKyr(), table.lastEpochKyr())) {
        throw UsageError("--epochs", "epoch " + std::to_string(*beyond) +
                                         " lies outside the orbit table " + request.orbitTable +
                                         ", which covers " + shortestText(table.firstEpochKyr()) +
                                         " to " + shortestText(table.lastEpochKyr()) +
                                         " thousand years (a table is not extrapolated)");
      }
      return OrbitSource(std::move(table));
    } catch (const OrbitTableError& error) {
      throw UsageError("--orbit-table", error.what());
    }
  }
  CoefficientTables tables;
  try {
    if (request.coefficientFile.empty()) {
      // The path found is stored in the request, so that checkFiles, the loading and firstLine
      // below all work on the same file.
      request.coefficientFile = findCoefficientFile(defaultCoefficientPlaces());
    }
    checkFiles(request);
    tables = loadCoefficientFile(request.coefficientFile);
  } catch (const CoefficientFileError& error) {
    throw UsageError("--coefficients", error.what());
  }
  if (epochBeyond(request.epochs, -seriesRangeKyr, seriesRangeKyr)) {
    io::complain("insol-grid",
                 "warning: epochs beyond -1000 to 1000 thousand years: the series "
                 "hold from 1 Myr ago to 1 Myr ahead, and describe no orbit beyond");
  }
  request.references = firstLine(request.coefficientFile);
  return OrbitSource(tables);
}

}  // namespace

int runGridTool(int argc, char** argv) {
  CLI::App app{description, "insol-grid"};
  // CLI11 keeps references to the members bound below and fills them during app.parse, so both
  // objects must outlive that call.
  Options options;
  GridRequest request;
  app.add_option(
      "--quantity", options.quantity,
      "what to compute at each epoch and latitude (default daily):\n"
      "  daily          the daily mean insolation and day length at --longitudes or\n"
      "                 --dates\n"
      "  annual         the annual mean insolation\n"
      "  mean           the time mean over --months calendar, --months celestial,\n"
      "                 --seasons or --between A:B\n"
      "  caloric        the caloric summer and winter half-years (GJ/m2) and the\n"
      "                 threshold between them (W/m2)\n"
      "  threshold      the energy (GJ/m2) and days with daily insolation >= --threshold\n"
      "  instantaneous  the insolation and cosine of the zenith angle at --hours or\n"
      "                 --hour-angles of --longitudes or --dates\n"
      "Example: --quantity annual --latitudes -90:90:1 --epochs -1000:0");
  app.add_option("--months", options.months,
                 "--quantity mean: calendar (January to December, each from the true longitude\n"
                 "of its first day) or celestial (30 degrees each from the vernal equinox)");
  app.add_flag("--seasons", options.seasons,
               "--quantity mean: the astronomical seasons, 0-90, 90-180, 180-270, 270-360 degrees");
  app.add_option(
      "--between", options.between,
      "--quantity mean: intervals A:B[,C:D...] of true longitude in degrees, B may pass\n"
      "360. Example: --between 0:90,350:380");
  app.add_option("--threshold", options.threshold,
                 "--quantity threshold: the daily insolation in W/m2 (default 275)");
  app.add_option("--hours", options.hours,
                 "--quantity instantaneous: local solar times, 0 to 24 (12 is noon), a list or\n"
                 "FIRST:LAST[:STEP] (one hour by default). Example: --hours 0:24:0.5");
  app.add_option("--hour-angles", options.hourAngles,
                 "--quantity instantaneous: hour angles of the Sun in degrees (-180 to 180, 0 at\n"
                 "noon), a list or a range. Example: --hour-angles -180:180:15");
  app.add_option("--epochs", options.epochs,
                 "FIRST:LAST[:STEP] in thousands of years, whole numbers, negative for the past\n"
                 "(default 0:0, the present). Example: --epochs -1000:0 (the last million years)");
  app.add_option("--latitudes", options.latitudes,
                 "latitudes in degrees (-90 to 90, north positive), a list or a range.\n"
                 "Examples: --latitudes 65,45 or --latitudes -90:90:5");
  app.add_option("--longitudes", options.longitudes,
                 "true longitudes of the Sun in degrees (0 March equinox, 90 June solstice), a\n"
                 "list or a range. Example: --longitudes 0:330:30");
  app.add_option(
      "--dates", options.dates,
      "calendar dates MM-DD of the 365-day calendar, a list or ranges\n"
      "FIRST:LAST[:DAYS], instead of --longitudes; each is turned into a true longitude\n"
      "for the orbit of every epoch. Examples: --dates 06-21,12-21 or --dates "
      "01-01:12-31");
  app.add_option("--days", options.days,
                 "days of the 365-day year (1 January is 1), a list or ranges FIRST:LAST[:STEP],\n"
                 "instead of --longitudes or --dates. Example: --days 1:365");
  app.add_flag("--wrap-true-longitude", request.wrapTrueLongitude,
               "write the true longitudes of the dates in 0 to 360 degrees (the date rule gives\n"
               "negative ones before 21 March); the insolation is the same");
  app.add_flag("--elements", request.elements,
               "write the orbital elements per epoch (eccentricity, longitude of perihelion,\n"
               "precession parameter, obliquity) instead of insolation. Example: --epochs "
               "-1000:0 --elements");
  // File names go straight into the request. Later code reads an empty one as not given, which is
  // why an explicitly empty name is refused after parsing.
  app.add_option("--coefficients", request.coefficientFile,
                 "the coefficient file, read as insol reads it (default: INSOL.IN in the current\n"
                 "folder, else the installed copy). Example: --coefficients data/INSOL.IN");
  app.add_option("--orbit-table", request.orbitTable,
                 "take the orbital elements from a table instead of the series: the CSV that\n"
                 "--elements writes, or plain text of four numbers per line (time in thousands\n"
                 "of years, eccentricity, obliquity and longitude of perihelion from the moving\n"
                 "equinox in radians; # starts a comment), rows in increasing time. Every epoch\n"
                 "must lie within the table. Example: --orbit-table la2004.txt --epochs "
                 "-5000:0");
  app.add_option("--interpolation", options.interpolation,
                 "--orbit-table: linear (default) or cubic, a natural cubic spline through the\n"
                 "rows. Example: --interpolation cubic");
  app.add_option("--solar-constant", options.solarConstant,
                 "the solar constant in W/m2 (default 1367, as insol). Example: --solar-constant "
                 "1361");
  app.add_option("--format", options.format,
                 "csv or netcdf (default csv). Example: --format netcdf --output grid.nc");
  app.add_option("--time-axis", options.timeAxis,
                 "NetCDF: epoch (default), or calendar for the dates of one epoch: a CF time axis\n"
                 "of days since the start of that epoch's year, 365-day calendar, that CDO and\n"
                 "models read as a time series. Example: --epochs 0 --days 1:365 --time-axis "
                 "calendar");
  app.add_flag("--float32", request.float32,
               "NetCDF: store the grid's values as 32-bit floats (7 significant digits)");
  app.add_option("--deflate", options.deflate,
                 "NetCDF: compress the grid's values, level 1 to 9, with the shuffle filter, in\n"
                 "chunks of whole epochs. Example: --float32 --deflate 1");
  app.add_option("--output", request.output,
                 "the file to write (CSV goes to standard output without it). Example: --output "
                 "grid.csv");
  app.add_option("--threads", options.threads,
                 "threads to compute with, 1 to " + std::to_string(maximumThreads) +
                     " (default: the machine's cores). Example: --threads 1");
  app.add_option("--plot", request.plot,
                 "also draw the grid as an SVG picture: curves over epochs, a map of latitude\n"
                 "against longitude for one epoch, or the elements in three panels; without\n"
                 "--output only the picture is written; its name ends in .svg. Example: --plot "
                 "curve.svg");
  app.add_flag("--timing", request.timing,
               "report on standard error the time spent computing and writing");
  // The conventions come as running text and need wrapping. The examples in footer have their own
  // line breaks, which wrapped() would count as ordinary characters, so they are left out of it.
  app.footer(footer + std::string("\n\n") + wrapped(dateConvention()) + "\n\n" +
             wrapped(yearConvention()));
  app.set_version_flag("--version", std::string("insol-grid ") + versionString);

  // Runs before app.parse, so the refusal comes from here. For --elements=yes the first 10
  // characters match and the next is '='; a plain --elements has its terminating zero there and
  // passes. That position is read only after the whole flag has matched, so it lies within the
  // argument.
  for (int i = 1; i < argc; ++i) {
    for (const char* flag : flags) {
      const std::size_t length = std::strlen(flag);
      if (std::strncmp(argv[i], flag, length) == 0 && argv[i][length] == '=') {
        throw UsageError(flag, "takes no value, got '" + std::string(argv[i]) + "'");
      }
    }
  }
  if (argc < 2) {
    // Without arguments there is nothing to compute: the help says what to ask for.
    const std::string help = app.help();
    (void)io::writeAll(STDERR_FILENO, help.data(), help.size());
    // The status tells a script that the run computed nothing. The result of writing the help is
    // dropped, because the run already counts as failed.
    return io::exitBadInput;
  }
  try {
    // CLI11 announces --help and --version by throwing, and both types derive from ParseError.
    // Their handlers must stand before the general one, which would otherwise report them as bad
    // input.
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
  // An option with an empty name and an absent option leave the same empty path; app.count tells
  // them apart. Without this test --output '' would send CSV to standard output, and
  // --coefficients '' would start the default search.
  const std::pair<const char*, const std::string&> files[] = {
      {"--output", request.output},
      {"--plot", request.plot},
      {"--coefficients", request.coefficientFile},
      {"--orbit-table", request.orbitTable}};
  for (const auto& [name, path] : files) {
    if (app.count(name) > 0 && path.empty()) throw UsageError(name, "expected a file name, got ''");
  }

  // With both given, orbitSource would use the table and pass over the coefficient file without a
  // word.
  if (app.count("--orbit-table") > 0 && app.count("--coefficients") > 0) {
    throw UsageError("--orbit-table",
                     "takes the place of --coefficients: the elements come from one or the other");
  }
  if (app.count("--interpolation") > 0) {
    if (request.orbitTable.empty()) {
      throw UsageError("--interpolation", "applies to the rows of --orbit-table");
    }
    request.interpolation = parseInterpolation(options.interpolation);
  }
  // Parsed before --threshold is looked at, because that test compares against the quantity.
  request.quantity = parseQuantity(options.quantity);
  request.intervals =
      parseIntervals(options.months, options.seasons, options.between, request.fixedIntervals);
  if (app.count("--threshold") > 0) {
    if (request.quantity != Quantity::threshold) {
      throw UsageError("--threshold", "applies to --quantity threshold");
    }
    request.threshold = parseThreshold(options.threshold);
  }
  if (!options.hours.empty() && !options.hourAngles.empty()) {
    throw UsageError("--hour-angles", "expected either --hours or --hour-angles, not both");
  }
  // Solar times are kept and also converted to hour angles in the same order, so entry i of both
  // lists describes the same moment, provided hourAngles starts empty.
  if (!options.hours.empty()) {
    request.solarTimes = parseHours(options.hours);
    for (const double hours : request.solarTimes)
      request.hourAngles.push_back(hourAngleAtSolarTime(hours).degrees);
  }
  if (!options.hourAngles.empty()) {
    request.hourAngles = parseDegrees("--hour-angles", options.hourAngles, -180.0, 180.0);
  }
  request.epochs = parseEpochs(options.epochs);
  if (!options.latitudes.empty()) {
    request.latitudes = parseDegrees("--latitudes", options.latitudes, -90.0, 90.0);
  }
  if (!options.longitudes.empty()) {
    request.longitudes = parseDegrees("--longitudes", options.longitudes, 0.0, 360.0);
  }
  if (!options.dates.empty() && !options.days.empty()) {
    throw UsageError("--days", "expected either --dates or --days, not both");
  }
  // Dates and days fill the same field, so later code deals with calendar dates in both cases. The
  // test above keeps one from overwriting the other.
  if (!options.dates.empty()) request.dates = parseDates(options.dates);
  if (!options.days.empty()) request.dates = parseDays(options.days);
  if (options.timeAxis == "calendar") {
    request.timeAxis = TimeAxis::calendar;
  } else if (options.timeAxis != "epoch") {
    throw UsageError("--time-axis", "expected epoch or calendar, got '" + options.timeAxis + "'");
  }
  if (app.count("--deflate") > 0) {
    // The length is tested first, so a character exists when it is read. The text 6 gives '6' -
    // '0' = 6, while 10 and an empty text are refused. Level 0 leaves the values uncompressed.
    if (options.deflate.size() != 1 || options.deflate[0] < '0' || options.deflate[0] > '9') {
      throw UsageError("--deflate", "expected a level 0 to 9, got '" + options.deflate + "'");
    }
    request.deflate = options.deflate[0] - '0';
  }
  if (options.format == "netcdf") {
    request.format = OutputFormat::netcdf;
  } else if (options.format != "csv") {
    throw UsageError("--format", "expected csv or netcdf, got '" + options.format + "'");
  }
  if (app.count("--solar-constant") > 0) {
    request.solarConstant = parseSolarConstant(options.solarConstant);
  }
  // hardware_concurrency may return 0 when the number of cores is unknown; the clamp makes that 1
  // thread and holds large machines at maximumThreads.
  request.threads = app.count("--threads") > 0
                        ? parseThreads(options.threads)
                        : std::clamp(std::thread::hardware_concurrency(), 1u, maximumThreads);
  // Rules that join several options can be checked only here, once the command line's fields are
  // set; no orbit data has been read yet.
  checkRequest(request);
  checkPlot(request);

  // Also writes into the request (the references, and the range of a table), so it must run before
  // writeGrid uses those fields.
  const OrbitSource orbits = orbitSource(request);
  request.source = std::string("insol-grid ") + versionString;
  request.history = utcNow() + ": " + commandLine(argc, argv);
  writeGrid(orbits, request);
  return io::exitDone;
}

}  // namespace insol::grid
