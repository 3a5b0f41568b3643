#include "tools/grid/netcdf_writer.hpp"

#include "insol/grid_values.hpp"
#include "tools/grid/netcdf_fields.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace insol::grid {

bool netcdfAvailable() noexcept {
  return true;
}

// Runs one call of the library: errno is cleared first, so that a failure can name what the
// library's last system call met (a full disk, a file size limit) instead of its own words.
template <typename Function, typename... Arguments>
void NetcdfWriter::call(Function function, Arguments... arguments) const {
  errno = 0;
  const int status = function(arguments...);
  if (status == NC_NOERR) return;
  const int cause = errno;
  throw NetcdfFailure(path_, cause != 0 ? std::strerror(cause) : nc_strerror(status));
}

void NetcdfWriter::putAttributes(int variable, const std::vector<Attribute>& attributes) const {
  for (const Attribute& attribute : attributes) {
    if (const auto* text = std::get_if<std::string>(&attribute.value)) {
      call(nc_put_att_text, file_, variable, attribute.name.c_str(), text->size(), text->c_str());
    } else {
      call(nc_put_att_double, file_, variable, attribute.name.c_str(), NC_DOUBLE, std::size_t{1},
           &std::get<double>(attribute.value));
    }
  }
}

NetcdfWriter::NetcdfWriter(const Grid& grid, const GridLayout& layout, NetcdfStorage storage,
                           const std::string& path, const std::string& libraryPath, bool ownFields)
    : grid_(grid), storage_(storage), ownFields_(ownFields), path_(path) {
  call(nc_create, libraryPath.c_str(), NC_CLOBBER | NC_NETCDF4, &file_);
  Dimensions dimensions;
  for (const auto& [name, length] : layout.dimensions) {
    call(nc_def_dim, file_, name.c_str(), length, &dimensions.ids[name]);
    dimensions.lengths[name] = length;
  }
  std::vector<std::pair<int, const Variable*>> fixed;
  std::vector<int> own;
  for (const Variable& variable : layout.variables) {
    const int id = defineVariable(variable, dimensions);
    if (variable.source == ValueSource::fixed) {
      fixed.emplace_back(id, &variable);
      continue;
    }
    if (ownFields_ && variable.source == ValueSource::field) {
      own.push_back(id);
      continue;
    }
    Written written;
    written.id = id;
    written.variable = &variable;
    for (const std::string& dimension : variable.dimensions)
      written.lengths.push_back(dimensions.lengths.at(dimension));
    (variable.bulk ? bulk_ : perEpoch_).push_back(std::move(written));
  }
  putAttributes(NC_GLOBAL, layout.globals);
  call(nc_enddef, file_);
  for (const auto& [id, variable] : fixed)
    writeFixed(id, *variable);
  // A contiguous field written by its own writer gets its space now, at its first value, so that
  // the writer finds where it lies.
  if (storage_.deflate == 0 && !storage_.float32) {
    for (const int id : own) {
      const std::vector<std::size_t> first(8, 0);
      const double zero = 0.0;
      call(nc_put_var1_double, file_, id, first.data(), &zero);
    }
  }
}

int NetcdfWriter::defineVariable(const Variable& variable, const Dimensions& known) {
  std::vector<int> dimensions;
  std::vector<std::size_t> lengths;
  for (const std::string& dimension : variable.dimensions) {
    dimensions.push_back(known.ids.at(dimension));
    lengths.push_back(known.lengths.at(dimension));
  }
  const nc_type type = variable.type == ValueType::int32   ? NC_INT
                       : variable.bulk && storage_.float32 ? NC_FLOAT
                                                           : NC_DOUBLE;
  int id = -1;
  call(nc_def_var, file_, variable.name.c_str(), type, static_cast<int>(dimensions.size()),
       dimensions.data(), &id);
  putAttributes(id, variable.attributes);
  if (variable.bulk) defineStorage(id, variable, lengths);
  return id;
}

