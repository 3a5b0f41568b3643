// The grid as a NetCDF-4 file, the format the field's tools read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_request.hpp"
#include "io/output_file.hpp"

namespace insol::grid {

/// A failure of the NetCDF library. The library keeps the file open and cannot be trusted to
/// close it after a failed write (its exit handlers crash on it), so the program must end without
/// them (std::_Exit) once it has reported the failure and removed its temporary files.
class NetcdfFailure : public io::OutputError {
 public:
  using io::OutputError::OutputError;
};

/// Writes one grid to `path`, one epoch slab at a time:
/// - dimensions `epoch`, and for insolation `latitude` and `longitude` (or `date`);
/// - coordinate variables `epoch` (kyr), `latitude` (degrees_north), `longitude` (degrees), or for
///   dates `month` and `day` over `date`, with `units` and `long_name`;
/// - `insolation` (W m-2) and `day_length` (hours) over (epoch, latitude, longitude or date), and
///   with dates `true_longitude` (degrees) over (epoch, date);
/// - the orbital elements `eccentricity`, `perihelion_longitude`, `precession_parameter` and
///   `obliquity` over `epoch`;
/// - global attributes `title`, `solar_constant` (W m-2) and `coefficient_file`.
/// The library creates and writes the file `libraryPath` itself. Failures throw NetcdfFailure,
/// which names the file as the user gave it (`path`) and the cause: the system's when the library
/// met one (a full disk, a file size limit), the library's otherwise.
class NetcdfWriter {
 public:
  NetcdfWriter(const GridRequest& request, const std::string& path, const std::string& libraryPath);
  ~NetcdfWriter();
  NetcdfWriter(const NetcdfWriter&) = delete;
  NetcdfWriter& operator=(const NetcdfWriter&) = delete;

  /// Writes one piece; pieces come in the order of the output.
  void write(const GridPiece& piece);

  /// Closes the file, writing what is pending.
  void close();

 private:
  // The orbital elements are written in blocks of epochs.
  static constexpr std::size_t elementBlock = 4096;
  void flushElements();
  // The grid values of whole epochs are written in blocks of several epochs.
  void flushGrid();
  template <typename Function, typename... Arguments>
  void call(Function function, Arguments... arguments) const;
  void putText(int variable, const char* name, const std::string& text) const;
  int defineVariable(const char* name, int type, const std::vector<int>& dimensions,
                     const char* units, const char* longName) const;

  const GridRequest& request_;
  std::string path_;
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
