// The grid as a NetCDF-4 file, the format the field's tools read.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"
#include "io/errors.hpp"

namespace insol::grid {

/// How the grid's own values are stored in a NetCDF file.
struct NetcdfStorage {
  bool float32 = false;  ///< as 32-bit floats
  int deflate = 0;       ///< deflate level 1 to 9 with the shuffle filter, 0 for none
};

/// Whether this insol-grid writes NetCDF (it is built without it when libnetcdf is missing).
bool netcdfAvailable() noexcept;

/// A failure of the NetCDF library. The library keeps the file open and cannot be trusted to
/// close it after a failed write (its exit handlers crash on it), so the program must end without
/// them (std::_Exit) once it has reported the failure and removed its temporary files.
class NetcdfFailure : public OutputError {
 public:
  using OutputError::OutputError;
};

/// Writes one grid as NetCDF-4, piece by piece, in its layout (insol/grid_layout.hpp). The grid's
/// values are stored contiguously as doubles, or, with 32-bit floats or deflate, in chunks of
/// whole epochs, compressed with the shuffle filter and deflate. Fixed
/// variables (the axes) are written when the file is defined, the rest as the pieces come. The
/// library creates and writes the file `libraryPath` itself. Failures throw NetcdfFailure, which
/// names the file as the user gave it (`path`) and the cause: the system's when the library met one
/// (a full disk, a file size limit), the library's otherwise.
class NetcdfWriter {
 public:
  NetcdfWriter(const Grid& grid, const GridLayout& layout, NetcdfStorage storage, bool calendar,
               const std::string& path, const std::string& libraryPath);
  ~NetcdfWriter();
  NetcdfWriter(const NetcdfWriter&) = delete;
  NetcdfWriter& operator=(const NetcdfWriter&) = delete;

  /// Writes one piece; pieces come in the order of the output.
  void write(const GridPiece& piece);

  /// Closes the file, writing what is pending.
  void close();

 private:
  // A variable written from the pieces: a field of the grid, or a value per epoch and column.
  struct Bulk {
    int id = -1;
    std::size_t index = 0;             // GridPiece::values or ::columnValues
    std::size_t stride = 1;            // column values: every stride-th column of a piece
    std::vector<std::size_t> lengths;  // the lengths of its dimensions
    std::vector<double> block;         // whole epochs waiting to be written
  };
  // The file's dimensions: their ids and lengths, by name.
  struct Dimensions {
    std::map<std::string, int> ids;
    std::map<std::string, std::size_t> lengths;
  };
  // Defines one variable of the layout and returns its id.
  int defineVariable(const Variable& variable, const Dimensions& known);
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
  void writeFixed(int variable, const Variable& description);
  void writeEpochs();
  // Writes a field's values of `rows` latitudes from `firstRow` and `columns` columns from
  // `firstColumn` of the epochs from `firstEpoch`, held as [epoch][row][column].
  void writeField(const Bulk& field, std::size_t firstEpoch, std::size_t epochs,
                  std::size_t firstRow, std::size_t rows, std::size_t firstColumn,
                  std::size_t columns, const double* values);
  // Writes a value per epoch and column: `count` of them from column `first` of epoch `epoch`
  // (or of `epochs` whole epochs from `epoch`).
  void writeColumnValues(const Bulk& values, std::size_t epoch, std::size_t epochs,
                         std::size_t first, std::size_t count, const double* data);

  const Grid& grid_;
  NetcdfStorage storage_;
  bool calendar_ = false;  // the calendar time axis: one epoch, time then latitude
  std::vector<double> transposed_;
  std::string path_;
  int file_ = -1;
  int epoch_ = -1;
  int age_ = -1;
  std::array<int, 4> elementIds_{-1, -1, -1, -1};
  std::vector<Bulk> fields_;
  std::vector<Bulk> columnValues_;
  std::vector<OrbitalElements> elements_;
  std::size_t elementsStart_ = 0;
  std::size_t blockStart_ = 0;
  std::size_t blockEpochs_ = 0;
};

}  // namespace insol::grid
