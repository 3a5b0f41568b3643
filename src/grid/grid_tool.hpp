// insol-grid: whole grids of insolation, or the orbital elements, in one command.
#pragma once

namespace insol::grid {

/// Runs insol-grid with the command line `argv`: parses and checks every option and file,
/// loads the coefficient file, computes the grid and writes it (CSV to a file or standard
/// output, NetCDF to a file; a file appears under its name only once complete). Returns the exit
/// status of a run that succeeds (io::exitDone, also for --help). Throws insol::UsageError for
/// bad input (before anything is written), io::OutputError or NetcdfFailure when an output
/// cannot be written, and insol::Error when the work cannot be done (threads that cannot start).
int runGridTool(int argc, char** argv);

}  // namespace insol::grid
