#include "tools/grid/option_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

#include "insol/constants.hpp"
#include "io/errors.hpp"

namespace insol::grid {
namespace {

[[noreturn]] void refuse(std::string_view option, std::string message) {
  throw UsageError(std::string(option), std::move(message));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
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

template <typename Number>
bool readWhole(std::string_view text, Number& value) {
  bool negative = false;
  const std::string_view digits = withoutSign(text, negative);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  const std::string_view signedText = negative ? text : digits;  // from_chars takes '-' only
  const auto [end, error] =
      std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
  return error == std::errc{} && end == signedText.data() + signedText.size();
}

// A decimal number: digits with at most one point and an optional exponent (1361, -0.5, 1e3);
// no second sign, no hexadecimal, no infinity or NaN.
bool readReal(std::string_view text, double& value) {
  bool negative = false;
  const std::string_view rest = withoutSign(text, negative);
  if (rest.empty() || !(isDigit(rest.front()) || rest.front() == '.')) return false;
  const std::string_view signedText = negative ? text : rest;
  const auto [end, error] = std::from_chars(
      signedText.data(), signedText.data() + signedText.size(), value, std::chars_format::general);
  return error == std::errc{} && end == signedText.data() + signedText.size() &&
         std::isfinite(value);
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

void refuseCount(std::string_view option, std::string_view text) {
  refuse(option,
         "expected at most " + std::to_string(maximumAxisValues) + " values, got " + quoted(text));
}

constexpr std::int32_t daysInYear = 365;
constexpr std::int32_t monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The date of day `day` (1 to 365) of the 365-day calendar.
CalendarDate dateOfDay(std::int32_t day) {
  CalendarDate date{1, day};
  while (date.day > monthLengths[date.month - 1]) {
    date.day -= monthLengths[date.month - 1];
    ++date.month;
  }
  return date;
}

std::string dateName(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
  return text;
}

// One date MM-DD; the end of a range must be a date of the calendar.
CalendarDate readDate(std::string_view text, bool checked) {
  const std::vector<std::string_view> fields = split(text, '-');
  auto twoDigits = [](std::string_view field) {
    return !field.empty() && field.size() <= 2 && std::all_of(field.begin(), field.end(), isDigit);
  };
  CalendarDate date;
  if (fields.size() != 2 || !twoDigits(fields[0]) || !twoDigits(fields[1]) ||
      !readWhole(fields[0], date.month) || !readWhole(fields[1], date.day)) {
    refuse("--dates",
           "expected calendar dates MM-DD of the 365-day calendar, as a list (06-21,12-21) or a "
           "range FIRST:LAST[:DAYS] (01-01:12-31), got " +
               quoted(text));
  }
  if (checked) checkCalendarDate(date.month, date.day, RequestField::dates);
  return date;
}

// Days of the year FIRST:LAST[:STEP] (or one day), reaching LAST.
std::vector<std::int32_t> dayRange(std::string_view option, std::string_view text,
                                   std::int32_t first, std::int32_t last, std::string_view stepText,
                                   auto name) {
  std::int32_t step = 1;
  if (!stepText.empty() && (!readWhole(stepText, step) || step < 1 || stepText.front() == '+')) {
    refuse(option, "expected a STEP of 1 or more days, got " + quoted(text));
  }
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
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

std::vector<CalendarDate> datesOfDays(std::string_view option,
                                      const std::vector<std::int32_t>& days) {
  if (days.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  std::vector<CalendarDate> dates;
  for (const std::int32_t day : days)
    dates.push_back(dateOfDay(day));
  return dates;
}

}  // namespace

std::vector<Epoch> parseEpochs(std::string_view text) {
  constexpr const char* option = "--epochs";
  const std::string expected =
      "expected FIRST:LAST[:STEP] in whole thousands of years, FIRST <= LAST and STEP > 0 (for "
      "example -1000:0 or -1000:0:10), got ";
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() > 3) refuse(option, expected + quoted(text));
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;
  if (!readWhole(parts[0], first)) refuse(option, expected + quoted(text));
  last = first;
  if (parts.size() >= 2 && !readWhole(parts[1], last)) refuse(option, expected + quoted(text));
  if (parts.size() == 3 && !readWhole(parts[2], step)) refuse(option, expected + quoted(text));
  if (step <= 0) refuse(option, "expected a STEP of 1 or more, got " + quoted(text));
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  if (first < lowest || last > highest) {
    refuse(option,
           "expected epochs within the 32-bit range of thousands of years, got " + quoted(text));
  }
  const std::int64_t count = (last - first) / step + 1;
  const std::int64_t reached = first + (count - 1) * step;
  if (reached != last) {
    refuse(option, "the steps of " + quoted(text) + " reach " + std::to_string(reached) + ", not " +
                       std::to_string(last) + ": give " + std::to_string(first) + ":" +
                       std::to_string(reached) + ":" + std::to_string(step) +
                       ", or a step that reaches " + std::to_string(last));
  }
  if (count > static_cast<std::int64_t>(maximumAxisValues)) refuseCount(option, text);
  std::vector<Epoch> epochs;
  epochs.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    epochs.push_back(Epoch::fromKyr(static_cast<double>(first + i * step)));
  return epochs;
}

std::vector<double> parseNumbers(std::string_view option, std::string_view text, const char* unit) {
  const std::string expected = std::string("expected ") + unit +
                               " as a list (65,45) or a range FIRST:LAST:STEP (-90:90:5), got " +
                               quoted(text);
  std::vector<double> values;
  if (text.find(':') == std::string_view::npos) {
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() > maximumAxisValues) refuseCount(option, text);
    for (const std::string_view part : parts) {
      double value = 0.0;
      if (!readReal(part, value)) refuse(option, expected);
      values.push_back(value);
    }
    return values;
  }
  const std::vector<std::string_view> parts = split(text, ':');
  double first = 0.0;
  double last = 0.0;
  double step = 0.0;
  if (parts.size() != 3 || !readReal(parts[0], first) || !readReal(parts[1], last) ||
      !readReal(parts[2], step)) {
    refuse(option, expected);
  }
  if (!(step > 0.0)) refuse(option, "expected a STEP above 0, got " + quoted(text));
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  const double steps = std::floor((last - first) / step + 1e-9);
  if (!(steps + 1.0 <= static_cast<double>(maximumAxisValues))) refuseCount(option, text);
  // The last step must land on LAST, within a billionth of a step.
  const double reached = first + steps * step;
  if (std::fabs(reached - last) > 1e-9 * step) {
    refuse(option, "the steps of " + quoted(text) + " reach " + number(reached) + ", not " +
                       number(last) + ": give " + number(first) + ":" + number(reached) + ":" +
                       number(step) + ", or a step that reaches " + number(last));
  }
  const auto count = static_cast<std::size_t>(steps) + 1;
  for (std::size_t i = 0; i < count; ++i) {
    double value = first + static_cast<double>(i) * step;
    if (i + 1 == count) value = last;
    values.push_back(value);
  }
  return values;
}

std::vector<double> parseHours(std::string_view text) {
  // FIRST:LAST without a step takes one hour.
  if (split(text, ':').size() == 2)
    return parseNumbers("--hours", std::string(text) + ":1", "hours");
  return parseNumbers("--hours", text, "hours");
}

std::vector<CalendarDate> parseDates(std::string_view text) {
  constexpr const char* option = "--dates";
  std::vector<std::int32_t> days;
  std::vector<CalendarDate> dates;
  for (const std::string_view part : split(text, ',')) {
    const std::vector<std::string_view> range = split(part, ':');
    if (range.size() > 3) {
      refuse(option, "expected MM-DD or FIRST:LAST[:DAYS], got " + quoted(part));
    }
    if (range.size() == 1) {
      dates.push_back(readDate(range[0], false));
      if (dates.size() > maximumAxisValues) refuse(option, "expected fewer dates");
      continue;
    }
    const auto first = static_cast<std::int32_t>(dayOfYear(readDate(range[0], true)));
    const auto last = static_cast<std::int32_t>(dayOfYear(readDate(range[1], true)));
    const std::vector<std::int32_t> run =
        dayRange(option, part, first, last, range.size() == 3 ? range[2] : std::string_view{},
                 [](std::int32_t day) { return dateName(dateOfDay(day)); });
    const std::vector<CalendarDate> runDates = datesOfDays(option, run);
    dates.insert(dates.end(), runDates.begin(), runDates.end());
    if (dates.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  }
  return dates;
}

std::vector<CalendarDate> parseDays(std::string_view text) {
  constexpr const char* option = "--days";
  const std::string expected =
      "expected days of the 365-day year, 1 to 365, as a list (172,355) or a range "
      "FIRST:LAST[:STEP] (1:365), got ";
  std::vector<std::int32_t> days;
  auto day = [&](std::string_view field, std::string_view part) {
    std::int32_t value = 0;
    if (!std::all_of(field.begin(), field.end(), isDigit) || !readWhole(field, value) ||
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
    } else {
      const std::vector<std::int32_t> run =
          dayRange(option, part, first, day(range[1], part),
                   range.size() == 3 ? range[2] : std::string_view{},
                   [](std::int32_t value) { return "day " + std::to_string(value); });
      days.insert(days.end(), run.begin(), run.end());
    }
    if (days.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  }
  return datesOfDays(option, days);
}

std::vector<LongitudeInterval> parseBetween(std::string_view text) {
  std::vector<LongitudeInterval> intervals;
  const std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() > maximumAxisValues) refuse("--between", "expected fewer intervals");
  for (const std::string_view part : parts) {
    const std::vector<std::string_view> ends = split(part, ':');
    LongitudeInterval interval;
    if (ends.size() != 2 || !readReal(ends[0], interval.start) ||
        !readReal(ends[1], interval.end)) {
      refuse("--between",
             "expected intervals A:B of true longitude in degrees (0:90 or 350:380,0:30), got " +
                 quoted(part));
    }
    intervals.push_back(interval);
  }
  return intervals;
}

double parseReal(std::string_view option, std::string_view text, const char* expected) {
  double value = 0.0;
  if (!readReal(text, value)) refuse(option, std::string(expected) + ", got " + quoted(text));
  return value;
}

long long parseWholeNumber(std::string_view option, std::string_view text) {
  long long value = 0;
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit) || !readWhole(text, value)) {
    refuse(option, "expected a whole number, got " + quoted(text));
  }
  return value;
}

Interpolation parseInterpolation(std::string_view text) {
  if (text == "linear") return Interpolation::linear;
  if (text == "cubic") return Interpolation::cubic;
  refuse("--interpolation", "expected linear or cubic, got " + quoted(text));
}

int parseDeflate(std::string_view text) {
  if (text.size() != 1 || !isDigit(text[0])) {
    refuse("--deflate", "expected a level 0 to 9, got " + quoted(text));
  }
  return text[0] - '0';
}

}  // namespace insol::grid
