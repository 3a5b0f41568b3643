// insol-grid: whole grids of insolation, or the orbital elements, in one command.
#pragma once

namespace insol::grid {

/// Runs insol-grid with the command line `argv`: parses and checks every option, loads the
/// coefficient file, computes the grid and writes it (CSV to a file or standard output, NetCDF to
/// a file; a file appears under its name only once complete). Returns the exit status: 0 done,
/// 1 the output could not be written, 2 bad input (one line on standard error naming the option
/// and what was expected, before anything is written).
int runGridTool(int argc, char** argv);

}  // namespace insol::grid
