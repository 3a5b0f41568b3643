// insol-grid built without the NetCDF library: --format netcdf is refused before any work.
#include "io/errors.hpp"
#include "tools/grid/netcdf_writer.hpp"

namespace insol::grid {

bool netcdfAvailable() noexcept {
  return false;
}

NetcdfWriter::NetcdfWriter(const Grid& grid, const GridLayout&, NetcdfStorage storage,
                           const std::string& path, const std::string&, bool)
    : grid_(grid), storage_(storage), path_(path) {
  throw UsageError("--format netcdf", "this insol-grid was built without NetCDF (libnetcdf-dev)");
}

NetcdfWriter::~NetcdfWriter() = default;

void NetcdfWriter::write(const GridPiece&) {}

void NetcdfWriter::close() {}

}  // namespace insol::grid
