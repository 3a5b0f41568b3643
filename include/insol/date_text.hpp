// Calendar dates and equinoxes written as text: one reader for every front end.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <string_view>
#include <utility>

#include "insol/calendar.hpp"
#include "insol/error.hpp"

namespace insol {

/// The date written "MM-DD" (one or two digits each: "6-21" and "06-21" alike). Only the text is
/// read here; whether the calendar has that date is the request's to check. Throws RequestError
/// (`field`): "expected dates MM-DD (06-21), got 'TEXT'".
CalendarDate readDateText(std::string_view text, RequestField field);

/// The vernal equinox written "MM-DD", "MM-DDTHH:MM" or "MM-DDTHH" (hours 0 to 23, minutes 0 to
/// 59): the date and its time of day in hours (12:30 is 12.5). Throws RequestError (equinox):
/// "expected MM-DD, MM-DDTHH:MM or MM-DDTHH (03-20T12:00), got 'TEXT'".
std::pair<CalendarDate, double> readEquinoxText(std::string_view text);

}  // namespace insol

#endif  // C++17
