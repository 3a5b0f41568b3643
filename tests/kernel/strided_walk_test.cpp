// The walk over strided arrays: the runs along the innermost dimension of the walk's order, each
// array's offset at the start of each run, and the order that puts the latitudes innermost.
#include "kernel/strided_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace insol {
namespace {

// The runs of a walk over `points` points, for array `array`, at most `most` points a step: each
// run as its length, then @ its offset / its stride.
std::string runsOf(StridedWalk walk, std::size_t points, std::size_t array, std::size_t most) {
  std::string runs;
  for (std::size_t i = 0; i < points;) {
    const std::size_t n = walk.run(std::min(most, points - i));
    runs += (runs.empty() ? "" : " ") + std::to_string(n) + "@" +
            std::to_string(walk.offset(array)) + "/" + std::to_string(walk.stride(array));
    walk.advance(n);
    i += n;
  }
  return runs;
}

// A 2 x 3 shape: a row-major array (strides 3, 1), one broadcast along the rows (0, 1), and one
// walked backwards (-3, -1); in the order of the dimensions, and in the order that puts the
// rows innermost.
TEST(StridedWalk, RunsFollowTheOrderAndEachArraysStrides) {
  const std::vector<std::size_t> shape{2, 3};
  const std::vector<std::ptrdiff_t> rowMajor{3, 1}, broadcast{0, 1}, backwards{-3, -1};
  const std::vector<const std::vector<std::ptrdiff_t>*> strides{&rowMajor, &broadcast, &backwards};
  const std::vector<std::size_t> natural{0, 1}, rowsInnermost{1, 0};
  const struct {
    const char* what;
    const std::vector<std::size_t>& order;
    std::size_t first, array, most;
    const char* runs;
  } rows[] = {
      {"row-major, whole runs", natural, 0, 0, 6, "3@0/1 3@3/1"},
      {"broadcast, whole runs", natural, 0, 1, 6, "3@0/1 3@0/1"},
      {"backwards, whole runs", natural, 0, 2, 6, "3@0/-1 3@-3/-1"},
      {"from point 4", natural, 4, 0, 6, "2@4/1"},
      {"two points a step", natural, 0, 0, 2, "2@0/1 1@2/1 2@3/1 1@5/1"},
      {"rows innermost", rowsInnermost, 0, 0, 6, "2@0/3 2@1/3 2@2/3"},
      {"rows innermost, broadcast", rowsInnermost, 0, 1, 6, "2@0/0 2@1/0 2@2/0"},
  };
  for (const auto& row : rows) {
    const StridedWalk walk(shape, row.order, strides, row.first);
    EXPECT_EQ(row.runs, runsOf(walk, 6 - row.first, row.array, row.most)) << row.what;
  }
}

// A shape of no dimensions holds one point: one run of one, at the first value.
TEST(StridedWalk, AShapeOfNoDimensionsIsOnePoint) {
  const std::vector<std::size_t> shape, order;
  const std::vector<std::ptrdiff_t> none;
  const std::vector<const std::vector<std::ptrdiff_t>*> strides{&none};
  const StridedWalk walk(shape, order, strides, 0);
  EXPECT_EQ(1u, walk.run(10));
  EXPECT_EQ(0, walk.offset(0));
  EXPECT_EQ(0, walk.stride(0));
}

// The dimensions along which only the first input varies (and that hold more than one point) go
// innermost, in their order, when the first input is a latitude; otherwise the order is the
// shape's.
TEST(StridedWalk, TheLatitudesAloneGoInnermost) {
  const std::vector<std::size_t> shape{4, 5, 1, 6};
  const double value = 0.0;
  // Latitudes along dimensions 1 and 2; epochs along 0 and 3.
  const std::vector<StridedInput> inputs{{&value, {0, 1, 1, 0}}, {&value, {6, 0, 0, 1}}};
  EXPECT_EQ((std::vector<std::size_t>{0, 2, 3, 1}), walkOrder(shape, inputs, true));
  EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3}), walkOrder(shape, inputs, false));
  EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3}), walkOrder(shape, {inputs[0]}, true));
}

}  // namespace
}  // namespace insol