void NetcdfWriter::defineStorage(int variable, const Variable& description,
                                 const std::vector<std::size_t>& lengths) const {
  if (!storage_.float32 && storage_.deflate == 0) {
    // Contiguous storage: the grid is written once, epoch after epoch, and read whole. Every
    // value is written, so the file is not first filled with fill values.
    call(nc_def_var_chunking, file_, variable, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_fill, file_, variable, NC_NOFILL, nullptr);
    return;
  }
  // Chunks of whole epochs: one epoch's steps of every latitude and column; or one piece each,
  // when the computing threads compress them.
  std::vector<std::size_t> chunk = lengths;
  if (ownFields_ && description.source == ValueSource::field) {
    chunk = pieceChunk(grid_, lengths, storage_.float32 ? sizeof(float) : sizeof(double));
  } else if (!description.dimensions.empty() && description.dimensions[0] == "time") {
    chunk[0] = std::max<std::size_t>(1, stepsPerEpoch(grid_));
  }
  call(nc_def_var_chunking, file_, variable, NC_CHUNKED, chunk.data());
  call(nc_def_var_fill, file_, variable, NC_NOFILL, nullptr);
  if (storage_.deflate > 0) call(nc_def_var_deflate, file_, variable, 1, 1, storage_.deflate);
}

void NetcdfWriter::writeFixed(int variable, const Variable& description) {
  if (description.type == ValueType::int32) {
    std::vector<int> values;
    for (const double value : description.values)
      values.push_back(static_cast<int>(value));
    call(nc_put_var_int, file_, variable, values.data());
  } else {
    call(nc_put_var_double, file_, variable, description.values.data());
  }
}

NetcdfWriter::~NetcdfWriter() {
  // Not closed: a failure came first. After a failed write the HDF5 layer underneath cannot be
  // trusted to close the file (it crashes, here and again at exit), so the file is left to the
  // process's end, which then must not run the library's exit handlers (see NetcdfFailure).
}

void NetcdfWriter::put(int id, const std::vector<std::size_t>& start,
                       const std::vector<std::size_t>& count, const double* values) {
  call(nc_put_vara_double, file_, id, start.data(), count.data(), values);
}

void NetcdfWriter::flush(Written& written) {
  if (written.block.empty()) return;
  put(written.id, written.start, written.count, written.block.data());
  written.block.clear();
}

void NetcdfWriter::add(Written& written, const ValueBox& box) {
  std::size_t values = 1;
  for (const std::size_t count : box.count)
    values *= count;
  // A block that covers the whole of every dimension but time follows the waiting one when it
  // starts where that one ends: the two are written as one.
  bool whole = true;
  for (std::size_t d = 1; d < box.count.size(); ++d)
    whole = whole && box.start[d] == 0 && box.count[d] == written.lengths[d];
  const bool follows =
      whole && !written.block.empty() && box.start[0] == written.start[0] + written.count[0];
  if (!follows) flush(written);
  // A block large enough for a write of its own goes straight from the piece to the library.
  constexpr std::size_t large = std::size_t{256} << 10;
  if (!whole || (written.block.empty() && values * sizeof(double) >= large)) {
    put(written.id, box.start, box.count, box.values);
    return;
  }
  if (written.block.empty()) {
    written.start = box.start;
    written.count = box.count;
    written.count[0] = 0;
  }
  written.block.insert(written.block.end(), box.values, box.values + values);
  written.count[0] += box.count[0];
  // Blocks of about a megabyte: large writes go straight to the file.
  if (written.block.size() * sizeof(double) >= (std::size_t{1} << 20)) flush(written);
}

void NetcdfWriter::writeEpoch(const GridPiece& piece) {
  const std::size_t steps = grid_.timeSteps(piece.epochIndex);
  double (OrbitalElements::*const elements[])()
      const noexcept = {&OrbitalElements::eccentricity, &OrbitalElements::perihelionLongitude,
                        &OrbitalElements::precessionParameter, &OrbitalElements::obliquity};
  for (Written& written : perEpoch_) {
    const Variable& variable = *written.variable;
    if (variable.source == ValueSource::element) {
      values_.assign(steps, (piece.orbit.*elements[variable.index])());
    } else {
      epochValues(grid_, variable, piece.epochIndex, values_);
    }
    ValueBox box;
    box.start = {grid_.firstTimeStep(piece.epochIndex)};
    box.count = {steps};
    for (std::size_t d = 1; d < written.lengths.size(); ++d) {
      box.start.push_back(0);
      box.count.push_back(written.lengths[d]);
    }
    box.values = values_.data();
    add(written, box);
  }
}

void NetcdfWriter::write(const GridPiece& piece) {
  if (piece.firstOfEpoch) writeEpoch(piece);
  if (grid_.elements()) return;
  for (Written& written : bulk_) {
    forEachBox(grid_, *written.variable, piece, scratch_,
               [&](const ValueBox& box) { add(written, box); });
  }
}

void NetcdfWriter::close() {
  for (Written& written : perEpoch_)
    flush(written);
  for (Written& written : bulk_)
    flush(written);
  const int file = file_;
  file_ = -1;
  call(nc_close, file);
}

}  // namespace insol::grid
