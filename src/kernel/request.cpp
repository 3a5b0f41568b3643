// The one validation of a request, and what follows from it.
#include "insol/request.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "common/name_table.hpp"
#include "common/vector_path.hpp"
#include "insol/instantaneous.hpp"

namespace insol {
namespace {

// Decides whether a request can be computed and works out the layout of its results. Grid's
// constructor runs the checks in a fixed order, from the enumerators, through the fields that may
// go together, to the values and last the epochs, and throws RequestError at the first broken
// rule. Only then does it derive the hour angles, the intervals and the place of 29 February, from
// which the methods of Grid count columns, fields and time steps without checking again. The calls
// of computePoints share the checks of settings, dates, whole numbers and threads.
[[noreturn]] void refuse(RequestField field, std::string reason) {
  throw RequestError(field, std::move(reason));
}

std::string text(double value) {
  return shortestText(value);
}

std::string quantityMark(Quantity quantity) {
  return std::string("{quantity=") + quantityName(quantity) + "}";
}

// An axis holds each value once, and at most maximumAxisValues of them.
template <typename Value, typename Name>
void checkAxis(RequestField field, std::vector<Value> values, Name name) {
  // The size is checked before the sort, so an oversized axis costs no sorting.
  if (values.size() > maximumAxisValues) {
    refuse(field, "expected at most " + std::to_string(maximumAxisValues) + " values, got " +
                      std::to_string(values.size()));
  }
  // `values` is a copy, so the caller's order survives. Sorting brings equal values together: 60,
  // 30, 60 becomes 30, 60, 60 and the message names 60. NaN must be refused before this point,
  // since it has no place in a sorted order.
  std::sort(values.begin(), values.end());
  const auto repeated = std::adjacent_find(values.begin(), values.end());
  if (repeated != values.end()) {
    refuse(field, "gives " + name(*repeated) + " twice: an axis holds each value once");
  }
}

// Finite values within [low, high], each once.
void checkValues(RequestField field, const std::vector<double>& values, double low, double high,
                 const char* what, const char* unit) {
  for (const double value : values) {
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    // Both bounds belong to the range, and an empty list passes.
    if (!(value >= low && value <= high)) {
      refuse(field, std::string("expected ") + what + " within " + text(low) + " to " + text(high) +
                        " " + unit + ", got " + text(value));
    }
  }
  checkAxis(field, values, [](double value) { return text(value); });
}

// The epochs, of an orbit that is given (checkSettings).
void checkEpochs(const Request& request) {
  const std::vector<Epoch>& epochs = request.epochs;
  if (epochs.empty()) refuse(RequestField::epochs, "expected at least one epoch");
  std::vector<double> kyr;
  kyr.reserve(epochs.size());
  for (const Epoch epoch : epochs) {
    const double value = epoch.kyr();
    // Comes before checkAxis, which sorts the values and needs them comparable.
    if (!std::isfinite(value)) refuse(RequestField::epochs, "expected finite epochs");
    kyr.push_back(value);
  }
  checkAxis(RequestField::epochs, kyr, [](double value) { return text(value) + " kyr"; });
  // The series may be asked to go beyond their range; nothing else may. Where their bounds do
  // not show that every epoch's elements are those of an orbit (a coefficient file of other
  // numbers), each epoch's are taken, and the first that are not refused, before any work.
  if (const CoefficientTables* series = request.orbit.series()) {
    // The greatest distance from epoch zero, on either side: epochs of -100 and 50 kyr give
    // 100,000 years. One bound then serves for all the epochs.
    double mostYears = 0.0;
    for (const Epoch epoch : epochs) {
      // The call to at is made for its exception, whose message knows the range; the elements are
      // dropped.
      if (!request.orbit.covers(epoch) && !request.allowOutsideRange) {
        (void)request.orbit.at(epoch);  // throws, with the range
      }
      mostYears = std::max(mostYears, std::fabs(epoch.years()));
    }
    // The range has been dealt with above, so `allowed` here leaves only the elements themselves
    // to be judged. When the bounds suffice, this loop and its cost are skipped.
    if (!seriesGiveOrbits(*series, mostYears)) {
      for (const Epoch epoch : epochs)
        (void)request.orbit.at(epoch, OutsideRange::allowed);
    }
    return;
  }
  // A table's elements are taken at every epoch (a search and a few operations each), so that
  // one outside it, or where a spline overshoots, is refused before any work is done.
  for (const Epoch epoch : epochs)
    (void)request.orbit.at(epoch);
}

void checkDates(const std::vector<CalendarDate>& dates, const ModelCalendar& calendar,
                bool calendarAxis) {
  std::vector<std::int64_t> days;
  days.reserve(dates.size());
  for (const CalendarDate& date : dates) {
    // A Gregorian calendar time axis holds 29 February in the leap years only.
    const bool leapDay = date.month == 2 && date.day == 29 &&
                         calendar.kind == CalendarKind::gregorian && calendarAxis;
    if (!leapDay) checkCalendarDate(date.month, date.day, RequestField::dates, calendar);
    // Month and day in one number, so that checkAxis can compare dates: 5 March is 305. Days stay
    // below 100, so no two dates share a number, and the message below splits it again with / and
    // %.
    days.push_back(std::int64_t{100} * date.month + date.day);
  }
  checkAxis(RequestField::dates, days, [](std::int64_t day) {
    return dateText({static_cast<std::int32_t>(day / 100), static_cast<std::int32_t>(day % 100)});
  });
}

void checkBetween(const std::vector<LongitudeInterval>& intervals) {
  // Reached only with {intervals=between}; for other intervals checkOptionsOfQuantity refuses a
  // list that is not empty.
  if (intervals.empty()) refuse(RequestField::between, "expected at least one interval");
  std::vector<std::pair<double, double>> ends;
  for (const LongitudeInterval& interval : intervals) {
    const std::string written = text(interval.start) + ":" + text(interval.end);
    // The ends need not lie within 0 to 360, only their distance is limited: 350:370 passes across
    // the equinox and 0:360 is a whole year, while 30:30 and 0:361 are refused.
    if (!std::isfinite(interval.start) || !std::isfinite(interval.end) ||
        !(interval.end > interval.start) || interval.end - interval.start > fullTurn) {
      refuse(RequestField::between,
             "expected intervals A:B of true longitude with A < B <= "
             "A + 360 (at most a year), got " +
                 written);
    }
    // Both ends make the identity, so 0:30 and 0:60 may stand together; intervals may overlap.
    ends.emplace_back(interval.start, interval.end);
  }
  checkAxis(RequestField::between, ends, [](const std::pair<double, double>& interval) {
    return text(interval.first) + ":" + text(interval.second);
  });
}

// The latitudes and the days of the year (longitudes or dates) that each quantity takes.
void checkAxesOfQuantity(const Request& request) {
  const Quantity quantity = request.quantity;
  const bool elements = quantity == Quantity::elements;
  const bool overDays = quantity == Quantity::daily || quantity == Quantity::instantaneous;
  const bool byDate = !request.dates.empty();
  const bool byLongitude = !request.longitudes.empty();
  // The field that the refusals name: the dates when there are any, else the longitudes.
  const RequestField dayField = byDate ? RequestField::dates : RequestField::longitudes;
  if (elements) {
    if (!request.latitudes.empty()) {
      refuse(RequestField::latitudes,
             "not used with " + quantityMark(quantity) + ", which gives one row per epoch");
    }
    if (byDate || byLongitude) {
      refuse(dayField,
             "not used with " + quantityMark(quantity) + ", which gives one row per epoch");
    }
  } else if (request.latitudes.empty()) {
    refuse(RequestField::latitudes, "expected latitudes (for example {latitudes=65})");
  }
  if (overDays && !byDate && !byLongitude) {
    refuse(RequestField::longitudes,
           "expected {longitudes} (for example {longitudes=90}) or {dates}, the days of the "
           "values");
  }
  // Quantities over days are the ones that get here with both lists in a valid use of either; from
  // here on at most one of the two lists holds values, which Grid::days relies on.
  if (byDate && byLongitude) {
    refuse(RequestField::dates, "expected either {longitudes} or {dates}, not both");
  }
  // What remains besides the elements, refused above, is annual, mean, caloric and threshold.
  if (!overDays && !elements && (byDate || byLongitude)) {
    refuse(dayField, "not used with " + quantityMark(quantity) + ", which takes the whole year");
  }
  if (request.wrapTrueLongitude && (!byDate || !overDays)) {
    refuse(RequestField::wrapTrueLongitude,
           "applies to the true longitudes of {dates} of the daily or instantaneous insolation");
  }
}

// An enumerator that names none of its kind: a C++ caller's cast from a number.
template <typename Enum>
void checkEnumerator(RequestField field, Enum value, Enum last, const char* kind) {
  // Assumes that the enumerators run from 0 to `last` without gaps. An enumerator added after
  // `last` is refused until the callers pass the new one.
  const auto number = static_cast<long long>(value);
  if (number < 0 || number > static_cast<long long>(last)) {
    refuse(field, std::string("expected an enumerator of insol::") + kind + ", got the number " +
                      std::to_string(number));
  }
}

void checkEnumerators(const Request& request) {
  // These run first in Grid's constructor because the later checks and switches take the values to
  // be enumerators.
  checkEnumerator(RequestField::quantity, request.quantity, Quantity::elements, "Quantity");
  checkEnumerator(RequestField::intervals, request.intervals, Intervals::days, "Intervals");
  checkEnumerator(RequestField::timeAxis, request.timeAxis, TimeAxis::calendar, "TimeAxis");
}

}  // namespace

const char* fastModePath() {
  // The same choice of path that PointTables passes to orbitsAt, so the name reported is that of
  // the code that runs.
  return vectorPathName(widestVectorPath());
}

// `years` is how many consecutive model years the calendar must hold: one per epoch for a Grid, 1
// for computePoints. The solar constant is checked only where the quantity uses it, so an unused
// one cannot cause a refusal.
void checkSettings(const ComputationSettings& settings, std::size_t years,
                   bool takesSolarConstant) {
  if (settings.orbit.kind() == OrbitSource::Kind::none) {
    refuse(RequestField::orbit,
           "expected a source of orbital elements: the series of a coefficient file, an orbit "
           "table or fixed elements");
  }
  if (takesSolarConstant) checkSolarConstant(settings.solarConstant);
  checkModelCalendar(settings.calendar, years);
}

void checkModelCalendar(const ModelCalendar& calendar, std::size_t years) {
  checkEnumerator(RequestField::calendar, calendar.kind, CalendarKind::gregorian, "CalendarKind");
  // A default calendar carries the date rule's equinox; any difference from it counts as an
  // equinox of the caller's own.
  const ModelCalendar standard;
  // The hour is compared as !(a == b), so NaN counts as different and goes on to the range check
  // below, which refuses it.
  const bool ownEquinox = calendar.equinox.month != standard.equinox.month ||
                          calendar.equinox.day != standard.equinox.day ||
                          !(calendar.equinoxHour == standard.equinoxHour);
  if (ownEquinox && calendar.kind == CalendarKind::noleap) {
    refuse(RequestField::equinox,
           "the noleap calendar keeps the date rule's equinox, the start of 21 March; "
           "{calendar=360_day} and {calendar=proleptic_gregorian} take another");
  }
  if (ownEquinox) {
    checkCalendarDate(calendar.equinox.month, calendar.equinox.day, RequestField::equinox,
                      calendar);
    // 24 is excluded because it is hour 0 of the next day.
    if (!(calendar.equinoxHour >= 0.0 && calendar.equinoxHour < 24.0)) {
      refuse(RequestField::equinox,
             "expected a time of day from 0 to below 24 hours, got " + text(calendar.equinoxHour));
    }
  }
  // Computed in double so that a huge number of years cannot overflow an integer. First year 2000
  // with 10 epochs gives 2000 + 10 - 1 = 2009; no epochs count as one year.
  const auto last = static_cast<double>(calendar.firstYear) +
                    static_cast<double>(std::max<std::size_t>(years, 1)) - 1.0;
  if (calendar.firstYear < 1 || last > static_cast<double>(lastModelYear)) {
    refuse(RequestField::firstYear, "expected model years from 1 to " +
                                        std::to_string(lastModelYear) + " (one per epoch), got " +
                                        std::to_string(calendar.firstYear) + " to " + text(last));
  }
}

namespace {

// What each time axis, the longitude-latitude field and UTC hours take.
void checkTimeAndLongitudes(const Request& request) {
  const Quantity quantity = request.quantity;
  const bool overDays = quantity == Quantity::daily || quantity == Quantity::instantaneous;
  const bool byDate = !request.dates.empty();
  const bool calendarIntervals =
      request.intervals == Intervals::calendarMonths || request.intervals == Intervals::days;
  const bool calendarAxis = request.timeAxis == TimeAxis::calendar;
  // Two forms pass: dates of a quantity over days, and a mean over calendar months or day ranges.
  if (calendarAxis && !(overDays && byDate) && !(quantity == Quantity::mean && calendarIntervals)) {
    refuse(RequestField::timeAxis,
           "a calendar time axis takes {dates} of the daily or instantaneous insolation, or "
           "{intervals=calendarMonths} or {intervals=days} of a mean: its steps are instants of "
           "each epoch's year");
  }
  const bool perEpoch = quantity == Quantity::annual || quantity == Quantity::caloric ||
                        quantity == Quantity::threshold;
  // Quantities with one value per epoch take longitudes on either time axis that the check above
  // lets through; the others need a calendar axis.
  if (!request.gridLongitudes.empty() && !calendarAxis && !perEpoch) {
    refuse(RequestField::gridLongitudes,
           "applies to fields over time and latitude: those of a calendar time axis "
           "({timeAxis=calendar}), or one value per epoch ({quantity=annual}, caloric, "
           "threshold)");
  }
  if (!request.utcHours.empty()) {
    if (quantity != Quantity::instantaneous) {
      refuse(RequestField::utcHours, "applies to " + quantityMark(Quantity::instantaneous));
    }
    // Dates are not tested here: for the instantaneous insolation the check of the time axis above
    // has already required them.
    if (request.gridLongitudes.empty() || !calendarAxis) {
      refuse(RequestField::utcHours,
             "gives the instants of a longitude-latitude field: it takes {gridLongitudes} and "
             "a calendar time axis ({timeAxis=calendar}) of {dates}");
    }
  }
  if (request.cosZenith && quantity != Quantity::daily) {
    refuse(RequestField::cosZenith, "applies to " + quantityMark(Quantity::daily));
  }
}

// Geographic longitudes: increasing, less than a turn from the first to the last.
void checkGridLongitudes(const std::vector<double>& longitudes) {
  checkValues(RequestField::gridLongitudes, longitudes, -halfTurn, fullTurn, "longitudes",
              "degrees east");
  for (std::size_t i = 1; i < longitudes.size(); ++i) {
    // checkValues has refused repeated values, but not a list that runs backwards.
    if (!(longitudes[i] > longitudes[i - 1])) {
      refuse(RequestField::gridLongitudes,
             "expected longitudes in increasing order for the file's longitude coordinate");
    }
  }
  // Exactly one turn is refused as well, since its two ends are the same meridian: -180 to 180
  // fails, 0 to 359 passes.
  if (!longitudes.empty() && !(longitudes.back() - longitudes.front() < fullTurn)) {
    refuse(RequestField::gridLongitudes,
           "expected less than a turn from the first longitude to the last, so that each place "
           "comes once");
  }
}

void checkDayRanges(const std::vector<DayRange>& ranges, const ModelCalendar& calendar) {
  if (ranges.empty()) refuse(RequestField::dayRanges, "expected at least one range of days");
  const std::int32_t days = yearLength(calendar, 1);  // every year has at least these
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (const DayRange& range : ranges) {
    // Both ends are included, so 1:1 is one day. A range cannot run over the end of the year, as
    // last must not be below first.
    if (range.first < 1 || range.last < range.first || range.last > days) {
      refuse(RequestField::dayRanges,
             "expected days A:B of the year with 1 <= A <= B <= " + std::to_string(days) +
                 ", got " + std::to_string(range.first) + ":" + std::to_string(range.last));
    }
    // Only identical ranges are refused; 1:31 and 1:59 may stand together.
    ends.emplace_back(range.first, range.last);
  }
  checkAxis(RequestField::dayRanges, ends, [](const std::pair<std::int32_t, std::int32_t>& range) {
    return std::to_string(range.first) + ":" + std::to_string(range.second);
  });
}

// The intervals of a mean, the threshold and the hours of the day: each for its quantity only.
void checkOptionsOfQuantity(const Request& request) {
  const Quantity quantity = request.quantity;
  const bool mean = quantity == Quantity::mean;
  // Only a mean needs intervals; the next checks refuse intervals, and the lists that belong to
  // them, wherever they would go unused.
  if (mean && request.intervals == Intervals::none) {
    refuse(RequestField::intervals, "expected one of them for " + quantityMark(quantity));
  }
  if (!mean && request.intervals != Intervals::none) {
    refuse(RequestField::intervals, "applies to " + quantityMark(Quantity::mean));
  }
  // The opposite case, {intervals=between} with an empty list, is left to checkBetween, and
  // likewise that of the day ranges to checkDayRanges.
  if (request.intervals != Intervals::between && !request.between.empty()) {
    refuse(RequestField::between,
           "applies to " + quantityMark(Quantity::mean) + " over " + "{intervals=between}");
  }
  if (request.intervals != Intervals::days && !request.dayRanges.empty()) {
    refuse(RequestField::dayRanges,
           "applies to " + quantityMark(Quantity::mean) + " over " + "{intervals=days}");
  }
  if (request.threshold && quantity != Quantity::threshold) {
    refuse(RequestField::threshold, "applies to " + quantityMark(Quantity::threshold));
  }
  const bool instantaneous = quantity == Quantity::instantaneous;
  const bool times = !request.solarTimes.empty();
  const bool angles = !request.hourAngles.empty();
  const bool utc = !request.utcHours.empty();
  // Together with the checks below, this leaves an instantaneous request with exactly one of the
  // three lists of hours. Grid's constructor depends on that when it derives one list from
  // another.
  if (instantaneous && !times && !angles && !utc) {
    refuse(RequestField::solarTimes,
           "expected {solarTimes} (local solar times), {hourAngles} or "
           "{utcHours} for " +
               quantityMark(quantity));
  }
  if (utc && (times || angles)) {
    refuse(RequestField::utcHours,
           "expected one of {solarTimes}, {hourAngles} and {utcHours}, not several");
  }
  if (!instantaneous && (times || angles)) {
    // With both lists given, the solar times are named first.
    refuse(times ? RequestField::solarTimes : RequestField::hourAngles,
           "applies to " + quantityMark(Quantity::instantaneous));
  }
  if (times && angles) {
    refuse(RequestField::hourAngles, "expected either {solarTimes} or {hourAngles}, not both");
  }
}

void checkValuesOfFields(const Request& request) {
  checkValues(RequestField::latitudes, request.latitudes, -quarterTurn, quarterTurn, "latitudes",
              "degrees");
  // Both 0 and 360 are accepted, and as different numbers they may stand in one axis.
  checkValues(RequestField::longitudes, request.longitudes, 0.0, fullTurn, "true longitudes",
              "degrees");
  checkDates(request.dates, request.calendar, request.timeAxis == TimeAxis::calendar);
  checkValues(RequestField::solarTimes, request.solarTimes, 0.0, 24.0, "local solar times",
              "hours");
  checkValues(RequestField::utcHours, request.utcHours, 0.0, 24.0, "UTC hours", "hours");
  checkGridLongitudes(request.gridLongitudes);
  // Checked only when in use, because checkDayRanges refuses an empty list; the same holds for
  // `between`.
  if (request.intervals == Intervals::days) checkDayRanges(request.dayRanges, request.calendar);
  checkValues(RequestField::hourAngles, request.hourAngles, -halfTurn, halfTurn, "hour angles",
              "degrees");
  if (request.intervals == Intervals::between) checkBetween(request.between);
  // A threshold that is not given passes.
  if (request.threshold && !std::isfinite(*request.threshold)) {
    refuse(RequestField::threshold,
           "expected a finite number of W/m2, got " + text(*request.threshold));
  }
  // At most one of the two lists holds values, so the greater size is the size of the one given.
  // The same goes for the hours below.
  const double days =
      static_cast<double>(std::max(request.longitudes.size(), request.dates.size()));
  const double hours = static_cast<double>(
      std::max({request.solarTimes.size(), request.hourAngles.size(), request.utcHours.size()}));
  // Longitudes multiply the count only at UTC hours, where the Sun's hour angle differs from place
  // to place.
  const double places =
      request.utcHours.empty()
          ? 1.0
          : static_cast<double>(std::max<std::size_t>(1, request.gridLongitudes.size()));
  // The product is taken in double, where it cannot wrap around: 365 dates, 24 UTC hours and 360
  // longitudes make 3,153,600. Without hours the product is 0 and passes.
  if (days * hours * places > static_cast<double>(maximumAxisValues)) {
    refuse(!request.utcHours.empty()    ? RequestField::utcHours
           : request.solarTimes.empty() ? RequestField::hourAngles
                                        : RequestField::solarTimes,
           "expected at most " + std::to_string(maximumAxisValues) +
               " true longitudes or dates times hours (times longitudes, at UTC hours)");
  }
}

// Intervals of `width` degrees from the vernal equinox around the year.
std::vector<LongitudeInterval> equalIntervals(double width) {
  std::vector<LongitudeInterval> intervals;
  // Widths of 30 and 90 give 12 and 4 intervals. Their multiples are exact in double, so the loop
  // stops exactly at 360 with no sliver left over.
  for (double start = 0.0; start < fullTurn; start += width)
    intervals.push_back({start, start + width});
  return intervals;
}

// Used in both directions, from value to name and back, and for the list of choices; a new
// quantity needs a row here and a larger count.
constexpr NameTable<Quantity, 7> quantityNameTable{{
    {Quantity::daily, "daily"},
    {Quantity::annual, "annual"},
    {Quantity::mean, "mean"},
    {Quantity::caloric, "caloric"},
    {Quantity::threshold, "threshold"},
    {Quantity::instantaneous, "instantaneous"},
    {Quantity::elements, "elements"},
}};

constexpr NameTable<TimeAxis, 2> timeAxisNameTable{{
    {TimeAxis::epoch, "epoch"},
    {TimeAxis::calendar, "calendar"},
}};

// Only the two kinds of months have a name here; the other intervals are not reachable through
// monthsNamed.
constexpr NameTable<Intervals, 2> monthsNameTable{{
    {Intervals::calendarMonths, "calendar"},
    {Intervals::celestialMonths, "celestial"},
}};

}  // namespace

const char* quantityName(Quantity quantity) noexcept {
  return nameIn(quantityNameTable, quantity, "daily");
}

std::optional<Quantity> quantityNamed(std::string_view name) noexcept {
  return valueNamed(quantityNameTable, name);
}

const std::vector<std::string_view>& quantityNames() {
  // Built at the first call and kept for the life of the program, so the reference returned stays
  // valid; the language makes that first call thread-safe.
  static const std::vector<std::string_view> names = namesOf(quantityNameTable);
  return names;
}

std::string choicesText(const std::vector<std::string_view>& names, std::string_view quote) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names a, b, c with the quote ' give 'a', 'b' or 'c'. A single name gets no separator
    // and an empty list gives an empty text.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += std::string(quote) + std::string(names[i]) + std::string(quote);
  }
  return text;
}

