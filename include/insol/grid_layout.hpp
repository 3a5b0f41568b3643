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

/// How a quantity is named in files and pictures, and its values (Grid::fields of them).
struct QuantityInfo {
  Quantity quantity;
  const char* title;  ///< the file's title
  const char* what;   ///< in a picture's title: "Annual mean insolation"
  const char* unit;   ///< of its first value, in pictures: "W/m2"
  std::size_t fieldCount;
  std::array<FieldInfo, 3> fields;
};

/// The names of `grid`'s quantity. A mean is named after its intervals (calendar months,
/// celestial months, seasons).
QuantityInfo quantityInfo(const Grid& grid);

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
  epoch,        ///< the epochs, kyr
  age,          ///< the epochs' ages, kyr before 1950
  element,      ///< an orbital element per epoch: Variable::index 0 eccentricity, 1 perihelion
                ///< longitude, 2 precession parameter, 3 obliquity
  field,        ///< the grid's values: GridPiece::values[index]
  columnValue,  ///< per epoch and column: GridPiece::columnValues[index], every stride-th column
};

/// One variable: its name, its dimensions (by name; none for a scalar), its type and attributes,
/// and where its values come from.
struct Variable {
  std::string name;
  std::vector<std::string> dimensions;
  ValueType type = ValueType::float64;
  std::vector<Attribute> attributes;
  /// One of the grid's own values (a field, or a value per epoch and column): stored as the
  /// writer's storage options say (32-bit floats, deflate), in chunks of whole epochs.
  bool bulk = false;
  ValueSource source = ValueSource::fixed;
  std::size_t index = 0;
  std::size_t stride = 1;
  std::vector<double> values;  ///< ValueSource::fixed: the values in C order
};

/// The time axis of a grid's file: the epochs (thousands of years from 1950), or, for the
/// calendar dates of one epoch, a CF calendar time axis (days since the start of that epoch's
/// year, 365-day calendar) that CDO, NCO and models read as a time series.
enum class TimeAxis { epoch, calendar };

/// What a file says beyond the grid: its time axis, how its values are stored, and its making.
struct LayoutOptions {
  TimeAxis timeAxis = TimeAxis::epoch;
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
};

/// The rules of a file's coordinates, checked before anything is computed: a coordinate runs one
/// way (the latitudes, longitudes, dates and hours each in increasing or decreasing order), and a
/// calendar time axis takes one epoch and calendar dates, in the order of the year, of the daily
/// or instantaneous insolation (less than a day from the first hour to the last). Throws
/// RequestError.
void checkLayout(const Grid& grid, const LayoutOptions& options);

/// The layout of `grid` (after checkLayout). With the epoch time axis:
/// - the dimension `epoch`: `epoch` (kyr from 1950, negative in the past, axis T) with the
///   auxiliary coordinate `age` (kyr before 1950, positive in the past), and the orbital elements
///   `eccentricity`, `perihelion_longitude`, `precession_parameter` and `obliquity`;
/// - `latitude` (degrees_north, axis Y);
/// - the daily insolation: `solar_longitude` (degree, 0 to 360), or `day_of_year` (1 to 365,
///   calendar noleap) with the auxiliary coordinates `month` and `day` and the dates'
///   `true_longitude` per epoch; `insolation` (W m-2, standard name toa_incoming_shortwave_flux,
///   a daily mean) and `day_length` (h) over (epoch, latitude, solar_longitude or day_of_year);
/// - the annual mean: `insolation` over (epoch, latitude), cell_methods "time: mean";
/// - the interval means: `insolation` over (epoch, latitude, month) for the calendar months
///   (`month` 1 to 12, with each epoch's `start_true_longitude`, `end_true_longitude` and
///   `duration`), or over (epoch, latitude, solar_longitude) for intervals of fixed true longitude
///   (the middle of each, with `solar_longitude_bounds`, and each epoch's `duration`);
/// - the caloric half-years: `caloric_summer_energy`, `caloric_winter_energy` (GJ m-2) and
///   `caloric_threshold` (W m-2) over (epoch, latitude);
/// - the energy above a threshold: the scalar `threshold`, `energy_above` (GJ m-2) and
///   `days_above` (d) over (epoch, latitude);
/// - the instantaneous insolation: `insolation` and `cos_zenith` over (epoch, latitude,
///   solar_longitude or day_of_year, hour_angle), `hour_angle` (degree) with the auxiliary
///   coordinate `local_solar_time` (h).
/// With the calendar time axis: a `time` axis of the dates (days since the start of the epoch's
/// year, calendar noleap, with bounds of one day), over which lie `day_of_year`, `month`, `day`
/// and `true_longitude`; the values over (time, latitude); the epoch, its age and its orbital
/// elements as scalars. Global attributes: Conventions, title, institution, source, history,
/// references, comment (the conventions of epochs, the calendar, the year and the solar
/// constant), coefficient_file or orbit_table (with orbit_interpolation), solar_constant and
/// year_length.
GridLayout gridLayout(const Grid& grid, const LayoutOptions& options);

/// The date convention of the calendar, in words (for the file's comment and the help).
std::string dateConvention();

/// The year of the quantities over time, in words (for the help): its length, and how durations
/// and means are measured.
std::string yearConvention();

}  // namespace insol

#endif  // C++17
