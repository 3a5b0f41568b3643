// The orbits of many epochs of one source at once, the series' sines and cosines of all of them
// taken together along a vector path (the fast mode's orbits of a call's distinct epochs).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/vector_path.hpp"
#include "insol/orbit_source.hpp"

namespace insol {

/// source.at(Epoch::fromKyr(kyr[i]), outside) for each i, or none where at() would throw (no
/// source, an epoch that is NaN or refused outside the range, elements that describe no orbit);
/// the series' epochs computed together by computeSeriesElements along `path`, so that with
/// VectorPath::scalar each value is at()'s to the bit. Orbit tables and fixed elements are at()'s.
std::vector<std::optional<OrbitalElements>> orbitsAt(const OrbitSource& source,
                                                     std::span<const double> kyr,
                                                     OutsideRange outside, VectorPath path);

}  // namespace insol
