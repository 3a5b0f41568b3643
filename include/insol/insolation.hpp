// Daily mean insolation at the top of the atmosphere, and the length of the day.
//
// References: A. Berger (1978), Long-term variations of daily insolation and Quaternary climatic
// changes, J. Atmos. Sci. 35, 2362-2367 (the daily mean insolation from the hour angle of sunset).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include "insol/constants.hpp"
#include "insol/error.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// Daily mean insolation at the top of the atmosphere and the length of that day.
struct DayInsolation {
  double insolation = 0.0;  ///< W/m^2
  double dayLength = 0.0;   ///< hours
};

/// A latitude on the Earth, degrees, north positive, from -90 to 90.
class Latitude {
 public:
  /// Throws RequestError (latitudes) for a value outside [-90, 90], or not a number.
  explicit Latitude(double degrees);

  double degrees() const noexcept { return degrees_; }

 private:
  double degrees_;
};

/// The daily mean insolation (W/m^2) and the length of the day (hours) at `latitude` when the Sun
/// is at `longitude` on the orbit `orbit`, for a solar constant of `solarConstantWm2` W/m^2.
///
/// The Earth-Sun distance and the declination come first; then the first case that holds: the
/// pole at an equinox (0 h, 0 W/m^2); an equinox (12 h); the equator (12 h); polar night (0 h, 0);
/// polar day (24 h); otherwise the sunset hour angle, whose cosine is held within [-1, 1].
/// Latitudes and declinations within 0.0001 degree of zero (or of a pole) count as zero.
///
/// Validity: every latitude and longitude. Accuracy: within 4.2e-13 W/m^2 and 5e-13 h of the
/// exact value of the same formula (evaluated at 40 digits from the same inputs, over every degree
/// of latitude and every 5 degrees of true longitude at 21 epochs of the series); bit for bit the
/// value of an independent implementation of the formula (tests/reference). A NaN longitude
/// gives NaN; a solar constant outside (0, maximumSolarConstant] throws RequestError
/// (checkSolarConstant), as every entry point that takes one does.
DayInsolation dailyInsolation(const OrbitalElements& orbit, Latitude latitude,
                              TrueLongitude longitude,
                              double solarConstantWm2 = defaultSolarConstant);

/// Checks that `wattsPerSquareMetre` is a solar constant: above 0 and at most
/// maximumSolarConstant (where every energy of a year stays finite); throws RequestError
/// (solarConstant) naming the value.
void checkSolarConstant(double wattsPerSquareMetre);

}  // namespace insol

#endif  // C++17
