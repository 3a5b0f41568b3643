// What a grid's file holds, defined once: its dimensions, its variables with their attributes,
// and its global attributes, following the CF conventions (CF-1.8); and the names and units of
// each quantity's values. insol-grid writes the layout as NetCDF and names its CSV columns after
// it; the Python module builds its xarray.Dataset from it, so all of them hold the same names,
// units and attributes.
//
// References: the NetCDF Climate and Forecast (CF) Metadata Conventions, version 1.8 (2020), and
// the CF standard name table.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "insol/grid.hpp"
#include "insol/request.hpp"

namespace insol {

/// How one value of a grid's points is named and measured.
struct FieldInfo {
  const char* name;          ///< the variable of the file: "insolation"
  const char* units;         ///< UDUNITS: "W m-2"
  const char* standardName;  ///< the CF standard name, or ""
  const char* longName;      ///< in words
  const char* cellMethods;   ///< "time: mean", "time: sum", or ""
  const char* column;        ///< the CSV column, with its unit: "insolation_w_m2"
};

/// How a quantity is named in files, and its values (Grid::fields of them).
struct QuantityInfo {
  Quantity quantity;
  const char* title;  ///< the file's title
  std::size_t fieldCount;
  std::array<FieldInfo, 3> fields;
};

/// The names of `grid`'s quantity. A mean is named after its intervals (calendar months,
/// celestial months, seasons).
QuantityInfo quantityInfo(const Grid& grid);

/// The names of a grid's CSV columns, with their units, comma-separated: epoch_kyr,latitude_deg,
/// then what places the point in the year, then its values (the columns of quantityInfo). For the
/// daily insolation epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h (with
/// month,day before the longitude for dates); for the elements
/// epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg; a mean has
/// interval,start_true_longitude_deg,end_true_longitude_deg,duration_days before its value, the
/// threshold threshold_w_m2, the instantaneous insolation true_longitude_deg,hour_angle_deg.
std::string csvColumns(const Grid& grid);

/// An interval of a mean as the files label it: Jan to Dec for the calendar months, A-B (degrees
/// of true longitude, ten significant digits) otherwise.
std::string intervalLabel(const Grid& grid, std::size_t column);

/// An attribute: a name and a text or a number.
struct Attribute {
  std::string name;
  std::variant<std::string, double> value;
};

/// How a variable's values are stored.
enum class ValueType { int32, float64 };

/// Where a variable's values come from.
enum class ValueSource {
  fixed,        ///< known before the grid is computed: Variable::values
  perEpoch,     ///< known from the request, epoch by epoch: epochValues(grid, variable, epoch)
  element,      ///< an orbital element per epoch: Variable::index 0 eccentricity, 1 perihelion
                ///< longitude, 2 precession parameter, 3 obliquity (once per step of the time
                ///< axis: Grid::timeSteps of each epoch)
  field,        ///< the grid's values: GridPiece::values[index]
  columnValue,  ///< per epoch and column: GridPiece::columnValues[index], every stride-th column
};

/// The values of a ValueSource::perEpoch variable.
enum class EpochValue {
  time,        ///< the time coordinate, days since the start of the first model year
  timeBounds,  ///< its bounds, two per step
  epoch,       ///< the epoch, kyr from 1950
  age,         ///< the age, kyr before 1950
  dayOfYear,   ///< the day of the model year of each date
  month,       ///< the month of each date or calendar month
  day,         ///< the day of the month of each date
};

/// One variable: its name, its dimensions (by name; none for a scalar), its type and attributes,
/// and where its values come from.
struct Variable {
  std::string name;
  std::vector<std::string> dimensions;
  ValueType type = ValueType::float64;
  std::vector<Attribute> attributes;
  /// One of the grid's own values (a field, or a value per epoch and column): stored as the
  /// writer's storage options say (32-bit floats, deflate), in chunks of one epoch (by the
  /// latitudes that the computation takes together, where its pieces make whole chunks).
  bool bulk = false;
  ValueSource source = ValueSource::fixed;
  EpochValue epochValue = EpochValue::time;  ///< ValueSource::perEpoch: which
  std::size_t index = 0;
  std::size_t stride = 1;
  std::vector<double> values;  ///< ValueSource::fixed: the values in C order
};

/// What a file says beyond the grid: how its values are stored, and its making.
struct LayoutOptions {
  bool float32 = false;         ///< the values are stored as 32-bit floats (said in the comment)
  std::string source;           ///< the program and its version
  std::string history;          ///< when, and by which command
  std::string references;       ///< the coefficient file's first line, or the table's own words
  std::string coefficientFile;  ///< the coefficient file of the series, when they are used
};

/// The layout of the file of one grid.
struct GridLayout {
  std::vector<std::pair<std::string, std::size_t>> dimensions;  ///< name and length, in order
  std::vector<Variable> variables;                              ///< in the order they are defined
  std::vector<Attribute> globals;                               ///< the file's own attributes

