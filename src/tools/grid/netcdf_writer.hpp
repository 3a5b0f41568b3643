// The grid as a NetCDF-4 file, the format the field's tools read.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"
#include "insol/grid_values.hpp"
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
/// whole epochs, compressed with the shuffle filter and deflate. Fixed variables (the axes) are
/// written when the file is defined, the values per epoch and the pieces' values as the pieces
/// come, in blocks of whole epochs where they can be. The library creates and writes the file
/// `libraryPath` itself. Failures throw NetcdfFailure, which names the file as the user gave it
/// (`path`) and the cause: the system's when the library met one (a full disk, a file size
/// limit), the library's otherwise.
class NetcdfWriter {
 public:
  /// With `ownFields`, the fields are defined for a FieldWriter (in chunks of one piece each,
  /// or contiguous and given their space) and not written here: the FieldWriter stores them
  /// once this writer is closed.
  NetcdfWriter(const Grid& grid, const GridLayout& layout, NetcdfStorage storage,
               const std::string& path, const std::string& libraryPath, bool ownFields = false);
  ~NetcdfWriter();
  NetcdfWriter(const NetcdfWriter&) = delete;
  NetcdfWriter& operator=(const NetcdfWriter&) = delete;

  /// Writes one piece; pieces come in the order of the output.
  void write(const GridPiece& piece);

  /// Closes the file, writing what is pending.
  void close();

 private:
  // A variable written as the pieces come, and the block of whole epochs waiting for it.
  struct Written {
    int id = -1;
    const Variable* variable = nullptr;
    std::vector<std::size_t> lengths;  // the lengths of its dimensions
    std::vector<std::size_t> start;    // where the waiting block starts
    std::vector<std::size_t> count;    // and how far it runs
    std::vector<double> block;         // its values
  };
  // The file's dimensions: their ids and lengths, by name.
  struct Dimensions {
    std::map<std::string, int> ids;
    std::map<std::string, std::size_t> lengths;
  };
  int defineVariable(const Variable& variable, const Dimensions& known);
  template <typename Function, typename... Arguments>
  void call(Function function, Arguments... arguments) const;
  void putAttributes(int variable, const std::vector<Attribute>& attributes) const;
  void defineStorage(int variable, const Variable& description,
                     const std::vector<std::size_t>& lengths) const;
  void writeFixed(int variable, const Variable& description);
  // The values of one epoch of the variables known epoch by epoch, and its orbital elements.
  void writeEpoch(const GridPiece& piece);
  // Adds a block of values to the variable's waiting block, or writes the waiting one first when
  // the two do not follow each other along the time axis over the whole of the other dimensions.
  void add(Written& written, const ValueBox& box);
  void flush(Written& written);
  void put(int id, const std::vector<std::size_t>& start, const std::vector<std::size_t>& count,
           const double* values);

  const Grid& grid_;
  NetcdfStorage storage_;
  bool ownFields_ = false;
  std::string path_;
  int file_ = -1;
  std::vector<Written> perEpoch_;  // the values per epoch and the orbital elements
  std::vector<Written> bulk_;      // the fields and the values per column
  std::vector<double> scratch_;
  std::vector<double> values_;
};

}  // namespace insol::grid