const char* timeAxisName(TimeAxis axis) noexcept {
  return nameIn(timeAxisNameTable, axis, "epoch");
}

std::optional<TimeAxis> timeAxisNamed(std::string_view name) noexcept {
  return valueNamed(timeAxisNameTable, name);
}

const std::vector<std::string_view>& timeAxisNames() {
  static const std::vector<std::string_view> names = namesOf(timeAxisNameTable);
  return names;
}

std::optional<Intervals> monthsNamed(std::string_view name) noexcept {
  return valueNamed(monthsNameTable, name);
}

const std::vector<std::string_view>& monthsNames() {
  static const std::vector<std::string_view> names = namesOf(monthsNameTable);
  return names;
}

void checkCalendarDate(std::int64_t month, std::int64_t day, RequestField field,
                       const ModelCalendar& calendar) {
  const bool day360 = calendar.kind == CalendarKind::day360;
  // 29 February gets its own message, as the date most likely to be tried. The 360-day calendar
  // has it every year and goes on to the general check. checkDates skips this function for the
  // leap day of a Gregorian calendar axis.
  if (month == 2 && day == 29 && !day360) {
    refuse(field, calendar.kind == CalendarKind::gregorian
                      ? "02-29 is not a date of every year: proleptic_gregorian has it in leap "
                        "years only, which a calendar time axis ({timeAxis=calendar}) follows "
                        "(otherwise give 02-28 or 03-01)"
                      : "02-29 is not a date here: the calendar has 365 days, February 28 (give "
                        "02-28 or 03-01)");
  }
  // The order matters: the month is tested before its cast to 32 bits, and the day is clamped
  // before its own. Without the clamp, day 4294967297 would wrap to 1 and look valid; clamped it
  // becomes 99. The last tests look at the day as given.
  const bool valid =
      month >= 1 && month <= 12 &&
      isDateOfEveryYear(calendar,
                        {static_cast<std::int32_t>(month),
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(day, 0, 99))}) &&
      day >= 1 && day <= 31;
  if (!valid) {
    refuse(field, std::string("expected dates of the ") +
                      (day360 ? "360_day calendar (months of 30 days)" : "365-day calendar") +
                      ", got month " + std::to_string(month) + ", day " + std::to_string(day));
  }
}

