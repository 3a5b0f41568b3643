// The deflate stage of a compressed NetCDF chunk: HDF5's deflate filter stores a zlib stream (a
// two-byte header, raw deflate, an Adler-32 check), which its readers inflate.
#pragma once

#include <cstddef>
#include <vector>

namespace insol::grid {

/// Compresses chunks at one deflate level into zlib streams, with libdeflate where insol-grid is
/// built with it (1.6 times zlib's speed at its levels, its level 2 for 1) and zlib otherwise. The
/// streams differ between the two and between levels, the bytes they inflate to never do. Not
/// shared between threads: threadEncoder gives each thread its own.
class ChunkEncoder {
 public:
  /// `level`: 1 to 9, as zlib's levels.
  explicit ChunkEncoder(int level);
  ~ChunkEncoder();
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  int level() const noexcept { return level_; }

  /// Appends the zlib stream of `size` bytes at `bytes` to `out`, made in the encoder's own
  /// buffer, so that `out` grows by the stream alone. Throws OutputError if the compressor fails
  /// (it cannot run out of room).
  void append(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& out);

 private:
  int level_;
  void* compressor_ = nullptr;         // libdeflate's, when built with it
  std::vector<unsigned char> stream_;  // the stream being made: room for its bound
};

/// The calling thread's encoder for `level`, made on first use and kept for the thread's life
/// (libdeflate's compressor takes some hundreds of kilobytes; zlib's is made for each chunk).
ChunkEncoder& threadEncoder(int level);

}  // namespace insol::grid
