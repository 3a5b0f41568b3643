/*
 * Reads the option texts of the command line into numbers, epochs, dates, day ranges and orbital
 * elements, and throws UsageError with the option's name when a text has the wrong form. The
 * parsers share a few steps: split cuts a text at commas or colons, and readReal or readWhole then
 * takes each field as a whole or not at all. Ranges of days are stepped as integers by dayRange.
 * Ranges of decimals are stepped as 128-bit integers by decimalRange, so that no rounding decides
 * how many values there are or whether LAST is reached. Lists keep the order and the duplicates of
 * the text.
 */
#include "tools/grid/option_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "insol/constants.hpp"
#include "insol/date_text.hpp"
#include "insol/model_calendar.hpp"
#include "insol/number_text.hpp"
#include "io/errors.hpp"

namespace insol::grid {
namespace {

// Being noreturn, this lets a caller go on as if its check had passed, and lets parseInterpolation
// end without a return statement. A version that returned would let callers use values that were
// not read.
[[noreturn]] void refuse(std::string_view option, std::string message) {
  throw UsageError(std::string(option), std::move(message));
}

// The result has at least one part, so callers may use the first without a check. Empty fields are
// kept: "a,,b" gives three parts and an empty text gives one empty part, which the number readers
// then refuse. The parts are views into `text` and are valid only as long as its characters are.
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

// A plain comparison depends on no locale and is defined for negative char values, which
// std::isdigit does not accept.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads an integer that fills the whole text, with one optional sign. For "+5" from_chars gets
// "5", for "-5" it gets the text with its sign, and "+-5" fails because the character after the
// first sign is no digit. A number too large for Number comes back as an error of from_chars, so
// it is refused and not wrapped.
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
  // from_chars by itself would also take "inf" and "nan", and a minus after the sign removed here.
  // Asking for a digit or a point first keeps them out.
  if (rest.empty() || !(isDigit(rest.front()) || rest.front() == '.')) return false;
  const std::string_view signedText = negative ? text : rest;
  const auto [end, error] = std::from_chars(
      signedText.data(), signedText.data() + signedText.size(), value, std::chars_format::general);
  // The end must be the end of the text: from_chars stops at the x of "0x10" or after the 5 of
  // "1.5abc" and reports success for what it has read. A number beyond the range of a double, such
  // as 1e999, is refused through `error`.
  return error == std::errc{} && end == signedText.data() + signedText.size() &&
         std::isfinite(value);
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

void refuseCount(std::string_view option, std::string_view text) {
  refuse(option,
         "expected at most " + std::to_string(maximumAxisValues) + " values, got " + quoted(text));
}

// One date MM-DD; the end of a range must be a date of the calendar.
CalendarDate readDate(std::string_view text, bool checked, const ModelCalendar& calendar) {
  CalendarDate date;
  try {
    date = readDateText(text, RequestField::dates);  // the library's reader of the text
  } catch (const RequestError&) {
    // The library's error is replaced by one that names the option and shows the accepted forms.
    refuse("--dates",
           "expected calendar dates MM-DD, as a list (06-21,12-21) or a range "
           "FIRST:LAST[:DAYS] (01-01:12-31), got " +
               quoted(text));
  }
  // This stands outside the try block, so an error thrown by the check reaches the caller
  // unchanged and does not turn into the message about the form.
  if (checked) checkCalendarDate(date.month, date.day, RequestField::dates, calendar);
  return date;
}

// Days of the year FIRST:LAST[:STEP] (or one day), reaching LAST.
std::vector<std::int32_t> dayRange(std::string_view option, std::string_view text,
                                   std::int32_t first, std::int32_t last, std::string_view stepText,
                                   auto name) {
  std::int32_t step = 1;
  // An empty stepText keeps the step of one day; callers pass it for a range without a step.
  // readWhole would take "+7", hence the separate test for the plus sign, while "-7" is read and
  // then fails as less than 1.
  if (!stepText.empty() && (!readWhole(stepText, step) || step < 1 || stepText.front() == '+')) {
    refuse(option, "expected a STEP of 1 or more days, got " + quoted(text));
  }
  // Ranges do not wrap around the end of the year: in a year of 365 days 12-01:01-31 becomes days
  // 335 and 31 and is refused here.
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  // The integer division drops the remainder, which gives the last day the steps land on. For
  // 1:10:4 it is 1 + 9 / 4 * 4 = 9, not 10, so the range is refused; 1:9:4 gives days 1, 5 and 9.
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

// The dates of days of `year` of the calendar.
std::vector<CalendarDate> datesOfDays(std::string_view option,
                                      const std::vector<std::int32_t>& days,
                                      const ModelCalendar& calendar, std::int64_t year) {
  // For a run from parseDates this is the first check of its size, made before any date is
  // computed. The days from parseDays have already passed the same limit in dayParts.
  if (days.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  std::vector<CalendarDate> dates;
  for (const std::int32_t day : days)
    dates.push_back(dateOfDay(calendar, year, day));
  return dates;
}

// Days of `year` of the calendar, FIRST:LAST[:STEP] ranges and single days, as read for
// `option`: 1 to the year's length.
std::vector<std::vector<std::int32_t>> dayParts(std::string_view option, std::string_view text,
                                                const ModelCalendar& calendar,
                                                std::int64_t year = 1) {
  const std::int32_t length = yearLength(calendar, year);
  const std::string expected =
      "expected days of the year, 1 to " + std::to_string(length) +
      ", as a list (172,355) or a range FIRST:LAST[:STEP] (1:" + std::to_string(length) + "), got ";
  // Reads one end of a range, or a single day; `part` serves only the message. The digit test
  // refuses signs, which readWhole would accept, and readWhole refuses the empty field, which the
  // digit test lets through.
  auto day = [&](std::string_view field, std::string_view part) {
    std::int32_t value = 0;
    if (!std::all_of(field.begin(), field.end(), isDigit) || !readWhole(field, value) ||
        value < 1 || value > length) {
      refuse(option, expected + quoted(part));
    }
    return value;
  };
  // One inner list per comma-separated part, kept apart so that parseDayRanges can take the ends
  // of its part; parseDays joins them. Overlapping parts repeat their days: "1:3,2" gives 1, 2, 3
  // and 2.
  std::vector<std::vector<std::int32_t>> parts;
  std::size_t total = 0;
  for (const std::string_view part : split(text, ',')) {
    const std::vector<std::string_view> range = split(part, ':');
    if (range.size() > 3) refuse(option, expected + quoted(part));
    const std::int32_t first = day(range[0], part);
    if (range.size() == 1) {
      parts.push_back({first});
    } else {
      parts.push_back(dayRange(option, part, first, day(range[1], part),
                               range.size() == 3 ? range[2] : std::string_view{},
                               [](std::int32_t value) { return "day " + std::to_string(value); }));
    }
    total += parts.back().size();
    if (total > maximumAxisValues) refuse(option, "expected fewer days");
  }
  return parts;
}

// A decimal number as readReal takes it (digits with at most one point, an optional exponent)
// as units of 10^-scale: "-0.25" is -25 units of 10^-2, "1e9" 10^9 units of 10^0, "2.5e-3" 25
// units of 10^-4. Empty when the text is not one, or needs more than maximumDigits digits.
__extension__ typedef __int128 Units;  // 38 digits: GCC and Clang, on every target built
// Two digits fewer than Units can hold. The sums, differences and products in decimalRange stay
// below 2 x 10^36 in size and so cannot overflow; a larger limit would need that checked again.
constexpr int maximumDigits = 36;

// The value is units x 10^-scale. readDecimal leaves the scale at zero or more and does not
// shorten it: "1.50" is 150 units at scale 2.
struct Decimal {
  Units units = 0;
  int scale = 0;
};

// 10^digits, the first value beyond maximumDigits digits.
constexpr Units unitsLimit() {
  Units limit = 1;
  for (int k = 0; k < maximumDigits; ++k)
    limit *= 10;
  return limit;
}

// The exponent is cut off first, then the digits on both sides of the point run into one integer,
// and the scale is the number of decimal places less the exponent. "-1.25e1" gives 125 units at
// scale 2 - 1 = 1, then the sign: -125 x 10^-1, which is -12.5.
std::optional<Decimal> readDecimal(std::string_view text) {
  bool negative = false;
  std::string_view rest = withoutSign(text, negative);
  int exponent = 0;
  const std::size_t e = rest.find_first_of("eE");
  if (e != std::string_view::npos) {
    const std::string_view power = rest.substr(e + 1);
    bool powerNegative = false;
    const std::string_view powerDigits = withoutSign(power, powerNegative);
    // At most four digits, leading zeros included, keep the exponent within 9999 either way, so
    // the int cannot overflow and the loops that shift the scale stay short.
    if (powerDigits.empty() || powerDigits.size() > 4 ||
        !std::all_of(powerDigits.begin(), powerDigits.end(), isDigit)) {
      return std::nullopt;
    }
    for (const char c : powerDigits)
      exponent = exponent * 10 + (c - '0');
    if (powerNegative) exponent = -exponent;
    rest = rest.substr(0, e);
  }
  const std::size_t point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), isDigit);
  };
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) {
    return std::nullopt;
  }
  Decimal decimal;
  for (const std::string_view part : {whole, fraction}) {
    for (const char c : part) {
      // Tested before the multiplication: units below 10^35 times ten, plus a digit, stay below
      // 10^36. Leading zeros leave the units at 0 and so do not use up digits.
      if (decimal.units >= unitsLimit() / 10) return std::nullopt;
      decimal.units = decimal.units * 10 + (c - '0');
    }
  }
  decimal.scale = static_cast<int>(fraction.size()) - exponent;
  // A negative scale means zeros to the left of the point, which are written into the units: "2e3"
  // starts as 2 at scale -3 and ends as 2000 at scale 0.
  for (; decimal.scale < 0; ++decimal.scale) {
    if (decimal.units >= unitsLimit() / 10) return std::nullopt;
    decimal.units *= 10;
  }
  // The sign comes last because the limit tests above compare only against the positive bound.
  if (negative) decimal.units = -decimal.units;
  return decimal;
}

