// The one reader of dates and equinoxes written as text, which insol-grid and Python both call.
#include "insol/date_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace insol {
namespace {

// Holds readEquinoxText and readDateText to the texts they accept and those they refuse. An
// equinox is a month and a day with an optional time, returned as decimal hours. Its refusal is a
// RequestError with the equinox field and a reason that quotes the text, compared word for word,
// while readDateText is handed its field by the caller.
TEST(DateText, ReadsDatesAndEquinoxesAndRefusesAnythingElse) {
  const struct {
    const char* text;
    CalendarDate date;
    double hours;
  } read[] = {{"03-20", {3, 20}, 0.0},
              {"3-20T12", {3, 20}, 12.0},
              {"03-20T12:30", {3, 20}, 12.5},
              {"12-31T23:59", {12, 31}, 23.0 + 59.0 / 60.0}};
  for (const auto& row : read) {
    const auto [date, hours] = readEquinoxText(row.text);
    EXPECT_EQ(row.date.month, date.month) << row.text;
    EXPECT_EQ(row.date.day, date.day) << row.text;
    // Compared exactly, with no tolerance: 23:59 must give the very double of 23.0 + 59.0 / 60.0.
    EXPECT_EQ(row.hours, hours) << row.text;
  }
  // 12:75 is refused with the rest; Python showed the fault (13:15).
  for (const char* text : {"03-20T12:75", "03-20T24:00", "03-20T", "03-20T1:2:3", "0320",
                           "03-20 12:00", "+3-20", "003-20"}) {
    try {
      (void)readEquinoxText(text);
      // Reached only when a text is accepted without a throw.
      ADD_FAILURE() << text;
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::equinox, error.field()) << text;
      EXPECT_EQ(
          "expected MM-DD, MM-DDTHH:MM or MM-DDTHH (03-20T12:00), got '" + std::string(text) + "'",
          error.reason());
    }
  }
  EXPECT_EQ(6, readDateText("06-21", RequestField::dates).month);
  EXPECT_EQ(21, readDateText("6-21", RequestField::dates).day);
  for (const char* text : {"06-2x", "6/21", "06-21-01", "-06-21", "06-", ""}) {
    EXPECT_THROW((void)readDateText(text, RequestField::dates), RequestError) << text;
  }
}

}  // namespace
}  // namespace insol
