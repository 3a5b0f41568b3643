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

/// How the epochs are cut into pieces (GridPiece).
struct PieceLayout {
  std::size_t rowsPerPiece = 0;     ///< latitude rows in a piece (1 when rows are cut)
  std::size_t columnsPerPiece = 0;  ///< columns in a piece (all of them unless rows are cut)
  std::size_t piecesPerRow = 1;     ///< when rows are cut: pieces in one row
  std::size_t piecesPerEpoch = 1;
};

PieceLayout pieceLayout(const Grid& grid);

/// The latitudes' parts of the insolation, computed once for the whole grid.
std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes);

/// Fills `piece` as piece `index` of the grid (computeGrid's values).
void computePiece(const Grid& grid, const PieceLayout& layout,
                  const std::vector<LatitudeCircle>& latitudes, std::size_t index,
                  GridPiece& piece);

}  // namespace insol
