// The grid as comma-separated values: a header row with units, then one row per point.
#pragma once

#include <string>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"

namespace insol::grid {

/// The header row, with units in the column names:
/// epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h (with month,day before
/// the longitude for dates), or epoch_kyr,eccentricity,perihelion_longitude_deg,
/// precession_parameter,obliquity_deg for the elements.
std::string csvHeader(const GridRequest& request);

/// Appends the rows of one piece to `text`: latitude by latitude, then column by column, each
/// number in the shortest form that reads back to the same double (the elements: one row for the
/// epoch).
void appendCsvRows(const GridRequest& request, const GridPiece& piece, std::string& text);

}  // namespace insol::grid
