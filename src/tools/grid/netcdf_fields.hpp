// The grid's fields stored under the NetCDF-4 file by the program itself, once the NetCDF library
// has written everything else: compressed chunks that the computing threads shuffle and deflate,
// stored as they are by HDF5's direct chunk write; or, for uncompressed doubles, the bytes of each
// piece written by its computing thread straight to their place in the file, a few threads at
// once (WriteGate). Either way the work the library would do on the writing thread
// alone runs on every core.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"
#include "tools/grid/netcdf_writer.hpp"
#include "tools/grid/write_gate.hpp"

namespace insol::grid {

/// How the fields of a NetCDF file are stored.
enum class FieldStorage {
  library,  ///< by the NetCDF library, on the writing thread
  chunks,   ///< compressed chunks of one piece each, by the computing threads (deflate)
  raw,      ///< the bytes of each piece at their place, by the computing threads (doubles)
};

/// The storage of `grid`'s fields: chunks for deflate, raw for contiguous doubles, where each
/// piece is a chunk or a block of the file (pieces of whole latitude rows) and every epoch holds
/// the same steps of the time axis; the library otherwise (and for 32-bit floats alone).
FieldStorage fieldStorageOf(const Grid& grid, const NetcdfStorage& storage);

/// The most bytes of values a chunk holds, uncompressed: what HDF5's chunk cache holds by default
/// (1 MiB), so that a reader need not decompress more than a step's map or a series needs, and
/// what each computing thread holds uncompressed while it fills a chunk.
inline constexpr std::size_t largestChunkBytes = std::size_t{1} << 20;

/// The chunk of a field stored in chunks, of values of `valueBytes` each: one piece (the epoch's
/// steps, the piece's rows, the rest whole), or, where that holds more than largestChunkBytes,
/// the most of the epoch's steps that divide them, or of one step's rows that divide the piece's.
std::vector<std::size_t> pieceChunk(const Grid& grid, const std::vector<std::size_t>& lengths,
                                    std::size_t valueBytes);

/// Whether the raw bytes of `grid`'s pieces are gathered into large blocks of the file before they
/// are written: where each piece is one small run of each field.
bool gathersBlocks(const Grid& grid);

class BlockGatherer;

/// The fields of a NetCDF-4 file, stored once the NetCDF library has closed it with every other
/// variable in place (and, for raw storage, the fields' space allocated). Failures throw
/// NetcdfFailure naming `path`.
class FieldWriter {
 public:
  /// `fields` and the lengths of their dimensions, in the layout's order; `gather`: raw bytes
  /// gathered into blocks (gathersBlocks).
  FieldWriter(const Grid& grid, FieldStorage storage, const NetcdfStorage& options,
              const std::string& libraryPath, const std::vector<const Variable*>& fields,
              const std::vector<std::vector<std::size_t>>& lengths, std::string path, bool gather);
  ~FieldWriter();
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;

  /// On a computing thread: the piece's fields compressed into its room (PieceRoom), or
  /// written to the file (raw), by at most WriteGate::writers threads at once.
  void prepare(const Grid& grid, GridPiece& piece) const;

  /// On the writing thread, in order: the piece's compressed chunks stored (chunks); nothing
  /// (raw). Returns the bytes stored.
  std::size_t consume(const GridPiece& piece);

  /// Closes the file.
  void close();

 private:
  FieldStorage storage_;
  NetcdfStorage options_;
  std::vector<const Variable*> fields_;
  std::vector<std::vector<std::size_t>> lengths_;
  std::vector<std::vector<std::size_t>> chunks_;  // chunks: the fields' chunks
  std::string path_;
  long long file_ = -1;                      // chunks: the HDF5 file
  std::vector<long long> datasets_;          // and its fields
  int descriptor_ = -1;                      // raw: the file, for positioned writes
  std::vector<unsigned long long> offsets_;  // and where each field starts in it
  std::unique_ptr<WriteGate> gate_;          // raw: the threads that write at once
  std::unique_ptr<BlockGatherer> gatherer_;  // raw, gathered: the blocks being filled
};

}  // namespace insol::grid
