// The texts of insol-grid's options, read into values. Only the form of each text is checked here
// (and that a range stays within maximumAxisValues); what the values may be is the request's
// rule (insol/request.hpp). Each parser throws UsageError naming its option.
#pragma once

#include <string_view>
#include <vector>

#include "insol/calendar.hpp"
#include "insol/epoch.hpp"
#include "insol/orbit_table.hpp"
#include "insol/request.hpp"

namespace insol::grid {

/// `FIRST:LAST[:STEP]` in whole thousands of years, FIRST <= LAST, STEP > 0 (default 1), whose
/// steps reach LAST; a single whole number is one epoch. Within the 32-bit range.
std::vector<Epoch> parseEpochs(std::string_view text);

/// Decimal numbers as a list (`65,45`) or a range `FIRST:LAST:STEP` (FIRST <= LAST, STEP > 0)
/// whose steps reach LAST within a billionth of a step, LAST itself included. Values must be
/// finite. `unit` names them in messages ("degrees").
std::vector<double> parseNumbers(std::string_view option, std::string_view text,
                                 const char* unit = "degrees");

/// Local solar times: a list, or FIRST:LAST[:STEP] (one hour by default).
std::vector<double> parseHours(std::string_view text);

/// Calendar dates of the 365-day calendar: a list of `MM-DD` and ranges `MM-DD:MM-DD[:DAYS]`
/// (`06-21,12-21`, `01-01:12-31`, `01-01:12-31:7`). The ends of a range must be dates.
std::vector<CalendarDate> parseDates(std::string_view text);

/// Days of the 365-day year, 1 to 365, as a list and ranges `FIRST:LAST[:STEP]` (`1:365`,
/// `172,355`), as dates.
std::vector<CalendarDate> parseDays(std::string_view text);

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
