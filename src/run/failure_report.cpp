#include "run/failure_report.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace insol {

void reportIoError(const IoFailure& failure, RunUnits& units) {
  if (units.resultsFile) units.resultsFile->closeAfterFailure();
  units.coefficientFile.reset();
  units.consoleOutput.closeAfterFailure();

  const std::string report = failureReport(failure);
  std::size_t done = 0;
  while (done < report.size()) {
    const ssize_t put = ::write(STDERR_FILENO, report.data() + done, report.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  std::exit(-1);
}

}  // namespace insol
