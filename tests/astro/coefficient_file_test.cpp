#include "astro/coefficient_file.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "common/io_failure.hpp"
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

ProgramFailure failureOf(const std::string& text) {
  try {
    load(text);
  } catch (const IoFailure& failure) {
    EXPECT_EQ(Statement::read, failure.statement);
    EXPECT_EQ(Unit::coefficientFile, failure.unit);
    return std::get<ProgramFailure>(failure.cause);
  }
  ADD_FAILURE() << "the file loaded";
  return ProgramFailure::bufferAllocation;
}

void expectTerm(const SeriesTerm& term, double amplitude, double rateArcseconds,
                double phaseDegrees) {
  EXPECT_TRUE(sameDouble(amplitude, term.amplitude));
  EXPECT_TRUE(sameDouble(rateArcseconds * arcsecondsToRadians, term.rate));
  EXPECT_TRUE(sameDouble(phaseDegrees * degreesToRadians, term.phase));
}

void expectSameTables(const CoefficientTables& expected, const CoefficientTables& actual) {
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
    return std::string(width - text.size(), ' ') + text;
  };
  return "    1  " + right(amplitude, 13) + "  " + right(rate, 10) + "  " + right(phase, 10);
}

// The default file with line `number` (counted from 1) replaced.
std::string withLine(std::size_t number, const std::string& line) {
  std::vector<std::string> lines = splitLines(defaultCoefficientText());
  lines.at(number - 1) = line;
  return joinLines(lines);
}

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
  EXPECT_EQ(ProgramFailure::endOfFile, failureOf(complete.substr(0, complete.size() - 1)))
      << "without the last line feed";
  EXPECT_EQ(ProgramFailure::endOfFile,
            failureOf(joinLines(std::vector<std::string>(lines.begin(), lines.end() - 1))))
      << "149 lines";
  EXPECT_EQ(ProgramFailure::endOfFile, failureOf("")) << "empty file";
  EXPECT_EQ(ProgramFailure::endOfFile, failureOf("1\n2\n3\n4\n5\n")) << "inside the header";
}

TEST(CoefficientFile, RefusesIllegalCharactersInFields) {
  EXPECT_EQ(
      ProgramFailure::illegalCharacter,
      failureOf(withLine(7, "    1         0.0186X798           4.2072050           28.620089")));
  EXPECT_EQ(ProgramFailure::illegalCharacter,
            failureOf(withLine(150, "   78    -10.0034259    0.173168     27.30;9")));
  EXPECT_EQ(
      ProgramFailure::illegalCharacter,
      failureOf(withLine(8, "    2         0.01627522           7.34+0910          193.7887Z2")));
}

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
