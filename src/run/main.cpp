// insol: daily insolation at the top of the atmosphere over a range of epochs.
#include <csignal>

#include "io/descriptors.hpp"
#include "run/failure_report.hpp"
#include "run/io_failure.hpp"
#include "run/program.hpp"
#include "run/run_units.hpp"

int main() {
  // A closed console stays closed: its reads and writes fail as they would, and the files take
  // descriptors of their own instead of its numbers.
  insol::io::reserveStandardDescriptors();
  // A console that goes away is a failed write, reported like any other, not a silent signal.
  std::signal(SIGPIPE, SIG_IGN);
  insol::RunUnits units;
  try {
    insol::runInsol(units);
    return insol::normalEnd;
  } catch (...) {
    return insol::reportFailure(units);
  }
}
