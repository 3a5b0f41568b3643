// The grid as comma-separated values: a header row with units, then one row per point.
#pragma once

#include <cstddef>
#include <string>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"

namespace insol::grid {

/// The header row, with units in the column names: for the daily insolation
/// epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h (with month,day before
/// the longitude for dates); for the elements epoch_kyr,eccentricity,perihelion_longitude_deg,
/// precession_parameter,obliquity_deg; and for the other quantities
/// - annual: epoch_kyr,latitude_deg,annual_mean_insolation_w_m2
/// - mean: epoch_kyr,latitude_deg,interval,start_true_longitude_deg,end_true_longitude_deg,
///   duration_days,mean_insolation_w_m2
/// - caloric: epoch_kyr,latitude_deg,caloric_summer_gj_m2,caloric_winter_gj_m2,threshold_w_m2
/// - threshold: epoch_kyr,latitude_deg,threshold_w_m2,energy_above_gj_m2,days_above
/// - instantaneous: epoch_kyr,latitude_deg,true_longitude_deg,hour_angle_deg,insolation_w_m2,
///   cos_zenith (with month,day before the longitude for dates).
std::string csvHeader(const GridRequest& request);

/// The label of interval `column` of a mean: Jan to Dec for the calendar months, A-B (degrees of
/// true longitude) otherwise.
std::string intervalLabel(const GridRequest& request, std::size_t column);

/// Appends the rows of one piece to `text`: latitude by latitude, then column by column, each
/// number in the shortest form that reads back to the same double (the elements: one row for the
/// epoch).
void appendCsvRows(const GridRequest& request, const GridPiece& piece, std::string& text);

}  // namespace insol::grid
