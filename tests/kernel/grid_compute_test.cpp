// The hand-off of a grid's pieces from the computing threads to the one consumer: every piece
// once, in the order of the output, with the same numbers whatever the thread count, also when
// the threads outnumber the buffers that the memory in flight allows, and when the consumer
// falls behind.
#include "kernel/grid_compute.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "insol/insol.hpp"

namespace insol {
namespace {

struct Seen {
  std::size_t index, epochIndex, firstRow, firstColumn;
  std::vector<double> insolation;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> consumed(const Grid& grid, unsigned threads, bool slowConsumer) {
  std::vector<Seen> seen;
  computeGrid(
      grid, threads, [](GridPiece&) {},
      [&](const GridPiece& piece) {
        seen.push_back(
            {piece.index, piece.epochIndex, piece.firstRow, piece.firstColumn, piece.values[0]});
        if (slowConsumer && seen.size() % 3 == 0)
          std::this_thread::sleep_for(std::chrono::microseconds(300));
      });
  return seen;
}

Grid dailyGrid(int epochs, double latitudeStep, double longitudeStep) {
  Request request;
  request.orbit = OrbitSource(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  for (int k = 0; k < epochs; ++k)
    request.epochs.push_back(Epoch::fromKyr(-k));
  for (double latitude = -90.0; latitude <= 90.0; latitude += latitudeStep)
    request.latitudes.push_back(latitude);
  for (double longitude = 0.0; longitude < 360.0; longitude += longitudeStep)
    request.longitudes.push_back(longitude);
  return Grid(request);
}

TEST(ComputeGrid, EveryPieceOnceInOrderWithTheSameNumbersOnAnyThreadCount) {
  const struct {
    const char* what;
    Grid grid;
  } grids[] = {
      // An epoch a piece: more slots than threads, a few buffers for each thread.
      {"small pieces", dailyGrid(300, 2.0, 30.0)},
      // Pieces of some 33,000 points, of which the memory in flight holds about 39: fewer
      // buffers than 64 threads, so that some threads have none.
      {"large pieces", dailyGrid(30, 1.0, 1.0)},
  };
  for (const auto& g : grids) {
    const std::vector<Seen> one = consumed(g.grid, 1, false);
    ASSERT_EQ(g.grid.epochs() * pieceLayout(g.grid).piecesPerEpoch, one.size()) << g.what;
    for (std::size_t i = 0; i < one.size(); ++i)
      ASSERT_EQ(i, one[i].index) << g.what;
    for (const unsigned threads : {2u, 7u, 64u}) {
      for (const bool slow : {false, true}) {
        EXPECT_TRUE(one == consumed(g.grid, threads, slow))
            << g.what << ", " << threads << " threads" << (slow ? ", slow consumer" : "");
      }
    }
  }
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

// computeGridArrays gives each bulk variable in the file's layout, the values of the single-point
// functions in their places, whatever the thread count and however the epochs are cut into pieces.
// A C++ caller that wants a grid's values showed the fault: with no call that gives them, it writes
// index arithmetic over the pieces and passes a no-op prepare.
TEST(ComputeGrid, TheArraysOfAGridHoldEachPointsValueInItsPlace) {
  const Grid grid = dailyGrid(3, 1.0, 1.0);  // epochs cut into pieces of rows
  const Request& request = grid.request();
  const std::size_t rows = request.latitudes.size();
  const std::size_t columns = request.longitudes.size();
  for (const unsigned threads : {1u, 0u}) {
    const std::vector<GridArray> arrays = computeGridArrays(grid, threads);
    ASSERT_EQ(2u, arrays.size());
    EXPECT_EQ("insolation", arrays[0].name);
    EXPECT_EQ("day_length", arrays[1].name);
    EXPECT_EQ((std::vector<std::size_t>{3, rows, columns}), arrays[0].shape);
    for (const std::size_t e : {0u, 2u}) {
      const OrbitalElements orbit = request.orbit.at(request.epochs[e]);
      for (const std::size_t row : {std::size_t{0}, rows / 2 + 7, rows - 1}) {
        for (const std::size_t column : {std::size_t{0}, columns / 3, columns - 1}) {
          const DayInsolation day = dailyInsolation(orbit, Latitude(request.latitudes[row]),
                                                    TrueLongitude(request.longitudes[column]));
          const std::size_t at = (e * rows + row) * columns + column;
          EXPECT_EQ(day.insolation, arrays[0].values[at]) << e << " " << row << " " << column;
          EXPECT_EQ(day.dayLength, arrays[1].values[at]) << e << " " << row << " " << column;
        }
      }
    }
  }
  // Without prepare and without consume: the pieces are computed all the same.
  computeGrid(grid, 2, {}, {});
}

}  // namespace
}  // namespace insol
