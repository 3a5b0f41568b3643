#include "grid/grid_layout.hpp"

namespace insol::grid {
namespace {

Variable variable(std::string name, std::vector<std::string> dimensions, ValueType type,
                  const char* units, const char* longName) {
  Variable result{std::move(name), std::move(dimensions), type, {}};
  if (units != nullptr) result.attributes.push_back({"units", std::string(units)});
  result.attributes.push_back({"long_name", std::string(longName)});
  return result;
}

}  // namespace

GridLayout gridLayout(const GridRequest& request) {
  GridLayout layout;
  layout.dimensions.emplace_back("epoch", static_cast<std::size_t>(request.epochs.count));
  layout.variables.push_back(
      variable("epoch", {"epoch"}, ValueType::int32, "kyr",
               "time in thousands of years from the present, negative in the past"));
  layout.variables.push_back(variable("eccentricity", {"epoch"}, ValueType::float64, "1",
                                      "eccentricity of the Earth's orbit"));
  layout.variables.push_back(variable("perihelion_longitude", {"epoch"}, ValueType::float64,
                                      "degrees",
                                      "longitude of perihelion from the moving vernal equinox"));
  layout.variables.push_back(
      variable("precession_parameter", {"epoch"}, ValueType::float64, "1",
               "eccentricity times the sine of the longitude of perihelion"));
  layout.variables.push_back(
      variable("obliquity", {"epoch"}, ValueType::float64, "degrees", "obliquity of the ecliptic"));
  if (!request.elements) {
    const std::string column = request.byDate() ? "date" : "longitude";
    layout.dimensions.emplace_back("latitude", request.latitudes.size());
    layout.dimensions.emplace_back(column, request.columns());
    layout.variables.push_back(
        variable("latitude", {"latitude"}, ValueType::float64, "degrees_north", "latitude"));
    if (request.byDate()) {
      layout.variables.push_back(variable("month", {"date"}, ValueType::int32, nullptr,
                                          "calendar month (365-day calendar)"));
      layout.variables.push_back(
          variable("day", {"date"}, ValueType::int32, nullptr, "day of the month"));
      layout.variables.push_back(variable("true_longitude", {"epoch", "date"}, ValueType::float64,
                                          "degrees", "true longitude of the Sun on the date"));
    } else {
      layout.variables.push_back(variable("longitude", {"longitude"}, ValueType::float64, "degrees",
                                          "true longitude of the Sun from the vernal equinox"));
    }
    layout.variables.push_back(variable("insolation", {"epoch", "latitude", column},
                                        ValueType::float64, "W m-2",
                                        "daily mean insolation at the top of the atmosphere"));
    // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as time
    // spans instead of numbers.
    layout.variables.push_back(variable("day_length", {"epoch", "latitude", column},
                                        ValueType::float64, "h",
                                        "length of the day in hours, sunrise to sunset"));
  }
  layout.globals = {
      {"title", std::string("Daily mean insolation at the top of the atmosphere")},
      {"source", std::string("insol-grid")},
      {"coefficient_file", request.coefficientFile},
      {"solar_constant", request.solarConstant},
      {"solar_constant_units", std::string("W m-2")},
  };
  return layout;
}

}  // namespace insol::grid
