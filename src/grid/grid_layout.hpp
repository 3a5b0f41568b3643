// What a grid's file holds, defined once: its dimensions, its variables with their attributes,
// and its global attributes. The NetCDF writer writes it; the Python module builds its
// xarray.Dataset from it, so the two hold the same names, units and attributes.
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

/// One variable: its name, its dimensions (by name), its type and its attributes.
struct Variable {
  std::string name;
  std::vector<std::string> dimensions;
  ValueType type = ValueType::float64;
  std::vector<Attribute> attributes;
};

/// The layout of the file of one grid.
struct GridLayout {
  std::vector<std::pair<std::string, std::size_t>> dimensions;  ///< name and length, in order
  std::vector<Variable> variables;                              ///< in the order they are defined
  std::vector<Attribute> globals;                               ///< the file's own attributes
};

/// The layout for `request`:
/// - dimensions `epoch`, and for insolation `latitude` and `longitude` (or `date`);
/// - coordinate variables `epoch` (kyr), `latitude` (degrees_north), `longitude` (degrees), or for
///   dates `month` and `day` over `date`;
/// - `insolation` (W m-2) and `day_length` (h) over (epoch, latitude, longitude or date), and with
///   dates `true_longitude` (degrees) over (epoch, date);
/// - the orbital elements `eccentricity`, `perihelion_longitude`, `precession_parameter` and
///   `obliquity` over `epoch`;
/// - global attributes `title`, `source`, `coefficient_file`, `solar_constant` (W m-2) and
///   `solar_constant_units`.
GridLayout gridLayout(const GridRequest& request);

}  // namespace insol::grid
