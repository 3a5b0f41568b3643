// The computations of the point quantities, one function each, over a part of the points, and
// what the calls of computePoints check before they run one.
#pragma once

#include <cstddef>

#include "insol/orbit_source.hpp"
#include "insol/points.hpp"
#include "kernel/point_caches.hpp"

namespace insol {

// The computation of points `first` to `last` (excluded) of one quantity: reads p.in, writes
// p.out (p.width values a point), throws RequestError at the first point that breaks a rule.
using PointCompute = void (*)(const Points& p, std::size_t first, std::size_t last);

// The computation of `quantity`, one of the enumerators (as pointQuantityInfo checks).
PointCompute pointCompute(PointQuantity quantity);

// Points per part: about a millisecond of work, so that the parts spread evenly over the threads
// and a stop waits for one part at most (a caloric point takes some 12 to 20 microseconds).
std::size_t grainOf(PointQuantity quantity);

// What the points of `quantity` share per call (PointTables).
SharedPerCall sharedPerCall(PointQuantity quantity, bool fast);

// The checks and the computation that both forms of computePoints share.
struct PointWork {
  const PointQuantityInfo& info;
  PointCompute compute;
  OutsideRange outside;
};

}  // namespace insol
