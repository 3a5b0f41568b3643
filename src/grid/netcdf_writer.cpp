#include "grid/netcdf_writer.hpp"

#include <netcdf.h>

#include <cstring>
#include <vector>

#include "grid/output_file.hpp"

namespace insol::grid {
namespace {

void check(int status) {
  if (status != NC_NOERR) throw OutputError{nc_strerror(status), true};
}

void putText(int file, int variable, const char* name, const std::string& text) {
  check(nc_put_att_text(file, variable, name, text.size(), text.c_str()));
}

int defineVariable(int file, const char* name, nc_type type, const std::vector<int>& dimensions,
                   const char* units, const char* longName) {
  int variable = -1;
  check(nc_def_var(file, name, type, static_cast<int>(dimensions.size()), dimensions.data(),
                   &variable));
  if (units != nullptr) putText(file, variable, "units", units);
  putText(file, variable, "long_name", longName);
  return variable;
}

}  // namespace

NetcdfWriter::NetcdfWriter(const GridRequest& request, const std::string& path)
    : request_(request) {
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &file_));
  const auto epochs = static_cast<std::size_t>(request.epochs.count);
  int epochDim = -1;
  check(nc_def_dim(file_, "epoch", epochs, &epochDim));
  const int epochVar =
      defineVariable(file_, "epoch", NC_INT, {epochDim}, "kyr",
                     "time in thousands of years from the present, negative in the past");
  eccentricity_ = defineVariable(file_, "eccentricity", NC_DOUBLE, {epochDim}, "1",
                                 "eccentricity of the Earth's orbit");
  perihelion_ = defineVariable(file_, "perihelion_longitude", NC_DOUBLE, {epochDim}, "degrees",
                               "longitude of perihelion from the moving vernal equinox");
  precession_ = defineVariable(file_, "precession_parameter", NC_DOUBLE, {epochDim}, "1",
                               "eccentricity times the sine of the longitude of perihelion");
  obliquity_ = defineVariable(file_, "obliquity", NC_DOUBLE, {epochDim}, "degrees",
                              "obliquity of the ecliptic");

  int latitudeVar = -1;
  int columnVar = -1;
  int dayVar = -1;
  if (!request.elements) {
    const std::size_t columns = request.columns();
    int latitudeDim = -1;
    int columnDim = -1;
    check(nc_def_dim(file_, "latitude", request.latitudes.size(), &latitudeDim));
    check(nc_def_dim(file_, request.byDate() ? "date" : "longitude", columns, &columnDim));
    latitudeVar =
        defineVariable(file_, "latitude", NC_DOUBLE, {latitudeDim}, "degrees_north", "latitude");
    if (request.byDate()) {
      columnVar = defineVariable(file_, "month", NC_INT, {columnDim}, nullptr,
                                 "calendar month (365-day calendar)");
      dayVar = defineVariable(file_, "day", NC_INT, {columnDim}, nullptr, "day of the month");
      trueLongitude_ = defineVariable(file_, "true_longitude", NC_DOUBLE, {epochDim, columnDim},
                                      "degrees", "true longitude of the Sun on the date");
    } else {
      columnVar = defineVariable(file_, "longitude", NC_DOUBLE, {columnDim}, "degrees",
                                 "true longitude of the Sun from the vernal equinox");
    }
    const std::vector<int> grid{epochDim, latitudeDim, columnDim};
    insolation_ = defineVariable(file_, "insolation", NC_DOUBLE, grid, "W m-2",
                                 "daily mean insolation at the top of the atmosphere");
    // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as time
    // spans instead of numbers.
    dayLength_ = defineVariable(file_, "day_length", NC_DOUBLE, grid, "h",
                                "length of the day in hours, sunrise to sunset");
    // Contiguous storage: the grid is written once, epoch after epoch, and read whole.
    // Every value is written, so the file is not first filled with fill values.
    check(nc_def_var_chunking(file_, insolation_, NC_CONTIGUOUS, nullptr));
    check(nc_def_var_chunking(file_, dayLength_, NC_CONTIGUOUS, nullptr));
    check(nc_def_var_fill(file_, insolation_, NC_NOFILL, nullptr));
    check(nc_def_var_fill(file_, dayLength_, NC_NOFILL, nullptr));
  }

  putText(file_, NC_GLOBAL, "title", "Daily mean insolation at the top of the atmosphere");
  putText(file_, NC_GLOBAL, "source", "insol-grid");
  putText(file_, NC_GLOBAL, "coefficient_file", request.coefficientFile);
  check(
      nc_put_att_double(file_, NC_GLOBAL, "solar_constant", NC_DOUBLE, 1, &request.solarConstant));
  putText(file_, NC_GLOBAL, "solar_constant_units", "W m-2");
  check(nc_enddef(file_));

  // Coordinates: the epochs in blocks, so that memory stays bounded for long axes.
  std::vector<int> block;
  for (std::size_t start = 0; start < epochs; start += block.size()) {
    block.clear();
    for (std::size_t i = start; i < epochs && block.size() < 65536; ++i) {
      block.push_back(request.epochs.at(i));
    }
    const std::size_t count = block.size();
    check(nc_put_vara_int(file_, epochVar, &start, &count, block.data()));
  }
  if (!request.elements) {
    check(nc_put_var_double(file_, latitudeVar, request.latitudes.data()));
    if (request.byDate()) {
      std::vector<int> months;
      std::vector<int> days;
      for (const CalendarDate& date : request.dates) {
        months.push_back(date.month);
        days.push_back(date.day);
      }
      check(nc_put_var_int(file_, columnVar, months.data()));
      check(nc_put_var_int(file_, dayVar, days.data()));
    } else {
      check(nc_put_var_double(file_, columnVar, request.longitudes.data()));
    }
  }
}

