// The public interface of the insol core library: orbital elements, the Sun's true longitude for
// a calendar date, and the daily insolation, for any epoch, latitude and solar longitude, with
// the same arithmetic as the interactive program.
//
//     insol::TextLineSource file(coefficientText);          // or any insol::LineSource
//     const insol::CoefficientTables tables = insol::loadCoefficientTables(file);
//     const insol::OrbitalElements orbit = insol::computeOrbitalElements(tables, -10000.0);
//     const insol::DayInsolation day = insol::insolationAt(orbit, 90.0, 65.0);
#pragma once

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "common/io_failure.hpp"
#include "common/line_source.hpp"
#include "common/records.hpp"
#include "solar/daily_insolation.hpp"
#include "solar/date_longitude.hpp"

namespace insol {

/// The run's value of the solar constant divided by pi, W/m^2 (435.1296144132423).
inline constexpr double defaultSolarConstantOverPi = solarConstant / pi;

/// dailyInsolation for the orbit `orbit` at true longitude `TLS` and latitude `PHI` (degrees),
/// with the run's constants: the numbers the interactive program reports for the same inputs.
inline DayInsolation insolationAt(const OrbitalElements& orbit, double TLS, double PHI,
                                  double solarConstantOverPi = defaultSolarConstantOverPi) {
  return dailyInsolation(orbit.eccentricity, orbit.perihelionPlus180, orbit.sinObliquity, TLS, PHI,
                         degreesToRadians, pi, angleTolerance, solarConstantOverPi);
}

/// trueLongitudeFromDate for the orbit `orbit` on month `MA`, day `JA`, degrees.
inline double trueLongitudeOn(const OrbitalElements& orbit, std::int32_t MA, std::int32_t JA) {
  return trueLongitudeFromDate(MA, JA, orbit.eccentricity, orbit.perihelionPlus180,
                               degreesToRadians);
}

}  // namespace insol
