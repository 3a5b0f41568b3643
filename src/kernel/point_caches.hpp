// The values that neighbouring points share, found once: the orbit and the year of each epoch,
// and the Sun's and the latitudes' parts of the daily insolation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/constants.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/orbit_source.hpp"
#include "insol/points.hpp"
#include "kernel/strided_walk.hpp"
#include "kernel/value_cache.hpp"
#include "solar/daily_insolation.hpp"

namespace insol {

// `value`, when finite; else RequestError naming `field`.
double finite(RequestField field, double value);

// What every computation of a part of the points takes.
struct Points {
  const PointOptions& options;
  OutsideRange outside;
  const std::vector<const double*>& in;
  const std::vector<double*>& out;
  std::size_t width;
};

// The orbit of each epoch, once per distinct epoch among neighbouring points.
//
// Epochs that jump back and forth from point to point (random points, or the epochs of a grid's
// innermost dimension) have their orbits found first, a window of points at a time, once per
// distinct epoch and in the order of their values: the angles of the series' terms then change
// little from one orbit to the next, and the C library's sines and cosines take the same branches
// as the time before, which makes them about 1.3 times as fast. The values are the same in any
// order: each orbit is the same function of its epoch.
class Orbits {
 public:
  explicit Orbits(const Points& points) : points_(points) {}

  // The orbit at `kyr`, found once for repeated epochs.
  const OrbitalElements& at(double kyr) {
    return cache_.get(bitsOf(kyr), 0, [&] {
      return points_.options.orbit.at(Epoch::fromKyr(finite(RequestField::epochs, kyr)),
                                      points_.outside);
    });
  }

  // The orbit of point i of `epochs`, the points from i to `last` coming next in this order.
  const OrbitalElements& atPoint(const double* epochs, std::size_t i, std::size_t last) {
    window({epochs, 1}, i, last);
    return inWindow(i, epochs[i]);
  }

  // Before point i of `epochs`, the points from i to `last` coming next in this order: at the
  // start of each window of points, its orbits found in order (windowFrom).
  void window(Strided epochs, std::size_t i, std::size_t last) {
    if (i >= windowEnd_) windowEnd_ = windowFrom(epochs, i, last);
  }

  // The orbits of the window of points of `epochs` that starts at point i (at most windowPoints,
  // up to `last`), found in order (findInOrder); the end of the window.
  std::size_t windowFrom(Strided epochs, std::size_t i, std::size_t last);

  // The orbit of point i of the window opened last, whose epoch is `kyr`: the one found in order
  // for it, if any, else at(kyr) (which throws where the epoch does).
  const OrbitalElements& inWindow(std::size_t i, double kyr) {
    const std::size_t k = i - windowStart_;  // beyond the window when i is before it
    if (k < pointOrbit_.size() && pointOrbit_[k] != notFound) return orbits_[pointOrbit_[k]];
    return at(kyr);
  }

 private:
  // The most points of a window: its orbits take at most about a megabyte.
  static constexpr std::size_t windowPoints = 16384;
  static constexpr std::uint32_t notFound = ~std::uint32_t{0};

  // The orbits of the epochs of `n` points, in the order of their values, when they jump back and
  // forth (else nothing), and the orbit of each point; the orbits found before are forgotten.
  void findInOrder(Strided epochs, std::size_t n);

  const Points& points_;
  Cache<OrbitalElements, 256> cache_;
  std::size_t windowStart_ = 0;
  std::size_t windowEnd_ = 0;
  std::vector<double> epochs_;  // the epochs kept to weigh how they travel
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byEpoch_;  // (orderedBits, point)
  std::vector<OrbitalElements> orbits_;                           // in the order of the epochs
  std::vector<std::uint32_t> pointOrbit_;      // each point's orbit in orbits_, or notFound
  std::array<std::uint64_t, 1 << 10> seen_{};  // the bits of epochs seen lately, by slotOf<10>
};

// The year of each epoch, likewise.
class Years {
 public:
  explicit Years(const Points& points) : points_(points), orbits_(points) {}
  // The year of point i of `epochs`, as Orbits::atPoint.
  const OrbitYear& atPoint(const double* epochs, std::size_t i, std::size_t last) {
    orbits_.window({epochs, 1}, i, last);
    const double kyr = epochs[i];
    return cache_.get(bitsOf(kyr), 0, [&] {
      return OrbitYear(orbits_.inWindow(i, kyr), points_.options.solarConstant);
    });
  }

 private:
  const Points& points_;
  Orbits orbits_;
  Cache<OrbitYear, 256> cache_;
};

// The daily insolation of rows of points that share an epoch and a true longitude, each row's
// latitudes read through a stride and its results written through strides. The latitudes of a
// row are often those of the row before (the same values, or the same memory), and then so are
// their parts.
class DailyRows {
 public:
  explicit DailyRows(const Points& points)
      : K_(points.options.solarConstant / pi),
        path_(widestVectorPath()),
        fast_(points.options.fast),
        orbits_(points) {}

  std::size_t windowFrom(Strided epochs, std::size_t i, std::size_t last) {
    return orbits_.windowFrom(epochs, i, last);
  }

  // The row of `n` points from point i of the window opened last (windowFrom), whose epoch is
  // `kyr`.
  void row(std::size_t i, const double* lat, std::ptrdiff_t latStride, std::size_t n, double tls,
           double kyr, double* insolation, std::ptrdiff_t insolationStride, double* dayLength,
           std::ptrdiff_t dayLengthStride);

 private:
  double K_;
  VectorPath path_;  // the lanes of the rows
  bool fast_;        // the fast mode's inverse cosines
  Orbits orbits_;
  Cache<SunPosition, 8192> suns_;
  Cache<LatitudeCircle, 2048> circleCache_;
  std::vector<LatitudeCircle> circles_;
  const double* rowLatitudes_ = nullptr;  // the latitudes of the row before, circles_.size()
  std::ptrdiff_t rowStride_ = 0;
  LatitudeColumns columns_;                     // circles_ as columns
  std::vector<double> insolation_, dayLength_;  // a row, for results of other strides
};

// `n` points of the daily insolation: consecutive points of the same epoch and longitude (the
// callers put the latitudes last) go through the row kernel together.
void dailyRun(DailyRows& rows, Strided lat, Strided tls, Strided kyr, std::size_t n,
              double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
              std::ptrdiff_t dayLengthStep);

}  // namespace insol
