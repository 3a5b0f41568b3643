// The walk over the points of arrays held through strides.
#include "kernel/strided_walk.hpp"

#include <algorithm>

namespace insol {

// Splits `first` into mixed-radix digits, innermost dimension first: with shape {2, 3} in plain
// order, point 4 gets index {1, 1}, and strides {3, 1} give offset 4. Every length must be
// nonzero, since `first` is divided by each.
StridedWalk::StridedWalk(const std::vector<std::size_t>& shape,
                         const std::vector<std::size_t>& order,
                         const std::vector<const std::vector<std::ptrdiff_t>*>& strides,
                         std::size_t first)
    : shape_(shape),
      order_(order),
      strides_(strides),
      index_(order.size(), 0),
      offsets_(strides.size(), 0) {
  // The place of point `first`: its index along each dimension, the last fastest.
  for (std::size_t d = order_.size(); d-- > 0;) {
    const std::size_t length = shape_[order_[d]];
    index_[d] = first % length;
    first /= length;
    for (std::size_t a = 0; a < strides_.size(); ++a)
      offsets_[a] += static_cast<std::ptrdiff_t>(index_[d]) * (*strides_[a])[order_[d]];
  }
}

// `points` must not exceed what run() returns: the carry below tests for equality with the length,
// so an overshoot would never wrap.
void StridedWalk::advance(std::size_t points) {
  if (order_.empty()) return;
  const std::size_t last = order_.size() - 1;
  for (std::size_t a = 0; a < strides_.size(); ++a)
    offsets_[a] += static_cast<std::ptrdiff_t>(points) * (*strides_[a])[order_[last]];
  index_[last] += points;
  // The outermost index is never wrapped, so the caller has to count the points to know when to
  // stop.
  for (std::size_t d = last; index_[d] == shape_[order_[d]] && d > 0; --d) {
    for (std::size_t a = 0; a < strides_.size(); ++a) {
      // Here index_[d] equals the full length, so this rewinds the whole dimension before stepping
      // the outer one: with length 3 and strides {10, 1}, offset 3 becomes 0, then 10.
      offsets_[a] -= static_cast<std::ptrdiff_t>(index_[d]) * (*strides_[a])[order_[d]];
      offsets_[a] += (*strides_[a])[order_[d - 1]];
    }
    index_[d] = 0;
    ++index_[d - 1];
  }
}

std::vector<std::size_t> walkOrder(const std::vector<std::size_t>& shape,
                                   const std::vector<StridedInput>& inputs, bool latitudeFirst) {
  std::vector<std::size_t> order(shape.size());
  for (std::size_t d = 0; d < order.size(); ++d)
    order[d] = d;
  if (!latitudeFirst || inputs.size() < 2) return order;
  const auto alone = [&](std::size_t d) {
    // A dimension of length below 2 varies nothing, whatever its stride.
    if (shape[d] < 2 || inputs[0].strides[d] == 0) return false;
    for (std::size_t k = 1; k < inputs.size(); ++k) {
      if (inputs[k].strides[d] != 0) return false;
    }
    return true;
  };
  // Stable, so each group keeps its relative order: first-input strides {1, 0} against {0, 1} turn
  // order {0, 1} into {1, 0}.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t d) { return !alone(d); });
  return order;
}

}  // namespace insol
