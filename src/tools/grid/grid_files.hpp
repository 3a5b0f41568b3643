// The files of an insol-grid run, checked before any work is done.
#pragma once

#include "insol/request.hpp"
#include "tools/grid/grid_output.hpp"

namespace insol::grid {

/// The files of a run: each output can take its format (a folder, a dangling link or, for
/// NetCDF, anything but a regular file or a new name is refused); no two of the input (the
/// coefficient file or orbit table) and the outputs are the same file; a grid written to a file
/// fits its format and the free space of its file system. Throws UsageError.
void checkFiles(const Grid& grid, const GridOutput& output);

/// The fewest bytes the grid's output file can take (its numbers alone), for the check against
/// the free space; 0 without an output file.
double minimumOutputBytes(const Grid& grid, const GridOutput& output);

}  // namespace insol::grid
