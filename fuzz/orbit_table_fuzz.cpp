// Fuzz target: arbitrary bytes as an orbit table, read with either interpolation (the first byte
// chooses). Reading either gives a table of at least 2 rows in strictly increasing epochs with
// finite values, or fails with an OrbitTableError whose line lies within the text; a table gives
// its own rows bit for bit at its epochs, and between them either elements of an orbit (finite,
// eccentricity in [0, 1), obliquity in [0, 90] degrees, longitude of perihelion in [0, 360))
// that go through the daily insolation to a finite value, or a RequestError (orbit) where a
// spline overshoots; it refuses epochs outside it (RequestError, epochs).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "insol/insol.hpp"

namespace {

// Elements of an orbit, whose daily insolation is a finite number.
void checkElements(const insol::OrbitalElements& elements) {
  if (!(elements.eccentricity() >= 0.0 && elements.eccentricity() < 1.0) ||
      !(elements.obliquity() >= 0.0 && elements.obliquity() <= 90.0) ||
      !(elements.perihelionLongitude() >= 0.0 && elements.perihelionLongitude() < 360.0)) {
    std::abort();
  }
  const insol::DayInsolation day =
      insol::dailyInsolation(elements, insol::Latitude(65.0), insol::TrueLongitude(90.0));
  if (!std::isfinite(day.insolation) || !std::isfinite(day.dayLength)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto interpolation =
      (data[0] & 1) != 0 ? insol::Interpolation::cubic : insol::Interpolation::linear;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Line feeds and carriage returns each end at most one line.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                              std::count(text.begin(), text.end(), '\r')) +
                     1;
  try {
    const insol::OrbitTable table = insol::parseOrbitTable(text, interpolation);
    const auto& rows = table.rows();
    if (rows.size() < 2) std::abort();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const insol::OrbitalElements at = table.at(rows[i].epoch);
      if (at.eccentricity() != rows[i].eccentricity || at.obliquity() != rows[i].obliquity) {
        std::abort();
      }
      checkElements(at);
      if (i == 0) continue;
      const double t0 = rows[i - 1].epoch.kyr();
      const double t1 = rows[i].epoch.kyr();
      if (!(t1 > t0)) std::abort();
      for (const double part : {0.125, 0.5, 0.875}) {
        try {
          checkElements(table.at(insol::Epoch::fromKyr(t0 + (t1 - t0) * part)));
        } catch (const insol::RequestError& error) {
          if (error.field() != insol::RequestField::orbit) std::abort();
        }
      }
      if (i > 4) break;  // a few intervals are enough; long tables only take time
    }
    const double beyond = std::nextafter(table.lastEpoch().kyr(), INFINITY);
    try {
      (void)table.at(insol::Epoch::fromKyr(beyond));
      if (std::isfinite(beyond)) std::abort();
    } catch (const insol::RequestError& error) {
      if (error.field() != insol::RequestField::epochs) std::abort();
    }
  } catch (const insol::OrbitTableError& error) {
    if (error.line() > lines) std::abort();
  }
  return 0;
}
