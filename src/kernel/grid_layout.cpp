#include "insol/grid_layout.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "common/decimal_text.hpp"
#include "insol/grid.hpp"

namespace insol {
namespace {

using Dimensions = std::vector<std::string>;

Attribute text(const char* name, std::string value) {
  return {name, std::move(value)};
}

std::string numberText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// What the builders below share: the grid, its options and the dimensions of its values.
struct Builder {
  const Grid& grid;
  const LayoutOptions& options;
  GridLayout& layout;
  bool calendar;          // the calendar time axis
  Dimensions perEpoch;    // {"epoch"}, or none on the calendar time axis
  std::string days;       // the dimension of the days: time, day_of_year or solar_longitude
  std::string intervals;  // the dimension of a mean's intervals: month or solar_longitude

  void add(std::string name, Dimensions dimensions, ValueType type,
           std::vector<Attribute> attributes, std::vector<double> values) {
    Variable variable;
    variable.name = std::move(name);
    variable.dimensions = std::move(dimensions);
    variable.type = type;
    variable.attributes = std::move(attributes);
    variable.values = std::move(values);
    layout.variables.push_back(std::move(variable));
  }

  void addFromPieces(std::string name, Dimensions dimensions, std::vector<Attribute> attributes,
                     ValueSource source, std::size_t index, std::size_t stride = 1,
                     ValueType type = ValueType::float64) {
    Variable variable;
    variable.name = std::move(name);
    variable.dimensions = std::move(dimensions);
    variable.type = type;
    variable.attributes = std::move(attributes);
    variable.bulk = source == ValueSource::field || source == ValueSource::columnValue;
    variable.source = source;
    variable.index = index;
    variable.stride = stride;
    layout.variables.push_back(std::move(variable));
  }

