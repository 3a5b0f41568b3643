// Where a grid's values go in its file: the values known from the request epoch by epoch, and the
// blocks of the file that hold each piece's values. NetCDF writers and in-memory datasets place
// them alike.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"

namespace insol {

/// The values of the ValueSource::perEpoch variable `variable` at epoch `epoch`, in file order:
/// one per step of the time axis that the epoch holds (two for the bounds).
void epochValues(const Grid& grid, const Variable& variable, std::size_t epoch,
                 std::vector<double>& values);

/// The steps of the time axis that each epoch holds: 1 on the epoch axis, Grid::instants on the
/// calendar axis.
std::size_t stepsPerEpoch(const Grid& grid) noexcept;

/// A block of a variable's values in the file: where it starts along each dimension, how far it
/// runs, and its values in C order.
struct ValueBox {
  std::vector<std::size_t> start;
  std::vector<std::size_t> count;
  const double* values = nullptr;
};

/// Calls `write` once for each block of the file that holds the values of `piece` for the bulk
/// variable `variable` (a field, or a column value of a piece that starts at the first row), in
/// file order, repeated along the longitudes where they do not differ there. `scratch` holds the
/// values of a block laid out otherwise than the piece; they stay valid during the call only.
void forEachBox(const Grid& grid, const Variable& variable, const GridPiece& piece,
                std::vector<double>& scratch, const std::function<void(const ValueBox&)>& write);

/// Where computeGridValues puts the values of one bulk variable of the layout: room for the
/// product of its dimensions' lengths of doubles, in C order.
struct ValueTarget {
  const Variable* variable = nullptr;
  double* values = nullptr;
};

/// Computes `grid` on `threads` threads (0 for one per core) and places the values of every
/// bulk variable of `targets` (variables of `layout`, gridLayout(grid)) into its room, as the
/// file lays them out, from the computing threads. `eachPiece`, when given, is also called on
/// the computing thread with every piece (its orbit, say). With `monitor`, as computeGrid.
/// Throws as computeGrid.
void computeGridValues(const Grid& grid, const GridLayout& layout,
                       const std::vector<ValueTarget>& targets, unsigned threads = 0,
                       const std::function<void(const GridPiece&)>& eachPiece = {},
                       const std::function<bool(double done)>& monitor = {});

/// One bulk variable of a grid in memory: its name, its dimensions and their lengths, and its
/// values in C order, as the grid's file holds them.
struct GridArray {
  std::string name;
  std::vector<std::string> dimensions;
  std::vector<std::size_t> shape;
  std::vector<double> values;
};

/// The grid's bulk variables computed into memory (on `threads` threads, 0 for one per core):
/// its fields (the insolation and the day length, the energies, ...) over time, latitude and
/// column, and the values per epoch and column (the dates' true longitudes, the intervals'
/// ends), in the order and with the names of gridLayout(grid), whose coordinate rules hold
/// (checkLayout: RequestError for coordinates out of order). For grids that fit in memory:
/// 8 bytes a value.
///
///     insol::Request request;  // the axes, the quantity and the orbit source
///     const std::vector<insol::GridArray> arrays = insol::computeGridArrays(insol::Grid(request));
///     // arrays[0].name == "insolation", arrays[0].values[(epoch * rows + row) * columns + column]
std::vector<GridArray> computeGridArrays(const Grid& grid, unsigned threads = 0);

}  // namespace insol

#endif  // C++17