// `decimal` in units of 10^-scale, scale at least its own; empty beyond maximumDigits digits.
std::optional<Units> unitsAt(const Decimal& decimal, int scale) {
  // Each further decimal place multiplies the units by ten and leaves the value as it is: -25 at
  // scale 2 becomes -2500 at scale 4. The units may be negative here, so both bounds are tested.
  Units units = decimal.units;
  for (int k = decimal.scale; k < scale; ++k) {
    if (units >= unitsLimit() / 10 || units <= -unitsLimit() / 10) return std::nullopt;
    units *= 10;
  }
  return units;
}

// `units` x 10^-scale as exact decimal text: "-0.25", "90", "0.9999999999999999".
std::string decimalText(Units units, int scale) {
  std::string digits;
  // The test for empty digits makes zero come out as "0" and not as an empty text.
  for (Units rest = units < 0 ? -units : units; rest > 0 || digits.empty(); rest /= 10)
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
  if (scale > 0) {
    // Zeros are put in front until one digit stands before the point: 25 units at scale 4 become
    // "00025", and the point then makes "0.0025".
    if (digits.size() <= static_cast<std::size_t>(scale))
      digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    // The point has been inserted by now, so zeros are removed only behind it: 9000 units at scale
    // 2 go from "90.00" to "90." and then to "90".
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
  }
  return (units < 0 ? "-" : "") + digits;
}

