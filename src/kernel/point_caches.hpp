// The values that points share, found once: the orbit and the year of each epoch and the Sun at
// each UTC instant (from the call's tables), and the Sun's and the latitudes' parts of the daily
// insolation among neighbouring points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/constants.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/orbit_source.hpp"
#include "insol/points.hpp"
#include "kernel/point_tables.hpp"
#include "kernel/strided_walk.hpp"
#include "kernel/value_cache.hpp"
#include "solar/daily_insolation.hpp"

namespace insol {

// What every computation of a part of the points takes.
struct Points {
  const PointOptions& options;
  OutsideRange outside;
  const std::vector<const double*>& in;
  const std::vector<double*>& out;
  std::size_t width;
  const PointTables& tables;  // the call's
};

// The orbit of each epoch: the call's table's (PointTables), else found once among neighbouring
// points.
class Orbits {
 public:
  explicit Orbits(const Points& points) : points_(points) {}

  // The orbit at `kyr` (RequestError where the epoch breaks a rule).
  const OrbitalElements& at(double kyr) {
    const std::uint64_t bits = bitsOf(kyr);
    if (last_ != nullptr && bits == lastBits_) return *last_;
    const OrbitalElements* orbit = points_.tables.orbit(kyr);
    if (orbit == nullptr) {
      orbit = &cache_.get(bits, 0, [&] { return orbitOf(points_.options, points_.outside, kyr); });
    }
    last_ = orbit;
    lastBits_ = bits;
    return *orbit;
  }

 private:
  const Points& points_;
  Cache<OrbitalElements, 256> cache_;
  const OrbitalElements* last_ = nullptr;  // the orbit found last, of the epoch of lastBits_
  std::uint64_t lastBits_ = 0;
};

// The year of each epoch, likewise.
class Years {
 public:
  explicit Years(const Points& points) : points_(points), orbits_(points) {}

  // The year at `kyr`, as Orbits::at.
  const OrbitYear& at(double kyr) {
    if (const OrbitYear* year = points_.tables.year(kyr)) return *year;
    return cache_.get(bitsOf(kyr), 0,
                      [&] { return yearOf(orbits_.at(kyr), points_.options.solarConstant); });
  }

 private:
  const Points& points_;
  Orbits orbits_;
  Cache<OrbitYear, 256> cache_;
};

// The Sun at each UTC instant: the call's table's, else computed at its point.
class UtcInstants {
 public:
  explicit UtcInstants(const Points& points) : points_(points), orbits_(points) {}

  // The instant of these inputs (RequestError where one breaks a rule, in utcInstantOf's order).
  const UtcInstant& at(double month, double day, double utcHours, double kyr) {
    const std::array<std::uint64_t, 4> key{bitsOf(month), bitsOf(day), bitsOf(utcHours),
                                           bitsOf(kyr)};
    if (found_ && key == lastKey_) return last_;
    const UtcInstant* instant = points_.tables.instant(month, day, utcHours, kyr);
    found_ = false;  // until the instant is found
    last_ = instant != nullptr ? *instant
                               : utcInstantOf(points_.options, month, day, utcHours, kyr,
                                              [&](double epoch) -> const OrbitalElements& {
                                                return orbits_.at(epoch);
                                              });
    found_ = true;
    lastKey_ = key;
    return last_;
  }

 private:
  const Points& points_;
  Orbits orbits_;
  bool found_ = false;  // whether last_ is the instant of lastKey_
  std::array<std::uint64_t, 4> lastKey_{};
  UtcInstant last_;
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

  // The row of `n` points whose epoch is `kyr`.
  void row(const double* lat, std::ptrdiff_t latStride, std::size_t n, double tls, double kyr,
           double* insolation, std::ptrdiff_t insolationStride, double* dayLength,
           std::ptrdiff_t dayLengthStride);

  // Whether points that share neither epoch nor longitude with their neighbours go through
  // singles(): in the fast mode, where the CPU has vector lanes.
  bool takesSingles() const { return fast_ && path_ != VectorPath::scalar; }

  // The points `first` to `first + count` of the arrays, each a row of its own, computed in the
  // fast mode's lanes (pointDays), each checked as row() checks it, in their order.
  void singles(Strided lat, Strided tls, Strided kyr, std::size_t first, std::size_t count,
               double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
               std::ptrdiff_t dayLengthStep);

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
  // The inputs of singles(): eccentricity, perihelion + 180, sine of the obliquity, true
  // longitude, latitude; and the indices of its special cases.
  std::array<std::vector<double>, 5> single_;
  std::vector<std::uint32_t> specials_;
};

// `n` points of the daily insolation: consecutive points of the same epoch and longitude (the
// callers put the latitudes last) go through the row kernel together.
void dailyRun(DailyRows& rows, Strided lat, Strided tls, Strided kyr, std::size_t n,
              double* insolation, std::ptrdiff_t insolationStep, double* dayLength,
              std::ptrdiff_t dayLengthStep);

}  // namespace insol
