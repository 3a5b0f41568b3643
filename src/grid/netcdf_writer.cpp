#include "grid/netcdf_writer.hpp"

#include <netcdf.h>

#include <cerrno>
#include <cstring>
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

void NetcdfWriter::putText(int variable, const char* name, const std::string& text) const {
  call(nc_put_att_text, file_, variable, name, text.size(), text.c_str());
}

int NetcdfWriter::defineVariable(const char* name, nc_type type, const std::vector<int>& dimensions,
                                 const char* units, const char* longName) const {
  int variable = -1;
  call(nc_def_var, file_, name, type, static_cast<int>(dimensions.size()), dimensions.data(),
       &variable);
  if (units != nullptr) putText(variable, "units", units);
  putText(variable, "long_name", longName);
  return variable;
}

NetcdfWriter::NetcdfWriter(const GridRequest& request, const std::string& path,
                           const std::string& libraryPath)
    : request_(request), path_(path) {
  call(nc_create, libraryPath.c_str(), NC_CLOBBER | NC_NETCDF4, &file_);
  const auto epochs = static_cast<std::size_t>(request.epochs.count);
  int epochDim = -1;
  call(nc_def_dim, file_, "epoch", epochs, &epochDim);
  const int epochVar =
      defineVariable("epoch", NC_INT, {epochDim}, "kyr",
                     "time in thousands of years from the present, negative in the past");
  eccentricity_ = defineVariable("eccentricity", NC_DOUBLE, {epochDim}, "1",
                                 "eccentricity of the Earth's orbit");
  perihelion_ = defineVariable("perihelion_longitude", NC_DOUBLE, {epochDim}, "degrees",
                               "longitude of perihelion from the moving vernal equinox");
  precession_ = defineVariable("precession_parameter", NC_DOUBLE, {epochDim}, "1",
                               "eccentricity times the sine of the longitude of perihelion");
  obliquity_ =
      defineVariable("obliquity", NC_DOUBLE, {epochDim}, "degrees", "obliquity of the ecliptic");

  int latitudeVar = -1;
  int columnVar = -1;
  int dayVar = -1;
  if (!request.elements) {
    const std::size_t columns = request.columns();
    int latitudeDim = -1;
    int columnDim = -1;
    call(nc_def_dim, file_, "latitude", request.latitudes.size(), &latitudeDim);
    call(nc_def_dim, file_, request.byDate() ? "date" : "longitude", columns, &columnDim);
    latitudeVar = defineVariable("latitude", NC_DOUBLE, {latitudeDim}, "degrees_north", "latitude");
    if (request.byDate()) {
      columnVar = defineVariable("month", NC_INT, {columnDim}, nullptr,
                                 "calendar month (365-day calendar)");
      dayVar = defineVariable("day", NC_INT, {columnDim}, nullptr, "day of the month");
      trueLongitude_ = defineVariable("true_longitude", NC_DOUBLE, {epochDim, columnDim}, "degrees",
                                      "true longitude of the Sun on the date");
    } else {
      columnVar = defineVariable("longitude", NC_DOUBLE, {columnDim}, "degrees",
                                 "true longitude of the Sun from the vernal equinox");
    }
    const std::vector<int> grid{epochDim, latitudeDim, columnDim};
    insolation_ = defineVariable("insolation", NC_DOUBLE, grid, "W m-2",
                                 "daily mean insolation at the top of the atmosphere");
    // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as time
    // spans instead of numbers.
    dayLength_ = defineVariable("day_length", NC_DOUBLE, grid, "h",
                                "length of the day in hours, sunrise to sunset");
    // Contiguous storage: the grid is written once, epoch after epoch, and read whole.
    // Every value is written, so the file is not first filled with fill values.
    call(nc_def_var_chunking, file_, insolation_, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_chunking, file_, dayLength_, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_fill, file_, insolation_, NC_NOFILL, nullptr);
    call(nc_def_var_fill, file_, dayLength_, NC_NOFILL, nullptr);
  }

  putText(NC_GLOBAL, "title", "Daily mean insolation at the top of the atmosphere");
  putText(NC_GLOBAL, "source", "insol-grid");
  putText(NC_GLOBAL, "coefficient_file", request.coefficientFile);
  call(nc_put_att_double, file_, NC_GLOBAL, "solar_constant", NC_DOUBLE, std::size_t{1},
       &request.solarConstant);
  putText(NC_GLOBAL, "solar_constant_units", "W m-2");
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
