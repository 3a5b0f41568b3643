/*
 * Connects the console at construction and the two files on request; only the file channels own
 * their descriptors.
 */
#include "run/run_units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "formats/results_layout.hpp"

namespace insol {

// Members are built in declaration order, so consoleOutput exists before consoleInput receives it.
RunUnits::RunUnits()
    : consoleOutput(STDOUT_FILENO, Unit::consoleOutput, "\n", false, false,
                    ::isatty(STDOUT_FILENO) == 1),
      consoleInput(STDIN_FILENO, consoleOutput) {}

void RunUnits::openCoefficientFile() {
  const int fd = ::open(coefficientFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoFailure{Statement::open, Unit::coefficientFile, SystemError{errno}};
  coefficientFile.emplace(fd, Unit::coefficientFile, true);
}

void RunUnits::openResultsFile() {
  // Without O_TRUNC, the old content survives the open and is cut only at the first store.
  const int fd = ::open(resultsFileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw IoFailure{Statement::open, Unit::resultsFile, SystemError{errno}};
  resultsFile.emplace(fd, Unit::resultsFile, results::lineEnd, true, true, false);
}

}  // namespace insol
