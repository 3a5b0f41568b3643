// Where a grid's values go in its file: the values known from the request epoch by epoch, and the
// blocks of the file that hold each piece's values. NetCDF writers and in-memory datasets place
// them alike.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>
#include <functional>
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

}  // namespace insol

#endif  // C++17
