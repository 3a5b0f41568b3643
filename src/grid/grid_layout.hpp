// What a grid's file holds, defined once: its dimensions, its variables with their attributes,
// and its global attributes, following the CF conventions (CF-1.8). The NetCDF writer writes it;
// the Python module builds its xarray.Dataset from it, so the two hold the same names, units and
// attributes.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "grid/grid_request.hpp"

namespace insol::grid {

/// An attribute: a name and a text or a number.
struct Attribute {
  std::string name;
  std::variant<std::string, double> value;
};

/// How a variable's values are stored.
enum class ValueType { int32, float64 };

/// One variable: its name, its dimensions (by name; none for a scalar), its type and attributes.
struct Variable {
  std::string name;
  std::vector<std::string> dimensions;
  ValueType type = ValueType::float64;
  std::vector<Attribute> attributes;
  /// One of the grid's own values (insolation, day length, the dates' true longitudes): stored
  /// as the request's storage options say (32-bit floats, deflate), in chunks of whole epochs.
  bool bulk = false;
};

/// The layout of the file of one grid.
struct GridLayout {
  std::vector<std::pair<std::string, std::size_t>> dimensions;  ///< name and length, in order
  std::vector<Variable> variables;                              ///< in the order they are defined
  std::vector<Attribute> globals;                               ///< the file's own attributes

  /// The variable called `name`, or nullptr.
  const Variable* find(const std::string& name) const;
};

/// The layout for `request`. With the epoch time axis:
/// - dimensions `epoch`, and for insolation `latitude` and `solar_longitude` (or `day_of_year`);
/// - `epoch` (kyr from 1950, negative in the past, axis T) with the auxiliary coordinate `age`
///   (kyr before 1950, positive in the past); `latitude` (degrees_north, axis Y);
///   `solar_longitude` (degree, 0 to 360), or `day_of_year` (1 to 365, calendar noleap) with the
///   auxiliary coordinates `month` and `day` and the dates' `true_longitude` over (epoch,
///   day_of_year);
/// - `insolation` (W m-2, standard name toa_incoming_shortwave_flux, a daily mean) and
///   `day_length` (h) over (epoch, latitude, solar_longitude or day_of_year);
/// - the orbital elements `eccentricity`, `perihelion_longitude`, `precession_parameter` and
///   `obliquity` over `epoch`.
/// With the calendar time axis (one epoch, calendar dates): a `time` axis of the dates (days since
/// the start of the epoch's year, calendar noleap, with bounds of one day), over which lie
/// `day_of_year`, `month`, `day` and `true_longitude`; `insolation` and `day_length` over (time,
/// latitude); the epoch, its age and its orbital elements as scalars.
/// Global attributes: Conventions, title, institution, source, history, references, comment
/// (the conventions of epochs, the calendar and the solar constant), coefficient_file and
/// solar_constant.
GridLayout gridLayout(const GridRequest& request);

/// The year at the start of which the calendar time axis of `epochKyr` starts: 1950 + 1000 k.
long long calendarYear(std::int32_t epochKyr);

/// The date convention of the calendar, in words (for the file's comment and the help).
std::string dateConvention();

}  // namespace insol::grid
