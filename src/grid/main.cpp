// insol-grid: daily insolation over grids of epochs, latitudes and true longitudes or dates.
#include "grid/grid_tool.hpp"

int main(int argc, char** argv) {
  return insol::grid::runGridTool(argc, argv);
}
