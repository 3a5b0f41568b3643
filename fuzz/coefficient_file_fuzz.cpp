// Fuzz target: arbitrary bytes as the coefficient file. Loading either gives complete tables or
// fails with a CoefficientFileError at the end of the file or at an illegal character, with its
// line and, for a character, columns inside that line; complete tables, whatever their values, go
// through the orbital elements, the date rule, the insolation and the report lines of several
// epochs without hanging.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "insol/insol.hpp"
#include "run/report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  insol::TextLineSource file(text);
  insol::CoefficientTables tables;
  try {
    tables = insol::loadCoefficientTables(file);
  } catch (const insol::CoefficientFileError& error) {
    const bool atCharacter = error.fault() == insol::CoefficientFault::illegalCharacter;
    const bool atEnd = error.fault() == insol::CoefficientFault::endOfFile;
    if (!(atCharacter || atEnd) || error.line() < 1 || error.line() > 150 ||
        (atCharacter && (error.firstColumn() < 1 || error.lastColumn() < error.firstColumn())) ||
        (atEnd && error.firstColumn() != 0)) {
      std::abort();
    }
    return 0;
  }
  std::string line;
  for (const double t : {-1000000.0, -10000.0, 0.0, 999000.0}) {
    const insol::OrbitalElements orbit = insol::computeOrbitalElements(tables, t);
    const double tls = insol::trueLongitude(orbit, insol::CalendarDate{1, 15}).degrees();
    const insol::DayInsolation day =
        insol::dailyInsolation(orbit, insol::Latitude(65.0), insol::TrueLongitude(tls));
    insol::formatOrbitLine1(line, t, orbit);
    insol::formatOrbitLine2(line, orbit);
    insol::formatDayLine(line, day);
    insol::formatResultLine(line, t, day.insolation);
  }
  return 0;
}
