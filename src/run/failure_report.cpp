#include "run/failure_report.hpp"

#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "io/descriptors.hpp"

namespace insol {
namespace {

// What reaches the error stream when not even the report could be formed (no memory is left for
// its text): a fixed line, which needs none.
constexpr std::string_view unformedReport = "? The failure report could not be formed\n";

int closeAndReport(RunUnits& units, const std::string& report) noexcept {
  if (units.resultsFile) units.resultsFile->closeAfterFailure();
  units.coefficientFile.reset();
  units.consoleOutput.closeAfterFailure();
  const std::string_view text = report.empty() ? unformedReport : std::string_view(report);
  (void)io::writeAll(STDERR_FILENO, text.data(), text.size());
  return failedEnd;
}

}  // namespace

int reportIoError(const IoFailure& failure, RunUnits& units) noexcept {
  std::string report;
  try {
    report = failureReport(failure);
  } catch (...) {
    // Not even the report could be formed: the files are still closed.
  }
  return closeAndReport(units, report);
}

int reportFailure(RunUnits& units) noexcept {
  std::string report;
  try {
    try {
      throw;
    } catch (const IoFailure& failure) {
      report = failureReport(failure);
    } catch (const std::bad_alloc&) {
      report = unexpectedFailureReport("Buffer allocation failed");
    } catch (const std::exception& error) {
      report = unexpectedFailureReport(error.what());
    } catch (...) {
      report = unexpectedFailureReport("Unknown failure");
    }
  } catch (...) {
    // Not even the report could be formed: the files are still closed.
  }
  return closeAndReport(units, report);
}

}  // namespace insol
