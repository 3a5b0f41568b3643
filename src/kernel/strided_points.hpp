// computePoints over arrays held through strides, in parts on the computing threads: the daily
// insolation read and written in place, any other quantity gathered and scattered in blocks.
#pragma once

#include <cstddef>
#include <vector>

#include "insol/points.hpp"
#include "kernel/point_quantities.hpp"
#include "kernel/point_tables.hpp"

namespace insol {

// What a strided call shares with its parts: the shape, the order of its walk and every array's
// strides (the inputs' first, then the outputs').
struct StridedCall {
  const std::vector<std::size_t>& shape;
  std::vector<std::size_t> order;
  std::vector<const std::vector<std::ptrdiff_t>*> strides;
  const std::vector<StridedInput>& inputs;
  const std::vector<StridedOutput>& outputs;
  std::size_t count;
  unsigned threads;
};

// The daily insolation, read and written in place, run by run; each computing thread keeps its
// rows from part to part.
void computeDailyInPlace(const StridedCall& call, const PointOptions& options,
                         const PointWork& work, const PointTables& tables);

// Any other quantity: gathered, computed and scattered in blocks.
void computeGathered(const StridedCall& call, PointQuantity quantity, const PointOptions& options,
                     const PointWork& work, const PointTables& tables);

}  // namespace insol
