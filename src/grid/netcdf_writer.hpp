// The grid as a NetCDF-4 file, the format the field's tools read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid/grid_compute.hpp"
#include "grid/grid_layout.hpp"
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

/// Writes one grid as NetCDF-4, piece by piece, in the layout of gridLayout (grid_layout.hpp). The
/// grid's values are stored contiguously as doubles, or, with --float32 or --deflate, in chunks of
/// whole epochs, as 32-bit floats and compressed with the shuffle filter and deflate. The library
/// creates and writes the file `libraryPath` itself. Failures throw NetcdfFailure,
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
  void putAttributes(int variable, const std::vector<Attribute>& attributes) const;
  void defineStorage(int variable, const Variable& description,
                     const std::vector<std::size_t>& lengths) const;
  void writeAxes();
  // Writes the grid values of `rows` latitudes from `firstRow` and `columns` columns from
  // `firstColumn` of the epochs from `firstEpoch`, held as [epoch][row][column].
  void writeValues(int variable, std::size_t firstEpoch, std::size_t epochs, std::size_t firstRow,
                   std::size_t rows, std::size_t firstColumn, std::size_t columns,
                   const double* values);

  const GridRequest& request_;
  bool calendar_ = false;  // the calendar time axis: one epoch, time then latitude
  std::vector<double> transposed_;
  std::string path_;
  int file_ = -1;
  int epoch_ = -1;
  int age_ = -1;
  int latitude_ = -1;
  int solarLongitude_ = -1;
  int dayOfYear_ = -1;
  int month_ = -1;
  int day_ = -1;
  int time_ = -1;
  int timeBounds_ = -1;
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
