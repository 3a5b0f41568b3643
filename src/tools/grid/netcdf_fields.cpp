#include "tools/grid/netcdf_fields.hpp"

#include <fcntl.h>
#include <hdf5.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "insol/grid_values.hpp"
#include "tools/grid/chunk_encoder.hpp"
#include "tools/grid/piece_room.hpp"
#include "tools/grid/write_gate.hpp"

namespace insol::grid {
namespace {

// The chunks of one field of one piece as HDF5 stores them: the values in the file's order and
// type, byte shuffled as they are placed (HDF5's shuffle filter: byte j of element i of n goes to
// j * n + i), padded where the piece's rows end before the chunk's, and deflated once complete
// (the deflate filter after the shuffle). The piece's values come in runs, one step of the time
// axis and one latitude each, whole along the other dimensions, in the file's order; a chunk
// holds either the piece's rows over some steps or some rows of one step, so its runs follow
// each other, and only one chunk is held uncompressed at a time.
class PieceChunks {
 public:
  PieceChunks(const std::vector<std::size_t>& chunk, bool float32, int level, EncodedChunks& out)
      : chunk_(chunk),
        size_(float32 ? sizeof(float) : sizeof(double)),
        float32_(float32),
        encoder_(threadEncoder(level)),
        out_(out) {
    for (std::size_t d = 2; d < chunk_.size(); ++d)
      run_ *= chunk_[d];
    elements_ = chunk_[0] * chunk_[1] * run_;
    out_.clear();
  }

  // The runs of a box that spans the whole of every dimension after the latitude.
  void add(const ValueBox& box) {
    const double* values = box.values;
    for (std::size_t t = box.start[0]; t < box.start[0] + box.count[0]; ++t) {
      for (std::size_t r = box.start[1]; r < box.start[1] + box.count[1]; ++r) {
        place(t, r, values);
        values += run_;
      }
    }
  }

  // The last chunk deflated.
  void finish() {
    if (held_) deflate();
  }

 private:
  void place(std::size_t step, std::size_t row, const double* values) {
    const std::size_t firstStep = step - step % chunk_[0];
    const std::size_t firstRow = row - row % chunk_[1];
    if (!held_ || firstStep != firstStep_ || firstRow != firstRow_) {
      if (held_) deflate();
      start(firstStep, firstRow);
    }
    const std::size_t first = ((step - firstStep) * chunk_[1] + (row - firstRow)) * run_;
    unsigned char* const bytes = buffer().data();
    for (std::size_t i = 0; i < run_; ++i) {
      unsigned char value[sizeof(double)];
      if (float32_) {
        const auto narrow = static_cast<float>(values[i]);
        std::memcpy(value, &narrow, sizeof narrow);
      } else {
        std::memcpy(value, &values[i], sizeof(double));
      }
      for (std::size_t j = 0; j < size_; ++j)
        bytes[j * elements_ + first + i] = value[j];
    }
  }

  void start(std::size_t firstStep, std::size_t firstRow) {
    buffer().assign(elements_ * size_, 0);
    firstStep_ = firstStep;
    firstRow_ = firstRow;
    held_ = true;
  }

  void deflate() {
    encoder_.append(buffer().data(), elements_ * size_, out_.bytes);
    out_.ends.push_back(out_.bytes.size());
    out_.starts.push_back(firstStep_);
    out_.starts.push_back(firstRow_);
    out_.starts.insert(out_.starts.end(), chunk_.size() - 2, 0);
    held_ = false;
  }

  // The chunk being filled, shuffled: the calling thread's, at most largestChunkBytes.
  static std::vector<unsigned char>& buffer() {
    thread_local std::vector<unsigned char> bytes;
    return bytes;
  }

