#include "grid/grid_layout.hpp"

#include <cstdio>

namespace insol::grid {
namespace {

Attribute text(const char* name, std::string value) {
  return {name, std::move(value)};
}

Variable variable(std::string name, std::vector<std::string> dimensions, ValueType type,
                  std::vector<Attribute> attributes, bool bulk = false) {
  return {std::move(name), std::move(dimensions), type, std::move(attributes), bulk};
}

std::string numberText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// The orbital elements, over `dimensions` (the epoch, or none for a single epoch).
void addElements(GridLayout& layout, const std::vector<std::string>& dimensions) {
  auto element = [&](const char* name, const char* units, const char* longName) {
    layout.variables.push_back(variable(name, dimensions, ValueType::float64,
                                        {text("units", units), text("long_name", longName)}));
  };
  element("eccentricity", "1", "eccentricity of the Earth's orbit");
  element("perihelion_longitude", "degree",
          "longitude of perihelion from the moving vernal equinox");
  element("precession_parameter", "1",
          "precession parameter: eccentricity times the sine of the longitude of perihelion");
  element("obliquity", "degree", "obliquity of the ecliptic");
}

}  // namespace

const Variable* GridLayout::find(const std::string& name) const {
  for (const Variable& variable : variables) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

long long calendarYear(std::int32_t epochKyr) {
  return 1950 + 1000LL * epochKyr;
}

std::string dateConvention() {
  return "Dates are of a 365-day calendar without leap years (February has 28 days). The "
         "vernal equinox is fixed on 21 March, day 80 of the year; from it the Sun's mean "
         "longitude advances by 360/365.25 = 0.9856262833675564 degrees a day, the mean motion "
         "of a year of 365.25 days, and series in the eccentricity turn it into the true "
         "longitude for each epoch's orbit. The calendar year is a quarter of a day shorter "
         "than that year, so from 31 December (day 365) to 1 January (day 1) the true longitude "
         "moves on by about 1.23 degrees instead of 0.99: each calendar year starts again at "
         "the same place before the equinox. True longitudes before 21 March are negative (1 "
         "January is about -80 degrees).";
}

GridLayout gridLayout(const GridRequest& request) {
  GridLayout layout;
  const bool calendar = request.timeAxis == TimeAxis::calendar;
  const bool dates = request.byDate();
  // Insolation over the epochs (or the calendar time), the latitudes and the columns.
  const std::string column = calendar ? "time" : dates ? "day_of_year" : "solar_longitude";
  const std::vector<std::string> epochDimensions =
      calendar ? std::vector<std::string>{} : std::vector<std::string>{"epoch"};

  if (!calendar) {
    layout.dimensions.emplace_back("epoch", static_cast<std::size_t>(request.epochs.count));
  }
  if (!request.elements) {
    if (calendar) {
      layout.dimensions.emplace_back("time", request.columns());
      layout.dimensions.emplace_back("bounds", 2);
    }
    layout.dimensions.emplace_back("latitude", request.latitudes.size());
    if (!calendar) layout.dimensions.emplace_back(column, request.columns());
  }

  // The epoch, and its age before present. Auxiliary coordinates are named by the coordinate
  // variable of the dimension they run along, where xarray takes them as coordinates and CDO,
  // which cannot place auxiliary coordinates along a dimension that is not horizontal, does not
  // look for them. The calendar time axis, which CDO reads as time, names none: there the days,
  // the epoch and its age are plain variables beside it.
  std::vector<Attribute> epochAttributes{
      text("units", "kyr"),
      text("long_name", "epoch: time in thousands of years from 1950, negative in the past")};
  if (!calendar) {
    epochAttributes.push_back(text("axis", "T"));
    epochAttributes.push_back(text("coordinates", "age"));
  }
  layout.variables.push_back(variable("epoch", epochDimensions, ValueType::int32, epochAttributes));
  layout.variables.push_back(
      variable("age", epochDimensions, ValueType::int32,
               {text("units", "kyr"),
                text("long_name", "age: thousands of years before 1950, positive in the past")}));
  addElements(layout, epochDimensions);

  if (!request.elements) {
    if (calendar) {
      char units[64];
      std::snprintf(units, sizeof units, "days since %lld-01-01 00:00:00",
                    calendarYear(request.epochs.at(0)));
      layout.variables.push_back(
          variable("time", {"time"}, ValueType::float64,
                   {text("units", units), text("calendar", "noleap"), text("standard_name", "time"),
                    text("long_name", "middle of the day in the epoch's year"), text("axis", "T"),
                    text("bounds", "time_bounds")}));
      layout.variables.push_back(variable("time_bounds", {"time", "bounds"}, ValueType::float64,
                                          {text("units", units), text("calendar", "noleap")}));
    }
    layout.variables.push_back(
        variable("latitude", {"latitude"}, ValueType::float64,
                 {text("units", "degrees_north"), text("standard_name", "latitude"),
                  text("long_name", "latitude"), text("axis", "Y")}));
    if (dates) {
      const std::vector<std::string> along{column};
      std::vector<Attribute> dayAttributes{
          text("units", "1"), text("long_name", "day of the 365-day year, 1 January is 1"),
          text("calendar", "noleap")};
      if (!calendar) dayAttributes.push_back(text("coordinates", "month day"));
      layout.variables.push_back(variable("day_of_year", along, ValueType::int32, dayAttributes));
      layout.variables.push_back(
          variable("month", along, ValueType::int32,
                   {text("units", "1"), text("long_name", "month of the 365-day calendar")}));
      layout.variables.push_back(
          variable("day", along, ValueType::int32,
                   {text("units", "1"), text("long_name", "day of the month")}));
      std::vector<std::string> perEpoch = epochDimensions;
      perEpoch.push_back(column);
      layout.variables.push_back(variable(
          "true_longitude", perEpoch, ValueType::float64,
          {text("units", "degree"),
           text("long_name", request.wrapTrueLongitude
                                 ? "true longitude of the Sun on the date, 0 to 360"
                                 : "true longitude of the Sun on the date, negative before "
                                   "21 March")},
          true));
    } else {
      layout.variables.push_back(variable(
          "solar_longitude", {column}, ValueType::float64,
          {text("units", "degree"),
           text("long_name", "true longitude of the Sun from the vernal equinox, 0 to 360")}));
    }
    std::vector<std::string> grid = epochDimensions;
    if (calendar) {
      grid = {"time", "latitude"};
    } else {
      grid.push_back("latitude");
      grid.push_back(column);
    }
    std::vector<Attribute> insolation{
        text("units", "W m-2"), text("standard_name", "toa_incoming_shortwave_flux"),
        text("long_name", "daily mean insolation at the top of the atmosphere")};
    std::vector<Attribute> dayLength{text("units", "h"),
                                     text("long_name", "length of the day, sunrise to sunset")};
    if (calendar) insolation.push_back(text("cell_methods", "time: mean"));
    layout.variables.push_back(variable("insolation", grid, ValueType::float64, insolation, true));
    // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as time
    // spans instead of numbers.
    layout.variables.push_back(variable("day_length", grid, ValueType::float64, dayLength, true));
  }

  std::string comment =
      "Epochs are thousands of years from 1950, negative in the past; age counts the same "
      "time positive into the past. The series hold from -1000 to 1000 thousand years. ";
  comment += dateConvention();
  if (request.wrapTrueLongitude) {
    comment +=
        " Here the true longitudes of the dates are given in 0 to 360 degrees (360 added "
        "to the negative ones); the insolation is that of the unwrapped value.";
  }
  if (calendar) {
    comment +=
        " The time axis runs over the days of the year of the epoch, which starts in "
        "year 1950 + 1000 x epoch of the noleap calendar.";
  }
  comment += " The solar constant is " + numberText(request.solarConstant) +
             " W m-2. The values are those that the interactive program insol computes for the "
             "same inputs, in double precision";
  comment += request.float32 ? ", stored here as 32-bit floats." : ".";
  layout.globals = {
      text("Conventions", "CF-1.8"),
      text("title", request.elements ? "Orbital elements of the Earth"
                                     : "Daily mean insolation at the top of the atmosphere"),
      text("institution", ""),
      text("source", request.source),
      text("history", request.history),
      text("references", request.references),
      text("comment", comment),
      text("coefficient_file", request.coefficientFile),
      {"solar_constant", request.solarConstant},
      text("solar_constant_units", "W m-2"),
  };
  return layout;
}

}  // namespace insol::grid
