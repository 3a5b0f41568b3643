// Fuzz target: arbitrary bytes as the coefficient file. Loading either gives complete tables or
// fails as a READ on unit 8; complete tables, whatever their values, go through the orbital
// elements, the date rule, the insolation and the report lines of several epochs without hanging.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/io_failure.hpp"
#include "insol/insol.hpp"
#include "run/report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  insol::TextLineSource file(text);
  insol::CoefficientTables tables;
  try {
    tables = insol::loadCoefficientTables(file);
  } catch (const insol::IoFailure& failure) {
    if (failure.statement != insol::Statement::read ||
        failure.unit != insol::Unit::coefficientFile) {
      std::abort();
    }
    return 0;
  }
  std::string line;
  for (const double t : {-1000000.0, -10000.0, 0.0, 999000.0}) {
    const insol::OrbitalElements orbit = insol::computeOrbitalElements(tables, t);
    const double tls = insol::trueLongitudeOn(orbit, 1, 15);
    const insol::DayInsolation day = insol::insolationAt(orbit, tls, 65.0);
    insol::formatOrbitLine1(line, t, orbit);
    insol::formatOrbitLine2(line, orbit);
    insol::formatDayLine(line, day);
    insol::formatResultLine(line, t, day.insolation);
  }
  return 0;
}