  const std::vector<std::size_t>& chunk_;
  std::size_t size_;
  bool float32_;
  ChunkEncoder& encoder_;
  EncodedChunks& out_;
  std::size_t run_ = 1;
  std::size_t elements_ = 0;
  std::size_t firstStep_ = 0;
  std::size_t firstRow_ = 0;
  bool held_ = false;
};

[[noreturn]] void fail(const std::string& path, const char* what) {
  const int cause = errno;
  throw NetcdfFailure(path, cause != 0 ? std::strerror(cause) : what);
}

// Writes all of `size` bytes at `offset`, among at most WriteGate::writers threads at once.
void writeBytesAt(int descriptor, const char* bytes, std::size_t size, unsigned long long offset,
                  const std::string& path, WriteGate& gate) {
  const WriteGate::Pass pass(gate);
  while (size > 0) {
    const ssize_t written = ::pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw OutputError(path, std::strerror(written < 0 ? errno : ENOSPC));
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<unsigned long long>(written);
  }
}

// The largest divisor of `length` no larger than `most` (at least 1).
std::size_t largestDivisor(std::size_t length, std::size_t most) {
  for (std::size_t d = std::min(length, most); d > 1; --d) {
    if (length % d == 0) return d;
  }
  return 1;
}

// The box's values at their place in a contiguous C-order variable that starts at `start`, by
// write(values, count, offset): one write for a box whose dimensions after the first it spans are
// whole, one per run of its last dimension otherwise.
template <typename Write>
void writeBox(unsigned long long start, const std::vector<std::size_t>& lengths,
              const ValueBox& box, const Write& write) {
  const std::size_t dimensions = lengths.size();
  std::vector<unsigned long long> strides(dimensions, 1);
  for (std::size_t d = dimensions; d-- > 1;)
    strides[d - 1] = strides[d] * lengths[d];
  std::size_t first = 0;  // the first dimension the box runs along by more than one
  while (first + 1 < dimensions && box.count[first] == 1)
    ++first;
  bool whole = true;
  for (std::size_t d = first + 1; d < dimensions; ++d)
    whole = whole && box.count[d] == lengths[d];
  std::size_t count = 1;
  for (const std::size_t n : box.count)
    count *= n;
  const auto placeOf = [&](const std::vector<std::size_t>& at) {
    unsigned long long place = 0;
    for (std::size_t d = 0; d < dimensions; ++d)
      place += at[d] * strides[d];
    return start + place * sizeof(double);
  };
  if (whole) {
    write(box.values, count, placeOf(box.start));
    return;
  }
  const std::size_t run = box.count.back();
  std::vector<std::size_t> at = box.start;
  for (std::size_t k = 0; k < count / run; ++k) {
    std::size_t rest = k;
    for (std::size_t d = dimensions - 1; d-- > 0;) {
      at[d] = box.start[d] + rest % box.count[d];
      rest /= box.count[d];
    }
    write(box.values + k * run, run, placeOf(at));
  }
}

}  // namespace

// The fields' bytes gathered into blocks aligned in the file, each written whole once every byte
// of it has come: small pieces (one epoch of a coarse grid is some 17 kB a field) written as they
// come leave the file in small, unaligned writes, which the system takes and stores back to disk
// about twice as slowly as large ones. Every byte of the fields' ranges is given exactly once, so
// every block is completed; the blocks held at once are those the pieces in flight touch.
class BlockGatherer {
 public:
  static constexpr unsigned long long blockBytes = 256 * 1024;

  BlockGatherer(std::vector<std::pair<unsigned long long, unsigned long long>> ranges,
                int descriptor, const std::string& path, WriteGate& gate)
      : ranges_(std::move(ranges)), descriptor_(descriptor), path_(path), gate_(gate) {}