std::int32_t wholeNumberOf(double value, RequestField field) {
  // NaN fails the first comparison, as it equals nothing. An infinity equals its own truncation
  // and is caught by the limit, which also keeps the cast below within 32 bits.
  if (!(std::trunc(value) == value) || std::fabs(value) > 2147483647.0) {
    refuse(field, "expected whole numbers, got " + text(value));
  }
  return static_cast<std::int32_t>(value);
}

// Takes the number as text, so a caller can show what was written even where it is no number that
// fits.
void refuseThreadCount(std::string_view given) {
  refuse(RequestField::threads, "expected 0 (one per core) or 1 to " +
                                    std::to_string(maximumThreads) + " threads, got " +
                                    std::string(given));
}

unsigned usableCores() {
#if defined(__linux__)
  // The cores this thread may run on (taskset, a container's cpuset), which can be fewer than
  // the machine's: threads beyond them only wait for each other.
  cpu_set_t cores;
  // The 0 means the calling thread. The call can fail, for instance where the machine has more
  // processors than cpu_set_t holds; the count of the hardware is then used.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return std::max(1u, static_cast<unsigned>(CPU_COUNT(&cores)));
  }
#endif
  // hardware_concurrency may return 0 when it cannot tell, hence the least value of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned computingThreads(long long requested) {
  // Compared in the wide type before the cast to unsigned, so a negative or huge request is
  // refused and not wrapped.
  if (requested < 0 || requested > static_cast<long long>(maximumThreads)) {
    refuseThreadCount(std::to_string(requested));
  }
  if (requested == 0) {
    // The automatic count is cut to maximumThreads, while a number asked for explicitly is used as
    // it is, even above the number of cores.
    return std::clamp(usableCores(), 1u, maximumThreads);
  }
  return static_cast<unsigned>(requested);
}

