// How the companion tools end: their exit statuses and their one-line failure reports.
#pragma once

#include <string_view>

namespace insol::io {

/// The exit statuses of the companion tools.
inline constexpr int exitDone = 0;
inline constexpr int exitFailed = 1;    ///< the work could not be done (an output, the memory)
inline constexpr int exitBadInput = 2;  ///< the request was refused before anything was written

/// Sets up what every program needs before its first step: the standard descriptors reserved
/// (reserveStandardDescriptors), the temporary files removed on signals
/// (removeTemporariesOnSignals), and a file size limit met as a failed write (SIGXFSZ ignored).
void startProgram();

/// Writes "PROGRAM: TEXT" as one line on standard error.
void complain(std::string_view program, std::string_view text) noexcept;

/// For main's catch-all: reports the exception being handled in one line and returns the exit
/// status it calls for: exitBadInput for an insol::UsageError, exitFailed for anything else
/// (running out of memory is said in those words).
int reportFailure(std::string_view program) noexcept;

}  // namespace insol::io
