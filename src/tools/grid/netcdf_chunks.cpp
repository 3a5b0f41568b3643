/*
 * Turns each computed piece into one shuffled, deflated HDF5 chunk and stores it as it is, past
 * the filters of the library. chunksFromWorkers decides whether a grid can be stored this way, and
 * pieceChunk gives the shape to which compressChunk pads a piece. compressChunk works in
 * thread-local buffers, so several threads can compress at once, while a ChunkWriter holds the
 * open HDF5 file and its datasets. Its close must be called to finish the file, because the
 * destructor closes nothing.
 */
#include "tools/grid/netcdf_chunks.hpp"

#include <hdf5.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "insol/grid_values.hpp"
#include "kernel/grid_compute.hpp"

namespace insol::grid {
namespace {

// The values of a box in the file's type.
template <typename Value>
void appendAs(const ValueBox& box, std::vector<unsigned char>& bytes) {
  std::size_t count = 1;
  for (const std::size_t n : box.count)
    count *= n;
  const std::size_t start = bytes.size();
  // Grows the buffer instead of replacing it, so the boxes of a piece follow one another.
  bytes.resize(start + count * sizeof(Value));
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<Value>(box.values[i]);
    std::memcpy(bytes.data() + start + i * sizeof(Value), &value, sizeof(Value));
  }
}

// HDF5's shuffle filter: byte j of element i goes to j * n + i.
void shuffle(const std::vector<unsigned char>& in, std::size_t size,
             std::vector<unsigned char>& out) {
  // With two 4-byte elements n is 2, and byte 1 of element 1 goes from place 5 to place 3.
  const std::size_t n = in.size() / size;
  out.resize(in.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < size; ++j)
      out[j * n + i] = in[i * size + j];
  }
}

[[noreturn]] void fail(const std::string& path, const char* what) {
  // Saved first, since building the exception may change errno; callers zero it beforehand, so
  // that an older failure is not reported as the cause.
  const int cause = errno;
  throw NetcdfFailure(path, cause != 0 ? std::strerror(cause) : what);
}

}  // namespace

bool chunksFromWorkers(const Grid& grid, const NetcdfStorage& storage) {
  if (storage.deflate == 0 || grid.elements() || grid.fields() == 0) return false;
  if (pieceLayout(grid).piecesPerRow > 1) return false;
  // Chunks start at multiples of their length: with 12 steps at every epoch, epoch 3 starts at
  // step 36, which a shorter epoch before it would shift.
  for (std::size_t e = 0; e < grid.epochs(); ++e) {
    if (grid.timeSteps(e) != stepsPerEpoch(grid)) return false;
  }
  return true;
}

std::vector<std::size_t> pieceChunk(const Grid& grid, const std::vector<std::size_t>& lengths) {
  std::vector<std::size_t> chunk = lengths;
  chunk[0] = stepsPerEpoch(grid);
  // A chunk may not be longer than a fixed dimension: pieces of 64 rows on a grid of 10 latitudes
  // give 10.
  if (chunk.size() > 1) chunk[1] = std::min(pieceLayout(grid).rowsPerPiece, lengths[1]);
  return chunk;
}

void compressChunk(const Grid& grid, const Variable& field, const std::vector<std::size_t>& lengths,
                   const GridPiece& piece, const NetcdfStorage& storage,
                   std::vector<unsigned char>& chunk, std::vector<unsigned long long>& offset) {
  thread_local std::vector<double> scratch;
  thread_local std::vector<unsigned char> plain;
  thread_local std::vector<unsigned char> shuffled;
  const std::vector<std::size_t> shape = pieceChunk(grid, lengths);
  plain.clear();
  offset.clear();
  forEachBox(grid, field, piece, scratch, [&](const ValueBox& box) {
    offset.assign(box.start.begin(), box.start.end());
    if (storage.float32) {
      appendAs<float>(box, plain);
    } else {
      appendAs<double>(box, plain);
    }
  });
  // The last rows of a grid cut into pieces fill only part of their chunk.
  const std::size_t size = storage.float32 ? sizeof(float) : sizeof(double);
  // HDF5 expects a full chunk even at the edge: for one step, 64 rows and 10 columns of doubles
  // that is 5120 bytes, so a last piece of 20 rows (1600 bytes) gets 3520 zeros.
  std::size_t whole = size;
  for (const std::size_t n : shape)
    whole *= n;
  plain.resize(whole, 0);
  shuffle(plain, size, shuffled);
  // The worst-case size, so deflate cannot run out of room; the chunk is cut to its real length
  // afterwards.
  uLongf compressed = compressBound(static_cast<uLong>(shuffled.size()));
  chunk.resize(compressed);
  if (compress2(chunk.data(), &compressed, shuffled.data(), static_cast<uLong>(shuffled.size()),
                storage.deflate) != Z_OK) {
    throw OutputError("a chunk", "zlib could not compress it");
  }
  chunk.resize(compressed);
}

ChunkWriter::ChunkWriter(const std::string& libraryPath, const std::vector<std::string>& fields,
                         std::string path)
    : path_(std::move(path)) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported here, once
  errno = 0;
  file_ = H5Fopen(libraryPath.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (file_ < 0) fail(path_, "HDF5 cannot open the file again to store its chunks");
  for (const std::string& name : fields) {
    const hid_t dataset = H5Dopen2(file_, name.c_str(), H5P_DEFAULT);
    if (dataset < 0) fail(path_, "HDF5 cannot open a variable of the file");
    datasets_.push_back(dataset);
  }
}

ChunkWriter::~ChunkWriter() {
  // Not closed: a failure came first; as after a failed write of the NetCDF library, the file is
  // left to the process's end.
}

void ChunkWriter::write(std::size_t field, const std::vector<unsigned long long>& offset,
                        const std::vector<unsigned char>& chunk) {
  std::vector<hsize_t> start(offset.begin(), offset.end());
  errno = 0;
  // The filter mask 0 says that no filter was skipped, so readers undo both deflate and shuffle.
  if (H5Dwrite_chunk(datasets_.at(field), H5P_DEFAULT, 0, start.data(), chunk.size(),
                     chunk.data()) < 0) {
    fail(path_, "HDF5 cannot store a chunk");
  }
}

void ChunkWriter::close() {
  errno = 0;
  // Datasets go first, as HDF5 by default keeps a file open while objects in it are.
  for (const long long dataset : datasets_) {
    if (H5Dclose(dataset) < 0) fail(path_, "HDF5 cannot close a variable");
  }
  datasets_.clear();
  const hid_t file = file_;
  file_ = -1;
  if (H5Fclose(file) < 0) fail(path_, "HDF5 cannot close the file");
}

}  // namespace insol::grid
