// The pieces of a grid: how the epochs are cut, and one piece's values.
#pragma once

#include <cstddef>
#include <vector>

#include "insol/grid.hpp"
#include "solar/daily_insolation.hpp"

namespace insol {

/// The work of one point of `quantity` in points of the daily insolation, about: a piece holds at
/// most maximumPiecePoints of work, so that a grid of costly quantities is still cut into pieces
/// enough for every thread.
std::size_t pointWork(Quantity quantity);

/// The latitudes' parts of the insolation, computed once for the whole grid.
std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes);

/// Fills `piece` as piece `index` of the grid (computeGrid's values).
void computePiece(const Grid& grid, const PieceLayout& layout,
                  const std::vector<LatitudeCircle>& latitudes, std::size_t index,
                  GridPiece& piece);

}  // namespace insol
