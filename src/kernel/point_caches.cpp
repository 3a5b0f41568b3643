// The values that points share, found once.
#include "kernel/point_caches.hpp"

#include <cstring>

#include "insol/insolation.hpp"

namespace insol {

void DailyRows::row(const double* lat, std::ptrdiff_t latStride, std::size_t n, double tls,
                    double kyr, double* insolation, std::ptrdiff_t insolationStride,
                    double* dayLength, std::ptrdiff_t dayLengthStride) {
  const OrbitalElements& orbit = orbits_.at(kyr);
  const SunPosition sun = suns_.get(bitsOf(kyr), bitsOf(tls), [&] {
    return sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                       finite(RequestField::longitudes, tls), degreesToRadians, K_);
  });
  const bool sameRow =
      n == circles_.size() && ((lat == rowLatitudes_ && latStride == rowStride_) ||
                               (latStride == 1 && rowStride_ == 1 &&
                                std::memcmp(rowLatitudes_, lat, n * sizeof(double)) == 0));
  if (!sameRow) {
    circles_.clear();
    for (std::size_t k = 0; k < n; ++k) {
      const double PHI = lat[static_cast<std::ptrdiff_t>(k) * latStride];
      circles_.push_back(circleCache_.get(bitsOf(PHI), 0, [&] {
        return latitudeCircle(Latitude(PHI).degrees(), degreesToRadians);
      }));
    }
  }
  rowLatitudes_ = lat;
  rowStride_ = latStride;
  if (!sameRow) columns_.assign(circles_);
  if (insolationStride == 1 && dayLengthStride == 1) {
    return dailyInsolationColumns(sun, columns_, pi, angleTolerance, path_, fast_, insolation,
                                  dayLength);
  }
  insolation_.resize(n);
  dayLength_.resize(n);
  dailyInsolationColumns(sun, columns_, pi, angleTolerance, path_, fast_, insolation_.data(),
                         dayLength_.data());
  for (std::size_t k = 0; k < n; ++k) {
    insolation[static_cast<std::ptrdiff_t>(k) * insolationStride] = insolation_[k];
    dayLength[static_cast<std::ptrdiff_t>(k) * dayLengthStride] = dayLength_[k];
  }
}

void dailyRun(DailyRows& rows, Strided lat, Strided tls, Strided kyr, std::size_t n,
              double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
              std::ptrdiff_t dayLengthStep) {
  const bool oneRow = tls.step == 0 && kyr.step == 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t end = oneRow ? n : i + 1;
    const std::uint64_t epochBits = bitsOf(kyr[i]);
    const std::uint64_t longitudeBits = bitsOf(tls[i]);
    while (end < n && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
      ++end;
    const auto at = static_cast<std::ptrdiff_t>(i);
    rows.row(lat.data + at * lat.step, lat.step, end - i, tls[i], kyr[i],
             insolation + at * insolationStep, insolationStep, dayLength + at * dayLengthStep,
             dayLengthStep);
    i = end;
  }
}

}  // namespace insol
