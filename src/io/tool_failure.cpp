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
  try {
    std::string line;
    line.reserve(program.size() + text.size() + 3);
    line.append(program).append(": ").append(text).push_back('\n');
    (void)writeAll(STDERR_FILENO, line.data(), line.size());
  } catch (...) {
    // Not even the line could be formed: nothing more can be said.
  }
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