// The double nearest `units` x 10^-scale: by one division where both are exact doubles (the
// quotient is then correctly rounded), else by reading its decimal text.
double nearestDouble(Units units, int scale) {
  // Doubles hold all integers up to 2^53 exactly, and 10^22 is the largest power of ten they hold
  // exactly. Within both bounds the division is the only rounding: -2099 / 100 gives the double
  // nearest -20.99. Raising either bound would round twice.
  constexpr Units exactInteger = Units{1} << 53;
  if (units < exactInteger && units > -exactInteger && scale <= 22) {
    double power = 1.0;  // exact: 10^scale for scale <= 22
    for (int k = 0; k < scale; ++k)
      power *= 10.0;
    return static_cast<double>(static_cast<std::int64_t>(units)) / power;
  }
  const std::string text = decimalText(units, scale);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A range of decimals, computed in whole units of their finest decimal place, so that each value
// is the double nearest its decimal (-21:0:0.01 gives -20.99, not -20.990000000000002) and the
// steps reach LAST exactly or not at all, whatever the notation (0:1:1e9 misses 1 as 0:1:2
// does). A range whose parts need more than maximumDigits digits in those units is refused.
std::vector<double> decimalRange(std::string_view option, std::string_view text,
                                 std::string_view firstText, std::string_view lastText,
                                 std::string_view stepText) {
  // parseNumbers has already read the three texts with readReal, so an empty result here comes
  // from too many digits, in the number or in its exponent, and the message below speaks of
  // digits.
  const std::optional<Decimal> first = readDecimal(firstText);
  const std::optional<Decimal> last = readDecimal(lastText);
  const std::optional<Decimal> step = readDecimal(stepText);
  // The finest place of the three becomes the common unit: -21:0:0.01 has scales 0, 0 and 2, which
  // gives -2100, 0 and 1, hence 2100 steps and 2101 values. The scale 0 for an unread part is
  // never used for a result, since the test below then refuses the range.
  const int scale = first && last && step ? std::max({first->scale, last->scale, step->scale}) : 0;
  const std::optional<Units> a = first ? unitsAt(*first, scale) : std::nullopt;
  const std::optional<Units> b = last ? unitsAt(*last, scale) : std::nullopt;
  const std::optional<Units> h = step ? unitsAt(*step, scale) : std::nullopt;
  if (!a || !b || !h) {
    refuse(option, "expected FIRST:LAST:STEP of at most " + std::to_string(maximumDigits) +
                       " digits in the units of their finest decimal place, got " + quoted(text));
  }
  if (*h <= 0) refuse(option, "expected a STEP above 0, got " + quoted(text));
  // As decimals: two ends that round to the same double may still run backwards.
  if (*b < *a) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  const Units steps = (*b - *a) / *h;
  // The count includes both ends, hence the 1. It is compared as Units, before any conversion to
  // size_t, so a range such as 0:1e30:1 is refused and cannot wrap to a small count.
  if (steps + 1 > static_cast<Units>(maximumAxisValues)) refuseCount(option, text);
  // For 0:1:0.3 the units are 0, 10 and 3: three steps reach 9, which is not 10, and the message
  // offers 0:0.9:0.3.
  const Units reached = *a + steps * *h;
  if (reached != *b) {
    const std::string at = decimalText(reached, scale);
    const std::string end = decimalText(*b, scale);
    refuse(option, "the steps of " + quoted(text) + " reach " + at + ", not " + end + ": give " +
                       std::string(firstText) + ":" + at + ":" + std::string(stepText) +
                       ", or a step that reaches " + end);
  }
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(steps + 1));
  // Each value is computed from its index and rounded once, so no error builds up along the range.
  for (Units i = 0; i <= steps; ++i)
    values.push_back(nearestDouble(*a + i * *h, scale));
  return values;
}

}  // namespace

