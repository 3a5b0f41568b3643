/*
 * Computes the insolation at one instant from the orbit, the Sun's true longitude, the latitude
 * and the hour angle. The Sun's flux and declination are worked out first and the place's geometry
 * second, so a caller with many places can form the InstantSun once and reuse it. Clock time
 * enters through the equation of time, which shifts mean solar time to the apparent time that sets
 * the hour angle. The daily mean of the zenith cosine shares the declination step but integrates
 * in closed form.
 */
#include "solar/instantaneous.hpp"

#include "insol/insolation.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"
#include "solar/orbit_time.hpp"

namespace insol {
namespace {

constexpr double minutesPerDegree = 4.0;
constexpr double degreesPerHour = 15.0;

// The sine and cosine of the declination, as the daily formula forms them.
struct Declination {
  double sine;
  double cosine;
};

Declination declinationAt(const OrbitalElements& orbit, double lambdaDegrees) {
  const double sinDelta = std::sin(lambdaDegrees * degreesToRadians) * orbit.sinObliquity();
  // The positive root is the right one, as the declination stays within 90 degrees of the equator.
  return {sinDelta, std::sqrt(1.0 - sinDelta * sinDelta)};
}

}  // namespace

InstantSun instantSun(const OrbitalElements& orbit, TrueLongitude longitude,
                      double solarConstantWm2) {
  checkSolarConstant(solarConstantWm2);
  const double e = orbit.eccentricity();
  const double lambda = longitude.degrees();
  // The distance and the declination as the daily formula forms them.
  const double rho =
      (1.0 - e * e) / (e * std::cos((lambda - orbit.perihelionPlus180()) * degreesToRadians) + 1.0);
  const Declination delta = declinationAt(orbit, lambda);
  return {(solarConstantWm2 / rho) / rho, delta.sine, delta.cosine};
}

InstantInsolation instantInsolation(const InstantSun& sun, Latitude latitude,
                                    HourAngle hourAngle) noexcept {
  const double phi = latitude.degrees() * degreesToRadians;
  const double h = hourAngle.degrees() * degreesToRadians;
  const double cosZenith =
      std::sin(phi) * sun.sinDelta + std::cos(phi) * sun.cosDelta * std::cos(h);
  // The angle runs from north through east: a negative hour angle makes the first argument
  // positive. At latitude 45, declination 0 and hour angle 0 the arguments are -0.0 and about
  // -0.71, which give -180, and the next step turns that into 180, due south.
  double azimuth =
      std::atan2(-sun.cosDelta * std::sin(h),
                 sun.sinDelta * std::cos(phi) - sun.cosDelta * std::sin(phi) * std::cos(h)) /
      degreesToRadians;
  if (azimuth < 0.0) azimuth += fullTurn;
  // Only the flux is cut off at the horizon; the cosine goes out with its sign, so it is negative
  // when the Sun is down.
  return {sun.flux * std::fmax(cosZenith, 0.0), cosZenith, azimuth};
}

InstantInsolation instantaneousInsolation(const OrbitalElements& orbit, Latitude latitude,
                                          TrueLongitude longitude, HourAngle hourAngle,
                                          double solarConstantWm2) {
  return instantInsolation(instantSun(orbit, longitude, solarConstantWm2), latitude, hourAngle);
}

double equationOfTimeMinutes(const OrbitalElements& orbit, TrueLongitude longitude) noexcept {
  const double e = orbit.eccentricity();
  const double perihelion = orbit.perihelionPlus180() * degreesToRadians;
  const double lambda = longitude.degrees() * degreesToRadians;
  const double mean = perihelion + meanAnomaly(e, eccentricAnomalyScale(e), perihelion, lambda);
  const double ascension = std::atan2(
      std::cos(orbit.obliquity() * degreesToRadians) * std::sin(lambda), std::cos(lambda));
  const double turn = 2.0 * pi;
  // The mean longitude keeps its whole turns while atan2 gives the ascension within half a turn of
  // 0, so the raw difference can be a turn off. With 350 and -8 degrees it is 358, reduced here to
  // -2, or -8 minutes.
  double difference = std::remainder(mean - ascension, turn);
  if (!std::isfinite(difference)) difference = mean - ascension;
  return minutesPerDegree * (difference / degreesToRadians);
}

HourAngle hourAngleAtUtc(double equationOfTime, double longitudeEast, double utcHours) noexcept {
  // Each 15 degrees east puts the local clock an hour ahead. The sum is not wrapped: 23 h at 30
  // degrees east gives 25.
  const double meanSolarTime = utcHours + longitudeEast / degreesPerHour;
  const double apparent = meanSolarTime + equationOfTime / 60.0;
  return HourAngle::atSolarTime(apparent);
}

HourAngle hourAngleAtUtc(const OrbitalElements& orbit, TrueLongitude longitude,
                         double longitudeEast, double utcHours) noexcept {
  return hourAngleAtUtc(equationOfTimeMinutes(orbit, longitude), longitudeEast, utcHours);
}

double dailyMeanCosZenith(const OrbitalElements& orbit, Latitude latitude,
                          TrueLongitude longitude) noexcept {
  const Declination delta = declinationAt(orbit, longitude.degrees());
  const double phi = latitude.degrees() * degreesToRadians;
  const double a = std::sin(phi) * delta.sine;
  const double b = std::cos(phi) * delta.cosine;
  // cos H = -a / b, held within [-1, 1]: polar day gives H = pi, polar night H = 0.
  const double cosH = b > 0.0 ? std::clamp(-a / b, -1.0, 1.0) : (a > 0.0 ? -1.0 : 1.0);
  const double H = std::acos(cosH);
  const double sinH = std::sin(H);
  const double weight = a * H + b * sinH;
  // Polar night has zero weight and would divide by zero below; the negated test also catches a
  // NaN.
  if (!(weight > 0.0)) return 0.0;
  // The mean is weighted by the cosine itself: the integral of (a + b cos h)^2 from 0 to H over
  // that of a + b cos h. At the equator on an equinox a = 0, b = 1 and H = pi / 2, which gives pi
  // / 4.
  return (a * a * H + 2.0 * a * b * sinH + b * b * (0.5 * H + 0.25 * std::sin(2.0 * H))) / weight;
}

}  // namespace insol