Grid::Grid(Request request) : request_(std::move(request)) {
  checkEnumerators(request_);
  checkAxesOfQuantity(request_);
  checkOptionsOfQuantity(request_);
  checkTimeAndLongitudes(request_);
  // Before the values, since dates and day ranges are checked against the calendar, and before the
  // epochs, which need an orbit. The request itself serves as the settings.
  checkSettings(request_, request_.epochs.size());
  checkValuesOfFields(request_);
  checkEpochs(request_);
  hourAngles_ = request_.hourAngles;
  solarTimes_ = request_.solarTimes;
  // From here both lists have the same length and order, entry i of each being the same moment.
  // hourAngles_ is still empty when solar times were given, as the checks allow only one of the
  // lists.
  if (!solarTimes_.empty()) {
    for (const double hours : solarTimes_)
      hourAngles_.push_back(HourAngle::atSolarTime(hours).degrees());
  } else {
    // The Sun moves 15 degrees an hour and stands at angle 0 at noon: -180 gives 0 h, 45 gives 15
    // h and 180 gives 24 h. With neither list given, both stay empty.
    for (const double angle : hourAngles_)
      solarTimes_.push_back(12.0 + angle / 15.0);
  }
  switch (request_.intervals) {
    case Intervals::celestialMonths:
      intervals_ = equalIntervals(30.0);
      break;
    case Intervals::seasons:
      intervals_ = equalIntervals(quarterTurn);
      break;
    case Intervals::between:
      intervals_ = request_.between;
      break;
    // These have no bounds in longitude common to all epochs, so intervals_ stays empty and
    // columns counts them in another way.
    case Intervals::calendarMonths:
    case Intervals::days:
    case Intervals::none:
      break;
  }
  // The place of 29 February among the dates, at most one since dates are distinct. It is set only
  // here, so elsewhere a leapDay_ with a value also means a Gregorian calendar axis.
  if (calendarAxis() && request_.calendar.kind == CalendarKind::gregorian) {
    for (std::size_t d = 0; d < request_.dates.size(); ++d) {
      if (request_.dates[d].month == 2 && request_.dates[d].day == 29) leapDay_ = d;
    }
  }
}

