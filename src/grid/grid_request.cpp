/*
 * Turns the option texts of the command line into the typed parts of a GridRequest and refuses bad
 * input by throwing a UsageError that carries the option's name. Small helpers split a text and
 * read strict numbers; the parser of each option builds on them, checks ranges and repeats, and
 * returns plain values. Ranges must land on their stated end, so a grid does not silently stop
 * short of what was asked. The parsers look at one option at a time, or at three exclusive ones
 * for the intervals; checkRequest judges the combination and so belongs after the request has been
 * filled. The functions keep no state between calls.
 */
#include "grid/grid_request.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include "common/constants.hpp"

namespace insol::grid {
namespace {

// Marked noreturn because callers rely on it: the code after a call assumes the refused case is
// gone, and parseQuantity ends in such a call without a return value.
[[noreturn]] void refuse(std::string_view option, std::string message) {
  throw UsageError(std::string(option), std::move(message));
}

// Yields one part more than there are separators, empty parts included: "65,,45" gives "65", ""
// and "45", and an empty text gives one empty part. The result therefore has at least one element,
// so callers may read the first without a check. The parts are views into `text`, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    // With no further separator the length passed is npos, which substr takes as "to the end".
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The text after one optional sign; the callers then refuse a second sign, a hexadecimal prefix
// or a blank ("+-5", "0x10").
std::string_view withoutSign(std::string_view text, bool& negative) {
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  return text;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a whole number that must fill the entire text. A leading '+' is dropped before conversion
// and a '-' is kept; a number too large for Number makes from_chars report an error, so it is
// refused rather than wrapped. With an unsigned Number a '-' fails too.
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
  bool negative = false;
  const std::string_view digits = withoutSign(text, negative);
  // Checking the digits after the sign is removed is what stops "+-5": without it the '+' would be
  // dropped and from_chars would accept "-5".
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  const std::string_view signedText = negative ? text : digits;  // from_chars takes '-' only
  const auto [end, error] =
      std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
  return error == std::errc{} && end == signedText.data() + signedText.size();
}

// A decimal number: digits with at most one point and an optional exponent (1361, -0.5, 1e3);
// no second sign, no hexadecimal, no infinity or NaN.
bool parseReal(std::string_view text, double& value) {
  bool negative = false;
  const std::string_view rest = withoutSign(text, negative);
  // The first character after the sign must be a digit or a point, which shuts out "inf", "nan"
  // and a second sign, words and forms that from_chars could otherwise take.
  if (rest.empty() || !(isDigit(rest.front()) || rest.front() == '.')) return false;
  const std::string_view signedText = negative ? text : rest;
  const auto [end, error] = std::from_chars(
      signedText.data(), signedText.data() + signedText.size(), value, std::chars_format::general);
  // The end test refuses trailing text: "0x10" converts as 0 and stops at the 'x', short of the
  // end.
  return error == std::errc{} && end == signedText.data() + signedText.size() &&
         std::isfinite(value);
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace

EpochAxis parseEpochs(std::string_view text) {
  constexpr const char* option = "--epochs";
  const std::string expected =
      "expected FIRST:LAST[:STEP] in whole thousands of years, FIRST <= LAST and STEP > 0 (for "
      "example -1000:0 or -1000:0:10), got ";
  // One to three parts are accepted. They are read as 64-bit numbers so that the range test below
  // can compare values beyond 32 bits and the differences cannot overflow after it.
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() > 3) refuse(option, expected + quoted(text));
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;
  if (!parseWhole(parts[0], first)) refuse(option, expected + quoted(text));
  // A single number is one epoch: LAST starts out equal to FIRST and is overwritten only when a
  // second part exists.
  last = first;
  if (parts.size() >= 2 && !parseWhole(parts[1], last)) refuse(option, expected + quoted(text));
  if (parts.size() == 3 && !parseWhole(parts[2], step)) refuse(option, expected + quoted(text));
  // This must come before the count, which divides by the step.
  if (step <= 0) refuse(option, "expected a STEP of 1 or more, got " + quoted(text));
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  // Since FIRST <= LAST is already known, testing FIRST against the lower limit and LAST against
  // the upper one covers the epochs between. EpochAxis::at depends on this when it narrows an
  // epoch to 32 bits.
  if (first < lowest || last > highest) {
    refuse(option,
           "expected epochs within the 32-bit range of thousands of years, got " + quoted(text));
  }
  // The division rounds down, so `reached` is the last epoch the steps hit without passing LAST.
  // For -1000:0:10 the count is 1000 / 10 + 1 = 101 and the steps reach 0. For -1000:0:300 it is 3
  // + 1 = 4 and they reach -100, so the text is refused and -1000:-100:300 is suggested.
  const std::int64_t count = (last - first) / step + 1;
  const std::int64_t reached = first + (count - 1) * step;
  if (reached != last) {
    refuse(option, "the steps of " + quoted(text) + " reach " + std::to_string(reached) + ", not " +
                       std::to_string(last) + ": give " + std::to_string(first) + ":" +
                       std::to_string(reached) + ":" + std::to_string(step) +
                       ", or a step that reaches " + std::to_string(last));
  }
  return EpochAxis{first, step, count, {}};
}

namespace {

// Ten significant digits keep rounding noise out of messages and interval labels: 0.1 + 0.2 is
// written 0.3.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A value given twice is refused: an axis of a grid holds each value once.
template <typename Value, typename Name>
void refuseRepeats(std::string_view option, std::vector<Value> values, Name name) {
  // `values` is the function's own copy, so sorting it to bring equal values together leaves the
  // caller's order as given.
  std::sort(values.begin(), values.end());
  const auto repeated = std::adjacent_find(values.begin(), values.end());
  if (repeated != values.end()) refuse(option, "gives " + name(*repeated) + " twice");
}

}  // namespace

std::vector<double> parseDegrees(std::string_view option, std::string_view text, double low,
                                 double high, const char* unit) {
  const std::string bounds = " from " + number(low) + " to " + number(high);
  const std::string expected = std::string("expected ") + unit + bounds +
                               " as a list (65,45) or a range FIRST:LAST:STEP (-90:90:5), got " +
                               quoted(text);
  std::vector<double> values;
  // Both bounds are allowed values. The message quotes the whole option text, not just the value
  // at fault.
  auto check = [&](double value) {
    if (value < low || value > high) {
      refuse(option, std::string("expected ") + unit + bounds + ", got " + quoted(text));
    }
  };
  // One colon anywhere makes the whole text a range, so a list cannot contain ranges here, unlike
  // the lists of dates and days.
  if (text.find(':') != std::string_view::npos) {
    const std::vector<std::string_view> parts = split(text, ':');
    double first = 0.0;
    double last = 0.0;
    double step = 0.0;
    if (parts.size() != 3 || !parseReal(parts[0], first) || !parseReal(parts[1], last) ||
        !parseReal(parts[2], step)) {
      refuse(option, expected);
    }
    if (!(step > 0.0)) refuse(option, "expected a STEP above 0, got " + quoted(text));
    if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
    // Checking the two ends is enough, as the steps run from one to the other.
    check(first);
    check(last);
    // The small addition makes up for a quotient that falls just below a whole number. For
    // 0:0.3:0.1 the division gives 2.9999999999999996, which would round down to 2 steps and stop
    // at 0.2; with 1e-9 added it gives 3.
    const double steps = std::floor((last - first) / step + 1e-9);
    // The limit is tested while the count is still a double. A tiny step can make it huge or
    // infinite, and converting such a value to an integer would be undefined.
    if (steps + 1.0 > static_cast<double>(maximumAxisValues)) {
      refuse(option, "expected at most " + std::to_string(maximumAxisValues) + " values, got " +
                         quoted(text));
    }
    // The last step must land on LAST, within a billionth of a step.
    const double reached = first + steps * step;
    if (std::fabs(reached - last) > 1e-9 * step) {
      refuse(option, "the steps of " + quoted(text) + " reach " + number(reached) + ", not " +
                         number(last) + ": give " + number(first) + ":" + number(reached) + ":" +
                         number(step) + ", or a step that reaches " + number(last));
    }
    const auto count = static_cast<std::size_t>(steps) + 1;
    for (std::size_t i = 0; i < count; ++i) {
      // Each value is computed from FIRST rather than from its neighbour, so rounding errors do
      // not add up along the axis. The final one is replaced by LAST itself, so 0:0.3:0.1 ends at
      // 0.3 and not at 0.30000000000000004.
      double value = first + static_cast<double>(i) * step;
      if (i + 1 == count) value = last;
      values.push_back(value);
    }
    return values;
  }
  for (const std::string_view part : split(text, ',')) {
    double value = 0.0;
    if (!parseReal(part, value)) refuse(option, expected);
    check(value);
    values.push_back(value);
  }
  if (values.size() > maximumAxisValues) refuse(option, expected);
  // The list keeps the order it was given in. Whether that order suits the output is decided
  // later, in checkMonotonic.
  refuseRepeats(option, values, [](double value) { return number(value); });
  return values;
}

namespace {

constexpr std::int32_t daysInYear = 365;

// The date of day `dayOfYear` (1 to 365) of the 365-day calendar.
CalendarDate dateOfDay(std::int32_t dayOfYear) {
  // The day count starts in January and gives up one month's length at a time. Day 172 becomes
  // 141, 113, 82, 52 and then 21 after five months, hence 06-21. A day above 365 would run past
  // December and index beyond the month lengths, so callers must pass days already checked.
  CalendarDate date{1, dayOfYear};
  while (date.day > monthLengths[static_cast<std::size_t>(date.month - 1)]) {
    date.day -= monthLengths[static_cast<std::size_t>(date.month - 1)];
    ++date.month;
  }
  return date;
}

std::string dateName(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
  return text;
}

// One date MM-DD of the 365-day calendar; 02-29 is refused with the reason.
CalendarDate parseDate(std::string_view option, std::string_view text) {
  const std::string expected =
      "expected calendar dates MM-DD of the 365-day calendar, as a list (06-21,12-21) or a range "
      "FIRST:LAST[:DAYS] (01-01:12-31), got " +
      quoted(text);
  const std::vector<std::string_view> fields = split(text, '-');
  // One or two digits are accepted, so 6-21 means the same as 06-21. The digits test also refuses
  // a '+', which parseWhole alone would let through.
  auto twoDigits = [](std::string_view field) {
    return !field.empty() && field.size() <= 2 && std::all_of(field.begin(), field.end(), isDigit);
  };
  CalendarDate date;
  if (fields.size() != 2 || !twoDigits(fields[0]) || !twoDigits(fields[1]) ||
      !parseWhole(fields[0], date.month) || !parseWhole(fields[1], date.day)) {
    refuse(option, expected);
  }
  // Tested ahead of the general range check, which would also refuse this date but without giving
  // the reason.
  if (date.month == 2 && date.day == 29) {
    refuse(option,
           "02-29 is not a date here: the calendar has 365 days, February 28 (give "
           "02-28 or 03-01)");
  }
  // The month is checked first because it is then used, less one, as an index; the order of these
  // conditions matters.
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > monthLengths[static_cast<std::size_t>(date.month - 1)]) {
    refuse(option, expected);
  }
  return date;
}

// Days of the year FIRST:LAST[:STEP] (or one day), reaching LAST.
std::vector<std::int32_t> dayRange(std::string_view option, std::string_view text,
                                   std::int32_t first, std::int32_t last, std::string_view stepText,
                                   auto name) {
  // An empty `stepText` stands for a range given without a step and leaves the step at one day.
  std::int32_t step = 1;
  if (!stepText.empty() && (!parseWhole(stepText, step) || step < 1 || stepText.front() == '+')) {
    refuse(option, "expected a STEP of 1 or more days, got " + quoted(text));
  }
  // A range cannot run over the new year: 12-01:01-31 is refused and has to be given as two
  // ranges, 12-01:12-31 and 01-01:01-31.
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  // Integer division rounds down to the last day hit. From 1 to 365 by 7 there are 364 / 7 = 52
  // steps, which reach 365; by 10 there are 36, which reach 361, and the range is refused.
  const std::int32_t reached = first + (last - first) / step * step;
  if (reached != last) {
    refuse(option, "the steps of " + quoted(text) + " reach " + name(reached) + ", not " +
                       name(last) + ": give a step that reaches " + name(last));
  }
  std::vector<std::int32_t> days;
  for (std::int32_t day = first; day <= last; day += step)
    days.push_back(day);
  return days;
}

// The common end of parseDates and parseDays. Repeats are sought over the days of the whole list,
// so a single date that also lies in a range is caught: 06-21,06-01:06-30 gives day 172 twice. The
// dates come back in the order given.
std::vector<CalendarDate> checkedDates(std::string_view option,
                                       const std::vector<std::int32_t>& days) {
  if (days.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  refuseRepeats(option, days, [](std::int32_t day) {
    return dateName(dateOfDay(day)) + " (day " + std::to_string(day) + ")";
  });
  std::vector<CalendarDate> dates;
  for (const std::int32_t day : days)
    dates.push_back(dateOfDay(day));
  return dates;
}

}  // namespace

std::vector<CalendarDate> parseDates(std::string_view text) {
  constexpr const char* option = "--dates";
  std::vector<std::int32_t> days;
  // Each part between commas is a date or a range of its own, so the two can be mixed. Dates are
  // turned into day numbers here so that stepping and the search for repeats are plain integer
  // work, then turned back at the end.
  for (const std::string_view part : split(text, ',')) {
    const std::vector<std::string_view> range = split(part, ':');
    if (range.size() > 3)
      refuse(option, "expected MM-DD or FIRST:LAST[:DAYS], got " + quoted(part));
    const auto first = static_cast<std::int32_t>(dayOfYear(parseDate(option, range[0])));
    if (range.size() == 1) {
      days.push_back(first);
      continue;
    }
    const auto last = static_cast<std::int32_t>(dayOfYear(parseDate(option, range[1])));
    const std::vector<std::int32_t> run =
        dayRange(option, part, first, last, range.size() == 3 ? range[2] : std::string_view{},
                 [](std::int32_t day) { return dateName(dateOfDay(day)); });
    days.insert(days.end(), run.begin(), run.end());
  }
  return checkedDates(option, days);
}

std::vector<CalendarDate> parseDays(std::string_view text) {
  constexpr const char* option = "--days";
  const std::string expected =
      "expected days of the 365-day year, 1 to 365, as a list (172,355) or a range "
      "FIRST:LAST[:STEP] (1:365), got ";
  std::vector<std::int32_t> days;
  // Takes digits only, so even a '+' is refused. `part` is the list entry that the message quotes,
  // while `field` is the one number being read. An empty field passes the digits test but fails in
  // parseWhole.
  auto day = [&](std::string_view field, std::string_view part) {
    std::int32_t value = 0;
    if (!std::all_of(field.begin(), field.end(), isDigit) || !parseWhole(field, value) ||
        value < 1 || value > daysInYear) {
      refuse(option, expected + quoted(part));
    }
    return value;
  };
  for (const std::string_view part : split(text, ',')) {
    const std::vector<std::string_view> range = split(part, ':');
    if (range.size() > 3) refuse(option, expected + quoted(part));
    const std::int32_t first = day(range[0], part);
    if (range.size() == 1) {
      days.push_back(first);
      continue;
    }
    const std::vector<std::int32_t> run = dayRange(
        option, part, first, day(range[1], part), range.size() == 3 ? range[2] : std::string_view{},
        [](std::int32_t value) { return "day " + std::to_string(value); });
    days.insert(days.end(), run.begin(), run.end());
  }
  return checkedDates(option, days);
}

namespace {

// A NetCDF coordinate runs one way: the values of an axis given as a list must increase or
// decrease throughout, and a calendar time axis must increase.
void checkMonotonic(const GridRequest& request) {
  // Both directions start as possible and each pair of neighbours can rule one out. Equal
  // neighbours rule out both, while an empty list or a single value passes. With `increasing` set,
  // the downward direction is excluded from the start.
  auto oneWay = [](const std::vector<double>& values, bool increasing) {
    bool up = true;
    bool down = !increasing;
    for (std::size_t i = 1; i < values.size(); ++i) {
      up = up && values[i] > values[i - 1];
      down = down && values[i] < values[i - 1];
    }
    return up || down;
  };
  const char* order = " for a NetCDF coordinate: give them in increasing or decreasing order";
  if (!oneWay(request.latitudes, false))
    refuse("--latitudes", std::string("expected values") + order);
  if (!oneWay(request.longitudes, false))
    refuse("--longitudes", std::string("expected values") + order);
  if (!oneWay(request.hourAngles, false)) refuse("--hours", std::string("expected times") + order);
  // The dates are compared as day numbers, held as doubles so that the same test serves them.
  std::vector<double> days;
  for (const CalendarDate& date : request.dates)
    days.push_back(static_cast<double>(dayOfYear(date)));
  const bool calendar = request.timeAxis == TimeAxis::calendar;
  if (!oneWay(days, calendar)) {
    refuse("--dates", calendar ? "expected dates in the order of the year for a time axis"
                               : std::string("expected dates") + order);
  }
  // On a calendar time axis the hours of each date become successive instants, so a decreasing
  // list, fine as a coordinate of its own, would make time run backwards.
  if (calendar && request.quantity == Quantity::instantaneous &&
      !oneWay(request.hourAngles, true)) {
    refuse("--hours", "expected times in increasing order for a time axis");
  }
  // A span of 360 degrees is a full day: hour angle 180 of one date and -180 of the next are the
  // same midnight. With a single date there is no next day to collide with, so the full span is
  // allowed. Taking the last minus the first as the span relies on the increasing order checked
  // just above.
  if (calendar && days.size() > 1 && !request.hourAngles.empty() &&
      request.hourAngles.back() - request.hourAngles.front() >= 360.0) {
    refuse("--hours",
           "expected less than a day from the first time to the last for a time axis, "
           "so that each instant comes once");
  }
}

}  // namespace

void checkRequest(const GridRequest& request) {
  const bool daily = request.quantity == Quantity::daily;
  const bool instantaneous = request.quantity == Quantity::instantaneous;
  const bool overDays = daily || instantaneous;  // at true longitudes or dates
  const std::string quantity = std::string("--quantity ") + quantityName(request.quantity);
  if (request.elements) {
    // Daily is the default quantity of a request, so a different value here means that one was
    // chosen.
    if (!daily) refuse("--elements", "writes the orbital elements; it takes no --quantity");
    if (!request.latitudes.empty()) {
      refuse("--latitudes", "not used with --elements, which writes one row per epoch");
    }
    if (!request.longitudes.empty() || request.byDate()) {
      refuse(request.byDate() ? "--dates" : "--longitudes",
             "not used with --elements, which writes one row per epoch");
    }
  } else {
    if (request.latitudes.empty()) {
      refuse("--latitudes", "expected latitudes for the insolation (for example --latitudes 65)");
    }
    if (overDays && request.longitudes.empty() && !request.byDate()) {
      refuse("--longitudes",
             "expected true longitudes (for example --longitudes 90) or --dates (--dates 06-21)");
    }
    if (!request.longitudes.empty() && request.byDate()) {
      refuse("--dates", "expected either --longitudes or --dates, not both");
    }
    if (!overDays && (!request.longitudes.empty() || request.byDate())) {
      refuse(request.byDate() ? "--dates" : "--longitudes",
             "not used with " + quantity + ", which takes the whole year");
    }
  }
  // Both sides are yes-or-no values, so the inequality catches a mean without intervals as well as
  // intervals without a mean. The option named in the error depends on which of the two it is.
  if ((request.quantity == Quantity::mean) != (request.intervals != Intervals::none)) {
    refuse(request.quantity == Quantity::mean ? "--quantity" : "--months",
           request.quantity == Quantity::mean
               ? "mean expects --months calendar, --months celestial, --seasons or --between A:B"
               : "--months, --seasons and --between apply to --quantity mean");
  }
  if (instantaneous != !request.hourAngles.empty()) {
    refuse(instantaneous ? "--quantity" : "--hours",
           instantaneous ? "instantaneous expects --hours FIRST:LAST[:STEP] (local solar time) or "
                           "--hour-angles"
                         : "--hours and --hour-angles apply to --quantity instantaneous");
  }
  // A plot counts as output too: a NetCDF request that names only a picture passes.
  if (request.format == OutputFormat::netcdf && request.output.empty() && request.plot.empty()) {
    refuse("--output", "expected a file name for NetCDF output (for example --output grid.nc)");
  }
  if (request.threads < 1 || request.threads > maximumThreads) {
    refuse("--threads", "expected 1 to " + std::to_string(maximumThreads) + " threads");
  }
  const bool netcdf = request.format == OutputFormat::netcdf;
  if (request.float32 && !netcdf) refuse("--float32", "is a storage option of --format netcdf");
  if (request.deflate != 0 && !netcdf) {
    refuse("--deflate", "is a storage option of --format netcdf");
  }
  if (request.deflate < 0 || request.deflate > 9) refuse("--deflate", "expected a level 0 to 9");
  if (request.wrapTrueLongitude && (!request.byDate() || !overDays)) {
    refuse("--wrap-true-longitude", "applies to the true longitudes of --dates or --days");
  }
  if (request.timeAxis == TimeAxis::calendar) {
    if (!netcdf) refuse("--time-axis", "calendar is a time axis of --format netcdf");
    if (request.epochs.count != 1 || request.elements || !request.byDate() || !overDays) {
      refuse("--time-axis",
             "calendar takes one epoch and calendar dates (--dates or --days) of the daily or "
             "instantaneous insolation: its time axis is the days of that epoch's year");
    }
  }
  // Only NetCDF needs ordered axes; a CSV grid may list its values in whatever order they were
  // given.
  if (netcdf) checkMonotonic(request);
  // Each axis is within its own limit by now, but the two multiply: 365 dates with 2,880 times
  // make 1,051,200 points, over the limit of 1,000,000. For the other quantities there are no hour
  // angles, so the product is 0.
  if (static_cast<double>(request.days()) * static_cast<double>(request.hourAngles.size()) >
      static_cast<double>(maximumAxisValues)) {
    refuse("--hours", "expected at most " + std::to_string(maximumAxisValues) +
                          " true longitudes or dates times hours");
  }
}

Quantity parseQuantity(std::string_view text) {
  // The names are compared with what quantityName returns, so each is spelled in one place apart
  // from the message. A new quantity has to be added to this list too, or its name will be
  // refused.
  for (const Quantity quantity :
       {Quantity::daily, Quantity::annual, Quantity::mean, Quantity::caloric, Quantity::threshold,
        Quantity::instantaneous}) {
    if (text == quantityName(quantity)) return quantity;
  }
  refuse("--quantity",
         "expected daily, annual, mean, caloric, threshold or instantaneous, got " + quoted(text));
}

const char* quantityName(Quantity quantity) {
  switch (quantity) {
    case Quantity::daily:
      return "daily";
    case Quantity::annual:
      return "annual";
    case Quantity::mean:
      return "mean";
    case Quantity::caloric:
      return "caloric";
    case Quantity::threshold:
      return "threshold";
    case Quantity::instantaneous:
      return "instantaneous";
  }
  // Reached only by a value that is none of the enumerators, as each of them returns from the
  // switch.
  return "daily";
}

namespace {

// Intervals of `width` degrees from the vernal equinox around the year, labelled A-B.
std::vector<LongitudeInterval> equalIntervals(double width) {
  // `width` must be positive, or the loop would not end, and should divide 360, or the last
  // interval would pass it. A width of 30 gives twelve intervals from 0-30 to 330-360, and 90
  // gives four.
  std::vector<LongitudeInterval> intervals;
  for (double start = 0.0; start < 360.0; start += width) {
    intervals.push_back({start, start + width, number(start) + "-" + number(start + width)});
  }
  return intervals;
}

}  // namespace

Intervals parseIntervals(std::string_view months, bool seasons, std::string_view between,
                         std::vector<LongitudeInterval>& fixed) {
  const int given = (months.empty() ? 0 : 1) + (seasons ? 1 : 0) + (between.empty() ? 0 : 1);
  if (given > 1) {
    refuse(seasons ? "--seasons" : "--between",
           "expected one of --months, --seasons or --between, not several");
  }
  // `fixed` is emptied before any choice is made, so intervals from an earlier call do not linger.
  // It stays empty for the calendar months, whose intervals vary with the epoch, and when no
  // option is given.
  fixed.clear();
  if (!months.empty()) {
    if (months == "calendar") return Intervals::calendarMonths;
    if (months != "celestial") {
      refuse("--months", "expected calendar or celestial, got " + quoted(months));
    }
    fixed = equalIntervals(30.0);
    return Intervals::celestialMonths;
  }
  if (seasons) {
    fixed = equalIntervals(90.0);
    return Intervals::seasons;
  }
  if (between.empty()) return Intervals::none;
  constexpr const char* option = "--between";
  for (const std::string_view part : split(between, ',')) {
    const std::vector<std::string_view> ends = split(part, ':');
    LongitudeInterval interval;
    if (ends.size() != 2 || !parseReal(ends[0], interval.start) ||
        !parseReal(ends[1], interval.end)) {
      refuse(option,
             "expected intervals A:B of true longitude in degrees (0:90 or 350:380,0:30), got " +
                 quoted(part));
    }
    // An interval across the equinox is written with an end above 360: 350:380 is 30 degrees wide
    // and accepted, while 350:20 is refused because its end is below its start.
    if (!(interval.end > interval.start) || interval.end - interval.start > 360.0) {
      refuse(option,
             "expected A < B <= A + 360 (an interval of at most a year), got " + quoted(part));
    }
    interval.label = number(interval.start) + "-" + number(interval.end);
    // Only an identical pair of ends counts as a repeat. Overlapping intervals such as 0:90 and
    // 0:180 may stand side by side.
    for (const LongitudeInterval& other : fixed) {
      if (other.start == interval.start && other.end == interval.end) {
        refuse(option, "gives " + interval.label + " twice");
      }
    }
    fixed.push_back(interval);
  }
  if (fixed.size() > maximumAxisValues) refuse(option, "expected fewer intervals");
  return Intervals::between;
}

std::vector<double> parseHours(std::string_view text) {
  // FIRST:LAST without a step takes one hour.
  const std::vector<std::string_view> parts = split(text, ':');
  // Two parts mean a range without a step, so ":1" is appended: 0:24 is read as 0:24:1 and gives
  // 25 times, both ends included. Lists and full ranges go through unchanged.
  if (parts.size() == 2) {
    return parseDegrees("--hours", std::string(text) + ":1", 0.0, 24.0, "hours");
  }
  return parseDegrees("--hours", text, 0.0, 24.0, "hours");
}

double parseThreshold(std::string_view text) {
  double value = 0.0;
  // No bounds are set, so zero and negative thresholds pass.
  if (!parseReal(text, value)) {
    refuse("--threshold", "expected a number of W/m2 (for example 275), got " + quoted(text));
  }
  return value;
}

double writtenTrueLongitude(const GridRequest& request, double trueLongitude) {
  if (request.wrapTrueLongitude && trueLongitude < 0.0) return trueLongitude + 360.0;
  return trueLongitude;
}

std::optional<std::int64_t> epochBeyond(const EpochAxis& epochs, double first, double last) {
  auto outside = [&](std::int64_t epoch) {
    const auto kyr = static_cast<double>(epoch);
    return kyr < first || kyr > last;
  };
  // Given epochs take precedence over the steps. Nothing here assumes that they are sorted, so
  // they are tested one by one until one lies outside.
  if (!epochs.values.empty()) {
    const auto found = std::find_if(epochs.values.begin(), epochs.values.end(), outside);
    if (found != epochs.values.end()) return *found;
    return std::nullopt;
  }
  // An axis of steps: its first or its last epoch is outside if any is.
  const std::int64_t lastEpoch = epochs.first + (epochs.count - 1) * epochs.step;
  if (outside(epochs.first)) return epochs.first;
  if (outside(lastEpoch)) return lastEpoch;
  return std::nullopt;
}

Interpolation parseInterpolation(std::string_view text) {
  if (text == "linear") return Interpolation::linear;
  if (text == "cubic") return Interpolation::cubic;
  throw UsageError("--interpolation", "expected linear or cubic, got " + quoted(text));
}

double parseSolarConstant(std::string_view text) {
  double value = 0.0;
  // The order of the conditions matters: front() needs a text that is not empty, which a
  // successful parseReal guarantees.
  if (!parseReal(text, value) || !(value > 0.0) || text.front() == '-') {
    refuse("--solar-constant",
           "expected a positive number of W/m2 (for example 1361), got " + quoted(text));
  }
  return value;
}

unsigned parseThreads(std::string_view text) {
  unsigned value = 0;
  // The digits test comes first to refuse a '+', and the empty text is named separately because
  // all_of holds for no characters. A number too large for unsigned fails in parseWhole, so it
  // cannot wrap round into the allowed range.
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit) || !parseWhole(text, value) ||
      value < 1 || value > maximumThreads) {
    refuse("--threads",
           "expected 1 to " + std::to_string(maximumThreads) + " threads, got " + quoted(text));
  }
  return value;
}

}  // namespace insol::grid
