// The layout of a grid's file: dimensions, variables and attributes, following CF-1.8, with a time
// axis of model years that CDO, NCO and udunits read.
#include "insol/grid_layout.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/decimal_text.hpp"
#include "insol/grid.hpp"
#include "insol/model_calendar.hpp"
#include "insol/number_text.hpp"
#include "insol/results.hpp"

namespace insol {
namespace {

using Dimensions = std::vector<std::string>;

// Attribute values come as words or as numbers: words go through this helper, while numeric
// globals such as solar_constant are written as brace pairs with a double. The string is taken by
// value and moved, so a temporary built by the caller is not copied again.
Attribute text(const char* name, std::string value) {
  return {name, std::move(value)};
}

// What the builders below share: the grid, its options and the dimensions of its values.
struct Builder {
  // The references are borrowed from the caller of gridLayout and from its local layout, so a
  // Builder must not outlive that call.
  const Grid& grid;
  const LayoutOptions& options;
  GridLayout& layout;
  // On this axis days, hours and intervals are folded into the time steps and get no dimension of
  // their own; most helpers below branch on it.
  bool calendar;          // the calendar time axis
  std::string days;       // the epoch axis's dimension of the days: day_of_year or solar_longitude
  std::string intervals;  // and of a mean's intervals: month, solar_longitude or day_of_year

  // Appends the variable, so the order of the calls is the order of layout.variables. Leave
  // `values` empty for a variable whose numbers come later, by epoch or from the pieces. Use the
  // returned reference before the next add, since another push_back may move the elements.
  Variable& add(std::string name, Dimensions dimensions, ValueType type,
                std::vector<Attribute> attributes, std::vector<double> values = {}) {
    Variable variable;
    variable.name = std::move(name);
    variable.dimensions = std::move(dimensions);
    variable.type = type;
    variable.attributes = std::move(attributes);
    variable.values = std::move(values);
    layout.variables.push_back(std::move(variable));
    return layout.variables.back();
  }

  // A variable known from the request epoch by epoch, along the time axis.
  Variable& addPerEpoch(std::string name, Dimensions dimensions, EpochValue which, ValueType type,
                        std::vector<Attribute> attributes) {
    Variable& variable = add(std::move(name), std::move(dimensions), type, std::move(attributes));
    // Overrides the source after add has stored the variable; `which` then tells which of the
    // epoch's values fills it.
    variable.source = ValueSource::perEpoch;
    variable.epochValue = which;
    return variable;
  }