  /// The variable called `name`, or nullptr.
  const Variable* find(const std::string& name) const;
  /// The length of the dimension `name` (0 for none).
  std::size_t length(const std::string& name) const;
};

/// The rules of a file's coordinates, checked before anything is computed: a coordinate runs one
/// way (the latitudes, longitudes, dates, hours and the middles of intervals each in increasing
/// or decreasing order; along a calendar time axis, the dates and times increasing). Throws
/// RequestError.
void checkLayout(const Grid& grid);

/// The layout of `grid` (after checkLayout), for CF readers, CDO and NCO:
/// - `time` (axis T): epoch after epoch is model year after model year of the request's calendar
///   from its first year (Request::calendar), in "days since FIRST-01-01 00:00:00" of that
///   calendar (noleap, 360_day or proleptic_gregorian), with `time_bounds`. On the epoch time
///   axis a step is an epoch's model year, stamped at its middle; on the calendar axis a step is
///   an instant of the year: a date's day (stamped at its middle, where its daily value belongs),
///   an instant of the instantaneous insolation, a calendar month or a range of days (stamped at
///   the middle of their bounds). Along it: `epoch` (kyr from 1950, negative in the past) and
///   `age` (kyr before 1950), the auxiliary coordinates of every data variable, and the orbital
///   elements `eccentricity`, `perihelion_longitude`, `precession_parameter` and `obliquity`;
/// - `latitude` (degrees_north, axis Y), and with Request::gridLongitudes `longitude`
///   (degrees_east, axis X) as the last dimension of the fields: a longitude-latitude field;
/// - on the epoch axis, the days of the daily and instantaneous insolation along
///   `solar_longitude` (degree) or `day_of_year` (with `month` and `day`, and each epoch's
///   `true_longitude`), the hours along `hour_angle` (with `local_solar_time`), a mean's
///   intervals along `month` (with each epoch's `start_true_longitude`, `end_true_longitude` and
///   `duration`), along `solar_longitude` (the middles of intervals of fixed true longitude, with
///   `solar_longitude_bounds`) or along `day_of_year` (the middles of ranges of days, with
///   `day_of_year_bounds`);
/// - on the calendar axis, `day_of_year`, `month`, `day`, `true_longitude` (and a mean's
///   `start_true_longitude`, `end_true_longitude`, `duration`) along `time`;
/// - the quantity's fields (quantityInfo) over (time, latitude[, days, hours or intervals][,
///   longitude]).
/// Global attributes: Conventions, title, institution, source, history, references, comment
/// (what each value belongs to, the epochs, the calendar, the year and the solar constant),
/// coefficient_file or orbit_table (with orbit_interpolation), solar_constant, year_length and
/// first_model_year.
GridLayout gridLayout(const Grid& grid, const LayoutOptions& options);

/// The date convention of the 365-day calendar, in words, as the comment of a file by dates
/// states it (a front end may quote it, as insol-grid's help does).
std::string dateConvention();

/// The year of the quantities over time, in words, as the comment of a file of such quantities
/// states it: its length, and how durations and means are measured.
std::string yearConvention();

}  // namespace insol

#endif  // C++17
