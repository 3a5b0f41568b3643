/*
 * Stores a grid, or the orbital elements alone, in a NetCDF-4 file. The constructor defines
 * dimensions, variables and attributes from the grid layout and writes the axes; write then
 * gathers orbital elements and whole epochs in memory blocks, and sends parts of larger epochs
 * directly to their place. close writes what is still gathered, so it must end a successful run.
 * Whole epochs have to arrive in order, because a block remembers just its first epoch and its
 * length. Library failures surface as NetcdfFailure through call.
 */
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
  // Saved at once, before building the exception can change errno. The failure names path_, the
  // requested output, not the path the library works on.
  const int cause = errno;
  throw NetcdfFailure(path_, cause != 0 ? std::strerror(cause) : nc_strerror(status));
}

void NetcdfWriter::putAttributes(int variable, const std::vector<Attribute>& attributes) const {
  for (const Attribute& attribute : attributes) {
    // An attribute holds either text or one double; text is stored by its length, without a
    // terminating zero.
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
    : request_(request), calendar_(request.timeAxis == TimeAxis::calendar), path_(path) {
  // Clobbering replaces whatever is at the library's path, and the NetCDF-4 format is needed for
  // the chunking and compression set in defineStorage.
  call(nc_create, libraryPath.c_str(), NC_CLOBBER | NC_NETCDF4, &file_);
  const GridLayout layout = gridLayout(request);
  std::map<std::string, int> dimensionIds;
  std::map<std::string, std::size_t> lengths;
  for (const auto& [name, length] : layout.dimensions) {
    call(nc_def_dim, file_, name.c_str(), length, &dimensionIds[name]);
    lengths[name] = length;
  }
  std::map<std::string, int> ids;
  for (const Variable& variable : layout.variables) {
    std::vector<int> dimensions;
    std::vector<std::size_t> variableLengths;
    // Dimensions are looked up by name, so the layout must list each one a variable uses; at()
    // throws for an unknown name.
    for (const std::string& dimension : variable.dimensions) {
      dimensions.push_back(dimensionIds.at(dimension));
      variableLengths.push_back(lengths.at(dimension));
    }
    // The integer test comes first, so integers are never turned into floats. With --float32 just
    // the bulk variables shrink; axes and the like stay doubles. The writing code passes doubles
    // in both cases, and the library converts them.
    const nc_type type = variable.type == ValueType::int32  ? NC_INT
                         : variable.bulk && request.float32 ? NC_FLOAT
                                                            : NC_DOUBLE;
    int id = -1;
    call(nc_def_var, file_, variable.name.c_str(), type, static_cast<int>(dimensions.size()),
         dimensions.data(), &id);
    putAttributes(id, variable.attributes);
    if (variable.bulk) defineStorage(id, variable, variableLengths);
    ids[variable.name] = id;
  }
  putAttributes(NC_GLOBAL, layout.globals);
  // Variables that this layout lacks get -1. The writing code avoids them by testing elements,
  // byDate and calendar_ in the request, so these tests must agree with gridLayout, as must the
  // names below.
  auto idOf = [&](const char* name) {
    const auto found = ids.find(name);
    return found == ids.end() ? -1 : found->second;
  };
  epoch_ = idOf("epoch");
  age_ = idOf("age");
  eccentricity_ = idOf("eccentricity");
  perihelion_ = idOf("perihelion_longitude");
  precession_ = idOf("precession_parameter");
  obliquity_ = idOf("obliquity");
  latitude_ = idOf("latitude");
  solarLongitude_ = idOf("solar_longitude");
  dayOfYear_ = idOf("day_of_year");
  month_ = idOf("month");
  day_ = idOf("day");
  time_ = idOf("time");
  timeBounds_ = idOf("time_bounds");
  trueLongitude_ = idOf("true_longitude");
  insolation_ = idOf("insolation");
  dayLength_ = idOf("day_length");
  call(nc_enddef, file_);
  writeAxes();
}

void NetcdfWriter::defineStorage(int variable, const Variable& description,
                                 const std::vector<std::size_t>& lengths) const {
  // Contiguous storage cannot be compressed, so any deflate level above 0 takes the chunked path
  // below; --float32 takes it too, even without compression.
  if (!request_.float32 && request_.deflate == 0) {
    // Contiguous storage: the grid is written once, epoch after epoch, and read whole. Every
    // value is written, so the file is not first filled with fill values.
    call(nc_def_var_chunking, file_, variable, NC_CONTIGUOUS, nullptr);
    call(nc_def_var_fill, file_, variable, NC_NOFILL, nullptr);
    return;
  }
  // Chunks of whole epochs: one epoch of every latitude and column.
  std::vector<std::size_t> chunk = lengths;
  // With 1001 epochs, 181 latitudes and 12 columns the chunk is 1 x 181 x 12. A variable without
  // an epoch dimension keeps its full lengths and forms a single chunk.
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (description.dimensions[i] == "epoch") chunk[i] = 1;
  }
  call(nc_def_var_chunking, file_, variable, NC_CHUNKED, chunk.data());
  call(nc_def_var_fill, file_, variable, NC_NOFILL, nullptr);
  if (request_.deflate > 0) call(nc_def_var_deflate, file_, variable, 1, 1, request_.deflate);
}

void NetcdfWriter::writeAxes() {
  const auto epochs = static_cast<std::size_t>(request_.epochs.count);
  // The epochs and their ages, in blocks, so that memory stays bounded for long axes.
  std::vector<int> block;
  std::vector<int> ages;
  // The step reads block.size() after the body has run, so it is the number of epochs just
  // written. For 100,000 epochs the blocks hold 65,536 and 34,464 values, starting at 0 and
  // 65,536.
  for (std::size_t start = 0; start < epochs; start += block.size()) {
    block.clear();
    ages.clear();
    for (std::size_t i = start; i < epochs && block.size() < 65536; ++i) {
      block.push_back(request_.epochs.at(i));
      ages.push_back(-request_.epochs.at(i));
    }
    const std::size_t count = block.size();
    call(nc_put_vara_int, file_, epoch_, &start, &count, block.data());
    call(nc_put_vara_int, file_, age_, &start, &count, ages.data());
  }
  if (request_.elements) return;
  call(nc_put_var_double, file_, latitude_, request_.latitudes.data());
  if (!request_.byDate()) {
    call(nc_put_var_double, file_, solarLongitude_, request_.longitudes.data());
    return;
  }
  std::vector<int> days;
  std::vector<int> months;
  std::vector<int> dayOfMonth;
  for (const CalendarDate& date : request_.dates) {
    days.push_back(static_cast<int>(dayOfYear(date)));
    months.push_back(date.month);
    dayOfMonth.push_back(date.day);
  }
  call(nc_put_var_int, file_, dayOfYear_, days.data());
  call(nc_put_var_int, file_, month_, months.data());
  call(nc_put_var_int, file_, day_, dayOfMonth.data());
  if (calendar_) {
    // The middle of each day, within the bounds of the day.
    std::vector<double> middles;
    std::vector<double> bounds;
    // Day 1 gives the middle 0.5 and the bounds 0 and 1; day 172 gives 171.5 between 171 and 172.
    // Bounds are stored as pairs, start before end.
    for (const int day : days) {
      middles.push_back(day - 0.5);
      bounds.push_back(day - 1.0);
      bounds.push_back(day);
    }
    call(nc_put_var_double, file_, time_, middles.data());
    call(nc_put_var_double, file_, timeBounds_, bounds.data());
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
  // Pairs each variable with the member it stores, so one loop can turn the gathered structures
  // into one array per variable.
  const std::pair<int, double OrbitalElements::*> fields[] = {
      {eccentricity_, &OrbitalElements::eccentricity},
      {perihelion_, &OrbitalElements::perihelionLongitude},
      {precession_, &OrbitalElements::precessionParameter},
      {obliquity_, &OrbitalElements::obliquity}};
  for (const auto& [variable, field] : fields) {
    for (std::size_t i = 0; i < count; ++i)
      values[i] = elements_[i].*field;
    if (calendar_) {
      call(nc_put_var_double, file_, variable, values.data());  // scalars of the one epoch
    } else {
      call(nc_put_vara_double, file_, variable, &start, &count, values.data());
    }
  }
  elementsStart_ += count;
  elements_.clear();
}

void NetcdfWriter::writeValues(int variable, std::size_t firstEpoch, std::size_t epochs,
                               std::size_t firstRow, std::size_t rows, std::size_t firstColumn,
                               std::size_t columns, const double* values) {
  // values runs along the columns first: row r, column c is at r * columns + c. The calendar
  // layout swaps the two axes, so with 2 rows and 3 columns the value at row 0, column 1 moves
  // from index 1 to index 2. The epoch arguments are not used there.
  if (!calendar_) {
    const std::size_t start[3] = {firstEpoch, firstRow, firstColumn};
    const std::size_t count[3] = {epochs, rows, columns};
    call(nc_put_vara_double, file_, variable, start, count, values);
    return;
  }
  // One epoch, over (time, latitude): the columns (the dates) first.
  transposed_.resize(rows * columns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c)
      transposed_[c * rows + r] = values[r * columns + c];
  }
  const std::size_t start[2] = {firstColumn, firstRow};
  const std::size_t count[2] = {columns, rows};
  call(nc_put_vara_double, file_, variable, start, count, transposed_.data());
}

void NetcdfWriter::flushGrid() {
  if (blockEpochs_ == 0) return;
  const std::size_t columns = request_.columns();
  const std::size_t rows = request_.latitudes.size();
  writeValues(insolation_, blockStart_, blockEpochs_, 0, rows, 0, columns, insolationBlock_.data());
  writeValues(dayLength_, blockStart_, blockEpochs_, 0, rows, 0, columns, dayLengthBlock_.data());
  if (request_.byDate()) {
    if (calendar_) {
      call(nc_put_var_double, file_, trueLongitude_, trueLongitudeBlock_.data());
    } else {
      const std::size_t lineStart[2] = {blockStart_, 0};
      const std::size_t lineCount[2] = {blockEpochs_, columns};
      call(nc_put_vara_double, file_, trueLongitude_, lineStart, lineCount,
           trueLongitudeBlock_.data());
    }
  }
  // The next block begins where this one ended, which holds as long as whole epochs arrive without
  // gaps.
  blockStart_ += blockEpochs_;
  blockEpochs_ = 0;
  insolationBlock_.clear();
  dayLengthBlock_.clear();
  trueLongitudeBlock_.clear();
}

void NetcdfWriter::write(const GridPiece& piece) {
  // An epoch cut into pieces has its elements stored once, with its first piece. An incomplete
  // block of elements waits for close.
  if (piece.firstOfEpoch) {
    elements_.push_back(piece.orbit);
    if (elements_.size() == elementBlock) flushElements();
  }
  if (request_.elements) return;
  auto written = [&](double trueLongitude) {
    return writtenTrueLongitude(request_, trueLongitude);
  };
  if (piece.wholeEpoch()) {
    insolationBlock_.insert(insolationBlock_.end(), piece.insolation.begin(),
                            piece.insolation.end());
    dayLengthBlock_.insert(dayLengthBlock_.end(), piece.dayLength.begin(), piece.dayLength.end());
    for (const double trueLongitude : piece.trueLongitudes)
      trueLongitudeBlock_.push_back(written(trueLongitude));
    // The block is written once it reaches 1,048,576 bytes, or 131,072 doubles. At 181 x 12 =
    // 2,172 values an epoch, that happens at the 61st.
    ++blockEpochs_;
    // Blocks of about a megabyte: large writes go straight to the file.
    if (insolationBlock_.size() * sizeof(double) >= (1u << 20)) flushGrid();
    return;
  }
  // A piece of a larger epoch, itself large enough for one write of its own.
  flushGrid();
  writeValues(insolation_, piece.epochIndex, 1, piece.firstRow, piece.rows, piece.firstColumn,
              piece.columns, piece.insolation.data());
  writeValues(dayLength_, piece.epochIndex, 1, piece.firstRow, piece.rows, piece.firstColumn,
              piece.columns, piece.dayLength.data());
  // True longitudes vary by epoch and column but not by latitude, so the pieces that start at row
  // 0 cover them, and the others would repeat the same numbers.
  if (request_.byDate() && piece.firstRow == 0) {
    std::vector<double> longitudes;
    for (const double trueLongitude : piece.trueLongitudes)
      longitudes.push_back(written(trueLongitude));
    if (calendar_) {
      const std::size_t start = piece.firstColumn;
      const std::size_t count = piece.columns;
      call(nc_put_vara_double, file_, trueLongitude_, &start, &count, longitudes.data());
    } else {
      const std::size_t lineStart[2] = {piece.epochIndex, piece.firstColumn};
      const std::size_t lineCount[2] = {1, piece.columns};
      call(nc_put_vara_double, file_, trueLongitude_, lineStart, lineCount, longitudes.data());
    }
  }
  // The gathered block is empty now, so a whole epoch that follows starts a new one here: after
  // pieces of epoch 4 it starts at 5.
  blockStart_ = piece.epochIndex + 1;
}

void NetcdfWriter::close() {
  flushElements();
  if (!request_.elements) flushGrid();
  // The member is reset before the call, so a close that fails leaves no identifier behind that
  // could be used again.
  const int file = file_;
  file_ = -1;
  call(nc_close, file);
}

}  // namespace insol::grid
