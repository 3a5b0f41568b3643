/*
 * Refuses a run whose files cannot work out. Each output is checked against what its path can take
 * and against the input, then the two outputs against each other, and last the data file's least
 * size is held against the format's limit and the free space. That size is a lower bound, so
 * passing does not promise that the grid will fit. The first rule broken throws, so one call
 * reports one problem.
 */
#include "tools/grid/grid_files.hpp"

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

void checkFiles(const Grid& grid, const GridOutput& output) {
  const io::OutputKind dataKind =
      output.format == OutputFormat::netcdf ? io::OutputKind::named : io::OutputKind::stream;
  const bool table = grid.request().orbit.table() != nullptr;
  const char* inputKind = table ? "orbit table" : "coefficient file";
  // Refers to the strings of output instead of copying them, so an Output must not outlive this
  // call.
  struct Output {
    const char* option;
    const std::string& path;
    io::OutputKind kind;
  };
  const Output outputs[] = {
      {"--output", output.path, dataKind},
      {"--plot", output.plot, io::OutputKind::stream},
  };
  for (const Output& file : outputs) {
    if (file.path.empty()) continue;
    if (const std::optional<std::string> refusal = io::outputRefusal(file.path, file.kind)) {
      refuse(std::string(file.option) + " " + file.path, *refusal);
    }
    if (!output.input.empty() && io::samePath(file.path, output.input)) {
      refuse(std::string(file.option) + " " + file.path,
             std::string("is the ") + inputKind + ", which it would overwrite");
    }
  }
  if (!output.path.empty() && !output.plot.empty() && io::samePath(output.path, output.plot)) {
    refuse("--plot " + output.plot, "is the same file as --output");
  }
  const double needed = minimumOutputBytes(grid, output);
  // Zero means there is no bound to check, as without a data file or with compressed NetCDF; past
  // this test output.path is not empty.
  if (needed > 0.0) {
    if (output.format == OutputFormat::netcdf && needed > netcdfLimitBytes) {
      refuse("--output " + output.path, "the grid needs " + sizeText(needed) +
                                            ", beyond what one file of this format can hold");
    }
    // Without a value the comparison is skipped and the grid is let through.
    const std::optional<double> available = io::availableBytes(output.path);
    if (available && needed > *available) {
      refuse("--output " + output.path, "the grid needs at least " + sizeText(needed) +
                                            " and the file system has " + sizeText(*available) +
                                            " free");
    }
  }
}

double minimumOutputBytes(const Grid& grid, const GridOutput& output) {
  if (output.path.empty() || !output.writesData()) return 0.0;
  const bool netcdf = output.format == OutputFormat::netcdf;
  // Compressed chunks may take any size, down to a few bytes: no lower bound is worth checking,
  // and a disk that fills as they are written keeps the old file.
  if (netcdf && output.storage.deflate > 0) return 0.0;
  const auto epochs = static_cast<double>(grid.epochs());
  const double valueBytes = output.storage.float32 ? 4.0 : 8.0;
  // The elements take one row per epoch, whatever the latitudes. In CSV that is at least five
  // digits, four commas and a line end, 10 bytes.
  if (grid.elements()) return epochs * (netcdf ? 36.0 : 10.0);
  // Multiplied as doubles, since the product of the counts could overflow an integer. 1000 epochs
  // of 181 latitudes and 365 columns are 66065000 points; one field of 8 bytes makes 528520000
  // bytes.
  const double points =
      epochs * static_cast<double>(grid.rows()) * static_cast<double>(grid.columns());
  // NetCDF: each of the point's values as stored; CSV: at least "0,0,0,0,0" and a line end.
  return points * (netcdf ? static_cast<double>(grid.fields()) * valueBytes : 10.0);
}

}  // namespace insol::grid