std::size_t Grid::instantsPerDate() const noexcept {
  if (request_.quantity != Quantity::instantaneous) return 1;
  // The steps that one date takes on a calendar axis; longitudes are columns of a step and not
  // steps.
  return longitudesComputed() ? request_.utcHours.size() : hourAngles_.size();
}

std::size_t Grid::timeSteps(std::size_t index) const noexcept {
  if (!calendarAxis()) return 1;
  // In a common year the epoch has no steps for 29 February. With 12 instants, 4 of them on each
  // date, a leap year has 12 steps and a common year 8.
  const bool common = leapDay_ && !isGregorianLeapYear(modelYear(index));
  return instants() - (common ? instantsPerDate() : 0);
}

std::size_t Grid::firstTimeStep(std::size_t index) const noexcept {
  if (!calendarAxis()) return index;
  // As if each earlier epoch had all its instants; the steps missing in common years are taken off
  // below.
  std::size_t steps = index * instants();
  if (leapDay_) {
    // The common years among the model years before this epoch's: their days beyond 365 each.
    const auto leaps = static_cast<std::size_t>(
        daysBeforeYear(request_.calendar, modelYear(index)) - 365.0 * static_cast<double>(index));
    // With first year 2000 and index 5, the years 2000 to 2004 have 1827 days, 2 more than 5 *
    // 365, so 2 are leap years and 3 * instantsPerDate() steps are taken off.
    steps -= (index - leaps) * instantsPerDate();
  }
  return steps;
}

