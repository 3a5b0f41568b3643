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
bool parseWhole(std::string_view text, Number& value) {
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
bool parseReal(std::string_view text, double& value) {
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

}  // namespace

EpochAxis parseEpochs(std::string_view text) {
  constexpr const char* option = "--epochs";
  const std::string expected =
      "expected FIRST:LAST[:STEP] in whole thousands of years, FIRST <= LAST and STEP > 0 (for "
      "example -1000:0 or -1000:0:10), got ";
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() > 3) refuse(option, expected + quoted(text));
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;
  if (!parseWhole(parts[0], first)) refuse(option, expected + quoted(text));
  last = first;
  if (parts.size() >= 2 && !parseWhole(parts[1], last)) refuse(option, expected + quoted(text));
  if (parts.size() == 3 && !parseWhole(parts[2], step)) refuse(option, expected + quoted(text));
  if (step <= 0) refuse(option, "expected a STEP of 1 or more, got " + quoted(text));
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  if (first < lowest || last > highest) {
    refuse(option,
           "expected epochs within the 32-bit range of thousands of years, got " + quoted(text));
  }
  return EpochAxis{first, step, (last - first) / step + 1, {}};
}

std::vector<double> parseDegrees(std::string_view option, std::string_view text, double limit) {
  const std::string bounds = limit > 0.0 ? " between -" + std::to_string(static_cast<int>(limit)) +
                                               " and " + std::to_string(static_cast<int>(limit))
                                         : "";
  const std::string expected = "expected degrees" + bounds +
                               " as a list (65,45) or a range FIRST:LAST:STEP (-90:90:5), got " +
                               quoted(text);
  std::vector<double> values;
  auto check = [&](double value) {
    if (limit > 0.0 && std::fabs(value) > limit) {
      refuse(option, "expected degrees" + bounds + ", got " + quoted(text));
    }
  };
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
    check(first);
    check(last);
    const double steps = std::floor((last - first) / step + 1e-9);
    if (steps + 1.0 > static_cast<double>(maximumAxisValues)) {
      refuse(option, "expected at most " + std::to_string(maximumAxisValues) + " values, got " +
                         quoted(text));
    }
    const auto count = static_cast<std::size_t>(steps) + 1;
    for (std::size_t i = 0; i < count; ++i) {
      double value = first + static_cast<double>(i) * step;
      if (i + 1 == count && std::fabs(value - last) <= 1e-9 * step) value = last;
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
  return values;
}

std::vector<CalendarDate> parseDates(std::string_view text) {
  constexpr const char* option = "--dates";
  std::vector<CalendarDate> dates;
  for (const std::string_view part : split(text, ',')) {
    const std::string expected =
        "expected calendar dates MM-DD of the 365-day calendar (for example 06-21,12-21), got " +
        quoted(part);
    const std::vector<std::string_view> fields = split(part, '-');
    auto twoDigits = [](std::string_view field) {
      return !field.empty() && field.size() <= 2 &&
             std::all_of(field.begin(), field.end(), isDigit);
    };
    CalendarDate date;
    if (fields.size() != 2 || !twoDigits(fields[0]) || !twoDigits(fields[1]) ||
        !parseWhole(fields[0], date.month) || !parseWhole(fields[1], date.day)) {
      refuse(option, expected);
    }
    if (date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > monthLengths[static_cast<std::size_t>(date.month - 1)]) {
      refuse(option, expected);
    }
    dates.push_back(date);
  }
  if (dates.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  return dates;
}

void checkRequest(const GridRequest& request) {
  if (request.elements) {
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
    if (request.longitudes.empty() && !request.byDate()) {
      refuse("--longitudes",
             "expected true longitudes (for example --longitudes 90) or --dates (--dates 06-21)");
    }
    if (!request.longitudes.empty() && request.byDate()) {
      refuse("--dates", "expected either --longitudes or --dates, not both");
    }
  }
  if (request.format == OutputFormat::netcdf && request.output.empty() && request.plot.empty()) {
    refuse("--output", "expected a file name for NetCDF output (for example --output grid.nc)");
  }
  if (request.threads < 1 || request.threads > maximumThreads) {
    refuse("--threads", "expected 1 to " + std::to_string(maximumThreads) + " threads");
  }
}

double parseSolarConstant(std::string_view text) {
  double value = 0.0;
  if (!parseReal(text, value) || !(value > 0.0) || text.front() == '-') {
    refuse("--solar-constant",
           "expected a positive number of W/m2 (for example 1361), got " + quoted(text));
  }
  return value;
}

unsigned parseThreads(std::string_view text) {
  unsigned value = 0;
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit) || !parseWhole(text, value) ||
      value < 1 || value > maximumThreads) {
    refuse("--threads",
           "expected 1 to " + std::to_string(maximumThreads) + " threads, got " + quoted(text));
  }
  return value;
}

}  // namespace insol::grid
