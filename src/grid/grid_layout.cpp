/*
 * Describes the output file of a grid as data: dimensions, variables with their attributes, and
 * global attributes, without computing any insolation. gridLayout builds it from the request in
 * one pass. Variables known beforehand, such as the axes, carry their values in the layout; the
 * others name a source and an index that say where their numbers come from once the epochs are
 * computed. The calendar time axis shapes most of the choices: it drops the epoch dimension and
 * puts days, and hours if there are any, on one axis called time.
 */
#include "grid/grid_layout.hpp"

#include <cstdio>

#include "common/decimal_text.hpp"
#include "grid/grid_compute.hpp"

namespace insol::grid {
namespace {

Attribute text(const char* name, std::string value) {
  return {name, std::move(value)};
}

// `bulk` is off unless asked for; in this code only fromPieces turns it on.
Variable variable(std::string name, std::vector<std::string> dimensions, ValueType type,
                  std::vector<Attribute> attributes, bool bulk = false) {
  Variable result;
  result.name = std::move(name);
  result.dimensions = std::move(dimensions);
  result.type = type;
  result.attributes = std::move(attributes);
  result.bulk = bulk;
  return result;
}

// Six significant digits, for use in prose: 1365 stays "1365" and 1360.747 becomes "1360.75". The
// unrounded constant is in the global attribute solar_constant.
std::string numberText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// The orbital elements, over `dimensions` (the epoch, or none for a single epoch).
void addElements(GridLayout& layout, const std::vector<std::string>& dimensions) {
  // Counts up with each call of `element`, so the order of the calls below fixes the indices:
  // eccentricity 0, perihelion 1, precession 2, obliquity 3. Moving a call changes which number
  // its variable receives.
  std::size_t index = 0;
  auto element = [&](const char* name, const char* units, const char* longName) {
    Variable added = variable(name, dimensions, ValueType::float64,
                              {text("units", units), text("long_name", longName)});
    added.source = Source::element;
    added.index = index++;
    layout.variables.push_back(added);
  };
  element("eccentricity", "1", "eccentricity of the Earth's orbit");
  element("perihelion_longitude", "degree",
          "longitude of perihelion from the moving vernal equinox");
  element("precession_parameter", "1",
          "precession parameter: eccentricity times the sine of the longitude of perihelion");
  element("obliquity", "degree", "obliquity of the ecliptic");
}

// The file's title: what it holds.
std::string title(const GridRequest& request) {
  // The daily case leaves the switch for the return at the end, which therefore also serves as the
  // fallback.
  switch (request.quantity) {
    case Quantity::daily:
      break;
    case Quantity::annual:
      return "Annual mean insolation at the top of the atmosphere";
    case Quantity::mean:
      return request.intervals == Intervals::calendarMonths
                 ? "Calendar-month mean insolation at the top of the atmosphere"
             : request.intervals == Intervals::celestialMonths
                 ? "Celestial-month mean insolation at the top of the atmosphere"
             : request.intervals == Intervals::seasons
                 ? "Seasonal mean insolation at the top of the atmosphere"
                 : "Mean insolation over intervals of the year at the top of the atmosphere";
    case Quantity::caloric:
      return "Caloric summer and winter half-years";
    case Quantity::threshold:
      return "Insolation energy above a threshold";
    case Quantity::instantaneous:
      return "Instantaneous insolation at the top of the atmosphere";
  }
  return "Daily mean insolation at the top of the atmosphere";
}

}  // namespace

// Searches in order and returns null when no variable has the name. The pointer goes into
// `variables`, so adding to that vector may invalidate it.
const Variable* GridLayout::find(const std::string& name) const {
  for (const Variable& variable : variables) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

// Epoch 0 is 1950 and epoch -21 is 1950 - 21000 = -19050. The LL makes the product 64 bits wide,
// so a large epoch does not overflow the 32-bit type.
long long calendarYear(std::int32_t epochKyr) {
  return 1950 + 1000LL * epochKyr;
}

// The step of 1.23 degrees follows from the other numbers: the 364 steps from day 1 to day 365
// cover 364 * 0.98563 = 358.77 degrees, which leaves 1.23 of the full circle. Change the text
// together with the date rule, because it goes into every file's comment attribute.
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

namespace {

// For variables whose numbers are the same whatever the orbit. The values are doubles even when
// the type is int32, and must be as many as the product of the dimensions' lengths, or one when
// there are no dimensions.
Variable fixedVariable(std::string name, std::vector<std::string> dimensions, ValueType type,
                       std::vector<Attribute> attributes, std::vector<double> values) {
  Variable result = variable(std::move(name), std::move(dimensions), type, std::move(attributes));
  result.values = std::move(values);
  return result;
}

// For variables whose numbers come with the computed pieces, so `values` is left alone. `source`
// and `index` pick the quantity, and `stride` is the distance in grid columns between one value
// and the next, for variables with fewer entries than the grid has columns.
Variable fromPieces(std::string name, std::vector<std::string> dimensions,
                    std::vector<Attribute> attributes, Source source, std::size_t index,
                    std::size_t stride = 1) {
  Variable result = variable(std::move(name), std::move(dimensions), ValueType::float64,
                             std::move(attributes), true);
  result.source = source;
  result.index = index;
  result.stride = stride;
  return result;
}

// The middle of each fixed interval, and its bounds.
std::vector<double> middles(const std::vector<LongitudeInterval>& intervals) {
  std::vector<double> values;
  for (const LongitudeInterval& interval : intervals)
    values.push_back(0.5 * (interval.start + interval.end));
  return values;
}

// Start and end in turn, the row-major order of a variable over (interval, bounds): intervals 0-30
// and 30-60 become 0, 30, 30, 60, beside the middles 15 and 45.
std::vector<double> bounds(const std::vector<LongitudeInterval>& intervals) {
  std::vector<double> values;
  for (const LongitudeInterval& interval : intervals) {
    values.push_back(interval.start);
    values.push_back(interval.end);
  }
  return values;
}

}  // namespace

std::string yearConvention() {
  return "The quantities over the year (annual, mean, caloric, threshold) integrate the daily "
         "insolation over time along the orbit, by Kepler's second law, in days of the year of "
         "365.25 days that the date rule implies (360 degrees over its mean motion); the "
         "annual mean is not the mean over true longitudes. Energies are in GJ/m2, with days of "
         "86400 s.";
}

// The order in which dimensions and variables are added is their order in the layout. Every
// dimension name used by a variable further down must have been added in the first part under the
// same conditions, so the tests on calendar, overDays and months have to be changed in both places
// together.
GridLayout gridLayout(const GridRequest& request) {
  GridLayout layout;
  const bool calendar = request.timeAxis == TimeAxis::calendar;
  const bool dates = request.byDate();
  const Quantity quantity = request.quantity;
  // The quantities given for single days. The others are integrals over the year or parts of it,
  // and have no axis of days.
  const bool overDays = quantity == Quantity::daily || quantity == Quantity::instantaneous;
  // The dimension of the days (true longitudes or dates), and of the intervals of a mean.
  const std::string dayDimension = calendar ? "time" : dates ? "day_of_year" : "solar_longitude";
  const bool months = request.intervals == Intervals::calendarMonths;
  // The name solar_longitude serves both the axis of days and that of fixed intervals. The two
  // never meet, since a mean is not one of the quantities over days.
  const std::string intervalDimension = months ? "month" : "solar_longitude";
  // With a calendar axis there is one epoch, so the epoch, its age and the elements become scalars
  // without dimensions.
  const std::vector<std::string> epochDimensions =
      calendar ? std::vector<std::string>{} : std::vector<std::string>{"epoch"};

  if (!calendar) {
    layout.dimensions.emplace_back("epoch", static_cast<std::size_t>(request.epochs.count));
  }
  if (!request.elements) {
    if (calendar) {
      // Every column is one time, so for instantaneous values the length covers each day with all
      // its hours. The `times` built below must come to the same number.
      layout.dimensions.emplace_back("time", request.columns());
      // Only daily values fill a span of time and need bounds; instantaneous ones belong to a
      // moment.
      if (quantity == Quantity::daily) layout.dimensions.emplace_back("bounds", 2);
    }
    layout.dimensions.emplace_back("latitude", request.latitudes.size());
    if (overDays && !calendar) layout.dimensions.emplace_back(dayDimension, request.days());
    if (quantity == Quantity::instantaneous && !calendar) {
      layout.dimensions.emplace_back("hour_angle", request.hourAngles.size());
    }
    if (quantity == Quantity::mean) {
      layout.dimensions.emplace_back(intervalDimension, request.columns());
      // Calendar months get no bounds dimension: their limits in longitude move with the orbit and
      // are stored per epoch as start and end variables instead.
      if (!months) layout.dimensions.emplace_back("bounds", 2);
    }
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
    // The epoch is marked as the time axis only while it is a dimension; in a calendar file that
    // mark belongs to the variable "time".
    epochAttributes.push_back(text("axis", "T"));
    epochAttributes.push_back(text("coordinates", "age"));
  }
  Variable epoch = variable("epoch", epochDimensions, ValueType::int32, epochAttributes);
  epoch.source = Source::epoch;
  layout.variables.push_back(epoch);
  Variable age =
      variable("age", epochDimensions, ValueType::int32,
               {text("units", "kyr"),
                text("long_name", "age: thousands of years before 1950, positive in the past")});
  age.source = Source::age;
  layout.variables.push_back(age);
  addElements(layout, epochDimensions);

  if (!request.elements) {
    // The local solar times of the instantaneous insolation, and how often each day's values
    // repeat along a calendar time axis (once per hour).
    std::vector<double> hours = request.solarTimes;
    // Without given solar times they follow from the hour angles at 15 degrees an hour from noon:
    // -90 gives 12 - 6 = 6 h, and 45 gives 15 h.
    if (hours.empty()) {
      for (const double angle : request.hourAngles)
        hours.push_back(12.0 + angle / 15.0);
    }
    const std::size_t repeat = calendar && quantity == Quantity::instantaneous ? hours.size() : 1;
    // Repeats each value in place: with three hours, days 80 and 81 become 80, 80, 80, 81, 81, 81.
    // With a repeat of 1 the list is unchanged.
    auto repeated = [&](const std::vector<double>& values) {
      std::vector<double> result;
      for (const double value : values)
        result.insert(result.end(), repeat, value);
      return result;
    };
    if (calendar) {
      char units[64];
      // Time counts from the start of the epoch's own year, for epoch -21 "days since -19050-01-01
      // 00:00:00". The first epoch is the one used, as a calendar file has a single epoch.
      std::snprintf(units, sizeof units, "days since %lld-01-01 00:00:00",
                    calendarYear(request.epochs.at(0)));
      std::vector<double> times;
      std::vector<double> dayBounds;
      for (const CalendarDate& date : request.dates) {
        const auto day = static_cast<double>(dayOfYear(date));
        if (quantity == Quantity::daily) {
          // Day 1 begins at time 0, so day 80 runs from 79 to 80 with its middle at 79.5.
          times.push_back(day - 0.5);
          dayBounds.push_back(day - 1.0);
          dayBounds.push_back(day);
        } else {
          // The instant within the day: day 80 at 6 h is 79 + 6 / 24 = 79.25. Days run outside and
          // hours inside, the order that the repeated days and the hour angles below must share.
          for (const double hour : hours)
            times.push_back((day - 1.0) + hour / 24.0);
        }
      }
      std::vector<Attribute> timeAttributes{
          text("units", units), text("calendar", "noleap"), text("standard_name", "time"),
          text("long_name", quantity == Quantity::daily
                                ? "middle of the day in the epoch's year"
                                : "the instant in the epoch's year, at local solar time"),
          text("axis", "T")};
      // Names the variable added just below, so both depend on the same condition.
      if (quantity == Quantity::daily) timeAttributes.push_back(text("bounds", "time_bounds"));
      layout.variables.push_back(
          fixedVariable("time", {"time"}, ValueType::float64, timeAttributes, times));
      if (quantity == Quantity::daily) {
        layout.variables.push_back(
            fixedVariable("time_bounds", {"time", "bounds"}, ValueType::float64,
                          {text("units", units), text("calendar", "noleap")}, dayBounds));
      }
    }
    layout.variables.push_back(
        fixedVariable("latitude", {"latitude"}, ValueType::float64,
                      {text("units", "degrees_north"), text("standard_name", "latitude"),
                       text("long_name", "latitude"), text("axis", "Y")},
                      request.latitudes));
    // With an hour axis of its own, a day covers one grid column per hour angle, but its true
    // longitude is stored once: with 24 hour angles, day d is read at column 24 * d. On a calendar
    // axis each column has its own entry, so the stride is 1.
    const std::size_t stride =
        quantity == Quantity::instantaneous && !calendar ? request.hourAngles.size() : 1;
    if (overDays && dates) {
      const std::vector<std::string> along{dayDimension};
      std::vector<Attribute> dayAttributes{
          text("units", "1"), text("long_name", "day of the 365-day year, 1 January is 1"),
          text("calendar", "noleap")};
      // On an axis of dates, day_of_year is the coordinate variable and names month and day as its
      // companions. Along a calendar axis all three are plain variables.
      if (!calendar) dayAttributes.push_back(text("coordinates", "month day"));
      std::vector<double> days;
      std::vector<double> monthsOf;
      std::vector<double> daysOfMonth;
      for (const CalendarDate& date : request.dates) {
        days.push_back(static_cast<double>(dayOfYear(date)));
        monthsOf.push_back(date.month);
        daysOfMonth.push_back(date.day);
      }
      // On a calendar axis that also runs over hours, each day's number is needed once per hour;
      // `repeated` brings these three lists to the length of the time axis.
      layout.variables.push_back(
          fixedVariable("day_of_year", along, ValueType::int32, dayAttributes, repeated(days)));
      layout.variables.push_back(
          fixedVariable("month", along, ValueType::int32,
                        {text("units", "1"), text("long_name", "month of the 365-day calendar")},
                        repeated(monthsOf)));
      layout.variables.push_back(fixedVariable(
          "day", along, ValueType::int32,
          {text("units", "1"), text("long_name", "day of the month")}, repeated(daysOfMonth)));
      // The orbit changes from epoch to epoch and with it the longitude of a date, so this
      // variable has the epoch dimension too, where there is one, and cannot be a fixed list.
      std::vector<std::string> perEpoch = epochDimensions;
      perEpoch.push_back(dayDimension);
      layout.variables.push_back(fromPieces(
          "true_longitude", perEpoch,
          {text("units", "degree"),
           text("long_name", request.wrapTrueLongitude
                                 ? "true longitude of the Sun on the date, 0 to 360"
                                 : "true longitude of the Sun on the date, negative before "
                                   "21 March")},
          Source::columnValue, trueLongitudeValue, stride));
    } else if (overDays) {
      // Here the longitudes were asked for directly and are the same for every epoch, so they form
      // a fixed axis.
      layout.variables.push_back(fixedVariable(
          "solar_longitude", {dayDimension}, ValueType::float64,
          {text("units", "degree"),
           text("long_name", "true longitude of the Sun from the vernal equinox, 0 to 360")},
          request.longitudes));
    }
    if (quantity == Quantity::instantaneous) {
      // Along the hour angles, or along the calendar time axis (each day's hours in turn).
      const std::string along = calendar ? "time" : "hour_angle";
      std::vector<double> angles = request.hourAngles;
      std::vector<double> times = hours;
      if (calendar) {
        angles.clear();
        times.clear();
        // The whole list of hours is appended once per day, the counterpart of `repeated`: with
        // angles -90, 0, 90 and two days the result is -90, 0, 90, -90, 0, 90, matching days 80,
        // 80, 80, 81, 81, 81.
        for (std::size_t d = 0; d < request.days(); ++d) {
          angles.insert(angles.end(), request.hourAngles.begin(), request.hourAngles.end());
          times.insert(times.end(), hours.begin(), hours.end());
        }
      }
      std::vector<Attribute> angleAttributes{
          text("units", "degree"),
          text("long_name",
               "hour angle of the Sun, 0 at local solar noon, negative in the "
               "morning")};
      // Only as the coordinate variable of its own dimension does the hour angle name the solar
      // time as companion; along a calendar axis it is a plain variable.
      if (!calendar) angleAttributes.push_back(text("coordinates", "local_solar_time"));
      layout.variables.push_back(
          fixedVariable("hour_angle", {along}, ValueType::float64, angleAttributes, angles));
      // Units "h", not "hours", which readers would decode as time spans.
      layout.variables.push_back(fixedVariable(
          "local_solar_time", {along}, ValueType::float64,
          {text("units", "h"), text("long_name", "local solar time, 12 at noon")}, times));
    }
    if (quantity == Quantity::mean) {
      // The interval's duration, and for months also its limits, depend on the orbit, so they are
      // stored for each epoch and interval.
      std::vector<std::string> perEpoch = epochDimensions;
      perEpoch.push_back(intervalDimension);
      if (months) {
        // Twelve fixed values, so the month dimension, sized by request.columns(), has to be 12
        // for this choice of intervals.
        layout.variables.push_back(
            fixedVariable("month", {"month"}, ValueType::int32,
                          {text("units", "1"),
                           text("long_name",
                                "calendar month, from the true longitude of its first day to that "
                                "of the next month's")},
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        layout.variables.push_back(fromPieces(
            "start_true_longitude", perEpoch,
            {text("units", "degree"),
             text("long_name", "true longitude of the Sun on the first day of the month")},
            Source::columnValue, intervalStartValue));
        layout.variables.push_back(fromPieces(
            "end_true_longitude", perEpoch,
            {text("units", "degree"),
             text("long_name", "true longitude of the Sun on the first day of the next month")},
            Source::columnValue, intervalEndValue));
      } else {
        // These intervals have the same limits in longitude for every epoch, so their middles
        // serve as the axis and the limits are stored once, as its bounds.
        layout.variables.push_back(
            fixedVariable("solar_longitude", {"solar_longitude"}, ValueType::float64,
                          {text("units", "degree"),
                           text("long_name", "middle of the interval of true longitude of the Sun"),
                           text("bounds", "solar_longitude_bounds")},
                          middles(request.fixedIntervals)));
        layout.variables.push_back(fixedVariable(
            "solar_longitude_bounds", {"solar_longitude", "bounds"}, ValueType::float64,
            {text("units", "degree")}, bounds(request.fixedIntervals)));
      }
      // Units "d" (days), for the reason of "h" above.
      layout.variables.push_back(fromPieces(
          "duration", perEpoch,
          {text("units", "d"), text("long_name", "duration of the interval along the orbit")},
          Source::columnValue, intervalDaysValue));
    }
    if (quantity == Quantity::threshold) {
      // No dimensions and one value: the same threshold holds for the whole grid.
      layout.variables.push_back(fixedVariable(
          "threshold", {}, ValueType::float64,
          {text("units", "W m-2"), text("long_name", "threshold of the daily mean insolation")},
          {request.threshold}));
    }

    // The grid's values.
    std::vector<std::string> grid = epochDimensions;
    if (calendar) {
      // Time comes first here, whereas a piece holds its numbers latitude by latitude, then column
      // by column. Values for a calendar file therefore have to be transposed on their way from
      // the piece to the variable.
      grid = {"time", "latitude"};
    } else {
      // Without a calendar axis the order is epoch, latitude, column, which is the order of the
      // pieces. For instantaneous values the column splits into day and hour angle, with the hour
      // angle running fastest.
      grid.push_back("latitude");
      if (overDays) grid.push_back(dayDimension);
      if (quantity == Quantity::instantaneous) grid.push_back("hour_angle");
      if (quantity == Quantity::mean) grid.push_back(intervalDimension);
    }
    const Attribute flux = text("standard_name", "toa_incoming_shortwave_flux");
    const Attribute energy =
        text("standard_name", "integral_wrt_time_of_toa_incoming_shortwave_flux");
    // All fields share the grid's dimensions and differ in name, attributes and index. The index
    // is the field's position among the quantity's results, so it has to agree with the order in
    // which they are computed.
    auto field = [&](const char* name, std::vector<Attribute> attributes, std::size_t index) {
      layout.variables.push_back(
          fromPieces(name, grid, std::move(attributes), Source::field, index));
    };
    switch (quantity) {
      case Quantity::daily: {
        std::vector<Attribute> insolation{
            text("units", "W m-2"), flux,
            text("long_name", "daily mean insolation at the top of the atmosphere")};
        // On the calendar axis a value is the mean over its day, whose limits are in time_bounds.
        // On the other axes there is no time dimension for this to refer to.
        if (calendar) insolation.push_back(text("cell_methods", "time: mean"));
        field("insolation", insolation, 0);
        // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as
        // time spans instead of numbers.
        field("day_length",
              {text("units", "h"), text("long_name", "length of the day, sunrise to sunset")}, 1);
        break;
      }
      case Quantity::annual:
        field("insolation",
              {text("units", "W m-2"), flux,
               text("long_name", "annual mean insolation at the top of the atmosphere"),
               text("cell_methods", "time: mean")},
              0);
        break;
      case Quantity::mean:
        field("insolation",
              {text("units", "W m-2"), flux,
               text("long_name", months ? "calendar-month mean insolation at the top of the "
                                          "atmosphere"
                                        : "mean insolation over the interval at the top of the "
                                          "atmosphere"),
               text("cell_methods", "time: mean")},
              0);
        break;
      case Quantity::caloric:
        field("caloric_summer_energy",
              {text("units", "GJ m-2"), energy,
               text("long_name", "energy received in the caloric summer half-year"),
               text("cell_methods", "time: sum")},
              0);
        field("caloric_winter_energy",
              {text("units", "GJ m-2"), energy,
               text("long_name", "energy received in the caloric winter half-year"),
               text("cell_methods", "time: sum")},
              1);
        // A flux, not an energy, so it has W m-2 among the energies of this quantity. It carries
        // no standard name, being a dividing value and not an insolation received.
        field("caloric_threshold",
              {text("units", "W m-2"),
               text("long_name", "daily mean insolation that divides the caloric half-years")},
              2);
        break;
      case Quantity::threshold:
        field("energy_above",
              {text("units", "GJ m-2"), energy,
               text("long_name",
                    "energy received while the daily mean insolation is at or "
                    "above the threshold"),
               text("cell_methods", "time: sum")},
              0);
        field(
            "days_above",
            {text("units", "d"), text("long_name",
                                      "time during which the daily mean insolation is at or above "
                                      "the threshold")},
            1);
        break;
      case Quantity::instantaneous:
        field("insolation",
              {text("units", "W m-2"), flux,
               text("long_name", "instantaneous insolation at the top of the atmosphere")},
              0);
        field("cos_zenith",
              {text("units", "1"),
               text("long_name", "cosine of the solar zenith angle, negative below the horizon")},
              1);
        break;
    }
  }

  const bool table = !request.orbitTable.empty();
  std::string comment =
      "Epochs are thousands of years from 1950, negative in the past; age counts the same "
      "time positive into the past. ";
  // The sentence on validity depends on where the orbit comes from: a table is valid over its own
  // first to last epoch, while the series have the fixed range given here.
  comment += table ? "The orbital elements are interpolated (" +
                         std::string(interpolationName(request.interpolation)) +
                         ") between the rows of the orbit table " + request.orbitTable +
                         ", which covers " + shortestText(request.tableFirstKyr) + " to " +
                         shortestText(request.tableLastKyr) + " thousand years. "
                   : "The series hold from -1000 to 1000 thousand years. ";
  comment += dateConvention();
  // Only the longitudes written to the file are wrapped, -80 becoming 280. The insolation is
  // computed from the negative value, and the text says so for readers who want to reproduce it.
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
  // The rule for integrating over the year matters only to the quantities that do so; daily and
  // instantaneous values and the elements go without it.
  if (!overDays && !request.elements) comment += " " + yearConvention();
  // Both endings leave the sentence open, without a full stop, because the next statement
  // completes it.
  comment += " The solar constant is " + numberText(request.solarConstant) +
             (table ? " W m-2. The values are those that the formulas of the interactive program "
                      "insol give for these orbital elements, in double precision"
                    : " W m-2. The values are those that the interactive program insol computes "
                      "for the same inputs, in double precision");
  comment += request.float32 ? ", stored here as 32-bit floats." : ".";
  // Most entries are texts; the solar constant and the length of the year are stored as numbers,
  // so each has its units in a separate attribute beside it. The name of the input file goes under
  // orbit_table or coefficient_file, so a file carries just one of the two.
  layout.globals = {
      text("Conventions", "CF-1.8"),
      text("title", request.elements ? "Orbital elements of the Earth" : title(request)),
      text("institution", ""),
      text("source", table ? request.source + ", orbital elements from the orbit table " +
                                 request.orbitTable + " (" +
                                 interpolationName(request.interpolation) + " interpolation)"
                           : request.source),
      text("history", request.history),
      text("references", request.references),
      text("comment", comment),
      table ? text("orbit_table", request.orbitTable)
            : text("coefficient_file", request.coefficientFile),
      {"solar_constant", request.solarConstant},
      text("solar_constant_units", "W m-2"),
      {"year_length", 365.25},
      text("year_length_units", "d"),
  };
  // Added last and only for a table, since the series are not interpolated; a reader can take its
  // presence as a sign that a table was used.
  if (table) {
    layout.globals.push_back(text("orbit_interpolation", interpolationName(request.interpolation)));
  }
  return layout;
}

}  // namespace insol::grid
