// The values that neighbouring points share, found once.
#include "kernel/point_caches.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/decimal_text.hpp"
#include "insol/error.hpp"
#include "insol/insolation.hpp"

namespace insol {
namespace {

// The bits of a number that is not NaN, as an integer in the order of the numbers' values.
std::uint64_t orderedBits(double value) {
  const std::uint64_t bits = bitsOf(value);
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Whether the epochs kept are many, and travel back and forth over the range they span more
// than a few times (rather than in order, or repeating a few values).
bool jumpsBackAndForth(const std::vector<double>& epochs) {
  if (epochs.size() < 32) return false;
  double travel = 0.0;
  for (std::size_t k = 1; k < epochs.size(); ++k)
    travel += std::fabs(epochs[k] - epochs[k - 1]);
  const auto [low, high] = std::minmax_element(epochs.begin(), epochs.end());
  return travel > 4.0 * (*high - *low);
}

}  // namespace

double finite(RequestField field, double value) {
  if (!std::isfinite(value)) {
    throw RequestError(field, "expected finite numbers, got " + shortestText(value));
  }
  return value;
}

std::size_t Orbits::windowFrom(Strided epochs, std::size_t i, std::size_t last) {
  const std::size_t n = std::min(windowPoints, last - i);
  windowStart_ = i;
  findInOrder(epochs.from(i), n);
  return i + n;
}

void Orbits::findInOrder(Strided epochs, std::size_t n) {
  epochs_.clear();
  orbits_.clear();
  pointOrbit_.clear();
  if (epochs.step == 0 || n < 64 || points_.options.orbit.kind() != OrbitSource::Kind::series)
    return;
  // The points' epochs, each seen lately left out (a few epochs again and again are the
  // cache's), and then how far they travel against the range they span.
  seen_.fill(~std::uint64_t{0});  // a NaN, never kept
  for (std::size_t k = 0; k < n; ++k) {
    const double kyr = epochs[k];
    std::uint64_t& slot = seen_[slotOf<10>(bitsOf(kyr))];
    if (slot == bitsOf(kyr)) continue;
    slot = bitsOf(kyr);
    if (std::isfinite(kyr)) epochs_.push_back(kyr);  // the others throw in their turn
  }
  if (!jumpsBackAndForth(epochs_)) return;
  // The points in the order of their epochs' values, those of equal bits side by side.
  byEpoch_.clear();
  for (std::size_t k = 0; k < n; ++k) {
    if (std::isfinite(epochs[k]))
      byEpoch_.emplace_back(orderedBits(epochs[k]), static_cast<std::uint32_t>(k));
  }
  std::sort(byEpoch_.begin(), byEpoch_.end());
  pointOrbit_.assign(n, notFound);
  // Each distinct epoch's orbit once, up to the first epoch that throws: that one throws again
  // at its point, in the points' order.
  for (std::size_t g = 0; g < byEpoch_.size();) {
    const Epoch epoch = Epoch::fromKyr(epochs[byEpoch_[g].second]);
    if (points_.outside == OutsideRange::refused && !points_.options.orbit.covers(epoch)) break;
    try {
      orbits_.push_back(points_.options.orbit.at(epoch, points_.outside));
    } catch (const RequestError&) {
      break;
    }
    const auto orbit = static_cast<std::uint32_t>(orbits_.size() - 1);
    const std::uint64_t bits = byEpoch_[g].first;
    for (; g < byEpoch_.size() && byEpoch_[g].first == bits; ++g)
      pointOrbit_[byEpoch_[g].second] = orbit;
  }
}

void DailyRows::row(std::size_t i, const double* lat, std::ptrdiff_t latStride, std::size_t n,
                    double tls, double kyr, double* insolation, std::ptrdiff_t insolationStride,
                    double* dayLength, std::ptrdiff_t dayLengthStride) {
  const OrbitalElements& orbit = orbits_.inWindow(i, kyr);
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
  std::size_t windowEnd = 0;  // the rows serve call after call: the windows are this call's
  for (std::size_t i = 0; i < n;) {
    if (i >= windowEnd) windowEnd = rows.windowFrom(kyr, i, n);
    std::size_t end = oneRow ? n : i + 1;
    const std::uint64_t epochBits = bitsOf(kyr[i]);
    const std::uint64_t longitudeBits = bitsOf(tls[i]);
    while (end < n && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
      ++end;
    const auto at = static_cast<std::ptrdiff_t>(i);
    rows.row(i, lat.data + at * lat.step, lat.step, end - i, tls[i], kyr[i],
             insolation + at * insolationStep, insolationStep, dayLength + at * dayLengthStep,
             dayLengthStep);
    i = end;
  }
}

}  // namespace insol
