#include "tools/grid/chunk_encoder.hpp"

#include <cstddef>
#include <memory>

#include "io/errors.hpp"

#if INSOL_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace insol::grid {

#if INSOL_WITH_LIBDEFLATE

namespace {

// libdeflate's level for zlib's `level`: its level 1 hashes every byte of a long match, which
// made fields repeated along 360 longitudes twice as slow to compress as zlib's level 1, where
// its level 2 is as fast as zlib's there and as its own level 1 elsewhere.
int libdeflateLevel(int level) {
  return level == 1 ? 2 : level;
}

}  // namespace

ChunkEncoder::ChunkEncoder(int level)
    : level_(level), compressor_(libdeflate_alloc_compressor(libdeflateLevel(level))) {
  if (compressor_ == nullptr) {
    throw OutputError("a chunk", "libdeflate has no memory to compress it");
  }
}

ChunkEncoder::~ChunkEncoder() {
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor_));
}

void ChunkEncoder::append(const unsigned char* bytes, std::size_t size,
                          std::vector<unsigned char>& out) {
  auto* compressor = static_cast<libdeflate_compressor*>(compressor_);
  stream_.resize(libdeflate_zlib_compress_bound(compressor, size));
  const std::size_t written =
      libdeflate_zlib_compress(compressor, bytes, size, stream_.data(), stream_.size());
  if (written == 0) throw OutputError("a chunk", "libdeflate could not compress it");
  out.insert(out.end(), stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(written));
}

#else

ChunkEncoder::ChunkEncoder(int level) : level_(level) {}

ChunkEncoder::~ChunkEncoder() = default;

void ChunkEncoder::append(const unsigned char* bytes, std::size_t size,
                          std::vector<unsigned char>& out) {
  uLongf written = compressBound(static_cast<uLong>(size));
  stream_.resize(written);
  if (compress2(stream_.data(), &written, bytes, static_cast<uLong>(size), level_) != Z_OK) {
    throw OutputError("a chunk", "zlib could not compress it");
  }
  out.insert(out.end(), stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(written));
}

#endif

ChunkEncoder& threadEncoder(int level) {
  thread_local std::unique_ptr<ChunkEncoder> encoder;
  if (!encoder || encoder->level() != level) encoder = std::make_unique<ChunkEncoder>(level);
  return *encoder;
}

}  // namespace insol::grid
