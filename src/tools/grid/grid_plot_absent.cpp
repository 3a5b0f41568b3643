// insol-grid built without pictures (libpng missing): --plot is refused before any work.
#include "io/errors.hpp"
#include "tools/grid/grid_plot.hpp"

namespace insol::grid {

bool picturesAvailable() noexcept {
  return false;
}

void checkPlot(const Grid&, const std::string& plot) {
  if (plot.empty()) return;
  throw UsageError("--plot", "this insol-grid was built without pictures (libpng-dev)");
}

GridPlot::GridPlot(const Grid& grid) : grid_(grid) {}

void GridPlot::add(const GridPiece&) {}

std::string GridPlot::svg() const {
  return {};
}

}  // namespace insol::grid