std::optional<std::size_t> Grid::timeStep(std::size_t index, std::size_t instant) const noexcept {
  const std::size_t first = firstTimeStep(index);
  // Without a leap day among the dates, or in a leap year, no instant is missing and the steps
  // follow one another directly.
  if (!leapDay_ || isGregorianLeapYear(modelYear(index))) return first + instant;
  const std::size_t perDate = instantsPerDate();
  // Instants run date by date, the hours within each date, so the quotient is the index of the
  // date.
  const std::size_t date = instant / perDate;
  if (date == *leapDay_) return std::nullopt;
  // Dates after the missing one move up by one date's steps. With 4 instants a date and 29
  // February at index 1, instant 9 falls on date 2 and becomes step first + 5, while instant 5 has
  // none.
  return first + instant - (date > *leapDay_ ? perDate : 0);
}

bool Grid::overDays() const noexcept {
  return request_.quantity == Quantity::daily || request_.quantity == Quantity::instantaneous;
}

std::size_t Grid::days() const noexcept {
  return byDate() ? request_.dates.size() : request_.longitudes.size();
}

std::size_t Grid::columns() const noexcept {
  switch (request_.quantity) {
    case Quantity::daily:
      return days();
    case Quantity::instantaneous:
      // At UTC hours each longitude has its own Sun and so its own column. An hour angle holds for
      // any longitude, so longitudes add no columns there.
      return longitudesComputed()
                 ? days() * request_.utcHours.size() * request_.gridLongitudes.size()
                 : days() * hourAngles_.size();
    case Quantity::mean:
      return request_.intervals == Intervals::calendarMonths ? 12
             : request_.intervals == Intervals::days         ? request_.dayRanges.size()
                                                             : intervals_.size();
    // Elements do not depend on latitude and have no columns; fields gives 0 for them too.
    case Quantity::elements:
      return 0;
    case Quantity::annual:
    case Quantity::caloric:
    case Quantity::threshold:
      break;
  }
  return 1;
}

// These counts must match the fieldCount of quantityInfo, which describes the same fields in the
// same cases.
std::size_t Grid::fields() const noexcept {
  switch (request_.quantity) {
    case Quantity::daily:
      return request_.cosZenith ? 3 : 2;
    case Quantity::instantaneous:
      return longitudesComputed() ? 3 : 2;
    case Quantity::threshold:
      return 2;
    case Quantity::caloric:
      return 3;
    case Quantity::elements:
      return 0;
    case Quantity::annual:
    case Quantity::mean:
      break;
  }
  return 1;
}

double Grid::writtenTrueLongitude(double trueLongitude) const noexcept {
  // Changes only how the longitude is written: -80 becomes 280. Values of 0 or more stay as they
  // are, those above 360 included.
  if (request_.wrapTrueLongitude && trueLongitude < 0.0) return trueLongitude + fullTurn;
  return trueLongitude;
}

}  // namespace insol
