#include "io/tool_failure.hpp"

#include <unistd.h>

#include <csignal>
#include <exception>
#include <new>
#include <string>

#include "io/descriptors.hpp"
#include "io/errors.hpp"
#include "io/temporary_files.hpp"

namespace insol::io {

void startProgram() {
  reserveStandardDescriptors();
  removeTemporariesOnSignals();
  // A file grown beyond the process's size limit is a failed write, reported with its file
  // ("File too large"), not a signal that ends the process before its temporary files go.
  std::signal(SIGXFSZ, SIG_IGN);
}

void complain(std::string_view program, std::string_view text) noexcept {
  // Written in pieces, so that nothing needs memory that may no longer be there.
  const std::string_view pieces[] = {program, ": ", text, "\n"};
  for (const std::string_view piece : pieces)
    (void)writeAll(STDERR_FILENO, piece.data(), piece.size());
}

int reportFailure(std::string_view program) noexcept {
  try {
    throw;
  } catch (const UsageError& error) {
    complain(program, error.what());
    return exitBadInput;
  } catch (const std::bad_alloc&) {
    complain(program, "out of memory");
  } catch (const std::exception& error) {
    complain(program, error.what());
  } catch (...) {
    complain(program, "failed for an unknown reason");
  }
  return exitFailed;
}

}  // namespace insol::io
