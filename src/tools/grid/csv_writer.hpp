// The grid as comma-separated values: a header row with units, then one row per point.
#pragma once

#include <string>

#include "insol/grid.hpp"

namespace insol::grid {

/// The header row: csvColumns(grid) and its line end.
std::string csvHeader(const Grid& grid);

/// Appends the rows of one piece to `text`: latitude by latitude, then column by column, each
/// number in the shortest form that reads back to the same double (the elements: one row for the
/// epoch).
void appendCsvRows(const Grid& grid, const GridPiece& piece, std::string& text);

}  // namespace insol::grid
