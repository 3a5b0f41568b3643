// The picture of a grid: curves over epochs, a latitude-by-season map, or the orbital elements.
#pragma once

#include <string>
#include <vector>

#include "insol/grid.hpp"

namespace insol::grid {

/// Whether this insol-grid draws pictures (it is built without them when libpng is missing).
bool picturesAvailable() noexcept;

/// The most curves one picture holds.
inline constexpr std::size_t maximumCurves = 12;

/// The most values one picture holds (the points of its curves, or the cells of its map).
inline constexpr double maximumPictureValues = 2e6;

/// The rules for a picture `plot` (none when empty), checked before anything is computed: a name
/// ending in .svg; not the instantaneous insolation; over several epochs at most maximumCurves
/// latitude and column pairs; at most maximumPictureValues values in all, the orbital elements'
/// three curves included. Throws UsageError.
void checkPlot(const Grid& grid, const std::string& plot);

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
  explicit GridPlot(const Grid& grid);

  /// Takes one piece; pieces come in the order of the output.
  void add(const GridPiece& piece);

  /// The SVG document.
  std::string svg() const;

 private:
  std::string elementsPicture() const;
  std::string mapPicture(const std::vector<double>& places) const;
  std::string curvesPicture() const;
  std::string oneEpochPicture(const std::vector<double>& places) const;
  double value(std::size_t epoch, std::size_t row, std::size_t column) const;

  const Grid& grid_;
  std::vector<double> epochs_;
  std::vector<OrbitalElements> elements_;
  std::vector<double> insolation_;      // [epoch][latitude][column]
  std::vector<double> trueLongitudes_;  // of the first epoch's columns
};

}  // namespace insol::grid