std::vector<Epoch> parseEpochs(std::string_view text) {
  // FIRST:LAST without a step takes one thousand years.
  const std::string withStep = split(text, ':').size() == 2 ? std::string(text) + ":1" : "";
  std::vector<Epoch> epochs;
  for (const double kyr : parseNumbers("--epochs", withStep.empty() ? text : withStep,
                                       "thousands of years", "0,-6,-21 or -21:0:0.1")) {
    epochs.push_back(Epoch::fromKyr(kyr));
  }
  return epochs;
}

// A colon anywhere makes the whole text one range, so lists and ranges do not mix here as they do
// in parseDates: "0,10:20:5" is refused because its first field would be "0,10".
std::vector<double> parseNumbers(std::string_view option, std::string_view text, const char* unit,
                                 const char* examples) {
  const std::string expected = std::string("expected ") + unit +
                               " as a list or a range FIRST:LAST:STEP (" + examples + "), got " +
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
  // The doubles serve only to check the form, the sign of the step and the order of the ends. The
  // values themselves are computed by decimalRange from the texts, because a step like 0.01 is
  // already rounded as a double.
  if (!(step > 0.0)) refuse(option, "expected a STEP above 0, got " + quoted(text));
  if (last < first) refuse(option, "expected FIRST <= LAST, got " + quoted(text));
  return decimalRange(option, text, parts[0], parts[1], parts[2]);
}

