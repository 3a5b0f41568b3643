// The grid's fields as compressed chunks: each piece compressed by the computing thread that made
// it, and the chunks stored by the writer as they are (HDF5's direct chunk write, under the
// NetCDF-4 file), so that compression runs on every core.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"
#include "tools/grid/netcdf_writer.hpp"

namespace insol::grid {

/// Whether the fields of `grid` are compressed by the computing threads: compressed storage
/// (deflate), pieces of whole latitude rows (a chunk is one piece), and the same steps of the
/// time axis at every epoch (a chunk is one epoch's). Otherwise the NetCDF library compresses
/// them on the writing thread.
bool chunksFromWorkers(const Grid& grid, const NetcdfStorage& storage);

/// The chunk of a field when the computing threads compress it: one piece, (the epoch's steps,
/// the piece's rows, the rest whole).
std::vector<std::size_t> pieceChunk(const Grid& grid, const std::vector<std::size_t>& lengths);

/// The chunk of field `field` of `piece`, as HDF5 stores it under the NetCDF file: the values in
/// the file's order and type (32-bit floats with storage.float32), padded to the whole chunk, byte
/// shuffled and deflated at storage.deflate (HDF5's shuffle and deflate filters, in this order).
/// `offset` is where the chunk starts in the variable.
void compressChunk(const Grid& grid, const Variable& field, const std::vector<std::size_t>& lengths,
                   const GridPiece& piece, const NetcdfStorage& storage,
                   std::vector<unsigned char>& chunk, std::vector<unsigned long long>& offset);

/// The fields of a NetCDF-4 file written chunk by chunk: the file, closed by the NetCDF library
/// with every other variable in place, opened again with HDF5. Failures throw NetcdfFailure
/// naming `path`.
class ChunkWriter {
 public:
  ChunkWriter(const std::string& libraryPath, const std::vector<std::string>& fields,
              std::string path);
  ~ChunkWriter();
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  /// Stores a compressed chunk of field `field` (by its place among the fields) at `offset`.
  void write(std::size_t field, const std::vector<unsigned long long>& offset,
             const std::vector<unsigned char>& chunk);

  /// Closes the file.
  void close();

 private:
  std::string path_;
  long long file_ = -1;
  std::vector<long long> datasets_;
};

}  // namespace insol::grid
