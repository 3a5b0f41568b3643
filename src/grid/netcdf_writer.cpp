#include "grid/netcdf_writer.hpp"

#include "grid/grid_layout.hpp"

#include <netcdf.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace insol::grid {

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

NetcdfWriter::NetcdfWriter(const GridRequest& request, const std::string& path,
                           const std::string& libraryPath)
    : request_(request), path_(path) {
  call(nc_create, libraryPath.c_str(), NC_CLOBBER | NC_NETCDF4, &file_);
  const auto epochs = static_cast<std::size_t>(request.epochs.count);
  const GridLayout layout = gridLayout(request);
  std::map<std::string, int> dimensionIds;
  for (const auto& [name, length] : layout.dimensions) {
    call(nc_def_dim, file_, name.c_str(), length, &dimensionIds[name]);
  }
  std::map<std::string, int> ids;
  for (const Variable& variable : layout.variables) {
    std::vector<int> dimensions;
    for (const std::string& dimension : variable.dimensions)
      dimensions.push_back(dimensionIds.at(dimension));
    int id = -1;
    call(nc_def_var, file_, variable.name.c_str(),
         variable.type == ValueType::int32 ? NC_INT : NC_DOUBLE,
         static_cast<int>(dimensions.size()), dimensions.data(), &id);
    putAttributes(id, variable.attributes);
    ids[variable.name] = id;
  }
  putAttributes(NC_GLOBAL, layout.globals);
  auto idOf = [&](const char* name) {
    const auto found = ids.find(name);
    return found == ids.end() ? -1 : found->second;
  };
  const int epochVar = idOf("epoch");
  eccentricity_ = idOf("eccentricity");
  perihelion_ = idOf("perihelion_longitude");
  precession_ = idOf("precession_parameter");
  obliquity_ = idOf("obliquity");
  const int latitudeVar = idOf("latitude");
  const int columnVar = idOf(request.byDate() ? "month" : "longitude");
  const int dayVar = idOf("day");
  trueLongitude_ = idOf("true_longitude");
  insolation_ = idOf("insolation");
  dayLength_ = idOf("day_length");
  if (!request.elements) {
    // Contiguous storage: the grid is written once, epoch after epoch, and read whole.
    // Every value is written, so the file is not first filled with fill values.
    call(nc_def_var_chunking, file_, insolation_, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_chunking, file_, dayLength_, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_fill, file_, insolation_, NC_NOFILL, nullptr);
    call(nc_def_var_fill, file_, dayLength_, NC_NOFILL, nullptr);
  }
  call(nc_enddef, file_);

  // Coordinates: the epochs in blocks, so that memory stays bounded for long axes.
  std::vector<int> block;
  for (std::size_t start = 0; start < epochs; start += block.size()) {
    block.clear();
    for (std::size_t i = start; i < epochs && block.size() < 65536; ++i) {
      block.push_back(request.epochs.at(i));
    }
    const std::size_t count = block.size();
    call(nc_put_vara_int, file_, epochVar, &start, &count, block.data());
  }
  if (!request.elements) {
    call(nc_put_var_double, file_, latitudeVar, request.latitudes.data());
    if (request.byDate()) {
      std::vector<int> months;
      std::vector<int> days;
      for (const CalendarDate& date : request.dates) {
        months.push_back(date.month);
        days.push_back(date.day);
      }
      call(nc_put_var_int, file_, columnVar, months.data());
      call(nc_put_var_int, file_, dayVar, days.data());
    } else {
      call(nc_put_var_double, file_, columnVar, request.longitudes.data());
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
  const std::pair<int, double OrbitalElements::*> fields[] = {
      {eccentricity_, &OrbitalElements::eccentricity},
      {perihelion_, &OrbitalElements::perihelionLongitude},
      {precession_, &OrbitalElements::precessionParameter},
      {obliquity_, &OrbitalElements::obliquity}};
  for (const auto& [variable, field] : fields) {
    for (std::size_t i = 0; i < count; ++i)
      values[i] = elements_[i].*field;
    call(nc_put_vara_double, file_, variable, &start, &count, values.data());
  }
  elementsStart_ += count;
  elements_.clear();
}

void NetcdfWriter::flushGrid() {
  if (blockEpochs_ == 0) return;
  const std::size_t columns = request_.columns();
  const std::size_t start[3] = {blockStart_, 0, 0};
  const std::size_t count[3] = {blockEpochs_, request_.latitudes.size(), columns};
  call(nc_put_vara_double, file_, insolation_, start, count, insolationBlock_.data());
  call(nc_put_vara_double, file_, dayLength_, start, count, dayLengthBlock_.data());
  if (request_.byDate()) {
    const std::size_t lineStart[2] = {blockStart_, 0};
    const std::size_t lineCount[2] = {blockEpochs_, columns};
    call(nc_put_vara_double, file_, trueLongitude_, lineStart, lineCount,
         trueLongitudeBlock_.data());
  }
  blockStart_ += blockEpochs_;
  blockEpochs_ = 0;
  insolationBlock_.clear();
  dayLengthBlock_.clear();
  trueLongitudeBlock_.clear();
}

void NetcdfWriter::write(const GridPiece& piece) {
  if (piece.firstOfEpoch) {
    elements_.push_back(piece.orbit);
    if (elements_.size() == elementBlock) flushElements();
  }
  if (request_.elements) return;
  if (piece.wholeEpoch()) {
    insolationBlock_.insert(insolationBlock_.end(), piece.insolation.begin(),
                            piece.insolation.end());
    dayLengthBlock_.insert(dayLengthBlock_.end(), piece.dayLength.begin(), piece.dayLength.end());
    trueLongitudeBlock_.insert(trueLongitudeBlock_.end(), piece.trueLongitudes.begin(),
                               piece.trueLongitudes.end());
    ++blockEpochs_;
    // Blocks of about a megabyte: large writes go straight to the file.
    if (insolationBlock_.size() * sizeof(double) >= (1u << 20)) flushGrid();
    return;
  }
  // A piece of a larger epoch, itself large enough for one write of its own.
  flushGrid();
  const std::size_t start[3] = {piece.epochIndex, piece.firstRow, piece.firstColumn};
  const std::size_t count[3] = {1, piece.rows, piece.columns};
  call(nc_put_vara_double, file_, insolation_, start, count, piece.insolation.data());
  call(nc_put_vara_double, file_, dayLength_, start, count, piece.dayLength.data());
  if (request_.byDate() && piece.firstRow == 0) {
    const std::size_t lineStart[2] = {piece.epochIndex, piece.firstColumn};
    const std::size_t lineCount[2] = {1, piece.columns};
    call(nc_put_vara_double, file_, trueLongitude_, lineStart, lineCount,
         piece.trueLongitudes.data());
  }
  blockStart_ = piece.epochIndex + 1;
}

void NetcdfWriter::close() {
  flushElements();
  if (!request_.elements) flushGrid();
  const int file = file_;
  file_ = -1;
  call(nc_close, file);
}

}  // namespace insol::grid
