// How insol-grid writes a grid: CSV, NetCDF and a picture, as the pieces come.
#pragma once

#include <string>

#include "insol/grid_layout.hpp"
#include "insol/request.hpp"
#include "tools/grid/netcdf_writer.hpp"

namespace insol::grid {

enum class OutputFormat { csv, netcdf };

/// Where and how a grid is written: the tool's own settings, beside the request.
struct GridOutput {
  OutputFormat format = OutputFormat::csv;
  std::string path;       ///< the data file; empty: standard output (CSV only)
  std::string plot;       ///< an SVG picture of the grid; empty: none
  NetcdfStorage storage;  ///< NetCDF: 32-bit floats, deflate
  LayoutOptions layout;   ///< the file's time axis and what it says of its making
  std::string input;      ///< the coefficient file or orbit table, which no output may overwrite
  unsigned threads = 1;
  bool timing = false;  ///< report the time spent computing and writing

  /// Whether the grid's data are written (without --output, a picture is the only output).
  bool writesData() const { return plot.empty() || !path.empty(); }
};

/// The rules of the output settings, checked before any work: an output file for NetCDF; the
/// storage options and a calendar time axis for NetCDF only; NetCDF's coordinate rules
/// (checkLayout); the picture's rules. Throws UsageError or RequestError.
void checkOutput(const Grid& grid, const GridOutput& output);

/// Computes the grid and writes it, and its picture; a file appears under its name only once
/// complete. Throws OutputError (NetcdfFailure for the NetCDF library) when an output cannot be
/// written.
void writeGrid(const Grid& grid, const GridOutput& output);

}  // namespace insol::grid
