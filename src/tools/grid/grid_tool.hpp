// insol-grid: whole grids of insolation, or the orbital elements, in one command.
#pragma once

namespace insol::grid {

/// Runs insol-grid with the command line `argv`: reads every option, loads the orbit's source,
/// checks the request (a RequestError becomes a UsageError in the command line's spelling) and
/// the files, computes the grid and writes it (CSV to a file or standard output, NetCDF to a file;
/// a file appears under its name only once complete). Returns the exit status of a run that
/// succeeds (io::exitDone, also for --help). Throws UsageError for bad input (before anything is
/// written), FileError when the coefficient file or orbit table cannot be read, OutputError or
/// NetcdfFailure when an output cannot be written, and Error when the work cannot be done
/// (threads that cannot start).
int runGridTool(int argc, char** argv);

}  // namespace insol::grid
