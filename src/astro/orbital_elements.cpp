/*
 * Sums sine and cosine series at an epoch and turns the sums into eccentricity, obliquity and
 * longitude of perihelion. The one-epoch and many-epoch forms accumulate separately, then both
 * finish in elementsFromSums. A change to the arithmetic or term order of one loop must be
 * repeated in the other, or their scalar results stop agreeing to the bit. seriesGiveOrbits
 * evaluates no epoch: it bounds the same sums from the tables alone.
 */
#include "astro/orbital_elements.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "astro/longitude_reduction.hpp"
#include "common/constants.hpp"
#include "common/vector_path.hpp"

namespace insol {

double seriesPerihelionAngle(double S, double C) {
  // The negated test also sends a NaN C here, where S alone picks the axis; it keeps the division
  // below away from a zero or tiny C.
  if (!(std::fabs(C) > axisThreshold)) {
    if (S < 0.0) return 1.5 * pi;
    if (S > 0.0) return 0.5 * pi;
    if (S == 0.0) return 0.0;
    return std::numeric_limits<double>::quiet_NaN();  // a NaN sum flows on
  }
  // atan covers only the half turn around zero, so the signs restore the quadrant: S = 1, C = -1
  // gives -pi/4 + pi = 3 pi/4, and S = -1, C = 1 gives 2 pi - pi/4 = 7 pi/4.
  const double a = std::atan(S / C);
  if (C < 0.0) return a + pi;
  if (S < 0.0) return (pi + pi) + a;
  return a;
}

OrbitalElements::OrbitalElements() noexcept
    : OrbitalElements(Eccentricity(0.0), Obliquity(0.0), PerihelionLongitude(0.0)) {}

// The sines are taken once here from the angles in degrees. The longitude plus 180 is not reduced:
// 270 is stored as 450.
OrbitalElements::OrbitalElements(Eccentricity eccentricity, Obliquity obliquity,
                                 PerihelionLongitude perihelionLongitude) noexcept
    : eccentricity_(eccentricity.value),
      perihelionLongitude_(perihelionLongitude.degrees),
      precessionParameter_(std::sin(degreesToRadians * perihelionLongitude.degrees) *
                           eccentricity.value),
      obliquity_(obliquity.degrees),
      sinObliquity_(std::sin(degreesToRadians * obliquity.degrees)),
      perihelionPlus180_(perihelionLongitude.degrees + halfTurn) {}

OrbitalElements computeOrbitalElements(const CoefficientTables& tables, double t) noexcept {
  return computeSeriesElements(tables, t).elements;
}

namespace {

// The elements from the series' sums: S and C of the eccentricity terms, P of the precession
// (from t times its linear rate), O of the obliquity (from its constant).
SeriesElements elementsFromSums(double S, double C, double P, double O) noexcept {
  // S and C are the rectangular parts of one vector: its length is the eccentricity, its direction
  // the series angle.
  const double eccentricity = std::sqrt(S * S + C * C);
  const double seriesAngleDegrees = seriesPerihelionAngle(S, C) / degreesToRadians;
  const double precessionAngle = (P / arcsecondsPerDegree) + precessionConstant;
  // With P = 3600 and a series angle of 90 degrees this is 1 + 3.392506 + 90 = 94.392506.
  const double unreduced = precessionAngle + seriesAngleDegrees;
  const double x = reducePerihelionLongitude(unreduced);
  return {OrbitalElements(Eccentricity(eccentricity), Obliquity(O), PerihelionLongitude(x)),
          unreduced};
}

}  // namespace

SeriesElements computeSeriesElements(const CoefficientTables& tables, double t) noexcept {
  double S = 0.0;
  double C = 0.0;
  for (const SeriesTerm& term : tables.eccentricityTerms) {
    const double theta = (term.rate * t) + term.phase;
    S = S + term.amplitude * std::sin(theta);
    C = C + term.amplitude * std::cos(theta);
  }
  double P = t * linearPrecessionRate;
  for (const SeriesTerm& term : tables.precessionTerms) {
    const double theta = (term.rate * t) + term.phase;
    P = P + term.amplitude * std::sin(theta);
  }
  double O = obliquityConstant;
  for (const SeriesTerm& term : tables.obliquityTerms) {
    const double theta = (term.rate * t) + term.phase;
    // The amplitude is divided before the multiplication; regrouping could change the last bits.
    O = O + std::cos(theta) * (term.amplitude / arcsecondsPerDegree);
  }
  return elementsFromSums(S, C, P, O);
}

void computeSeriesElements(const CoefficientTables& tables, const double* t, std::size_t n,
                           VectorPath path, SeriesElements* out) {
  // P needs no starting value because it is assigned before its terms are added. theta, sine and
  // cosine are scratch, overwritten by each term.
  std::vector<double> S(n, 0.0), C(n, 0.0), P(n), O(n, obliquityConstant);
  std::vector<double> theta(n), sine(n), cosine(n);
  const auto angles = [&](const SeriesTerm& term) {
    for (std::size_t i = 0; i < n; ++i)
      theta[i] = (term.rate * t[i]) + term.phase;
  };
  // Terms run outside and epochs inside, yet each epoch still receives its terms in table order.
  for (const SeriesTerm& term : tables.eccentricityTerms) {
    angles(term);
    sines(path, theta.data(), sine.data(), n);
    cosines(path, theta.data(), cosine.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      S[i] = S[i] + term.amplitude * sine[i];
      C[i] = C[i] + term.amplitude * cosine[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    P[i] = t[i] * linearPrecessionRate;
  for (const SeriesTerm& term : tables.precessionTerms) {
    angles(term);
    sines(path, theta.data(), sine.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      P[i] = P[i] + term.amplitude * sine[i];
  }
  for (const SeriesTerm& term : tables.obliquityTerms) {
    angles(term);
    cosines(path, theta.data(), cosine.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      O[i] = O[i] + cosine[i] * (term.amplitude / arcsecondsPerDegree);
  }
  for (std::size_t i = 0; i < n; ++i)
    out[i] = elementsFromSums(S[i], C[i], P[i], O[i]);
}

bool seriesGiveOrbits(const CoefficientTables& tables, double mostYears) noexcept {
  // Sums of |amplitude|; false for a term that is not finite or whose angle would overflow.
  const auto bound = [mostYears](const auto& terms, double& sum) {
    sum = 0.0;
    for (const SeriesTerm& term : terms) {
      // The last test bounds |rate * t + phase| for every |t| up to mostYears, and also fails for
      // a NaN or infinite rate.
      if (!std::isfinite(term.amplitude) || !std::isfinite(term.phase) ||
          !std::isfinite(std::fabs(term.rate) * mostYears + std::fabs(term.phase))) {
        return false;
      }
      sum += std::fabs(term.amplitude);
    }
    // Finite amplitudes can still overflow together, as two of 1e308 do.
    return std::isfinite(sum);
  };
  double eccentricity = 0.0;
  double obliquity = 0.0;
  double precession = 0.0;
  if (!bound(tables.eccentricityTerms, eccentricity) || !bound(tables.obliquityTerms, obliquity) ||
      !bound(tables.precessionTerms, precession) ||
      !std::isfinite(mostYears * linearPrecessionRate + precession)) {
    return false;
  }
  const double swing = obliquity / arcsecondsPerDegree;
  // Each term adds a vector no longer than its |amplitude|, so their sum bounds the eccentricity.
  // The lower obliquity limit binds first, allowing a swing of about 22.32 degrees against 65.68
  // above.
  return eccentricity < 0.99 && obliquityConstant - swing >= 1.0 &&
         obliquityConstant + swing <= 89.0;
}

}  // namespace insol
