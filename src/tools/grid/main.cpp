// insol-grid: daily insolation over grids of epochs, latitudes and true longitudes or dates.
#include <cstdio>
#include <cstdlib>

#include "io/tool_failure.hpp"
#include "tools/grid/grid_tool.hpp"
#include "tools/grid/netcdf_writer.hpp"

int main(int argc, char** argv) {
  insol::io::startProgram();
  try {
    return insol::grid::runGridTool(argc, argv);
  } catch (const insol::grid::NetcdfFailure& failure) {
    // The temporary files are gone with the stack; the library's open file must not be closed.
    insol::io::complain("insol-grid", failure.what());
    std::fflush(nullptr);
    std::_Exit(insol::io::exitFailed);
  } catch (...) {
    return insol::io::reportFailure("insol-grid");
  }
}
