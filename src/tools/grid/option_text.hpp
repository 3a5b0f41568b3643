// The texts of insol-grid's options, read into values. Only the form of each text is checked here
// (and that a range stays within maximumAxisValues); what the values may be is the request's
// rule (insol/request.hpp). Each parser throws UsageError naming its option.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "insol/calendar.hpp"
#include "insol/epoch.hpp"
#include "insol/model_calendar.hpp"
#include "insol/orbit_table.hpp"
#include "insol/request.hpp"

namespace insol::grid {

/// Epochs in thousands of years: a list (`0,-6,-21`) or a range `FIRST:LAST[:STEP]` (a step of 1
/// by default) as parseNumbers reads them: `-21:0:0.01` is every ten years since 21 ka.
std::vector<Epoch> parseEpochs(std::string_view text);

/// Decimal numbers as a list (`65,45`) or a range `FIRST:LAST:STEP` (FIRST <= LAST, STEP > 0)
/// whose steps reach LAST, LAST itself included. Values must be finite. A range of plain decimals
/// (no exponent, at most 15 digits in its finest decimal place) is computed in whole units of
/// that place: each value is the double nearest its decimal, and the steps reach LAST exactly or
/// the range is refused; any other range is computed in doubles, and its steps must reach LAST
/// within a billionth of a step. `unit` names them in messages ("degrees").
std::vector<double> parseNumbers(std::string_view option, std::string_view text,
                                 const char* unit = "degrees",
                                 const char* examples = "65,45 or -90:90:5");

/// Local solar times: a list, or FIRST:LAST[:STEP] (one hour by default).
std::vector<double> parseHours(std::string_view text);

/// Calendar dates: a list of `MM-DD` and ranges `MM-DD:MM-DD[:DAYS]` (`06-21,12-21`,
/// `01-01:12-31`, `01-01:12-31:7`). The ends of a range must be dates of `calendar`, whose `year`
/// the range runs through (a leap year, 4, takes 29 February in).
std::vector<CalendarDate> parseDates(std::string_view text, const ModelCalendar& calendar = {},
                                     std::int64_t year = 1);

/// Days of `year` of `calendar` (1 to 365, 366 or 360), as a list and ranges `FIRST:LAST[:STEP]`
/// (`1:365`, `172,355`), as dates.
std::vector<CalendarDate> parseDays(std::string_view text, const ModelCalendar& calendar = {},
                                    std::int64_t year = 1);

/// Ranges of days `A:B[,C:D...]` (or single days) of a common year of `calendar`, for a mean.
std::vector<DayRange> parseDayRanges(std::string_view text, const ModelCalendar& calendar);

/// The vernal equinox of a model calendar: `MM-DD` or `MM-DDTHH:MM`, its date and hour.
std::pair<CalendarDate, double> parseEquinox(std::string_view text, const ModelCalendar& calendar);

/// Fixed orbital elements `ECCENTRICITY,OBLIQUITY,PERIHELION` (degrees).
OrbitalElements parseOrbit(std::string_view text);

/// `A:B[,C:D...]`: intervals of true longitude in degrees.
std::vector<LongitudeInterval> parseBetween(std::string_view text);

/// A decimal number (no second sign, no hexadecimal, finite), for `option`.
double parseReal(std::string_view option, std::string_view text, const char* expected);

/// A whole number, for --threads.
long long parseWholeNumber(std::string_view option, std::string_view text);

/// linear or cubic, for --interpolation.
Interpolation parseInterpolation(std::string_view text);

/// A deflate level 0 to 9.
int parseDeflate(std::string_view text);

}  // namespace insol::grid
