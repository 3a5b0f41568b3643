#include "tools/grid/netcdf_writer.hpp"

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
                           bool calendar, const std::string& path, const std::string& libraryPath)
    : grid_(grid), storage_(storage), calendar_(calendar), path_(path) {
  call(nc_create, libraryPath.c_str(), NC_CLOBBER | NC_NETCDF4, &file_);
  Dimensions dimensions;
  for (const auto& [name, length] : layout.dimensions) {
    call(nc_def_dim, file_, name.c_str(), length, &dimensions.ids[name]);
    dimensions.lengths[name] = length;
  }
  std::vector<std::pair<int, const Variable*>> fixed;
  for (const Variable& variable : layout.variables) {
    const int id = defineVariable(variable, dimensions);
    if (variable.source == ValueSource::fixed) fixed.emplace_back(id, &variable);
  }
  putAttributes(NC_GLOBAL, layout.globals);
  call(nc_enddef, file_);
  for (const auto& [id, variable] : fixed)
    writeFixed(id, *variable);
  writeEpochs();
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
  switch (variable.source) {
    case ValueSource::fixed:
      break;
    case ValueSource::epoch:
      epoch_ = id;
      break;
    case ValueSource::age:
      age_ = id;
      break;
    case ValueSource::element:
      elementIds_[variable.index] = id;
      break;
    case ValueSource::field:
    case ValueSource::columnValue: {
      Bulk bulk;
      bulk.id = id;
      bulk.index = variable.index;
      bulk.stride = variable.stride;
      bulk.lengths = lengths;
      (variable.source == ValueSource::field ? fields_ : columnValues_).push_back(bulk);
      break;
    }
  }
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
  // Chunks of whole epochs: one epoch of every latitude and column.
  std::vector<std::size_t> chunk = lengths;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (description.dimensions[i] == "epoch") chunk[i] = 1;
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

void NetcdfWriter::writeEpochs() {
  const std::size_t epochs = grid_.epochs();
  // The epochs and their ages, in blocks, so that memory stays bounded for long axes.
  std::vector<int> block;
  std::vector<int> ages;
  for (std::size_t start = 0; start < epochs; start += block.size()) {
    block.clear();
    ages.clear();
    for (std::size_t i = start; i < epochs && block.size() < 65536; ++i) {
      const auto kyr = static_cast<int>(grid_.request().epochs[i].kyr());
      block.push_back(kyr);
      ages.push_back(-kyr);
    }
    const std::size_t count = block.size();
    if (calendar_) {
      call(nc_put_var_int, file_, epoch_, block.data());
      call(nc_put_var_int, file_, age_, ages.data());
    } else {
      call(nc_put_vara_int, file_, epoch_, &start, &count, block.data());
      call(nc_put_vara_int, file_, age_, &start, &count, ages.data());
    }
  }
}

NetcdfWriter::~NetcdfWriter() {
  // Not closed: a failure came first. After a failed write the HDF5 layer underneath cannot be
  // trusted to close the file (it crashes, here and again at exit), so the file is left to the
  // process's end, which then must not run the library's exit handlers (see NetcdfFailure).
}

void NetcdfWriter::flushElements() {
  if (elements_.empty()) return;
  const std::size_t count = elements_.size();
  const std::size_t start = elementsStart_;
  std::vector<double> values(count);
  double (OrbitalElements::*const fields[])()
      const noexcept = {&OrbitalElements::eccentricity, &OrbitalElements::perihelionLongitude,
                        &OrbitalElements::precessionParameter, &OrbitalElements::obliquity};
  for (std::size_t element = 0; element < 4; ++element) {
    for (std::size_t i = 0; i < count; ++i)
      values[i] = (elements_[i].*fields[element])();
    if (calendar_) {
      call(nc_put_var_double, file_, elementIds_[element], values.data());  // scalars
    } else {
      call(nc_put_vara_double, file_, elementIds_[element], &start, &count, values.data());
    }
  }
  elementsStart_ += count;
  elements_.clear();
}

void NetcdfWriter::writeField(const Bulk& field, std::size_t firstEpoch, std::size_t epochs,
                              std::size_t firstRow, std::size_t rows, std::size_t firstColumn,
                              std::size_t columns, const double* values) {
  if (calendar_) {
    // One epoch, over (time, latitude): the columns (the dates) first.
    transposed_.resize(rows * columns);
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c)
        transposed_[c * rows + r] = values[r * columns + c];
    }
    const std::size_t start[2] = {firstColumn, firstRow};
    const std::size_t count[2] = {columns, rows};
    call(nc_put_vara_double, file_, field.id, start, count, transposed_.data());
    return;
  }
  // (epoch, latitude) and then the columns' dimensions: none, one, or the days and the hours.
  const std::size_t dimensions = field.lengths.size();
  const std::size_t allColumns = grid_.columns();
  if (dimensions <= 3 || (firstColumn == 0 && columns == allColumns)) {
    std::vector<std::size_t> start{firstEpoch, firstRow};
    std::vector<std::size_t> count{epochs, rows};
    for (std::size_t d = 2; d < dimensions; ++d) {
      const bool last = d + 1 == dimensions;
      start.push_back(last ? firstColumn : 0);
      count.push_back(dimensions == 3 ? columns : field.lengths[d]);
    }
    call(nc_put_vara_double, file_, field.id, start.data(), count.data(), values);
    return;
  }
  // A run of the columns (day, hour) of one latitude: written day by day.
  const std::size_t hours = field.lengths[3];
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns;) {
      const std::size_t column = firstColumn + c;
      const std::size_t run = std::min(columns - c, hours - column % hours);
      const std::size_t start[4] = {firstEpoch, firstRow + r, column / hours, column % hours};
      const std::size_t count[4] = {1, 1, 1, run};
      call(nc_put_vara_double, file_, field.id, start, count, values + r * columns + c);
      c += run;
    }
  }
}

