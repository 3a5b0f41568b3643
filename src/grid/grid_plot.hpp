// The picture of a grid: curves over epochs, a latitude-by-season map, or the orbital elements.
#pragma once

#include <string>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"

namespace insol::grid {

/// The most curves one picture holds.
inline constexpr std::size_t maximumCurves = 12;

/// The rules for --plot: over several epochs at most maximumCurves latitude and column pairs;
/// at most 20 million values in all. Throws UsageError.
void checkPlot(const GridRequest& request);

/// Collects the grid epoch by epoch and draws it:
/// - --elements: eccentricity, obliquity and precession parameter in three stacked panels over
///   time;
/// - several epochs: the insolation against time in kyr (past on the left), one curve per
///   latitude and longitude (or date), with a legend when there are several;
/// - one epoch, several latitudes and several longitudes or dates: a map of latitude against
///   true longitude (or date) with a colour scale in W/m2, polar night at its zero end;
/// - one epoch otherwise: the insolation against the axis that varies.
class GridPlot {
 public:
  explicit GridPlot(const GridRequest& request);

  void add(const EpochSlab& slab);

  /// The SVG document.
  std::string svg() const;

 private:
  const GridRequest& request_;
  std::vector<double> epochs_;
  std::vector<OrbitalElements> elements_;
  std::vector<double> insolation_;      // [epoch][latitude][column]
  std::vector<double> trueLongitudes_;  // of the first epoch's columns
};

}  // namespace insol::grid
