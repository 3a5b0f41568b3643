/*
 * Refuses a request whose files cannot work, before anything is computed. checkFiles goes from the
 * orbit's input file to each output by itself, then to the two outputs against each other, and
 * last to the space needed, for which minimumOutputBytes gives a lower bound. Each refusal names
 * the option and path at fault and leaves as a UsageError, so the first problem found ends the
 * check.
 */
#include "grid/grid_files.hpp"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "io/output_file.hpp"

namespace insol::grid {
namespace {

[[noreturn]] void refuse(const std::string& subject, std::string message) {
  throw UsageError(subject, std::move(message));
}

// The largest file NetCDF-4 can address (HDF5 addresses its files with signed 64-bit offsets).
constexpr double netcdfLimitBytes = 9.2e18;

// Steps of 1000, not 1024: 999 gives "999 bytes" and 2500000 gives "2.5 MB". The bound on `unit`
// keeps sizes beyond the last unit in EB.
std::string sizeText(double bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  std::size_t unit = 0;
  while (bytes >= 1000.0 && unit + 1 < std::size(units)) {
    bytes /= 1000.0;
    ++unit;
  }
  char text[48];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

}  // namespace

void checkFiles(const GridRequest& request) {
  const io::OutputKind dataKind =
      request.format == OutputFormat::netcdf ? io::OutputKind::named : io::OutputKind::stream;
  std::error_code ignored;  // a path that cannot be examined is reported when it is opened
  // The file the orbit comes from, which no output may overwrite.
  const bool table = !request.orbitTable.empty();
  const std::string& input = table ? request.orbitTable : request.coefficientFile;
  const char* inputKind = table ? "orbit table" : "coefficient file";
  if (std::filesystem::is_directory(input, ignored)) {
    refuse((table ? "--orbit-table " : "--coefficients ") + input,
           std::string("is a folder, not ") + (table ? "an " : "a ") + inputKind);
  }
  // Holds the path by reference, so the table below must not outlive the request.
  struct Output {
    const char* option;
    const std::string& path;
    io::OutputKind kind;
  };
  const Output outputs[] = {
      {"--output", request.output, dataKind},
      {"--plot", request.plot, io::OutputKind::stream},
  };
  for (const Output& output : outputs) {
    // An empty path means that the option was not given.
    if (output.path.empty()) continue;
    if (const std::optional<std::string> refusal = io::outputRefusal(output.path, output.kind)) {
      refuse(std::string(output.option) + " " + output.path, *refusal);
    }
    if (io::samePath(output.path, input)) {
      refuse(std::string(output.option) + " " + output.path,
             std::string("is the ") + inputKind + ", which it would overwrite");
    }
  }
  if (!request.output.empty() && !request.plot.empty() &&
      io::samePath(request.output, request.plot)) {
    refuse("--plot " + request.plot, "is the same file as --output");
  }
  const double needed = minimumOutputBytes(request);
  if (needed > 0.0) {
    if (request.format == OutputFormat::netcdf && needed > netcdfLimitBytes) {
      refuse("--output " + request.output, "the grid needs " + sizeText(needed) +
                                               ", beyond what one file of this format can hold");
    }
    // Without an answer about the free space the check is skipped rather than the request refused.
    const std::optional<double> available = io::availableBytes(request.output);
    if (available && needed > *available) {
      refuse("--output " + request.output, "the grid needs at least " + sizeText(needed) +
                                               " and the file system has " + sizeText(*available) +
                                               " free");
    }
  }
}

// Counts in double, where the product of three axes cannot wrap round as an integer would. A daily
// CSV grid of 1001 epochs, 181 latitudes and 360 columns needs at least 65225160 * 10 bytes, shown
// as 652.3 MB.
double minimumOutputBytes(const GridRequest& request) {
  const bool data = request.plot.empty() || !request.output.empty();
  if (request.output.empty() || !data) return 0.0;
  const double epochs = static_cast<double>(request.epochs.count);
  // For the elements, NetCDF takes at least a 4-byte epoch and four doubles, 4 + 4 * 8 = 36 bytes
  // an epoch.
  if (request.elements) return epochs * (request.format == OutputFormat::netcdf ? 36.0 : 10.0);
  const double points = epochs * static_cast<double>(request.latitudes.size()) *
                        static_cast<double>(request.columns());
  // NetCDF: two doubles a point; CSV: at least "0,0,0,0,0" and a line end.
  return points * (request.format == OutputFormat::netcdf ? 16.0 : 10.0);
}

}  // namespace insol::grid
