// The walk over the points of arrays held through strides, as numpy broadcasts them: the order
// of the dimensions, and the runs of points along the innermost one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "insol/points.hpp"

namespace insol {

// The points of an array read through strides: the first value and the step between values.
struct Strided {
  const double* data;
  std::ptrdiff_t step;
  double operator[](std::size_t i) const { return data[static_cast<std::ptrdiff_t>(i) * step]; }
  // The points from point i on.
  Strided from(std::size_t i) const { return {&data[static_cast<std::ptrdiff_t>(i) * step], step}; }
};

// The points of a strided shape in the order they are computed: the dimensions `order`, the
// last fastest, taken in runs along the last one, with the offset of each array at the start of
// the current run kept as the walk goes on.
class StridedWalk {
 public:
  // The walk from point `first` (counted in the walk's order) on; `shape`, `order` and `strides`
  // (each array's, along every dimension of the shape) outlive it.
  StridedWalk(const std::vector<std::size_t>& shape, const std::vector<std::size_t>& order,
              const std::vector<const std::vector<std::ptrdiff_t>*>& strides, std::size_t first);

  // The points left in the current run, at most `most`.
  std::size_t run(std::size_t most) const {
    if (order_.empty()) return std::min<std::size_t>(most, 1);
    return std::min(most, shape_[order_.back()] - index_.back());
  }
  std::ptrdiff_t offset(std::size_t array) const { return offsets_[array]; }
  std::ptrdiff_t stride(std::size_t array) const {
    return order_.empty() ? 0 : (*strides_[array])[order_.back()];
  }

  // Moves on by `points` along the current run, and to the next run at its end.
  void advance(std::size_t points);

 private:
  const std::vector<std::size_t>& shape_;
  const std::vector<std::size_t>& order_;
  const std::vector<const std::vector<std::ptrdiff_t>*>& strides_;
  std::vector<std::size_t> index_;
  std::vector<std::ptrdiff_t> offsets_;
};

// The order of the dimensions of `shape` for a walk: those along which only the first input
// varies last, when `latitudeFirst` (the first input is a latitude); else as they are.
std::vector<std::size_t> walkOrder(const std::vector<std::size_t>& shape,
                                   const std::vector<StridedInput>& inputs, bool latitudeFirst);

}  // namespace insol
