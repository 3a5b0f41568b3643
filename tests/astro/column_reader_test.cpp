/*
 * Checks the three steps that turn a raw line into numbers: expandColumns fixes the column
 * positions, ColumnReader cuts fields from the expanded line, and numericFieldValue reads one
 * field. The order matters, since a tab left in a field is refused as an illegal character.
 * ColumnReader keeps a position that skip and nextField move forward, so its expectations depend
 * on the calls before them.
 */
#include "astro/column_reader.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/exact.hpp"

namespace insol {
namespace {

using testing::sameDouble;

// A tab pads to the next multiple of 8: after the three characters of abc it gives 5 blanks. The
// line feed is kept.
TEST(ColumnReader, ExpandsTabsAndDropsCarriageReturns) {
  const struct {
    const char* raw;
    const char* expanded;
  } rows[] = {
      {"\t1", "        1"},
      {"abc\tx", "abc     x"},
      {"abcdefgh\tx", "abcdefgh        x"},  // a tab at a multiple of 8 still gives 8 blanks
      {"1234567\tx", "1234567 x"},           // at least one blank
      {"a\r\tb\r", "a       b"},             // carriage returns do not count as columns
      {"\r\n", "\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.expanded, expandColumns(row.raw)) << row.raw;
}

TEST(ColumnReader, ReadsNumericFields) {
  const struct {
    const char* field;
    // Counts only when the field has no written point: 12E2 with 4 decimals is 0.0012 times 100,
    // or 0.12.
    int impliedDecimals;
    double expected;
    const char* rule;
  } rows[] = {
      {"   0.012345", 8, 0.012345, "leading blanks skipped, written point"},
      {"    1234500", 8, 0.012345, "right-aligned, implied decimals"},
      {"1234500    ", 8, 0.012345, "left-aligned: inner and trailing blanks ignored"},
      {"1 2.5", 8, 12.5, "a blank between digits is ignored"},
      {"1 2 3", 8, 0.00000123, "blanks ignored before the implied point is placed"},
      {"12345", 8, 0.00012345, "zeros supplied on the left"},
      {"1234567", 4, 123.4567, "implied decimals"},
      {"12E2", 4, 0.12, "implied point before the exponent"},
      {"1.5E-3", 4, 0.0015, "E exponent"},
      {"1.5d-3", 4, 0.0015, "D exponent"},
      {"1.5-3", 4, 0.0015, "bare-sign exponent"},
      {"", 7, 0.0, "empty field"},
      {"          ", 7, 0.0, "blank field"},
      {"    -  ", 7, -0.0, "lone minus"},
      {"  .  ", 7, 0.0, "lone point"},
      {"INF", 6, std::numeric_limits<double>::infinity(), "INF"},
      {" - i x", 6, -std::numeric_limits<double>::infinity(), "signed I, rest unexamined"},
      {"NaN", 6, std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"1.0E300", 6, 1.0e300, "large with a point"},
      {"1.5Q3", 4, 1.5, "Q ends the number"},
  };
  for (const auto& row : rows) {
    const std::optional<double> value = numericFieldValue(row.field, row.impliedDecimals);
    // An empty optional means an illegal character, while a blank field is a valid 0. The
    // assertion has to come before the dereference below.
    ASSERT_TRUE(value.has_value()) << row.field << " (" << row.rule << ")";
    EXPECT_TRUE(sameDouble(row.expected, *value)) << row.field << " (" << row.rule << ")";
  }
  // Characters after a blank are still examined, so the letter in the second field is refused;
  // only a Q or a leading I, as in the rows above, ends the examination early.
  for (const char* field : {"1X", "  12 a", "1;", "\t1", "1*"}) {
    EXPECT_FALSE(numericFieldValue(field, 4).has_value()) << field;
  }
}

TEST(ColumnReader, CutsFieldsByColumnsAndCommas) {
  const std::string line = "    1  0.5,  31.609974    251.9025";
  ColumnReader columns(line);
  columns.skip(7);
  EXPECT_EQ("0.5", columns.nextField(13));  // the comma ends the field
  columns.skip(2);                          // counted from just after the comma
  EXPECT_EQ("31.609974 ", columns.nextField(10));
  columns.skip(2);
  EXPECT_EQ(" 251.9025", columns.nextField(10));  // fewer columns left than the width
  EXPECT_EQ("", columns.nextField(10));           // past the end: an empty field
  columns.skip(5);
  EXPECT_EQ("", columns.nextField(3));

  ColumnReader shortLine("1234567890");
  // The position stays at 10, the line's length, so the next field is empty rather than out of
  // range.
  shortLine.skip(13);  // stops at the end of the line
  EXPECT_EQ("", shortLine.nextField(11));

  ColumnReader endsInside("    1  -2462.2214466   31.6");
  endsInside.skip(7);
  EXPECT_EQ("-2462.2214466", endsInside.nextField(13));
  endsInside.skip(2);
  EXPECT_EQ(" 31.6", endsInside.nextField(10));  // the characters that are left
  endsInside.skip(2);
  EXPECT_EQ("", endsInside.nextField(10));

  // The comma is consumed along with the empty field before it; otherwise the second call would
  // stop at the same comma again.
  ColumnReader leadingComma(",5");
  EXPECT_EQ("", leadingComma.nextField(4));
  EXPECT_EQ("5", leadingComma.nextField(4));
}

}  // namespace
}  // namespace insol
