// computePoints over arrays held through strides, in parts on the computing threads.
#include "kernel/strided_points.hpp"

#include <algorithm>
#include <memory>

#include "kernel/parallel.hpp"
#include "kernel/point_caches.hpp"
#include "kernel/state_pool.hpp"
#include "kernel/strided_walk.hpp"

namespace insol {
namespace {

// A thread's block of gathered points: the inputs side by side, the outputs as computed, and
// the runs the block was gathered from (where each starts in it, its length, and each output's
// offset and stride at it).
struct GatheredBlock {
  static constexpr std::size_t size = 4096;
  std::vector<std::vector<double>> in, out;
  std::vector<const double*> inPointers;
  std::vector<double*> outPointers;
  std::vector<std::size_t> runStart, runLength;
  std::vector<std::ptrdiff_t> runAt, runStep;

  GatheredBlock(std::size_t inputs, std::size_t outputs, std::size_t width) {
    for (std::size_t k = 0; k < inputs; ++k) {
      in.emplace_back(size);
      inPointers.push_back(in.back().data());
    }
    for (std::size_t k = 0; k < outputs; ++k) {
      out.emplace_back(size * width);
      outPointers.push_back(out.back().data());
    }
  }

  // The next n points of the walk copied into the block, their runs noted.
  void gather(const StridedCall& call, StridedWalk& walk, std::size_t n) {
    runStart.clear();
    runLength.clear();
    runAt.clear();
    runStep.clear();
    for (std::size_t i = 0; i < n;) {
      const std::size_t length = walk.run(n - i);
      for (std::size_t k = 0; k < call.inputs.size(); ++k) {
        const Strided from{call.inputs[k].data + walk.offset(k), walk.stride(k)};
        double* to = in[k].data() + i;
        for (std::size_t j = 0; j < length; ++j)
          to[j] = from[j];
      }
      runStart.push_back(i);
      runLength.push_back(length);
      for (std::size_t k = 0; k < call.outputs.size(); ++k) {
        runAt.push_back(walk.offset(call.inputs.size() + k));
        runStep.push_back(walk.stride(call.inputs.size() + k));
      }
      walk.advance(length);
      i += length;
    }
  }

  // The block's results copied back to the runs it was gathered from.
  void scatter(const StridedCall& call, std::size_t width) const {
    const std::size_t outputs = call.outputs.size();
    for (std::size_t r = 0; r < runStart.size(); ++r) {
      for (std::size_t k = 0; k < outputs; ++k) {
        double* to = call.outputs[k].data + runAt[r * outputs + k];
        const std::ptrdiff_t step = runStep[r * outputs + k];
        const double* from = out[k].data() + runStart[r] * width;
        for (std::size_t j = 0; j < runLength[r]; ++j) {
          for (std::size_t w = 0; w < width; ++w)
            to[static_cast<std::ptrdiff_t>(j) * step + static_cast<std::ptrdiff_t>(w)] =
                from[j * width + w];
        }
      }
    }
  }
};

}  // namespace

void computeDailyInPlace(const StridedCall& call, const PointOptions& options,
                         const PointWork& work, const PointTables& tables) {
  const std::vector<const double*> none;
  const std::vector<double*> noOutputs;
  const Points points{options, work.outside, none, noOutputs, work.info.width, tables};
  StatePool<DailyRows> pool([&] { return std::make_unique<DailyRows>(points); });
  // The parts are whole blocks of the innermost dimensions (those of a part's points that share
  // an epoch, say), as many as make up about a grain: a block cut between two threads would
  // have its orbit and its Sun's positions found by both.
  const std::size_t grain = grainOf(PointQuantity::daily);
  std::size_t unit = 1;
  for (std::size_t d = call.order.size(); d-- > 0 && unit * call.shape[call.order[d]] <= grain;)
    unit *= call.shape[call.order[d]];
  parallelFor(
      call.count / unit, call.threads, (grain + unit - 1) / unit,
      [&](std::size_t firstBlock, std::size_t lastBlock) {
        const std::size_t first = firstBlock * unit;
        const std::size_t last = lastBlock * unit;
        const auto rows = pool.lease();
        StridedWalk walk(call.shape, call.order, call.strides, first);
        for (std::size_t i = first; i < last;) {
          const std::size_t n = walk.run(last - i);
          const auto in = [&](std::size_t k) {
            return Strided{call.inputs[k].data + walk.offset(k), walk.stride(k)};
          };
          dailyRun(*rows, in(0), in(1), in(2), n, call.outputs[0].data + walk.offset(3),
                   walk.stride(3), call.outputs[1].data + walk.offset(4), walk.stride(4));
          walk.advance(n);
          i += n;
        }
      },
      options.monitor);
}

void computeGathered(const StridedCall& call, PointQuantity quantity, const PointOptions& options,
                     const PointWork& work, const PointTables& tables) {
  const std::size_t width = work.info.width;
  StatePool<GatheredBlock> pool([&] {
    return std::make_unique<GatheredBlock>(call.inputs.size(), call.outputs.size(), width);
  });
  parallelFor(
      call.count, call.threads, grainOf(quantity),
      [&](std::size_t first, std::size_t last) {
        const auto leased = pool.lease();
        GatheredBlock& b = *leased;
        const Points points{options, work.outside, b.inPointers, b.outPointers, width, tables};
        StridedWalk walk(call.shape, call.order, call.strides, first);
        for (std::size_t start = first; start < last; start += GatheredBlock::size) {
          const std::size_t n = std::min(GatheredBlock::size, last - start);
          b.gather(call, walk, n);
          work.compute(points, 0, n);
          b.scatter(call, width);
        }
      },
      options.monitor);
}

}  // namespace insol
