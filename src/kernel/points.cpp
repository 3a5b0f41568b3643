// The computations over arrays of points, each part computed once per distinct input: the two
// forms of computePoints and the checks they share. The quantities' computations are in
// point_quantities.cpp, the values a call's points share in point_tables.cpp, those neighbouring
// points share in point_caches.cpp, the strided form's parts in strided_points.cpp.
#include "insol/points.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "insol/request.hpp"
#include "kernel/parallel.hpp"
#include "kernel/point_quantities.hpp"
#include "kernel/strided_points.hpp"
#include "kernel/strided_walk.hpp"

namespace insol {
namespace {

// The description of `quantity`, its computation, and the range its epochs may take, once the
// arrays' numbers and the options are checked.
PointWork pointWork(PointQuantity quantity, const PointOptions& options, std::size_t inputs,
                    std::size_t outputs) {
  const PointQuantityInfo& info = pointQuantityInfo(quantity);
  if (inputs != info.inputs.size() || outputs != info.outputs.size()) {
    throw Error(std::string("computePoints: ") + info.name + " takes " +
                std::to_string(info.inputs.size()) + " inputs and gives " +
                std::to_string(info.outputs.size()) + " outputs");
  }
  checkSettings(options, 1, info.takesSolarConstant);
  return {info, pointCompute(info.quantity),
          options.allowOutsideRange ? OutsideRange::allowed : OutsideRange::refused};
}

}  // namespace

void computePoints(PointQuantity quantity, const PointOptions& options, std::size_t count,
                   const std::vector<const double*>& inputs, const std::vector<double*>& outputs) {
  const PointWork work = pointWork(quantity, options, inputs.size(), outputs.size());
  const unsigned threads = computingThreads(options.threads);
  const std::vector<std::size_t> shape{count};
  std::vector<StridedInput> strided;
  for (const double* input : inputs)
    strided.push_back({input, {1}});
  const PointTables tables(sharedPerCall(quantity, options.fast), options, work.outside, {shape, strided},
                           threads);
  const Points points{options, work.outside, inputs, outputs, work.info.width, tables};
  parallelFor(
      count, threads, grainOf(quantity),
      [&](std::size_t first, std::size_t last) { work.compute(points, first, last); },
      options.monitor);
}

void computePoints(PointQuantity quantity, const PointOptions& options,
                   const std::vector<std::size_t>& shape, const std::vector<StridedInput>& inputs,
                   const std::vector<StridedOutput>& outputs) {
  const PointWork work = pointWork(quantity, options, inputs.size(), outputs.size());
  for (const StridedInput& input : inputs) {
    if (input.strides.size() != shape.size()) throw Error("computePoints: strides of each array");
  }
  for (const StridedOutput& output : outputs) {
    if (output.strides.size() != shape.size()) throw Error("computePoints: strides of each array");
  }
  std::size_t count = 1;
  bool overflows = false;  // more points than a signed index reaches: a shape no array has
  for (const std::size_t length : shape)
    overflows |= __builtin_mul_overflow(count, length, &count);
  if (overflows || count > static_cast<std::size_t>(PTRDIFF_MAX)) {
    throw Error("computePoints: the shape holds more points than an array can index");
  }
  if (count == 0) return;  // an empty dimension: no points, and no walk through them
  StridedCall call{shape,
                   walkOrder(shape, inputs, work.info.inputs.front() == RequestField::latitudes),
                   {},
                   inputs,
                   outputs,
                   count,
                   computingThreads(options.threads)};
  for (const StridedInput& input : inputs)
    call.strides.push_back(&input.strides);
  for (const StridedOutput& output : outputs)
    call.strides.push_back(&output.strides);
  const PointTables tables(sharedPerCall(quantity, options.fast), options, work.outside, {shape, inputs},
                           call.threads);
  if (quantity == PointQuantity::daily) {
    computeDailyInPlace(call, options, work, tables);
  } else {
    computeGathered(call, quantity, options, work, tables);
  }
}

}  // namespace insol