// parseNumbers demands three parts, so ":1" is appended to a range of two: 0:23 becomes 0:23:1 and
// gives 24 hours.
std::vector<double> parseHours(std::string_view text) {
  // FIRST:LAST without a step takes one hour.
  if (split(text, ':').size() == 2)
    return parseNumbers("--hours", std::string(text) + ":1", "hours");
  return parseNumbers("--hours", text, "hours");
}

// Dates and ranges may be mixed, and the result follows the text: "06-21,01-01:01-03" gives 21
// June and then the first three days of January.
std::vector<CalendarDate> parseDates(std::string_view text, const ModelCalendar& calendar,
                                     std::int64_t year) {
  constexpr const char* option = "--dates";
  std::vector<CalendarDate> dates;
  for (const std::string_view part : split(text, ',')) {
    const std::vector<std::string_view> range = split(part, ':');
    if (range.size() > 3) {
      refuse(option, "expected MM-DD or FIRST:LAST[:DAYS], got " + quoted(part));
    }
    if (range.size() == 1) {
      // A single date is read for its form only. The ends of a range are checked against the
      // calendar as well, because dayOfYear has to turn them into days.
      dates.push_back(readDate(range[0], false, calendar));
      if (dates.size() > maximumAxisValues) refuse(option, "expected fewer dates");
      continue;
    }
    // The range is stepped as day numbers of `year` and then turned back into dates, so the year
    // decides what lies between the ends: 02-28:03-01 gives two dates in a common year and three
    // in a leap year.
    const auto first =
        static_cast<std::int32_t>(dayOfYear(calendar, year, readDate(range[0], true, calendar)));
    const auto last =
        static_cast<std::int32_t>(dayOfYear(calendar, year, readDate(range[1], true, calendar)));
    const std::vector<std::int32_t> run =
        dayRange(option, part, first, last, range.size() == 3 ? range[2] : std::string_view{},
                 [&](std::int32_t day) { return dateText(dateOfDay(calendar, year, day)); });
    const std::vector<CalendarDate> runDates = datesOfDays(option, run, calendar, year);
    dates.insert(dates.end(), runDates.begin(), runDates.end());
    if (dates.size() > maximumAxisValues) refuse(option, "expected fewer dates");
  }
  return dates;
}

std::vector<CalendarDate> parseDays(std::string_view text, const ModelCalendar& calendar,
                                    std::int64_t year) {
  std::vector<std::int32_t> days;
  for (const std::vector<std::int32_t>& part : dayParts("--days", text, calendar, year))
    days.insert(days.end(), part.begin(), part.end());
  return datesOfDays("--days", days, calendar, year);
}