  // From any computing thread: `count` doubles at `offset`.
  void write(const double* values, std::size_t count, unsigned long long offset) {
    const auto* bytes = reinterpret_cast<const char*>(values);
    unsigned long long size = count * sizeof(double);
    while (size > 0) {
      const unsigned long long index = offset / blockBytes;
      const unsigned long long at = offset - index * blockBytes;
      const unsigned long long part = std::min(size, blockBytes - at);
      // The block's place stays while its bytes are copied outside the lock: it is let go only
      // once complete, after every copy into it.
      Block* block = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto [entry, made] = blocks_.try_emplace(index);
        if (made) entry->second.bytes = std::make_unique<char[]>(blockBytes);
        block = &entry->second;
      }
      std::memcpy(block->bytes.get() + at, bytes, part);
      std::unique_ptr<char[]> whole;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        block->filled += part;
        if (block->filled == expected(index)) {
          whole = std::move(block->bytes);
          blocks_.erase(index);
        }
      }
      if (whole) writeRanges(index, whole.get());
      bytes += part;
      size -= part;
      offset += part;
    }
  }

  // Once every piece has been written: a block still held lacks bytes that never came.
  void finish() const {
    if (!blocks_.empty()) throw OutputError(path_, "part of the fields was never computed");
  }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    unsigned long long filled = 0;
  };

  // The part [low, high) of the range [from, to) within block `index` (empty: high <= low).
  static std::pair<unsigned long long, unsigned long long> within(unsigned long long index,
                                                                  unsigned long long from,
                                                                  unsigned long long to) {
    return {std::max(from, index * blockBytes), std::min(to, (index + 1) * blockBytes)};
  }

  // The bytes of the fields within block `index`.
  unsigned long long expected(unsigned long long index) const {
    unsigned long long total = 0;
    for (const auto& [from, to] : ranges_) {
      const auto [low, high] = within(index, from, to);
      if (high > low) total += high - low;
    }
    return total;
  }

  // The fields' ranges within block `index`, from its bytes.
  void writeRanges(unsigned long long index, const char* bytes) const {
    for (const auto& [from, to] : ranges_) {
      const auto [low, high] = within(index, from, to);
      if (high > low) {
        writeBytesAt(descriptor_, bytes + (low - index * blockBytes), high - low, low, path_,
                     gate_);
      }
    }
  }

  std::vector<std::pair<unsigned long long, unsigned long long>> ranges_;
  int descriptor_;
  std::string path_;
  WriteGate& gate_;
  std::mutex mutex_;
  std::unordered_map<unsigned long long, Block> blocks_;
};

bool gathersBlocks(const Grid& grid) {
  // Every piece one run of the file (whole rows of one step, or whole epochs), and small.
  const PieceLayout layout = pieceLayout(grid);
  const bool runs = layout.piecesPerEpoch == 1 || stepsPerEpoch(grid) == 1;
  return runs && layout.piecesPerRow == 1 &&
         layout.rowsPerPiece * layout.columnsPerPiece * sizeof(double) <= 64 * 1024;
}

FieldStorage fieldStorageOf(const Grid& grid, const NetcdfStorage& storage) {
  if (grid.elements() || grid.fields() == 0) return FieldStorage::library;
  if (storage.float32 && storage.deflate == 0) return FieldStorage::library;
  if (pieceLayout(grid).piecesPerRow > 1) return FieldStorage::library;
  for (std::size_t e = 0; e < grid.epochs(); ++e) {
    if (grid.timeSteps(e) != stepsPerEpoch(grid)) return FieldStorage::library;
  }
  return storage.deflate > 0 ? FieldStorage::chunks : FieldStorage::raw;
}

std::vector<std::size_t> pieceChunk(const Grid& grid, const std::vector<std::size_t>& lengths,
                                    std::size_t valueBytes) {
  std::vector<std::size_t> chunk = lengths;
  chunk[0] = stepsPerEpoch(grid);
  if (chunk.size() > 1) chunk[1] = std::min(pieceLayout(grid).rowsPerPiece, lengths[1]);
  // A piece larger than a chunk may be (a longitude-latitude field of a year of days): the most
  // of its steps that divide the epoch's, or one step and the most of its rows that divide the
  // piece's, so that no chunk straddles two pieces.
  std::size_t stepBytes = valueBytes;
  for (std::size_t d = 1; d < chunk.size(); ++d)
    stepBytes *= chunk[d];
  chunk[0] = largestDivisor(chunk[0], largestChunkBytes / stepBytes);
  if (chunk.size() > 1 && stepBytes > largestChunkBytes) {
    chunk[1] = largestDivisor(chunk[1], largestChunkBytes / (stepBytes / chunk[1]));
  }
  return chunk;
}