  // The meaning of `index` depends on `source`: the place of an orbital element, one of the column
  // value constants such as trueLongitudeValue, or the place of a field in the quantity's list.
  // The type is float64 in the layout for these three sources alike.
  Variable& addFromPieces(std::string name, Dimensions dimensions,
                          std::vector<Attribute> attributes, ValueSource source, std::size_t index,
                          std::size_t stride = 1) {
    Variable& variable =
        add(std::move(name), std::move(dimensions), ValueType::float64, std::move(attributes));
    // Fields and column values are marked as bulk; the orbital elements, one value per time step,
    // are not.
    variable.bulk = source == ValueSource::field || source == ValueSource::columnValue;
    variable.source = source;
    variable.index = index;
    // Stays 1 unless one value of the variable stands for several neighbouring columns, as when a
    // day's true longitude is shared by its hour angles.
    variable.stride = stride;
    return variable;
  }
};

// The names of the time axis's steps and of what the values belong to, for the attributes.
std::string stepWords(const Grid& grid) {
  // Without the calendar axis a time step stands for a whole epoch, whatever the quantity, so this
  // test must come before the switch.
  if (!grid.calendarAxis()) return "the middle of the epoch's model year";
  switch (grid.quantity()) {
    case Quantity::daily:
      return "the middle of the day, where the daily value belongs";
    case Quantity::instantaneous:
      return grid.longitudesComputed() ? "the instant, in universal time"
                                       : "the instant, in local solar time";
    default:
      // Reached on the calendar axis by quantities that are neither daily nor instantaneous, whose
      // steps are intervals such as months.
      return "the middle of the interval";
  }
}

// An instant has no extent, so the instantaneous insolation on the calendar axis is the one case
// without bounds. addDimensions and addTime both ask here, which keeps the "bounds" dimension, the
// time_bounds variable and the attribute naming it together.
bool hasTimeBounds(const Grid& grid) {
  return !grid.calendarAxis() || grid.quantity() != Quantity::instantaneous;
}

// The conditions and the order here are repeated in addFields, which names these dimensions for
// the data variables. Change both together, or a field will refer to a dimension that was not
// declared.
void addDimensions(Builder& b) {
  const Grid& grid = b.grid;
  auto& dimensions = b.layout.dimensions;
  // The first step of the epoch one past the last is the total number of steps. With 3 epochs of
  // 12 steps, epoch 3 would start at step 36, the length of the axis.
  dimensions.emplace_back("time", grid.firstTimeStep(grid.epochs()));
  // Calendar months are left out because addCalendarMonths writes their numbers without bounds,
  // while day ranges and longitude intervals get a bounds variable.
  const bool boundedIntervals = grid.quantity() == Quantity::mean && !b.calendar &&
                                grid.request().intervals != Intervals::calendarMonths;
  // One dimension of length 2 serves both time_bounds and the intervals' bounds, so it is added
  // once for either reason.
  if (hasTimeBounds(grid) || boundedIntervals) dimensions.emplace_back("bounds", 2);
  // The orbital elements depend on time alone; gridLayout skips the places and fields for them in
  // the same way.
  if (grid.elements()) return;
  dimensions.emplace_back("latitude", grid.rows());
  if (!b.calendar) {
    if (grid.overDays()) dimensions.emplace_back(b.days, grid.days());
    if (grid.quantity() == Quantity::instantaneous) {
      dimensions.emplace_back("hour_angle", grid.hourAngles().size());
    }
    if (grid.quantity() == Quantity::mean) dimensions.emplace_back(b.intervals, grid.columns());
  }
  // Longitude comes last, so it varies fastest in the fields; addFields appends it last too.
  if (!grid.request().gridLongitudes.empty()) {
    dimensions.emplace_back("longitude", grid.request().gridLongitudes.size());
  }
}

// The time axis of model years, the epochs and ages along it, and the orbital elements. The
// calendar goes on the time coordinate only; its bounds take the coordinate's units.
void addTime(Builder& b) {
  const Grid& grid = b.grid;
  const ModelCalendar& calendar = grid.request().calendar;
  char units[64];
  // The year is padded to four digits: first year 1 gives "days since 0001-01-01 00:00:00". Even a
  // 20-character year fits the buffer, as 11 + 20 + 15 characters and the closing null make 47 of
  // 64.
  std::snprintf(units, sizeof units, "days since %04lld-01-01 00:00:00",
                static_cast<long long>(calendar.firstYear));
  std::vector<Attribute> time{text("units", units), text("calendar", calendarName(calendar.kind)),
                              text("standard_name", "time"),
                              text("long_name", "time in model years: " + stepWords(grid)),
                              text("axis", "T")};
  // The attribute is added under the same test as the variable it names, so it does not point at a
  // variable the file lacks.
  if (hasTimeBounds(grid)) time.push_back(text("bounds", "time_bounds"));
  b.addPerEpoch("time", {"time"}, EpochValue::time, ValueType::float64, time);
  if (hasTimeBounds(grid)) {
    b.addPerEpoch("time_bounds", {"time", "bounds"}, EpochValue::timeBounds, ValueType::float64,
                  {});
  }
  // Epoch and age give the same moment with opposite signs: epoch -10 kyr is age 10 kyr. Both lie
  // along time, and the other variables name them in their "coordinates" attribute.
  b.addPerEpoch("epoch", {"time"}, EpochValue::epoch, ValueType::float64,
                {text("units", "kyr"),
                 text("long_name", "epoch: thousands of years from 1950, negative in the past")});
  b.addPerEpoch(
      "age", {"time"}, EpochValue::age, ValueType::float64,
      {text("units", "kyr"), text("long_name",
                                  "age: thousands of years before 1950 (ka BP), positive in the "
                                  "past")});
  // The order matters: the position in this list is also the index by which the element's values
  // are taken, so reordering the names alone would put values under the wrong name.
  const char* elements[] = {"eccentricity", "perihelion_longitude", "precession_parameter",
                            "obliquity"};
  for (std::size_t index = 0; index < 4; ++index) {
    const ResultInfo& element = resultInfo(elements[index]);
    b.addFromPieces(element.name, {"time"},
                    {text("units", element.units), text("long_name", element.longName),
                     text("coordinates", "epoch age")},
                    ValueSource::element, index);
  }
}

// The words alone change here; they must agree with the range in which the values are delivered,
// which the same request flag selects.
std::vector<Attribute> longitudeAttributes(const Grid& grid) {
  return {text("units", "degree"),
          text("long_name", grid.request().wrapTrueLongitude
                                ? "true longitude of the Sun on the date, 0 to 360"
                                : "true longitude of the Sun on the date, negative before the "
                                  "vernal equinox")};
}

// The days of the daily and instantaneous insolation.
void addDays(Builder& b) {
  const Grid& grid = b.grid;
  const Request& request = grid.request();
  // Three cases follow: dates spread along the time axis, an axis of true longitudes, and an axis
  // of dates repeated for each epoch.
  if (b.calendar) {
    // Along the time axis: each step's date, and its true longitude for that epoch's orbit.
    b.addPerEpoch("day_of_year", {"time"}, EpochValue::dayOfYear, ValueType::int32,
                  {text("units", "1"), text("long_name", "day of the model year, 1 January is 1")});
    b.addPerEpoch("month", {"time"}, EpochValue::month, ValueType::int32,
                  {text("units", "1"), text("long_name", "month of the date")});
    b.addPerEpoch("day", {"time"}, EpochValue::day, ValueType::int32,
                  {text("units", "1"), text("long_name", "day of the month")});
    // When the instants are in universal time the columns run over the longitudes as well, but the
    // Sun's true longitude belongs to the instant. With 72 longitudes the stride is 72, one value
    // for that many columns.
    const std::size_t stride = grid.longitudesComputed() ? request.gridLongitudes.size() : 1;
    b.addFromPieces("true_longitude", {"time"}, longitudeAttributes(grid), ValueSource::columnValue,
                    trueLongitudeValue, stride);
    return;
  }
  // A day's true longitude is shared by its hour angles: with 24 of them the stride is 24, and
  // with the daily quantity it is 1.
  const std::size_t stride =
      grid.quantity() == Quantity::instantaneous ? grid.hourAngles().size() : 1;
  // Days asked for by true longitude are the axis itself and the same at every epoch, so the
  // request's values are written directly and no true_longitude by epoch is needed.
  if (!grid.byDate()) {
    b.add("solar_longitude", {b.days}, ValueType::float64,
          {text("units", "degree"),
           text("long_name", "true longitude of the Sun from the vernal equinox, 0 to 360")},
          request.longitudes);
    return;
  }
  // A date's day of the year is that of a common year, whose dates every model year holds.
  std::vector<double> days, months, daysOfMonth;
  for (const CalendarDate& date : request.dates) {
    // Year 1 stands for a common year. In a 365-day year 21 March is 31 + 28 + 21 = day 80.
    days.push_back(static_cast<double>(dayOfYear(request.calendar, 1, date)));
    months.push_back(date.month);
    daysOfMonth.push_back(date.day);
  }
  // Here b.days is "day_of_year", so this variable bears the name of its dimension and is the
  // axis's coordinate. Month and day lie along the same axis as auxiliary coordinates, which
  // coordinatesOf lists.
  b.add("day_of_year", {b.days}, ValueType::int32,
        {text("units", "1"), text("long_name", "day of a common year, 1 January is 1")}, days);
  b.add("month", {b.days}, ValueType::int32,
        {text("units", "1"), text("long_name", "month of the date")}, months);
  b.add("day", {b.days}, ValueType::int32,
        {text("units", "1"), text("long_name", "day of the month")}, daysOfMonth);
  // This one has the time dimension too, because a fixed date falls at a different true longitude
  // as the orbit changes from epoch to epoch.
  b.addFromPieces("true_longitude", {"time", b.days}, longitudeAttributes(grid),
                  ValueSource::columnValue, trueLongitudeValue, stride);
}

// The hours of the instantaneous insolation along the epoch axis (on the calendar axis, the
// time of each step is the instant).
void addHours(Builder& b) {
  if (b.calendar) return;
  const Grid& grid = b.grid;
  // Both variables here describe the same instants along one axis. The hour angle bears the
  // dimension's name and is its coordinate; the solar time is auxiliary and is listed by
  // coordinatesOf.
  b.add(
      "hour_angle", {"hour_angle"}, ValueType::float64,
      {text("units", "degree"),
       text("long_name", "hour angle of the Sun, 0 at local solar noon, negative in the morning")},
      grid.hourAngles());
  // Units "h", not "hours", which readers would decode as time spans.
  b.add("local_solar_time", {"hour_angle"}, ValueType::float64,
        {text("units", "h"), text("long_name", "local solar time, 12 at noon")}, grid.solarTimes());
}

// The month of each step on the calendar axis: the calendar month, or that of its first day.
void addStepMonths(Builder& b, bool months) {
  b.addPerEpoch("month", {"time"}, EpochValue::month, ValueType::int32,
                {text("units", "1"),
                 text("long_name", months ? "calendar month" : "month of the first day")});
}

// The calendar months along the intervals' axis.
void addCalendarMonths(Builder& b) {
  // The literal dimension name relies on gridLayout setting b.intervals to "month" for calendar
  // months, and the twelve values on the grid having twelve columns in that case.
  b.add("month", {"month"}, ValueType::int32,
        {text("units", "1"),
         text("long_name",
              "calendar month, from the true longitude of its first day to that of the next "
              "month's")},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

// The ranges of days along the intervals' axis: their middles and bounds.
void addDayRanges(Builder& b) {
  // Day n runs from n - 1 to n when counted from the start of 1 January. The range of days 1 to 31
  // therefore has the bounds 0 and 31 and the middle 15.5.
  std::vector<double> middles, bounds;
  for (const DayRange& range : b.grid.request().dayRanges) {
    middles.push_back(0.5 * (range.first - 1 + range.last));
    // Bounds are stored flat, start then end for each range, which is the order of a variable with
    // the dimensions intervals and bounds.
    bounds.push_back(range.first - 1);
    bounds.push_back(range.last);
  }
  b.add("day_of_year", {b.intervals}, ValueType::float64,
        {text("units", "1"),
         text("long_name",
              "middle of the range of days of the year, counted from the start "
              "of 1 January"),
         text("bounds", "day_of_year_bounds")},
        middles);
  b.add("day_of_year_bounds", {b.intervals, "bounds"}, ValueType::float64, {}, bounds);
}

// The intervals of true longitude along the intervals' axis: their middles and bounds.
void addLongitudeIntervals(Builder& b) {
  // The interval from 0 to 90 degrees gives the middle 45 and the bounds 0 and 90. The same
  // middles are computed in intervalMiddles for checkLayout, so a change of formula belongs in
  // both places.
  std::vector<double> middles, bounds;
  for (const LongitudeInterval& interval : b.grid.fixedIntervals()) {
    middles.push_back(0.5 * (interval.start + interval.end));
    bounds.push_back(interval.start);
    bounds.push_back(interval.end);
  }
  b.add("solar_longitude", {b.intervals}, ValueType::float64,
        {text("units", "degree"),
         text("long_name", "middle of the interval of true longitude of the Sun"),
         text("bounds", "solar_longitude_bounds")},
        middles);
  b.add("solar_longitude_bounds", {b.intervals, "bounds"}, ValueType::float64, {}, bounds);
}

// The true longitudes at the start and end of intervals that vary by epoch (months, days).
void addIntervalEnds(Builder& b, const Dimensions& along, bool months) {
  // For months the end is the start of the next month, so months get words of their own; ranges of
  // days use the general descriptions of the results.
  const char* startWords =
      months ? "true longitude of the Sun at the start of the month" : resultInfo("start").longName;
  const char* endWords = months ? "true longitude of the Sun at the start of the next month"
                                : resultInfo("end").longName;
  b.addFromPieces("start_true_longitude", along,
                  {text("units", resultInfo("start").units), text("long_name", startWords)},
                  ValueSource::columnValue, intervalStartValue);
  b.addFromPieces("end_true_longitude", along,
                  {text("units", resultInfo("end").units), text("long_name", endWords)},
                  ValueSource::columnValue, intervalEndValue);
}

void addIntervals(Builder& b) {
  const Request& request = b.grid.request();
  // On the calendar axis a step is one interval of one epoch, so a single dimension is enough;
  // otherwise the intervals are a second axis beside the epochs.
  const Dimensions along = b.calendar ? Dimensions{"time"} : Dimensions{"time", b.intervals};
  const bool months = request.intervals == Intervals::calendarMonths;
  // The calendar axis must be tested first: it has no dimension for the intervals, on which the
  // three other branches place their coordinates.
  if (b.calendar) {
    addStepMonths(b, months);
  } else if (months) {
    addCalendarMonths(b);
  } else if (request.intervals == Intervals::days) {
    addDayRanges(b);
  } else {
    addLongitudeIntervals(b);
  }
  // The ends of months and day ranges move in true longitude with the orbit, so they are written
  // along time. Intervals given in true longitude keep the same ends at every epoch.
  if (months || request.intervals == Intervals::days) addIntervalEnds(b, along, months);
  const ResultInfo& duration = resultInfo("duration");
  // Written for each kind of interval, since even between fixed true longitudes the time the Earth
  // takes depends on the epoch's orbit.
  b.addFromPieces("duration", along,
                  {text("units", duration.units), text("long_name", duration.longName)},
                  ValueSource::columnValue, intervalDaysValue);
}

// The auxiliary coordinates of the data variables.
std::string coordinatesOf(const Builder& b) {
  // For the instantaneous insolation by date without the calendar axis this gives "epoch age month
  // day local_solar_time". The names are separated by blanks, as CF asks, and must match variables
  // added by addTime, addDays and addHours.
  std::string names = "epoch age";
  if (!b.calendar && b.grid.overDays() && b.grid.byDate()) names += " month day";
  if (!b.calendar && b.grid.quantity() == Quantity::instantaneous) names += " local_solar_time";
  return names;
}

// The dimensions are gathered once and shared by the quantity's fields, in the order in which
// addDimensions declares them.
void addFields(Builder& b) {
  const Grid& grid = b.grid;
  Dimensions dimensions{"time", "latitude"};
  if (!b.calendar) {
    if (grid.overDays()) dimensions.push_back(b.days);
    if (grid.quantity() == Quantity::instantaneous) dimensions.push_back("hour_angle");
    if (grid.quantity() == Quantity::mean) dimensions.push_back(b.intervals);
  }
  if (!grid.request().gridLongitudes.empty()) dimensions.push_back("longitude");
  const QuantityInfo info = quantityInfo(grid);
  for (std::size_t index = 0; index < info.fieldCount; ++index) {
    const FieldInfo& field = info.fields[index];
    std::vector<Attribute> attributes{text("units", field.units)};
    // An empty standard name means that the field has none, and the attribute is then left out
    // instead of being written empty.
    if (*field.standardName != '\0') {
      attributes.push_back(text("standard_name", field.standardName));
    }
    attributes.push_back(text("long_name", field.longName));
    std::string methods = field.cellMethods;
    // On the calendar axis a step is one day, so the first field of the daily quantity is a mean
    // over its time step. The other fields keep the cell methods from the table.
    if (b.calendar && grid.quantity() == Quantity::daily && index == 0) methods = "time: mean";
    if (!methods.empty()) attributes.push_back(text("cell_methods", methods));
    attributes.push_back(text("coordinates", coordinatesOf(b)));
    b.addFromPieces(field.name, dimensions, attributes, ValueSource::field, index);
  }
}

// Coordinates are written in the order of the request. checkLayout has already refused latitudes
// that do not run one way.
void addPlaces(Builder& b) {
  const Grid& grid = b.grid;
  b.add("latitude", {"latitude"}, ValueType::float64,
        {text("units", "degrees_north"), text("standard_name", "latitude"),
         text("long_name", "latitude"), text("axis", "Y")},
        grid.request().latitudes);
  if (grid.request().gridLongitudes.empty()) return;
  b.add("longitude", {"longitude"}, ValueType::float64,
        {text("units", "degrees_east"), text("standard_name", "longitude"),
         text("long_name", "longitude"), text("axis", "X")},
        grid.request().gridLongitudes);
}

// Where the orbital elements came from, in words for the comment and the source.
std::string orbitWords(const Grid& grid) {
  // The table and fixed pointers are null when the orbit is of another kind, so the last return
  // serves the series. Each text ends with a blank because timeWords follows directly in the
  // comment.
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

// What each value belongs to, and the calendar's rule for dates.
std::string timeWords(const Grid& grid) {
  const ModelCalendar& calendar = grid.request().calendar;
  std::string words = "Time runs in model years of the " +
                      std::string(calendarName(calendar.kind)) +
                      " calendar: epoch after epoch is "
                      "model year after model year from year " +
                      std::to_string(calendar.firstYear) +
                      ", and the epoch and age variables give each step's epoch. Each step "
                      "is stamped at " +
                      stepWords(grid) + ". ";
  // The rule of the 365-day calendar has a text of its own with its fixed equinox; for other
  // calendars the sentence is built from the equinox the calendar holds.
  if (calendar.kind == CalendarKind::noleap) {
    words += dateConvention();
  } else {
    char equinox[96];
    // A month 3, day 21 and hour 12 are written "03-21 at 12 h"; %g drops trailing zeros, so an
    // hour of 7.5 stays "7.5".
    std::snprintf(equinox, sizeof equinox, "%02d-%02d at %g h",
                  static_cast<int>(calendar.equinox.month), static_cast<int>(calendar.equinox.day),
                  calendar.equinoxHour);
    words += std::string("The vernal equinox falls on ") + equinox +
             " of every model year; an instant t days after it has the true longitude whose "
             "mean anomaly is that of the equinox plus 360 degrees times t over " +
             significantText(meanYearDays(calendar.kind), 6) + " days (Kepler's equation).";
  }
  // Both branches above end with a full stop and no blank, so this sentence brings its own leading
  // blank. The pieces that comment() adds after it do the same.
  if (grid.calendarAxis() && grid.quantity() == Quantity::daily) {
    words +=
        " A day's daily insolation is that of the middle of the day: its true longitude "
        "is taken half a day after the start of the day.";
  }
  return words;
}

// What a file of the fast mode says of its values.
std::string fastModeWords(const Grid& grid) {
  // The fast mode changes the daily quantity alone, so the tolerances below would be untrue for
  // other quantities.
  if (grid.quantity() != Quantity::daily) {
    return "asked for; this quantity is computed as in the exact mode, to the bit";
  }
  return std::string(
             "the inverse cosines of the daily insolation and day length computed by "
             "the C library's vector functions (") +
         fastModePath() +
         "): insolation within 1e-12 of the exact mode's or 1e-10 W m-2, whichever is larger, "
         "day length within 1e-12 h";  // a grid's orbits are exact
}

// Joins the sentences into one attribute. The last sentence, on the solar constant, is left open
// in both of its forms, and the storage type closes it; text added after that point would follow
// its full stop.
std::string comment(const Grid& grid, const LayoutOptions& options) {
  const bool series = grid.request().orbit.kind() == OrbitSource::Kind::series;
  std::string words =
      "Epochs are thousands of years from 1950, negative in the past; age counts the same "
      "time positive into the past. ";
  words += orbitWords(grid);
  words += timeWords(grid);
  if (grid.request().wrapTrueLongitude) {
    words +=
        " Here the true longitudes of the dates are given in 0 to 360 degrees (360 added "
        "to the negative ones); the insolation is that of the unwrapped value.";
  }
  // Longitudes were asked for but do not enter the computation, so the reader is told why the
  // values are equal along that axis.
  if (!grid.request().gridLongitudes.empty() && !grid.longitudesComputed()) {
    words += " The values do not depend on the longitude and repeat along it.";
  }
  // What is neither over days nor the elements is a quantity over the year, which needs the rule
  // for integrating in time.
  if (!grid.overDays() && !grid.elements()) words += " " + yearConvention();
  words += " The solar constant is " + significantText(grid.request().solarConstant, 6) +
           (series ? " W m-2. The values are those that the interactive program insol computes "
                     "for the same inputs, in double precision"
                   : " W m-2. The values are those that the formulas of the interactive program "
                     "insol give for these orbital elements, in double precision");
  words += options.float32 ? ", stored here as 32-bit floats." : ".";
  return words;
}

void addGlobals(const Grid& grid, const LayoutOptions& options, GridLayout& layout) {
  const OrbitTable* table = grid.request().orbit.table();
  // A copy, because the kind of orbit is appended while the caller's options stay as they are. A
  // series adds nothing here.
  std::string source = options.source;
  if (table != nullptr) {
    source += ", orbital elements from the orbit table " + table->name() + " (" +
              interpolationName(table->interpolation()) + " interpolation)";
  } else if (grid.request().orbit.fixed() != nullptr) {
    source += ", fixed orbital elements";
  }
  // This assignment replaces the whole list, so it must come before the push_backs below.
  layout.globals = {
      text("Conventions", "CF-1.8"),
      text("title", quantityInfo(grid).title),
      text("institution", ""),
      text("source", source),
      text("history", options.history),
      text("references", options.references),
      text("comment", comment(grid, options)),
  };
  // One kind of orbit leaves one trace: the table's name, the series' coefficient file, or the
  // three fixed elements as numbers.
  if (table != nullptr) {
    layout.globals.push_back(text("orbit_table", table->name()));
  } else if (grid.request().orbit.kind() == OrbitSource::Kind::series) {
    layout.globals.push_back(text("coefficient_file", options.coefficientFile));
  } else if (const OrbitalElements* fixed = grid.request().orbit.fixed()) {
    layout.globals.push_back({"orbit_eccentricity", fixed->eccentricity()});
    layout.globals.push_back({"orbit_obliquity", fixed->obliquity()});
    layout.globals.push_back({"orbit_perihelion_longitude", fixed->perihelionLongitude()});
  }
  if (grid.request().fast) layout.globals.push_back(text("fast_mode", fastModeWords(grid)));
  // Global attributes have no units of their own, so a companion attribute with the ending _units
  // carries them.
  layout.globals.push_back({"solar_constant", grid.request().solarConstant});
  layout.globals.push_back(text("solar_constant_units", "W m-2"));
  layout.globals.push_back({"year_length", yearLengthDays});
  layout.globals.push_back(text("year_length_units", "d"));
  layout.globals.push_back(
      {"first_model_year", static_cast<double>(grid.request().calendar.firstYear)});
  if (table != nullptr) {
    layout.globals.push_back(
        text("orbit_interpolation", interpolationName(table->interpolation())));
  }
}

// Whether `values` run one way: increasing, or (unless `increasing` is asked) decreasing.
bool oneWay(const std::vector<double>& values, bool increasing) {
  // Both flags start as true, so an empty list or a single value passes. With `increasing`, the
  // second flag starts as false and a falling list fails.
  bool up = true;
  bool down = !increasing;
  for (std::size_t i = 1; i < values.size(); ++i) {
    // The comparison is strict, so a repeated value clears both flags: 10, 10, 20 is refused,
    // while 30, 20, 10 passes unless `increasing` is asked.
    up = up && values[i] > values[i - 1];
    down = down && values[i] < values[i - 1];
  }
  return up || down;
}

// The middles of a mean's intervals of fixed longitude or of days, which are a coordinate.
std::vector<double> intervalMiddles(const Grid& grid) {
  // Without fixed intervals or day ranges the result is empty, and oneWay accepts it. The formulas
  // are those of addLongitudeIntervals and addDayRanges, so the check sees the coordinate that
  // will be written.
  std::vector<double> middles;
  for (const LongitudeInterval& interval : grid.fixedIntervals())
    middles.push_back(0.5 * (interval.start + interval.end));
  for (const DayRange& range : grid.request().dayRanges)
    middles.push_back(0.5 * (range.first - 1 + range.last));
  return middles;
}

}  // namespace

// Searches in order and gives null when no variable has the name. The pointer is into `variables`,
// so it holds only as long as that list is not changed.
const Variable* GridLayout::find(const std::string& name) const {
  for (const Variable& variable : variables) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

// An unknown name gives 0 rather than an error, so a caller cannot tell it from a dimension of
// length 0.
std::size_t GridLayout::length(const std::string& name) const {
  for (const auto& [dimension, size] : dimensions) {
    if (dimension == name) return size;
  }
  return 0;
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

// The 365.25 days follow from the mean motion quoted in dateConvention: 360 / 0.98562628 = 365.25.
// comment() adds this text for the quantities over the year.
std::string yearConvention() {
  return "The quantities over the year (annual, mean, caloric, threshold) integrate the daily "
         "insolation over time along the orbit, by Kepler's second law, in days of the year of "
         "365.25 days that the date rule implies (360 degrees over its mean motion); the "
         "annual mean is not the mean over true longitudes. Energies are in GJ/m2, with days of "
         "86400 s.";
}

// Throws a RequestError naming the field of the first list that cannot be a coordinate. Lists that
// the request leaves empty pass, so there is no need to ask which quantity is computed.
void checkLayout(const Grid& grid) {
  const Request& request = grid.request();
  const bool calendar = grid.calendarAxis();
  const char* order = " for a coordinate of the file: give them in increasing or decreasing order";
  if (!oneWay(request.latitudes, false)) {
    throw RequestError(RequestField::latitudes, std::string("expected values") + order);
  }
  if (!oneWay(request.longitudes, false)) {
    throw RequestError(RequestField::longitudes, std::string("expected values") + order);
  }
  // Picks the field to name in the error: universal hours if given, else solar times if given,
  // else the hour angles.
  const RequestField hours = !request.utcHours.empty()    ? RequestField::utcHours
                             : request.solarTimes.empty() ? RequestField::hourAngles
                                                          : RequestField::solarTimes;
  // Hour angles are checked through the grid's solar times, so one comparison serves both ways of
  // giving them.
  const std::vector<double>& times =
      !request.utcHours.empty() ? request.utcHours : grid.solarTimes();
  if (!oneWay(times, calendar)) {
    throw RequestError(hours, calendar ? "expected times in increasing order for a time axis"
                                       : std::string("expected times") + order);
  }
  // With several days the times repeat on each date. Times 0 and 24 would make the end of one day
  // the start of the next, and 24 - 0 >= 24 refuses them; 0 and 23 pass. The empty test must come
  // before back() and front().
  if (calendar && grid.days() > 1 && !times.empty() && times.back() - times.front() >= 24.0) {
    throw RequestError(hours,
                       "expected less than a day from the first time to the last for a time "
                       "axis, so that each instant comes once");
  }
  // The order of the year: that of a leap year, which holds every date a request may give.
  std::vector<double> days;
  // In a calendar with leap years year 4 has 29 February as day 60 and 1 March as day 61, so the
  // two dates remain distinct and in order. The days written by addDays are counted in year 1
  // instead.
  for (const CalendarDate& date : request.dates)
    days.push_back(static_cast<double>(dayOfYear(request.calendar, 4, date)));
  if (!oneWay(days, calendar)) {
    throw RequestError(RequestField::dates,
                       calendar ? "expected dates in the order of the year for a time axis"
                                : std::string("expected dates") + order);
  }
  // The middles are what is compared, not the ends: the intervals 0 to 90 and 30 to 60 degrees
  // differ but share the middle 45, so they are refused together.
  if (!oneWay(intervalMiddles(grid), calendar)) {
    const RequestField field =
        request.intervals == Intervals::days ? RequestField::dayRanges : RequestField::between;
    throw RequestError(field, calendar
                                  ? "expected intervals in the order of the year for a time axis"
                                  : "expected intervals whose middles run in increasing or "
                                    "decreasing order, for the file's coordinate of their middles "
                                    "(a CSV file keeps any order)");
  }
}

// Checks first, so that a request that cannot be laid out throws before anything is built. Then
// come the dimensions, the time axis, the coordinates, the fields and the global attributes.
GridLayout gridLayout(const Grid& grid, const LayoutOptions& options) {
  checkLayout(grid);
  GridLayout layout;
  const Intervals intervals = grid.request().intervals;
  // The members are set by position, so this list must follow the order in which Builder declares
  // them. The two names chosen here are used both as dimensions and as the coordinates' names.
  Builder b{grid,
            options,
            layout,
            grid.calendarAxis(),
            grid.byDate() ? "day_of_year" : "solar_longitude",
            intervals == Intervals::calendarMonths ? "month"
            : intervals == Intervals::days         ? "day_of_year"
                                                   : "solar_longitude"};
  addDimensions(b);
  addTime(b);
  if (!grid.elements()) {
    addPlaces(b);
    if (grid.overDays()) addDays(b);
    if (grid.quantity() == Quantity::instantaneous) addHours(b);
    if (grid.quantity() == Quantity::mean) addIntervals(b);
    if (grid.quantity() == Quantity::threshold) {
      // No dimensions and one value make this a scalar variable.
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
