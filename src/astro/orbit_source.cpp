#include "insol/orbit_source.hpp"

namespace insol {

OrbitalElements OrbitSource::at(double epochKyr) const {
  if (const OrbitTable* rows = table()) return rows->at(epochKyr);
  // The programs' epochs in years: 1000 times the thousands of years, rounded once.
  return computeOrbitalElements(*series(), 1000.0 * epochKyr);
}

bool OrbitSource::covers(double epochKyr) const noexcept {
  if (const OrbitTable* rows = table()) return rows->covers(epochKyr);
  return true;
}

}  // namespace insol
