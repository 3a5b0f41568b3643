// The grid as comma-separated values: a header row with units, then one row per point.
#pragma once

#include <string>

#include "insol/grid.hpp"

namespace insol::grid {

/// The header row, with units in the column names: epoch_kyr,latitude_deg, then what places the
/// point in the year, then its values (the CSV columns of quantityInfo). For the daily
/// insolation epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h (with
/// month,day before the longitude for dates); for the elements
/// epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg; a mean has
/// interval,start_true_longitude_deg,end_true_longitude_deg,duration_days before its value, the
/// threshold threshold_w_m2, the instantaneous insolation true_longitude_deg,hour_angle_deg.
std::string csvHeader(const Grid& grid);

/// Appends the rows of one piece to `text`: latitude by latitude, then column by column, each
/// number in the shortest form that reads back to the same double (the elements: one row for the
/// epoch).
void appendCsvRows(const Grid& grid, const GridPiece& piece, std::string& text);

}  // namespace insol::grid