void NetcdfWriter::writeColumnValues(const Bulk& values, std::size_t epoch, std::size_t epochs,
                                     std::size_t first, std::size_t count, const double* data) {
  if (calendar_) {
    call(nc_put_vara_double, file_, values.id, &first, &count, data);
    return;
  }
  const std::size_t start[2] = {epoch, first};
  const std::size_t counts[2] = {epochs, count};
  call(nc_put_vara_double, file_, values.id, start, counts, data);
}

void NetcdfWriter::flushGrid() {
  if (blockEpochs_ == 0) return;
  const std::size_t columns = grid_.columns();
  const std::size_t rows = grid_.rows();
  for (Bulk& field : fields_) {
    writeField(field, blockStart_, blockEpochs_, 0, rows, 0, columns, field.block.data());
    field.block.clear();
  }
  for (Bulk& values : columnValues_) {
    writeColumnValues(values, blockStart_, blockEpochs_, 0, values.lengths.back(),
                      values.block.data());
    values.block.clear();
  }
  blockStart_ += blockEpochs_;
  blockEpochs_ = 0;
}

void NetcdfWriter::write(const GridPiece& piece) {
  if (piece.firstOfEpoch) {
    elements_.push_back(piece.orbit);
    if (elements_.size() == elementBlock) flushElements();
  }
  if (grid_.elements()) return;
  // The values per column of the piece that a variable keeps: every stride-th, as written.
  auto kept = [&](const Bulk& values, std::vector<double>& into) {
    const std::vector<double>& all = piece.columnValues[values.index];
    for (std::size_t c = 0; c < piece.columns; ++c) {
      if ((piece.firstColumn + c) % values.stride != 0) continue;
      into.push_back(grid_.overDays() ? grid_.writtenTrueLongitude(all[c]) : all[c]);
    }
  };
  if (piece.wholeEpoch()) {
    std::size_t bytes = 0;
    for (Bulk& field : fields_) {
      const std::vector<double>& values = piece.values[field.index];
      field.block.insert(field.block.end(), values.begin(), values.end());
      bytes += field.block.size() * sizeof(double);
    }
    for (Bulk& values : columnValues_)
      kept(values, values.block);
    ++blockEpochs_;
    // Blocks of about a megabyte: large writes go straight to the file.
    if (bytes >= (1u << 20)) flushGrid();
    return;
  }
  // A piece of a larger epoch, itself large enough for one write of its own.
  flushGrid();
  for (const Bulk& field : fields_) {
    writeField(field, piece.epochIndex, 1, piece.firstRow, piece.rows, piece.firstColumn,
               piece.columns, piece.values[field.index].data());
  }
  if (piece.firstRow == 0) {
    for (const Bulk& values : columnValues_) {
      std::vector<double> written;
      kept(values, written);
      const std::size_t first = (piece.firstColumn + values.stride - 1) / values.stride;
      if (!written.empty()) {
        writeColumnValues(values, piece.epochIndex, 1, first, written.size(), written.data());
      }
    }
  }
  blockStart_ = piece.epochIndex + 1;
}

void NetcdfWriter::close() {
  flushElements();
  if (!grid_.elements()) flushGrid();
  const int file = file_;
  file_ = -1;
  call(nc_close, file);
}

}  // namespace insol::grid
