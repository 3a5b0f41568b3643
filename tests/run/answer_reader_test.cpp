#include "run/answer_reader.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "run/io_failure.hpp"
#include "support/exact.hpp"

namespace insol {
namespace {

using testing::sameDouble;

// The value every target holds before a read, so that a target left unchanged shows.
constexpr double unset = -7.0;
constexpr std::int32_t unsetInteger = -7;

// PHI, TIMESTART, TIMEEND and IOPT, as the first question reads them.
struct FirstAnswers {
  double phi = unset;
  double timeStart = unset;
  double timeEnd = unset;
  std::int32_t option = unsetInteger;
};

FirstAnswers readFirstAnswers(TextStream& console) {
  FirstAnswers answers;
  readAnswers(console, {&answers.phi, &answers.timeStart, &answers.timeEnd, &answers.option});
  return answers;
}

std::optional<ProgramFailure> failureOf(const IoFailure& failure) {
  EXPECT_EQ(failure.statement, Statement::read);
  EXPECT_EQ(failure.unit, Unit::consoleInput);
  return std::get<ProgramFailure>(failure.cause);
}

// The console's text arrives in blocks of any size: whole, and split everywhere.
constexpr std::size_t blockSizes[] = {1 << 16, 1, 3};

struct Row {
  const char* input;
  FirstAnswers expected;
  const char* rule;
};

TEST(AnswerReader, FillsTheFirstAnswers) {
  const Row rows[] = {
      {"45 -10 0 1\n", {45.0, -10.0, 0.0, 1}, "blanks separate"},
      {"45\n\n-10\n   \n0\n1\n", {45.0, -10.0, 0.0, 1}, "one per line, empty lines wait"},
      {"45,-10,0,1\n", {45.0, -10.0, 0.0, 1}, "commas alone"},
      {"45 , -10 ,0,  1\n", {45.0, -10.0, 0.0, 1}, "commas with blanks"},
      {"45\t-10\t0\t1\n", {45.0, -10.0, 0.0, 1}, "tabs separate"},
      {"45\n,-10,0,1\n", {45.0, -10.0, 0.0, 1}, "comma at the start of a line after a value"},
      {"4\r5 -10\r 0 1\r\n", {45.0, -10.0, 0.0, 1}, "carriage returns are dropped"},
      {"45 -10 0 1 90\n", {45.0, -10.0, 0.0, 1}, "the rest of the line is discarded"},
      {"45 -10 0 1 abc\n", {45.0, -10.0, 0.0, 1}, "the discarded rest is not examined"},
      {"4*0\n", {0.0, 0.0, 0.0, 0}, "repeat fills all targets"},
      {"2*1.5 3 1\n", {1.5, 1.5, 3.0, 1}, "repeat then values"},
      {"9*2\n", {2.0, 2.0, 2.0, 2}, "copies beyond the last target are dropped"},
      {"3* 5 1\n", {5.0, 5.0, 5.0, 1}, "blanks after the star are passed over"},
      {"3*\n\n5 1\n", {5.0, 5.0, 5.0, 1}, "line ends after the star are passed over"},
      {"0*7 1 2 3\n", {7.0, 1.0, 2.0, 3}, "a count of 0 gives one copy"},
      {"1*7 1 2 3\n", {7.0, 1.0, 2.0, 3}, "a count of 1 gives one copy"},
      {"*7 1 2 3\n", {7.0, 1.0, 2.0, 3}, "no count gives one copy"},
      {"a*5\n", {5.0, 5.0, 5.0, 5}, "count characters taken as digits unchecked (49)"},
      {"2*,0,1\n", {unset, unset, 0.0, 1}, "r*, gives r null values"},
      {"2* ,0,1\n", {unset, unset, 0.0, 1}, "r* , gives r null values"},
      {"1 2*/\n", {1.0, unset, unset, unsetInteger}, "r*/ gives null values, ends the read"},
      {"45,,0,1\n", {45.0, unset, 0.0, 1}, "two commas enclose a null value"},
      {"45, ,0,1\n", {45.0, unset, 0.0, 1}, "two commas with a blank enclose a null value"},
      {"45,\n,0,1\n", {45.0, unset, 0.0, 1}, "two commas across a line end"},
      {",5,6,7\n", {unset, 5.0, 6.0, 7}, "a comma before the first value is a null value"},
      {"1,2,3,,\n", {1.0, 2.0, 3.0, unsetInteger}, "a null value for the last target"},
      {"45 -10 /\n", {45.0, -10.0, unset, unsetInteger}, "slash ends the read"},
      {"45 -10/ 3 4\n", {45.0, -10.0, unset, unsetInteger}, "slash right after a value"},
      {"/ 1 2 3 4\n", {unset, unset, unset, unsetInteger}, "slash first"},
      {"45 -10 0 +2\n", {45.0, -10.0, 0.0, 2}, "integer with plus sign"},
      {"0 0 0 -\n", {0.0, 0.0, 0.0, 0}, "integer sign alone is 0"},
      {"0 0 0 4294967297\n", {0.0, 0.0, 0.0, 1}, "integer digits wrap in 32 bits"},
      {"0 0 0 -2147483648\n",
       {0.0, 0.0, 0.0, std::numeric_limits<std::int32_t>::min()},
       "most negative integer"},
      {"0 0 0 2147483648\n",
       {0.0, 0.0, 0.0, std::numeric_limits<std::int32_t>::min()},
       "one past the largest integer wraps"},
      {"- +. 1.5-3 1\n", {-0.0, 0.0, 0.0015, 1}, "signs and points alone, bare-sign exponent"},
  };
  for (const Row& row : rows) {
    for (const std::size_t block : blockSizes) {
      TextBlocks console(row.input, block);
      const FirstAnswers answers = readFirstAnswers(console);
      EXPECT_TRUE(sameDouble(row.expected.phi, answers.phi)) << row.input << row.rule << block;
      EXPECT_TRUE(sameDouble(row.expected.timeStart, answers.timeStart)) << row.input << row.rule;
      EXPECT_TRUE(sameDouble(row.expected.timeEnd, answers.timeEnd)) << row.input << row.rule;
      EXPECT_EQ(row.expected.option, answers.option) << row.input << row.rule << block;
    }
  }
}

TEST(AnswerReader, ReadsTheTrueLongitude) {
  const struct {
    const char* input;
    double expected;
  } rows[] = {
      {"1.5E2\n", 150.0},
      {"1.5-3\n", 0.0015},
      {"90/\n", 90.0},
      {"90,\n", 90.0},
      {"90 , 7\n", 90.0},
      {"1.5d3\n", 1500.0},
      {"-inf\n", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& row : rows) {
    for (const std::size_t block : blockSizes) {
      TextBlocks console(row.input, block);
      double tls = unset;
      readAnswers(console, {&tls});
      EXPECT_TRUE(sameDouble(row.expected, tls)) << row.input << block;
    }
  }
}

TEST(AnswerReader, RefusesIllegalCharactersAndEndsAtTheEndOfInput) {
  const struct {
    const char* input;
    ProgramFailure expected;
  } rows[] = {
      {"4*1.5\n", ProgramFailure::illegalCharacter},         // the copy reaching IOPT
      {"45 -10 0 2.0\n", ProgramFailure::illegalCharacter},  // a point in an integer
      {"45 -10 0 1e0\n", ProgramFailure::illegalCharacter},  // an exponent in an integer
      {"45 -10 0 INF\n", ProgramFailure::illegalCharacter},  // a letter in an integer
      {"45 -10 0 --1\n", ProgramFailure::illegalCharacter},  // a second sign in an integer
      {"abc 0 0 1\n", ProgramFailure::illegalCharacter},     // letters in a real
      {"45x 0 0 1\n", ProgramFailure::illegalCharacter},     // a letter after digits
      {"3*2*5\n", ProgramFailure::illegalCharacter},         // a star inside a copied value
      {"", ProgramFailure::endOfFile},                       // no line at all
      {"45 -10\n", ProgramFailure::endOfFile},               // input ends before the four answers
      {"45 -10 0 1", ProgramFailure::endOfFile},             // text after the last line end
      {"45 -10 0\n\n\n", ProgramFailure::endOfFile},         // empty lines, then the end
      {"2*\n", ProgramFailure::endOfFile},                   // the end while a repeat waits
      {"45 -10 0 1 90", ProgramFailure::endOfFile},          // discarded text without its end
      {"abc", ProgramFailure::endOfFile},                    // not a line: never looked at
  };
  for (const auto& row : rows) {
    for (const std::size_t block : blockSizes) {
      TextBlocks console(row.input, block);
      try {
        readFirstAnswers(console);
        ADD_FAILURE() << "no failure for " << row.input;
      } catch (const IoFailure& failure) {
        EXPECT_EQ(failureOf(failure), row.expected) << row.input << block;
      }
    }
  }
}

// Each read starts on a new line: what the previous read left is never looked at, and a repeat
// does not carry into the next read.
TEST(AnswerReader, EachReadTakesANewLine) {
  TextBlocks console("45 -10 0 1 90\n30\n9*4\n5 6\n", 2);
  const FirstAnswers first = readFirstAnswers(console);
  EXPECT_EQ(1, first.option);
  double tls = unset;
  readAnswers(console, {&tls});
  EXPECT_TRUE(sameDouble(30.0, tls));
  std::int32_t month = unsetInteger;
  std::int32_t day = unsetInteger;
  readAnswers(console, {&month, &day});
  EXPECT_EQ(4, month);
  EXPECT_EQ(4, day);
  readAnswers(console, {&month, &day});
  EXPECT_EQ(5, month);
  EXPECT_EQ(6, day);
}

// A line of several megabytes is read in one pass.
TEST(AnswerReader, LongLinesAreReadInLinearTime) {
  std::int32_t month = unsetInteger;
  double value = unset;
  std::string input = std::string(4'000'000, ' ') + "3 " + std::string(4'000'000, '1') + "\n";
  TextBlocks wide(input);
  readAnswers(wide, {&month, &value});
  EXPECT_EQ(3, month);
  EXPECT_TRUE(sameDouble(std::numeric_limits<double>::infinity(), value));
}

// An endless line, as from /dev/zero: the same byte for ever, counted as it is given.
class EndlessLine final : public TextStream {
 public:
  explicit EndlessLine(char c) : block_(4096, c) {}
  std::size_t given = 0;

 protected:
  std::string_view nextBlock() override {
    given += block_.size();
    if (given > (std::size_t{64} << 20)) return {};  // a reader that never stops
    return block_;
  }

 private:
  std::string block_;
};

// An endless line of illegal characters is refused without waiting for its end; `insol < /dev/zero`
// showed the fault (the whole endless line held in memory, the reader waiting for its line end).
TEST(AnswerReader, AnEndlessLineOfIllegalCharactersIsRefusedWithoutWaitingForItsEnd) {
  for (const char c : {'\0', 'x', '.'}) {
    EndlessLine console(c);
    std::int32_t option = unsetInteger;
    try {
      readAnswers(console, {&option});
      ADD_FAILURE() << "no failure";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(ProgramFailure::illegalCharacter, failureOf(failure)) << int{c};
    }
    EXPECT_LE(console.given, 2 * repeatCountLength + 4096) << int{c};
  }
  // After a star a character its target may not hold is refused at once.
  std::string repeat = "3*" + std::string(64, 'x');
  TextBlocks stars(repeat, 1);
  double tls = unset;
  EXPECT_THROW(readAnswers(stars, {&tls}), IoFailure);
}

}  // namespace
}  // namespace insol
