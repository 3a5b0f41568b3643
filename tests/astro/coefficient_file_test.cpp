#include "astro/coefficient_file.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "run/io_failure.hpp"
#include "support/default_coefficients.hpp"
#include "support/exact.hpp"

namespace insol {
namespace {

using testing::defaultCoefficientText;
using testing::joinLines;
using testing::sameDouble;
using testing::splitLines;

CoefficientTables load(const std::string& text) {
  TextLineSource file(text);
  return loadCoefficientTables(file);
}

// Where loading `text` failed: the fault, the line and the field's columns.
struct Failure {
  CoefficientFault fault;
  std::size_t line;
  std::size_t firstColumn;
  std::size_t lastColumn;
  bool operator==(const Failure&) const = default;
};

// GoogleTest prints a mismatch through this operator; the cast makes the fault appear as its
// number.
std::ostream& operator<<(std::ostream& out, const Failure& failure) {
  return out << static_cast<int>(failure.fault) << " line " << failure.line << " columns "
             << failure.firstColumn << "-" << failure.lastColumn;
}

Failure failureOf(const std::string& text) {
  try {
    load(text);
  } catch (const CoefficientFileError& error) {
    return {error.fault(), error.line(), error.firstColumn(), error.lastColumn()};
  }
  ADD_FAILURE() << "the file loaded";
  return {CoefficientFault::notFound, 0, 0, 0};
}

// The expected rate and phase are given in the file's units and converted here by one product
// each. The loader must arrive at the same double, so a conversion done another way, such as by a
// division, could fail in the last bit.
void expectTerm(const SeriesTerm& term, double amplitude, double rateArcseconds,
                double phaseDegrees) {
  EXPECT_TRUE(sameDouble(amplitude, term.amplitude));
  EXPECT_TRUE(sameDouble(rateArcseconds * arcsecondsToRadians, term.rate));
  EXPECT_TRUE(sameDouble(phaseDegrees * degreesToRadians, term.phase));
}

void expectSameTables(const CoefficientTables& expected, const CoefficientTables& actual) {
  // `b` is indexed up to the size of `a`, so both tables must have the same length.
  auto same = [](const auto& a, const auto& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(sameDouble(a[i].amplitude, b[i].amplitude)) << "term " << i + 1;
      EXPECT_TRUE(sameDouble(a[i].rate, b[i].rate)) << "term " << i + 1;
      EXPECT_TRUE(sameDouble(a[i].phase, b[i].phase)) << "term " << i + 1;
    }
  };
  same(expected.eccentricityTerms, actual.eccentricityTerms);
  same(expected.obliquityTerms, actual.obliquityTerms);
  same(expected.precessionTerms, actual.precessionTerms);
}

// A term line of the obliquity and precession layout: the three texts right-aligned in columns
// 8-20, 23-32 and 35-44.
std::string seriesLine(const std::string& amplitude, const std::string& rate,
                       const std::string& phase) {
  auto right = [](const std::string& text, std::size_t width) {
    // The text must not be longer than the width: the subtraction is unsigned and would wrap to a
    // huge count.
    return std::string(width - text.size(), ' ') + text;
  };
  return "    1  " + right(amplitude, 13) + "  " + right(rate, 10) + "  " + right(phase, 10);
}

// The default file with line `number` (counted from 1) replaced.
std::string withLine(std::size_t number, const std::string& line) {
  std::vector<std::string> lines = splitLines(defaultCoefficientText());
  // at() throws for a line past the end, and for number 0, where the subtraction wraps.
  lines.at(number - 1) = line;
  return joinLines(lines);
}

// Checking the first and last term of each table also pins the section boundaries: a term slipping
// into the neighbouring table would change one of these values.
TEST(CoefficientFile, LoadsTheDefaultTermsInFileOrder) {
  const CoefficientTables tables = load(defaultCoefficientText());
  expectTerm(tables.eccentricityTerms.front(), 0.01860798, 4.2072050, 28.620089);
  expectTerm(tables.eccentricityTerms.back(), 0.00001250, 0.6678630, 72.108838);
  expectTerm(tables.obliquityTerms.front(), -2462.2214466, 31.609974, 251.9025);
  expectTerm(tables.obliquityTerms.back(), 1.0896928, 12.844549, 82.6496);
  expectTerm(tables.precessionTerms.front(), 7391.0225890, 31.609974, 251.9025);
  expectTerm(tables.precessionTerms.back(), -10.0034259, 0.173168, 27.3039);
}

TEST(CoefficientFile, LineEndsTabsAndLaterLinesDoNotChangeTheTerms) {
  const std::string text = defaultCoefficientText();
  const CoefficientTables expected = load(text);
  expectSameTables(expected, load(joinLines(splitLines(text), "\r\n")));
  // Line 7 with its first eight columns written as a tab.
  std::string line7 = splitLines(text)[6];
  // Five characters stand before the tab, so it expands to three blanks and the text from column 9
  // on keeps its place.
  expectSameTables(expected, load(withLine(7, "    1\t" + line7.substr(8))));
  // Anything after line 150, and anything in the header, is never examined.
  expectSameTables(expected, load(text + "garbage X *** ,,\nmore\n"));
  expectSameTables(expected, load(withLine(1, "X!*?/,\t\r")));
  // Ignored columns may hold anything.
  expectSameTables(expected, load(withLine(7, "xxxxxxxxxxxxx" + line7.substr(13) + " notes: X")));
}

TEST(CoefficientFile, EndsWhenLinesAreMissing) {
  const std::vector<std::string> lines = splitLines(defaultCoefficientText());
  ASSERT_EQ(150u, lines.size());
  const std::string complete = joinLines(lines);
  const Failure atLine150{CoefficientFault::endOfFile, 150, 0, 0};
  EXPECT_EQ(atLine150, failureOf(complete.substr(0, complete.size() - 1)))
      << "without the last line feed";
  EXPECT_EQ(atLine150,
            failureOf(joinLines(std::vector<std::string>(lines.begin(), lines.end() - 1))))
      << "149 lines";
  EXPECT_EQ((Failure{CoefficientFault::endOfFile, 1, 0, 0}), failureOf("")) << "empty file";
  EXPECT_EQ((Failure{CoefficientFault::endOfFile, 6, 0, 0}), failureOf("1\n2\n3\n4\n5\n"))
      << "inside the header";
}

// Each illegal field is named by its line and columns.
TEST(CoefficientFile, RefusesIllegalCharactersInFields) {
  const struct {
    std::size_t line;
    const char* text;
    Failure failure;
  } rows[] = {
      {7,
       "    1         0.0186X798           4.2072050           28.620089",
       {CoefficientFault::illegalCharacter, 7, 14, 24}},
      {150,
       "   78    -10.0034259    0.173168     27.30;9",
       {CoefficientFault::illegalCharacter, 150, 35, 44}},
      {8,
       "    2         0.01627522           7.34+0910          193.7887Z2",
       {CoefficientFault::illegalCharacter, 8, 45, 64}},
      {26, "    1  0.5,  X31.60997    251.9025", {CoefficientFault::illegalCharacter, 26, 14, 23}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.failure, failureOf(withLine(row.line, row.text))) << row.text;
  }
}

// Without a written point, the field's implied decimals place it: 12E2 as a rate with 6 decimals
// is 0.000012 times 100, or 0.0012. A written point overrides them, so the phase 1.5-3 is 0.0015.
TEST(CoefficientFile, AcceptsShortBlankAndOddlyWrittenLines) {
  const struct {
    std::size_t lineNumber;
    std::string line;
    double amplitude;
    double rateArcseconds;
    double phaseDegrees;
    const char* rule;
  } rows[] = {
      {7, "", 0.0, 0.0, 0.0, "blank line: a term of zeros"},
      {7, "    1       ", 0.0, 0.0, 0.0, "shorter than 14 characters"},
      {7, "    1            1234500", 0.012345, 0.0, 0.0, "implied decimals, right-aligned"},
      {7, "    1        1234500", 0.012345, 0.0, 0.0, "implied decimals, left-aligned"},
      {7, "    1        1 2 3", 0.00000123, 0.0, 0.0, "blanks inside a field"},
      {26, "    1  -2462.2214466   31.60997", -2462.2214466, 31.60997, 0.0, "ends in column 30"},
      {26, "    1  0.5,  31.609974    251.9025", 0.5, 31.609974, 251.9025,
       "a comma ends the amplitude; columns counted after it"},
      {26, seriesLine("1.0E300", "INF", "NaN"), 1.0e300, std::numeric_limits<double>::infinity(),
       std::numeric_limits<double>::quiet_NaN(), "huge and non-finite values"},
      {26, "1234567-2462.221446699 31.60997499  251.9025999", -2462.2214466, 31.609974, 251.9025,
       "digits in every ignored column: columns 1-7, 21-22, 33-34 and after 44"},
      {73, seriesLine("1234567", "1234567", "1234567"), 0.1234567, 1.234567, 123.4567,
       "implied decimals 7, 6 and 4"},
      {73, seriesLine("-5", "12E2", "1.5-3"), -0.0000005, 0.0012, 0.0015,
       "exponents with implied decimals"},
  };
  for (const auto& row : rows) {
    const CoefficientTables tables = load(withLine(row.lineNumber, row.line));
    const SeriesTerm& term = row.lineNumber < 26   ? tables.eccentricityTerms.front()
                             : row.lineNumber < 73 ? tables.obliquityTerms.front()
                                                   : tables.precessionTerms.front();
    SCOPED_TRACE(row.rule);
    expectTerm(term, row.amplitude, row.rateArcseconds, row.phaseDegrees);
  }
}

}  // namespace
}  // namespace insol
