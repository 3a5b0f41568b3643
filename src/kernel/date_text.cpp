// The one reader of dates and equinoxes written as text.
#include "insol/date_text.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/message_text.hpp"

namespace insol {
namespace {

// One or two decimal digits, as a number.
bool readTwoDigits(std::string_view text, std::int32_t& value) {
  // The length is checked first because all_of accepts an empty text; two digits at most also keep
  // the value within 99.
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  value = 0;
  for (const char c : text)
    value = 10 * value + (c - '0');
  return true;
}

}  // namespace

// Only the form is checked, not the calendar: 13-45 comes back as month 13, day 45. A second dash
// falls into the day's text and is refused there.
CalendarDate readDateText(std::string_view text, RequestField field) {
  const std::size_t dash = text.find('-');
  CalendarDate date;
  if (dash == std::string_view::npos || !readTwoDigits(text.substr(0, dash), date.month) ||
      !readTwoDigits(text.substr(dash + 1), date.day)) {
    throw RequestError(field, "expected dates MM-DD (06-21), got " + quotedForMessage(text));
  }
  return date;
}

std::pair<CalendarDate, double> readEquinoxText(std::string_view text) {
  const std::size_t at = text.find('T');
  const auto refused = [&] {
    return RequestError(
        RequestField::equinox,
        "expected MM-DD, MM-DDTHH:MM or MM-DDTHH (03-20T12:00), got " + quotedForMessage(text));
  };
  CalendarDate date;
  // The date's own refusal is replaced, so that the message quotes the whole text and lists the
  // forms with a time.
  try {
    date = readDateText(text.substr(0, at), RequestField::equinox);
  } catch (const RequestError&) {
    throw refused();
  }
  if (at == std::string_view::npos) return {date, 0.0};
  // HH:MM, or HH alone for the whole hour.
  const std::string_view clock = text.substr(at + 1);
  const std::size_t colon = clock.find(':');
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  // Without a colon the whole clock is the hour and the minute stays 0; "12:" is refused for its
  // empty minutes.
  if (!readTwoDigits(clock.substr(0, colon), hour) ||
      (colon != std::string_view::npos && !readTwoDigits(clock.substr(colon + 1), minute)) ||
      hour > 23 || minute > 59) {
    throw refused();
  }
  // Hours as a decimal: 18:45 gives 18.75.
  return {date, hour + minute / 60.0};
}

}  // namespace insol
