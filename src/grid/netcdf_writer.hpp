// The grid as a NetCDF-4 file, the format the field's tools read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"

namespace insol::grid {

/// Writes one grid to `path`, one epoch slab at a time:
/// - dimensions `epoch`, and for insolation `latitude` and `longitude` (or `date`);
/// - coordinate variables `epoch` (kyr), `latitude` (degrees_north), `longitude` (degrees), or for
///   dates `month` and `day` over `date`, with `units` and `long_name`;
/// - `insolation` (W m-2) and `day_length` (hours) over (epoch, latitude, longitude or date), and
///   with dates `true_longitude` (degrees) over (epoch, date);
/// - the orbital elements `eccentricity`, `perihelion_longitude`, `precession_parameter` and
///   `obliquity` over `epoch`;
/// - global attributes `title`, `solar_constant` (W m-2) and `coefficient_file`.
/// Failures throw OutputError with the library's description.
class NetcdfWriter {
 public:
  NetcdfWriter(const GridRequest& request, const std::string& path);
  ~NetcdfWriter();
  NetcdfWriter(const NetcdfWriter&) = delete;
  NetcdfWriter& operator=(const NetcdfWriter&) = delete;

  void write(const EpochSlab& slab);

  /// Closes the file, writing what is pending.
  void close();

 private:
  // The orbital elements are written in blocks of epochs.
  static constexpr std::size_t elementBlock = 4096;
  void flushElements();
  // The grid values are written in blocks of whole epochs.
  void flushGrid();

  const GridRequest& request_;
  int file_ = -1;
  int insolation_ = -1;
  int dayLength_ = -1;
  int trueLongitude_ = -1;
  int eccentricity_ = -1;
  int perihelion_ = -1;
  int precession_ = -1;
  int obliquity_ = -1;
  std::vector<OrbitalElements> elements_;
  std::size_t elementsStart_ = 0;
  std::vector<double> insolationBlock_;
  std::vector<double> dayLengthBlock_;
  std::vector<double> trueLongitudeBlock_;
  std::size_t blockStart_ = 0;
  std::size_t blockEpochs_ = 0;
};

}  // namespace insol::grid
