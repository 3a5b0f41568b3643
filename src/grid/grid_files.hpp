// The files of an insol-grid request, checked before any work is done.
#pragma once

#include "grid/grid_request.hpp"

namespace insol::grid {

/// The files of `request`, whose coefficient file has been found (or which names an orbit table):
/// each output can take its format (a folder, a dangling link or, for NetCDF, anything but a
/// regular file or a new name is refused); the coefficient file or orbit table is not a folder; no
/// two of it and the outputs are the same file; a grid written to a file fits its format and the
/// free space of its file system. Throws UsageError.
void checkFiles(const GridRequest& request);

/// The fewest bytes the grid's output file can take (its numbers alone), for the check against
/// the free space; 0 without an output file.
double minimumOutputBytes(const GridRequest& request);

}  // namespace insol::grid
