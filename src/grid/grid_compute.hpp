// The computation of a grid, one epoch at a time, spread over threads and delivered in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/records.hpp"
#include "grid/grid_request.hpp"
#include "solar/daily_insolation.hpp"

namespace insol::grid {

/// Everything one epoch contributes to the grid.
struct EpochSlab {
  std::size_t index = 0;      ///< position on the epoch axis
  std::int32_t epochKyr = 0;  ///< thousands of years
  OrbitalElements orbit;
  std::vector<double> trueLongitudes;  ///< per column: the longitude, or the date's longitude
  std::vector<double> insolation;      ///< W/m^2, latitude-major: [latitude * columns + column]
  std::vector<double> dayLength;       ///< hours, same layout
  std::vector<DayInsolation> days;     ///< room for one column while it is computed
  std::string text;                    ///< room for a writer to format the slab in a worker
};

/// The latitudes' parts of the insolation, computed once for the whole grid.
std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes);

/// Fills `slab` for epoch `index` of the request: the orbital elements (once), then for each
/// column the Sun's part (the longitude, or the date's longitude for this orbit) and for each
/// latitude the daily insolation. The numbers are those of the interactive program for the same
/// latitude, longitude or date and epoch.
void computeSlab(const CoefficientTables& tables, const GridRequest& request,
                 const std::vector<LatitudeCircle>& latitudes, std::size_t index, EpochSlab& slab);

/// Computes every epoch of the request on `request.threads` computing threads (at least one)
/// while the calling thread takes the results: `prepare` runs on the computing thread right after
/// a slab is filled (a writer formats it there); `consume` runs on the calling thread, once per
/// epoch, in the order of the epoch axis whatever the thread count, so writing overlaps computing.
/// A bounded number of slabs is held at once: a few per thread, or more up to about 16 MB. An
/// exception thrown by either callback stops the computation and is thrown again here.
void computeGrid(const CoefficientTables& tables, const GridRequest& request,
                 const std::function<void(EpochSlab&)>& prepare,
                 const std::function<void(const EpochSlab&)>& consume);

}  // namespace insol::grid