NetcdfWriter::~NetcdfWriter() {
  // Not closed: a failure came first. After a failed write the HDF5 layer underneath cannot be
  // trusted to close the file (it crashes, here and again at exit), so the file is left to the
  // process's end, which then must not run the library's exit handlers (see OutputError).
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
    check(nc_put_vara_double(file_, variable, &start, &count, values.data()));
  }
  elementsStart_ += count;
  elements_.clear();
}

void NetcdfWriter::flushGrid() {
  if (blockEpochs_ == 0) return;
  const std::size_t columns = request_.columns();
  const std::size_t start[3] = {blockStart_, 0, 0};
  const std::size_t count[3] = {blockEpochs_, request_.latitudes.size(), columns};
  check(nc_put_vara_double(file_, insolation_, start, count, insolationBlock_.data()));
  check(nc_put_vara_double(file_, dayLength_, start, count, dayLengthBlock_.data()));
  if (request_.byDate()) {
    const std::size_t lineStart[2] = {blockStart_, 0};
    const std::size_t lineCount[2] = {blockEpochs_, columns};
    check(nc_put_vara_double(file_, trueLongitude_, lineStart, lineCount,
                             trueLongitudeBlock_.data()));
  }
  blockStart_ += blockEpochs_;
  blockEpochs_ = 0;
  insolationBlock_.clear();
  dayLengthBlock_.clear();
  trueLongitudeBlock_.clear();
}

void NetcdfWriter::write(const EpochSlab& slab) {
  elements_.push_back(slab.orbit);
  if (elements_.size() == elementBlock) flushElements();
  if (request_.elements) return;
  insolationBlock_.insert(insolationBlock_.end(), slab.insolation.begin(), slab.insolation.end());
  dayLengthBlock_.insert(dayLengthBlock_.end(), slab.dayLength.begin(), slab.dayLength.end());
  trueLongitudeBlock_.insert(trueLongitudeBlock_.end(), slab.trueLongitudes.begin(),
                             slab.trueLongitudes.end());
  ++blockEpochs_;
  // Blocks of about a megabyte: large writes go straight to the file.
  if (insolationBlock_.size() * sizeof(double) >= (1u << 20)) flushGrid();
}

void NetcdfWriter::close() {
  flushElements();
  if (!request_.elements) flushGrid();
  const int file = file_;
  file_ = -1;
  check(nc_close(file));
}

}  // namespace insol::grid