std::vector<DayRange> parseDayRanges(std::string_view text, const ModelCalendar& calendar) {
  std::vector<DayRange> ranges;
  for (const std::string_view part : split(text, ',')) {
    // A step is refused because only the two ends of a range are kept for the mean, and the days
    // skipped would be lost without notice.
    if (split(part, ':').size() > 2) {
      refuse("--days",
             "expected ranges A:B of days for a mean (the mean from the start of day "
             "A to the end of day B), got " +
                 quoted(part));
    }
    // `part` holds no comma, so dayParts returns exactly one list, and it has at least one day.
    // Its first and last days are A and B; a single day gives the same day for both.
    const std::vector<std::vector<std::int32_t>> days = dayParts("--days", part, calendar);
    ranges.push_back({days[0].front(), days[0].back()});
  }
  return ranges;
}

std::pair<CalendarDate, double> parseEquinox(std::string_view text, const ModelCalendar& calendar) {
  // Errors of this reader pass through as they are, unlike those of readDate. Only the date is
  // then checked against the calendar here, not the hour.
  const std::pair<CalendarDate, double> equinox = readEquinoxText(text);
  checkCalendarDate(equinox.first.month, equinox.first.day, RequestField::equinox, calendar);
  return equinox;
}

OrbitalElements parseOrbit(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, ',');
  const char* expected =
      "expected ECCENTRICITY,OBLIQUITY,PERIHELION (degrees; the longitude of perihelion from "
      "the moving vernal equinox, PMIP's \"longitude of perihelion - 180\"), for example "
      "0.018682,24.105,0.87, got ";
  double values[3] = {};
  if (parts.size() != 3) refuse("--orbit", expected + quoted(text));
  for (std::size_t k = 0; k < 3; ++k) {
    if (!readReal(parts[k], values[k])) refuse("--orbit", expected + quoted(text));
  }
  // readReal has made sure that the three numbers are finite; their ranges are not checked in this
  // function.
  return OrbitalElements(Eccentricity(values[0]), Obliquity(values[1]),
                         PerihelionLongitude(values[2]));
}

std::vector<LongitudeInterval> parseBetween(std::string_view text) {
  std::vector<LongitudeInterval> intervals;
  const std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() > maximumAxisValues) refuse("--between", "expected fewer intervals");
  for (const std::string_view part : parts) {
    const std::vector<std::string_view> ends = split(part, ':');
    LongitudeInterval interval;
    // The count is tested first, which keeps ends[1] within the list. The ends are stored as
    // written, neither ordered nor brought into 0 to 360, so 350:380 stays 350 to 380.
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

// `expected` is the start of the message, to which the text is added.
double parseReal(std::string_view option, std::string_view text, const char* expected) {
  double value = 0.0;
  if (!readReal(text, value)) refuse(option, std::string(expected) + ", got " + quoted(text));
  return value;
}

long long parseWholeNumber(std::string_view option, std::string_view text) {
  long long value = 0;
  // The digit test refuses the signs that readWhole would take. A number too large for long long
  // fails in readWhole and gets the same message.
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit) || !readWhole(text, value)) {
    refuse(option, "expected a whole number, got " + quoted(text));
  }
  return value;
}

Interpolation parseInterpolation(std::string_view text) {
  if (const std::optional<Interpolation> named = interpolationNamed(text)) return *named;
  refuse("--interpolation",
         "expected " + choicesText(interpolationNames()) + ", got " + quoted(text));
}

int parseDeflate(std::string_view text) {
  // The length is tested first, so text[0] exists when it is read. Exactly one digit is taken:
  // "10", "05" and "+5" are refused.
  if (text.size() != 1 || !isDigit(text[0])) {
    refuse("--deflate", "expected a level 0 to 9, got " + quoted(text));
  }
  return text[0] - '0';
}

}  // namespace insol::grid
