// The picture of a grid: curves over epochs, a latitude-by-season map, or the orbital elements.
#pragma once

#include <string>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"

namespace insol::grid {

/// The most curves one picture holds.
inline constexpr std::size_t maximumCurves = 12;

/// The most values one picture holds (the points of its curves, or the cells of its map).
inline constexpr double maximumPictureValues = 2e6;

/// The rules for --plot, checked before anything is computed: over several epochs at most
/// maximumCurves latitude and column pairs; at most maximumPictureValues values in all, the
/// orbital elements' three curves included; for a map, no latitude or longitude (or date) given
/// twice; axes whose extent is finite. Throws UsageError.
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

  /// Takes one piece; pieces come in the order of the output.
  void add(const GridPiece& piece);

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
