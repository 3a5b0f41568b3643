// The values that points share, found once.
#include "kernel/point_caches.hpp"

#include <cstring>

#include "insol/insolation.hpp"

namespace insol {

// Computes the daily insolation and day length of many points, reusing what neighbours share.
// dailyRun splits the points into runs of equal epoch and longitude; a run goes to DailyRows::row,
// which finds the Sun once for all its latitudes, while in the fast mode lone points are gathered
// into batches for DailyRows::singles. A DailyRows object keeps its caches and a pointer to the
// last row's latitudes between calls, so that memory must stay readable and unchanged until the
// next row.
void DailyRows::row(const double* lat, std::ptrdiff_t latStride, std::size_t n, double tls,
                    double kyr, double* insolation, std::ptrdiff_t insolationStride,
                    double* dayLength, std::ptrdiff_t dayLengthStride) {
  const OrbitalElements& orbit = orbits_.at(kyr);
  // Keyed by the bits of epoch and longitude; the check that the longitude is finite runs only
  // when the Sun has to be computed.
  const SunPosition sun = suns_.get(bitsOf(kyr), bitsOf(tls), [&] {
    return sunPosition(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(),
                       finite(RequestField::longitudes, tls), degreesToRadians, K_);
  });
  // rowStride_ starts at 0, so the null rowLatitudes_ of a new object never reaches memcmp.
  // Comparing bytes treats 0.0 and -0.0 as different, which only costs a recomputation.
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
  // Set after the comparison, which needs the old pointer, and for an equal row too, so that the
  // next call compares with the latest row's memory.
  rowLatitudes_ = lat;
  rowStride_ = latStride;
  if (!sameRow) columns_.assign(circles_);
  if (insolationStride == 1 && dayLengthStride == 1) {
    return dailyInsolationColumns(sun, columns_, pi, angleTolerance, path_, fast_, insolation,
                                  dayLength);
  }
  // The kernel writes contiguous results, so other strides go through scratch vectors: with a
  // stride of 3, result 2 lands at index 6.
  insolation_.resize(n);
  dayLength_.resize(n);
  dailyInsolationColumns(sun, columns_, pi, angleTolerance, path_, fast_, insolation_.data(),
                         dayLength_.data());
  for (std::size_t k = 0; k < n; ++k) {
    insolation[static_cast<std::ptrdiff_t>(k) * insolationStride] = insolation_[k];
    dayLength[static_cast<std::ptrdiff_t>(k) * dayLengthStride] = dayLength_[k];
  }
}

void DailyRows::singles(Strided lat, Strided tls, Strided kyr, std::size_t first, std::size_t count,
                        double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
                        std::ptrdiff_t dayLengthStep) {
  for (std::vector<double>& values : single_)
    values.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const OrbitalElements& orbit = orbits_.at(kyr[first + k]);
    single_[0][k] = orbit.eccentricity();
    single_[1][k] = orbit.perihelionPlus180();
    single_[2][k] = orbit.sinObliquity();
    single_[3][k] = finite(RequestField::longitudes, tls[first + k]);
    single_[4][k] = Latitude(lat[first + k]).degrees();
  }
  insolation_.resize(count);
  dayLength_.resize(count);
  specials_.resize(count);
  const PointDayInputs in{single_[0].data(),
                          single_[1].data(),
                          single_[2].data(),
                          single_[3].data(),
                          single_[4].data(),
                          degreesToRadians,
                          K_,
                          pi,
                          fullDayHours,
                          angleTolerance,
                          quarterTurn};
  const std::size_t special =
      pointDays(path_, in, count, insolation_.data(), dayLength_.data(), specials_.data());
  // The first `special` entries of specials_ index into this batch; the scalar formula computes
  // those points again and overwrites their results.
  for (std::size_t j = 0; j < special; ++j) {
    const std::size_t k = specials_[j];
    const DayInsolation day =
        dailyInsolation(single_[0][k], single_[1][k], single_[2][k], single_[3][k], single_[4][k],
                        degreesToRadians, pi, angleTolerance, K_);
    insolation_[k] = day.insolation;
    dayLength_[k] = day.dayLength;
  }
  for (std::size_t k = 0; k < count; ++k) {
    // The scratch counts from 0 within the batch, the output pointers from the start of the whole
    // arrays.
    const auto at = static_cast<std::ptrdiff_t>(first + k);
    insolation[at * insolationStep] = insolation_[k];
    dayLength[at * dayLengthStep] = dayLength_[k];
  }
}

void dailyRun(DailyRows& rows, Strided lat, Strided tls, Strided kyr, std::size_t n,
              double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
              std::ptrdiff_t dayLengthStep) {
  // A step of 0 repeats one value, so all the points form one run without a comparison.
  const bool oneRow = tls.step == 0 && kyr.step == 0;
  constexpr std::size_t mostSingles = 256;
  std::size_t singles = 0;  // points before i, each a row of its own, not yet computed
  const auto computeSingles = [&](std::size_t end) {
    if (singles > 0) {
      rows.singles(lat, tls, kyr, end - singles, singles, insolation, insolationStep, dayLength,
                   dayLengthStep);
    }
    singles = 0;
  };
  for (std::size_t i = 0; i < n;) {
    std::size_t end = oneRow ? n : i + 1;
    const std::uint64_t epochBits = bitsOf(kyr[i]);
    const std::uint64_t longitudeBits = bitsOf(tls[i]);
    while (end < n && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
      ++end;
    if (end == i + 1 && rows.takesSingles()) {
      if (++singles == mostSingles) computeSingles(end);
      i = end;
      continue;
    }
    // Flushes the waiting lone points first, which keeps the order of the points. With epochs a a
    // b c c at one longitude, row takes 0-1, point 2 waits, and singles computes it before row
    // takes 3-4.
    computeSingles(i);
    const auto at = static_cast<std::ptrdiff_t>(i);
    rows.row(lat.data + at * lat.step, lat.step, end - i, tls[i], kyr[i],
             insolation + at * insolationStep, insolationStep, dayLength + at * dayLengthStep,
             dayLengthStep);
    i = end;
  }
  computeSingles(n);
}

}  // namespace insol