  Dimensions alongEpochs(const std::string& dimension) const {
    Dimensions result = perEpoch;
    result.push_back(dimension);
    return result;
  }
};

void addDimensions(Builder& b) {
  const Grid& grid = b.grid;
  auto& dimensions = b.layout.dimensions;
  if (!b.calendar) dimensions.emplace_back("epoch", grid.epochs());
  if (grid.elements()) return;
  if (b.calendar) {
    dimensions.emplace_back("time", grid.columns());
    if (grid.quantity() == Quantity::daily) dimensions.emplace_back("bounds", 2);
  }
  dimensions.emplace_back("latitude", grid.rows());
  if (grid.overDays() && !b.calendar) dimensions.emplace_back(b.days, grid.days());
  if (grid.quantity() == Quantity::instantaneous && !b.calendar) {
    dimensions.emplace_back("hour_angle", grid.hourAngles().size());
  }
  if (grid.quantity() == Quantity::mean) {
    dimensions.emplace_back(b.intervals, grid.columns());
    if (b.intervals != "month") dimensions.emplace_back("bounds", 2);
  }
}

// The epoch, its age before present and the orbital elements. Auxiliary coordinates are named by
// the coordinate variable of the dimension they run along, where xarray takes them as coordinates
// and CDO, which cannot place auxiliary coordinates along a dimension that is not horizontal,
// does not look for them. The calendar time axis, which CDO reads as time, names none: there the
// days, the epoch and its age are plain variables beside it.
void addEpochs(Builder& b) {
  std::vector<Attribute> epoch{
      text("units", "kyr"),
      text("long_name", "epoch: time in thousands of years from 1950, negative in the past")};
  if (!b.calendar) {
    epoch.push_back(text("axis", "T"));
    epoch.push_back(text("coordinates", "age"));
  }
  b.addFromPieces("epoch", b.perEpoch, epoch, ValueSource::epoch, 0, 1, ValueType::int32);
  b.addFromPieces("age", b.perEpoch,
                  {text("units", "kyr"),
                   text("long_name", "age: thousands of years before 1950, positive in the past")},
                  ValueSource::age, 0, 1, ValueType::int32);
  const char* elements[][3] = {
      {"eccentricity", "1", "eccentricity of the Earth's orbit"},
      {"perihelion_longitude", "degree", "longitude of perihelion from the moving vernal equinox"},
      {"precession_parameter", "1",
       "precession parameter: eccentricity times the sine of the longitude of perihelion"},
      {"obliquity", "degree", "obliquity of the ecliptic"},
  };
  for (std::size_t index = 0; index < 4; ++index) {
    b.addFromPieces(elements[index][0], b.perEpoch,
                    {text("units", elements[index][1]), text("long_name", elements[index][2])},
                    ValueSource::element, index);
  }
}

// How often each day's values repeat along a calendar time axis: once per hour of the
// instantaneous insolation.
std::vector<double> repeated(const Builder& b, const std::vector<double>& values) {
  const std::size_t repeat =
      b.calendar && b.grid.quantity() == Quantity::instantaneous ? b.grid.solarTimes().size() : 1;
  std::vector<double> result;
  for (const double value : values)
    result.insert(result.end(), repeat, value);
  return result;
}

// The year at the start of which the calendar time axis of `epochKyr` starts: 1950 + 1000 k.
long long calendarYear(double epochKyr) {
  return 1950 + static_cast<long long>(1000.0 * epochKyr);
}

void addCalendarTime(Builder& b) {
  const Grid& grid = b.grid;
  const bool daily = grid.quantity() == Quantity::daily;
  char units[64];
  std::snprintf(units, sizeof units, "days since %lld-01-01 00:00:00",
                calendarYear(grid.request().epochs[0].kyr()));
  std::vector<double> times;
  std::vector<double> dayBounds;
  for (const CalendarDate& date : grid.request().dates) {
    const auto day = static_cast<double>(dayOfYear(date));
    if (daily) {
      times.push_back(day - 0.5);
      dayBounds.push_back(day - 1.0);
      dayBounds.push_back(day);
    } else {
      for (const double hour : grid.solarTimes())
        times.push_back((day - 1.0) + hour / 24.0);
    }
  }
  std::vector<Attribute> attributes{
      text("units", units), text("calendar", "noleap"), text("standard_name", "time"),
      text("long_name", daily ? "middle of the day in the epoch's year"
                              : "the instant in the epoch's year, at local solar time"),
      text("axis", "T")};
  if (daily) attributes.push_back(text("bounds", "time_bounds"));
  b.add("time", {"time"}, ValueType::float64, attributes, times);
  if (daily) {
    b.add("time_bounds", {"time", "bounds"}, ValueType::float64,
          {text("units", units), text("calendar", "noleap")}, dayBounds);
  }
}

void addDays(Builder& b) {
  const Grid& grid = b.grid;
  const std::size_t stride =
      grid.quantity() == Quantity::instantaneous && !b.calendar ? grid.hourAngles().size() : 1;
  if (!grid.byDate()) {
    b.add("solar_longitude", {b.days}, ValueType::float64,
          {text("units", "degree"),
           text("long_name", "true longitude of the Sun from the vernal equinox, 0 to 360")},
          grid.request().longitudes);
    return;
  }
  std::vector<Attribute> dayAttributes{text("units", "1"),
                                       text("long_name", "day of the 365-day year, 1 January is 1"),
                                       text("calendar", "noleap")};
  if (!b.calendar) dayAttributes.push_back(text("coordinates", "month day"));
  std::vector<double> days, months, daysOfMonth;
  for (const CalendarDate& date : grid.request().dates) {
    days.push_back(static_cast<double>(dayOfYear(date)));
    months.push_back(date.month);
    daysOfMonth.push_back(date.day);
  }
  b.add("day_of_year", {b.days}, ValueType::int32, dayAttributes, repeated(b, days));
  b.add("month", {b.days}, ValueType::int32,
        {text("units", "1"), text("long_name", "month of the 365-day calendar")},
        repeated(b, months));
  b.add("day", {b.days}, ValueType::int32,
        {text("units", "1"), text("long_name", "day of the month")}, repeated(b, daysOfMonth));
  b.addFromPieces("true_longitude", b.alongEpochs(b.days),
                  {text("units", "degree"),
                   text("long_name", grid.request().wrapTrueLongitude
                                         ? "true longitude of the Sun on the date, 0 to 360"
                                         : "true longitude of the Sun on the date, negative "
                                           "before 21 March")},
                  ValueSource::columnValue, trueLongitudeValue, stride);
}

// Along the hour angles, or along the calendar time axis (each day's hours in turn).
void addHours(Builder& b) {
  const Grid& grid = b.grid;
  const std::string along = b.calendar ? "time" : "hour_angle";
  std::vector<double> angles = grid.hourAngles();
  std::vector<double> times = grid.solarTimes();
  if (b.calendar) {
    angles.clear();
    times.clear();
    for (std::size_t d = 0; d < grid.days(); ++d) {
      angles.insert(angles.end(), grid.hourAngles().begin(), grid.hourAngles().end());
      times.insert(times.end(), grid.solarTimes().begin(), grid.solarTimes().end());
    }
  }
  std::vector<Attribute> attributes{
      text("units", "degree"),
      text("long_name", "hour angle of the Sun, 0 at local solar noon, negative in the morning")};
  if (!b.calendar) attributes.push_back(text("coordinates", "local_solar_time"));
  b.add("hour_angle", {along}, ValueType::float64, attributes, angles);
  // Units "h", not "hours", which readers would decode as time spans.
  b.add("local_solar_time", {along}, ValueType::float64,
        {text("units", "h"), text("long_name", "local solar time, 12 at noon")}, times);
}

void addIntervals(Builder& b) {
  const Grid& grid = b.grid;
  const Dimensions perInterval = b.alongEpochs(b.intervals);
  if (b.intervals == "month") {
    b.add("month", {"month"}, ValueType::int32,
          {text("units", "1"),
           text("long_name",
                "calendar month, from the true longitude of its first day to that of the next "
                "month's")},
          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.addFromPieces("start_true_longitude", perInterval,
                    {text("units", "degree"),
                     text("long_name", "true longitude of the Sun on the first day of the month")},
                    ValueSource::columnValue, intervalStartValue);
    b.addFromPieces(
        "end_true_longitude", perInterval,
        {text("units", "degree"),
         text("long_name", "true longitude of the Sun on the first day of the next month")},
        ValueSource::columnValue, intervalEndValue);
  } else {
    std::vector<double> middles, bounds;
    for (const LongitudeInterval& interval : grid.fixedIntervals()) {
      middles.push_back(0.5 * (interval.start + interval.end));
      bounds.push_back(interval.start);
      bounds.push_back(interval.end);
    }
    b.add("solar_longitude", {"solar_longitude"}, ValueType::float64,
          {text("units", "degree"),
           text("long_name", "middle of the interval of true longitude of the Sun"),
           text("bounds", "solar_longitude_bounds")},
          middles);
    b.add("solar_longitude_bounds", {"solar_longitude", "bounds"}, ValueType::float64,
          {text("units", "degree")}, bounds);
  }
  // Units "d" (days): "days" would make readers decode the durations as time spans.
  b.addFromPieces(
      "duration", perInterval,
      {text("units", "d"), text("long_name", "duration of the interval along the orbit")},
      ValueSource::columnValue, intervalDaysValue);
}

void addFields(Builder& b) {
  const Grid& grid = b.grid;
  Dimensions dimensions = b.perEpoch;
  if (b.calendar) {
    dimensions = {"time", "latitude"};
  } else {
    dimensions.push_back("latitude");
    if (grid.overDays()) dimensions.push_back(b.days);
    if (grid.quantity() == Quantity::instantaneous) dimensions.push_back("hour_angle");
    if (grid.quantity() == Quantity::mean) dimensions.push_back(b.intervals);
  }
  const QuantityInfo info = quantityInfo(grid);
  for (std::size_t index = 0; index < info.fieldCount; ++index) {
    const FieldInfo& field = info.fields[index];
    std::vector<Attribute> attributes{text("units", field.units)};
    if (*field.standardName != '\0')
      attributes.push_back(text("standard_name", field.standardName));
    attributes.push_back(text("long_name", field.longName));
    std::string methods = field.cellMethods;
    if (b.calendar && grid.quantity() == Quantity::daily && index == 0) methods = "time: mean";
    if (!methods.empty()) attributes.push_back(text("cell_methods", methods));
    b.addFromPieces(field.name, dimensions, attributes, ValueSource::field, index);
  }
}

// Where the orbital elements came from, in words for the comment and the source.
std::string orbitWords(const Grid& grid) {
  const OrbitSource& orbit = grid.request().orbit;
  if (const OrbitTable* table = orbit.table()) {
    return "The orbital elements are interpolated (" +
           std::string(interpolationName(table->interpolation())) +
           ") between the rows of the orbit table " + table->name() + ", which covers " +
           shortestText(table->firstEpoch().kyr()) + " to " +
           shortestText(table->lastEpoch().kyr()) + " thousand years. ";
  }
  if (const OrbitalElements* fixed = orbit.fixed()) {
    return "The orbital elements are fixed at every epoch: eccentricity " +
           shortestText(fixed->eccentricity()) + ", obliquity " + shortestText(fixed->obliquity()) +
           " degrees, longitude of perihelion " + shortestText(fixed->perihelionLongitude()) +
           " degrees. ";
  }
  return "The series hold from " + shortestText(seriesFirstKyr) + " to " +
         shortestText(seriesLastKyr) + " thousand years. ";
}

std::string comment(const Grid& grid, const LayoutOptions& options) {
  const bool series = grid.request().orbit.kind() == OrbitSource::Kind::series;
  std::string words =
      "Epochs are thousands of years from 1950, negative in the past; age counts the same "
      "time positive into the past. ";
  words += orbitWords(grid);
  words += dateConvention();
  if (grid.request().wrapTrueLongitude) {
    words +=
        " Here the true longitudes of the dates are given in 0 to 360 degrees (360 added "
        "to the negative ones); the insolation is that of the unwrapped value.";
  }
  if (options.timeAxis == TimeAxis::calendar) {
    words +=
        " The time axis runs over the days of the year of the epoch, which starts in "
        "year 1950 + 1000 x epoch of the noleap calendar.";
  }
  if (!grid.overDays() && !grid.elements()) words += " " + yearConvention();
  words += " The solar constant is " + numberText(grid.request().solarConstant) +
           (series ? " W m-2. The values are those that the interactive program insol computes "
                     "for the same inputs, in double precision"
                   : " W m-2. The values are those that the formulas of the interactive program "
                     "insol give for these orbital elements, in double precision");
  words += options.float32 ? ", stored here as 32-bit floats." : ".";
  return words;
}

void addGlobals(const Grid& grid, const LayoutOptions& options, GridLayout& layout) {
  const OrbitTable* table = grid.request().orbit.table();
  std::string source = options.source;
  if (table != nullptr) {
    source += ", orbital elements from the orbit table " + table->name() + " (" +
              interpolationName(table->interpolation()) + " interpolation)";
  } else if (grid.request().orbit.fixed() != nullptr) {
    source += ", fixed orbital elements";
  }
  layout.globals = {
      text("Conventions", "CF-1.8"),
      text("title", quantityInfo(grid).title),
      text("institution", ""),
      text("source", source),
      text("history", options.history),
      text("references", options.references),
      text("comment", comment(grid, options)),
  };
  if (table != nullptr) {
    layout.globals.push_back(text("orbit_table", table->name()));
  } else if (grid.request().orbit.kind() == OrbitSource::Kind::series) {
    layout.globals.push_back(text("coefficient_file", options.coefficientFile));
  }
  layout.globals.push_back({"solar_constant", grid.request().solarConstant});
  layout.globals.push_back(text("solar_constant_units", "W m-2"));
  layout.globals.push_back({"year_length", yearLengthDays});
  layout.globals.push_back(text("year_length_units", "d"));
  if (table != nullptr) {
    layout.globals.push_back(
        text("orbit_interpolation", interpolationName(table->interpolation())));
  }
}

// Whether `values` run one way: increasing, or (unless `increasing` is asked) decreasing.
bool oneWay(const std::vector<double>& values, bool increasing) {
  bool up = true;
  bool down = !increasing;
  for (std::size_t i = 1; i < values.size(); ++i) {
    up = up && values[i] > values[i - 1];
    down = down && values[i] < values[i - 1];
  }
  return up || down;
}

void checkCalendarAxis(const Grid& grid) {
  if (grid.epochs() != 1 || !grid.byDate() || !grid.overDays()) {
    throw RequestError(RequestField::timeAxis,
                       "a calendar time axis takes one epoch and calendar dates ({dates}) of the "
                       "daily or instantaneous insolation: its time axis is the days of that "
                       "epoch's year");
  }
  if (grid.quantity() == Quantity::instantaneous) {
    if (!oneWay(grid.solarTimes(), true)) {
      throw RequestError(
          grid.request().solarTimes.empty() ? RequestField::hourAngles : RequestField::solarTimes,
          "expected times in increasing order for a time axis");
    }
    if (grid.days() > 1 && grid.hourAngles().back() - grid.hourAngles().front() >= 360.0) {
      throw RequestError(
          grid.request().solarTimes.empty() ? RequestField::hourAngles : RequestField::solarTimes,
          "expected less than a day from the first time to the last for a time "
          "axis, so that each instant comes once");
    }
  }
}

}  // namespace

const Variable* GridLayout::find(const std::string& name) const {
  for (const Variable& variable : variables) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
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

std::string yearConvention() {
  return "The quantities over the year (annual, mean, caloric, threshold) integrate the daily "
         "insolation over time along the orbit, by Kepler's second law, in days of the year of "
         "365.25 days that the date rule implies (360 degrees over its mean motion); the "
         "annual mean is not the mean over true longitudes. Energies are in GJ/m2, with days of "
         "86400 s.";
}

void checkLayout(const Grid& grid, const LayoutOptions& options) {
  const Request& request = grid.request();
  const bool calendar = options.timeAxis == TimeAxis::calendar;
  if (calendar) checkCalendarAxis(grid);
  // The epoch and its age, the negative, are 32-bit integers of the file.
  constexpr double mostKyr = std::numeric_limits<std::int32_t>::max();
  for (const Epoch epoch : request.epochs) {
    if (!(std::fabs(epoch.kyr()) <= mostKyr)) {
      throw RequestError(RequestField::epochs,
                         "expected epochs within -" + shortestText(mostKyr) + " to " +
                             shortestText(mostKyr) +
                             " thousand years, the 32-bit integers of the file's epoch and age "
                             "coordinates, got " +
                             shortestText(epoch.kyr()) + " kyr");
    }
  }
  const char* order = " for a coordinate of the file: give them in increasing or decreasing order";
  if (!oneWay(request.latitudes, false)) {
    throw RequestError(RequestField::latitudes, std::string("expected values") + order);
  }
  if (!oneWay(request.longitudes, false)) {
    throw RequestError(RequestField::longitudes, std::string("expected values") + order);
  }
  if (!oneWay(grid.solarTimes(), false)) {
    throw RequestError(
        request.solarTimes.empty() ? RequestField::hourAngles : RequestField::solarTimes,
        std::string("expected times") + order);
  }
  std::vector<double> days;
  for (const CalendarDate& date : request.dates)
    days.push_back(static_cast<double>(dayOfYear(date)));
  if (!oneWay(days, calendar)) {
    throw RequestError(RequestField::dates,
                       calendar ? "expected dates in the order of the year for a time axis"
                                : std::string("expected dates") + order);
  }
}

GridLayout gridLayout(const Grid& grid, const LayoutOptions& options) {
  checkLayout(grid, options);
  GridLayout layout;
  const bool calendar = options.timeAxis == TimeAxis::calendar;
  Builder b{grid,
            options,
            layout,
            calendar,
            calendar ? Dimensions{} : Dimensions{"epoch"},
            calendar        ? "time"
            : grid.byDate() ? "day_of_year"
                            : "solar_longitude",
            grid.request().intervals == Intervals::calendarMonths ? "month" : "solar_longitude"};
  addDimensions(b);
  addEpochs(b);
  if (!grid.elements()) {
    if (calendar) addCalendarTime(b);
    b.add("latitude", {"latitude"}, ValueType::float64,
          {text("units", "degrees_north"), text("standard_name", "latitude"),
           text("long_name", "latitude"), text("axis", "Y")},
          grid.request().latitudes);
    if (grid.overDays()) addDays(b);
    if (grid.quantity() == Quantity::instantaneous) addHours(b);
    if (grid.quantity() == Quantity::mean) addIntervals(b);
    if (grid.quantity() == Quantity::threshold) {
      b.add("threshold", {}, ValueType::float64,
            {text("units", "W m-2"), text("long_name", "threshold of the daily mean insolation")},
            {grid.threshold()});
    }
    addFields(b);
  }
  addGlobals(grid, options, layout);
  return layout;
}

}  // namespace insol