FieldWriter::FieldWriter(const Grid& grid, FieldStorage storage, const NetcdfStorage& options,
                         const std::string& libraryPath, const std::vector<const Variable*>& fields,
                         const std::vector<std::vector<std::size_t>>& lengths, std::string path,
                         bool gather)
    : storage_(storage),
      options_(options),
      fields_(fields),
      lengths_(lengths),
      path_(std::move(path)) {
  for (const std::vector<std::size_t>& length : lengths_)
    chunks_.push_back(pieceChunk(grid, length, options_.float32 ? sizeof(float) : sizeof(double)));
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported here, once
  errno = 0;
  file_ = H5Fopen(libraryPath.c_str(),
                  storage_ == FieldStorage::raw ? H5F_ACC_RDONLY : H5F_ACC_RDWR, H5P_DEFAULT);
  if (file_ < 0) fail(path_, "HDF5 cannot open the file again to store its fields");
  for (const Variable* field : fields_) {
    const hid_t dataset = H5Dopen2(file_, field->name.c_str(), H5P_DEFAULT);
    if (dataset < 0) fail(path_, "HDF5 cannot open a variable of the file");
    datasets_.push_back(dataset);
    if (storage_ == FieldStorage::raw) {
      const haddr_t offset = H5Dget_offset(dataset);
      if (offset == HADDR_UNDEF) fail(path_, "HDF5 has no place for a variable of the file");
      offsets_.push_back(offset);
    }
  }
  if (storage_ != FieldStorage::raw) return;
  // Where the fields lie is known: HDF5 lets go of the file, which the computing threads write.
  for (const long long dataset : datasets_)
    H5Dclose(dataset);
  datasets_.clear();
  H5Fclose(file_);
  file_ = -1;
  descriptor_ = ::open(libraryPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor_ < 0) fail(path_, "the file cannot be opened again to store its fields");
  gate_ = std::make_unique<WriteGate>();
  if (!gather) return;
  std::vector<std::pair<unsigned long long, unsigned long long>> ranges;
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    unsigned long long bytes = sizeof(double);
    for (const std::size_t n : lengths_[f])
      bytes *= n;
    ranges.emplace_back(offsets_[f], offsets_[f] + bytes);
  }
  gatherer_ = std::make_unique<BlockGatherer>(std::move(ranges), descriptor_, path_, *gate_);
}

FieldWriter::~FieldWriter() {
  // The HDF5 file is not closed after a failure, as after a failed write of the NetCDF library:
  // it is left to the process's end.
  if (descriptor_ >= 0) ::close(descriptor_);
}

void FieldWriter::prepare(const Grid& grid, GridPiece& piece) const {
  thread_local std::vector<double> scratch;
  if (storage_ == FieldStorage::chunks) {
    PieceRoom& room = pieceRoom(piece);
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      PieceChunks chunks(chunks_[f], options_.float32, options_.deflate, room.fields[f]);
      forEachBox(grid, *fields_[f], piece, scratch, [&](const ValueBox& box) { chunks.add(box); });
      chunks.finish();
    }
    return;
  }
  const auto write = [&](const double* values, std::size_t count, unsigned long long offset) {
    if (gatherer_) {
      gatherer_->write(values, count, offset);
    } else {
      writeBytesAt(descriptor_, reinterpret_cast<const char*>(values), count * sizeof(double),
                   offset, path_, *gate_);
    }
  };
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    forEachBox(grid, *fields_[f], piece, scratch,
               [&](const ValueBox& box) { writeBox(offsets_[f], lengths_[f], box, write); });
  }
}

std::size_t FieldWriter::consume(const GridPiece& piece) {
  std::size_t bytes = 0;
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    if (storage_ == FieldStorage::raw) {
      bytes += piece.values[f].size() * sizeof(double);
      continue;
    }
    const EncodedChunks& chunks = pieceRoom(piece).fields[f];
    const std::size_t dimensions = lengths_[f].size();
    std::size_t begin = 0;
    for (std::size_t c = 0; c < chunks.ends.size(); ++c) {
      const unsigned long long* at = chunks.starts.data() + c * dimensions;
      const std::vector<hsize_t> start(at, at + dimensions);
      errno = 0;
      if (H5Dwrite_chunk(datasets_[f], H5P_DEFAULT, 0, start.data(), chunks.ends[c] - begin,
                         chunks.bytes.data() + begin) < 0) {
        fail(path_, "HDF5 cannot store a chunk");
      }
      begin = chunks.ends[c];
    }
    bytes += chunks.bytes.size();
  }
  return bytes;
}

void FieldWriter::close() {
  errno = 0;
  if (descriptor_ >= 0) {
    if (gatherer_) gatherer_->finish();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) fail(path_, "the file cannot be closed");
    return;
  }
  for (const long long dataset : datasets_) {
    if (H5Dclose(dataset) < 0) fail(path_, "HDF5 cannot close a variable");
  }
  datasets_.clear();
  const hid_t file = file_;
  file_ = -1;
  if (H5Fclose(file) < 0) fail(path_, "HDF5 cannot close the file");
}

}  // namespace insol::grid
