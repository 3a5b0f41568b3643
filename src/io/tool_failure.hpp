// How the companion tools end: their exit statuses and their one-line failure reports.
#pragma once

#include <string_view>

namespace insol::io {

/// The exit statuses of the companion tools.
inline constexpr int exitDone = 0;
/// The work could not be done: a file that cannot be read, an output that cannot be written, the
/// memory, threads that cannot start.
inline constexpr int exitFailed = 1;
/// The command line or the request was refused before anything was written.
inline constexpr int exitBadInput = 2;

/// Sets up what every program needs before its first step: the standard descriptors reserved
/// (reserveStandardDescriptors), the temporary files removed on signals
/// (removeTemporariesOnSignals), and a file size limit met as a failed write (SIGXFSZ ignored).
void startProgram();

/// Writes "PROGRAM: TEXT" as one line on standard error; it needs no memory of its own.
void complain(std::string_view program, std::string_view text) noexcept;

/// For main's catch-all: reports the exception being handled in one line and returns the exit
/// status it calls for: exitBadInput for an insol::UsageError (which a tool makes of a
/// RequestError, in its own spelling), exitFailed for anything else (running out of memory is
/// said in those words).
int reportFailure(std::string_view program) noexcept;

}  // namespace insol::io
