// The built program run as a user runs it: a fresh directory, answers on standard input, then
// the console text, the bytes of Insol.out and the exit status.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/default_coefficients.hpp"
#include "support/default_sandbox.hpp"
#include "support/program_run.hpp"

namespace insol {
namespace {

using testing::defaultCoefficientText;
using testing::DefaultSandbox;
using testing::joinLines;
using testing::ProgramResult;
using testing::runProgram;
using testing::Sandbox;
using testing::splitLines;

// Binary mode keeps each CR LF of the recorded Insol.out files, which the byte comparisons rely
// on. A missing fixture is only recorded as a failure here, and the caller goes on with an empty
// text.
std::string fixture(const std::string& name) {
  std::ifstream file(std::string(INSOL_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << "missing fixture " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first `count` lines of the typical run's console text.
std::string consoleLines(std::size_t count) {
  // The count must not exceed the number of recorded lines: the end of the range is plain iterator
  // arithmetic with no check.
  const std::vector<std::string> lines = splitLines(fixture("typical-run/console.txt"));
  return joinLines(
      std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(count)));
}

const std::string banner = consoleLines(2);
const std::string firstPrompt = consoleLines(8).substr(banner.size());
const std::string dialogue = consoleLines(12);

// Builds the three-line report for a failure the program finds itself, headed by its own name
// where a refusal by the system is headed "System Error". The statement is passed without its
// tail: "READ(UNIT=5" becomes the last line "? READ(UNIT=5,...".
std::string ownFailure(const std::string& message, const std::string& statement) {
  return "? Run-time error of insol:\n? " + message + "\n? " + statement + ",...\n";
}

// Both concern unit 5, the console answers. The same messages for the coefficient file name unit 8
// and are built where they are needed.
const std::string endOfAnswers = ownFailure("Attempt to read past end of file", "READ(UNIT=5");
const std::string illegalAnswer = ownFailure("Illegal character in numeric input", "READ(UNIT=5");

// The range starts at 5 and ends at 4.9, so no step runs and the console shows the dialogue alone.
// Insol.out must still exist, because it is opened whether or not a line is ever written to it.
TEST(EndToEnd, AsksBothQuestionsToTheLetter) {
  DefaultSandbox sandbox;
  const ProgramResult result = runProgram(sandbox, "45 5 4.9 1\n90\n");
  EXPECT_EQ(dialogue, result.console);
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(sandbox.exists("Insol.out"));
  EXPECT_EQ("", sandbox.readFile("Insol.out"));
}

// Opening Insol.out must not cut it. The empty range from 5 to 4.9 writes nothing, so all 100
// earlier lines have to survive byte for byte.
TEST(EndToEnd, ARunThatWritesNoLineKeepsAnEarlierResultsFile) {
  DefaultSandbox sandbox;
  std::string earlier;
  for (int i = 0; i < 100; ++i)
    earlier += "earlier line " + std::to_string(i) + "\r\n";
  sandbox.writeFile("Insol.out", earlier);
  const ProgramResult result = runProgram(sandbox, "45 5 4.9 1\n90\n");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(earlier, sandbox.readFile("Insol.out"));
}

TEST(EndToEnd, AMissingCoefficientFileStopsAfterTheBanner) {
  // A plain Sandbox is used because this run needs a directory without INSOL.IN, which the other
  // tests get from DefaultSandbox. The absence of Insol.out afterwards shows that unit 8 is opened
  // before the results file is created.
  Sandbox sandbox;
  const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n");
  EXPECT_EQ(banner, result.console);
  EXPECT_EQ("? System Error:\n? The system cannot find the file specified.\n? OPEN(UNIT=8,...\n",
            result.errors);
  EXPECT_EQ(255, result.status);
  EXPECT_FALSE(sandbox.exists("Insol.out"));
}

TEST(EndToEnd, AFaultyCoefficientFileStopsBeforeTheFirstQuestion) {
  const std::vector<std::string> lines = splitLines(defaultCoefficientText());
  std::vector<std::string> illegal = lines;
  // Index 30 is the 31st line and offset 10 its 11th character, so a single bad character inside
  // an otherwise good file is enough to end the run.
  illegal[30].replace(10, 1, "X");
  const struct {
    std::string file;
    std::string report;
  } rows[] = {
      {joinLines(std::vector<std::string>(lines.begin(), lines.end() - 1)),
       ownFailure("Attempt to read past end of file", "READ(UNIT=8")},
      {joinLines(illegal), ownFailure("Illegal character in numeric input", "READ(UNIT=8")},
  };
  for (const auto& row : rows) {
    Sandbox sandbox;
    sandbox.writeFile("INSOL.IN", row.file);
    const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n");
    EXPECT_EQ(banner, result.console);
    EXPECT_EQ(row.report, result.errors);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("", sandbox.readFile("Insol.out")) << "opened, and no line written";
  }
}

TEST(EndToEnd, RefusedAnswersAndTheEndOfInputEndTheRun) {
  // The console text tells which question was being answered: banner and first prompt for the
  // first line, the whole dialogue for the second. An option of 2.0 is refused for its decimal
  // point. With "45 -10" the missing values are looked for beyond that line, so the run meets the
  // end of input and not an illegal character.
  const struct {
    const char* input;
    std::string console;
    std::string report;
  } rows[] = {
      {"45 -10 0 2.0\n90\n", banner + firstPrompt, illegalAnswer},
      {"45 -10 0 1\nabc\n", dialogue, illegalAnswer},
      {"", banner + firstPrompt, endOfAnswers},
      {"45 -10\n", banner + firstPrompt, endOfAnswers},
      {"45 -10 0 1\n", dialogue, endOfAnswers},
      {"45 -10 0 1\n90", dialogue, endOfAnswers},  // the last line has no line end
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    const ProgramResult result = runProgram(sandbox, row.input);
    EXPECT_EQ(row.console, result.console) << row.input;
    EXPECT_EQ(row.report, result.errors) << row.input;
    EXPECT_EQ(255, result.status) << row.input;
  }
}

// Recorded runs: the answers, the console text and Insol.out, byte for byte. The typical run is the
// published example; the others were checked column by column against the report's layout.
TEST(EndToEnd, RecordedRunsAreReproducedByteForByte) {
  for (const char* name :
       {"typical-run", "one-epoch", "fractional-start", "negative-fractional-start",
        "start-truncated-to-zero", "calendar-dates", "polar-night", "past-epoch"}) {
    // A fresh sandbox for each recording keeps the Insol.out of one run from hiding a line that
    // the next one fails to write.
    DefaultSandbox sandbox;
    const std::string folder = std::string(name) + "/";
    const ProgramResult result = runProgram(sandbox, fixture(folder + "answers.txt"));
    EXPECT_EQ(fixture(folder + "console.txt"), result.console) << name;
    EXPECT_EQ(fixture(folder + "Insol.out"), sandbox.readFile("Insol.out")) << name;
    EXPECT_EQ("", result.errors) << name;
    EXPECT_EQ(0, result.status) << name;
  }
}

// What the recorded runs show, stated on its own: which lines a run writes where.
TEST(EndToEnd, DetailedStepsAndTheOrbitBlockFollowTheStartOfTheRange) {
  // Cutting off the dialogue leaves only what the steps print. Finding the orbit block at position
  // 0 then proves that nothing comes between the last prompt and the first detailed step.
  const std::string oneEpoch = fixture("one-epoch/console.txt").substr(dialogue.size());
  EXPECT_EQ(0u, oneEpoch.find(" Time =       0.0   Eccentricity ="));
  EXPECT_NE(std::string::npos, oneEpoch.find("\n      0.000         485.57\n"));
  EXPECT_EQ(3u, splitLines(fixture("one-epoch/Insol.out")).size());

  // A negative start with a fraction: no step is detailed, only result lines anywhere.
  const std::string noDetail =
      fixture("negative-fractional-start/console.txt").substr(dialogue.size());
  // Equality, not a search, is what shows that no orbit block appears anywhere: the three result
  // lines are all that follows the dialogue. The file holds the same lines with CR LF where the
  // console has a bare line feed.
  EXPECT_EQ("     -2.000         487.72\n     -1.000         485.90\n      0.000         485.57\n",
            noDetail);
  EXPECT_EQ(
      "     -2.000         487.72\r\n     -1.000         485.90\r\n      0.000         "
      "485.57\r\n",
      fixture("negative-fractional-start/Insol.out"));

  // The epoch in years in the orbit block, in thousands of years in the result line.
  const std::string past = fixture("past-epoch/console.txt");
  EXPECT_NE(std::string::npos, past.find(" Time =   -5000.0   "));
  EXPECT_NE(std::string::npos, past.find("\n     -5.000  "));
}

TEST(EndToEnd, EveryOptionOtherThanTwoRunsAsOne) {
  const std::string typical = fixture("typical-run/console.txt");
  // Only 2 selects calendar dates, and no other value here is refused, not even a negative one or
  // the largest 32-bit integer. "+1" also shows that a leading sign is accepted.
  for (const char* option : {"0", "3", "-1", "+1", "2147483647"}) {
    DefaultSandbox sandbox;
    const ProgramResult result = runProgram(sandbox, std::string("45 -10 0 ") + option + "\n90\n");
    EXPECT_EQ(typical, result.console) << option;
    EXPECT_EQ(fixture("typical-run/Insol.out"), sandbox.readFile("Insol.out")) << option;
  }
}

TEST(EndToEnd, CalendarDatesReplaceTheTrueLongitudeAnswer) {
  DefaultSandbox sandbox;
  // The steps -2, -1 and 0 each take one line of month and day, in that order, after the TLS line.
  // The -123 must still be supplied, since that line is read before the first date.
  const ProgramResult result = runProgram(sandbox, "45 -2 0 2\n-123\n1 15\n6 1000\n3 21\n");
  EXPECT_EQ(fixture("calendar-dates/console.txt"), result.console) << "the TLS answer is unused";
  EXPECT_EQ(fixture("calendar-dates/Insol.out"), sandbox.readFile("Insol.out"));
  EXPECT_NE(std::string::npos, result.console.find(" Month =  1   Day = 15   TLS =  -64.5\n"));

  // A day of 1000 is taken as it is and shown as asterisks.
  DefaultSandbox second;
  // Start and end are both -2, so there is one step and one date is enough.
  const ProgramResult thousand = runProgram(second, "45 -2 -2 2\n0\n6 1000\n");
  EXPECT_NE(std::string::npos, thousand.console.find(" Month =  6   Day =***   TLS = 1055.7\n"));
  EXPECT_EQ(0, thousand.status);

  // The console ends at a calendar prompt.
  DefaultSandbox third;
  // Three steps need three dates but only one is given, so the first step completes and the second
  // meets the end of the input. Its result line must reach the file although the run ends in a
  // failure.
  const ProgramResult ended = runProgram(third, "45 -2 0 2\n0\n1 15\n");
  EXPECT_EQ(endOfAnswers, ended.errors);
  EXPECT_EQ(255, ended.status);
  EXPECT_EQ("Time(x10^3 year)   Insolation(Watts/m^2)\r\n     -2.000         136.68\r\n",
            third.readFile("Insol.out"))
      << "the lines written before the failure are kept";
}

TEST(EndToEnd, ALaterRunReplacesTheResultsFile) {
  DefaultSandbox sandbox;
  std::string earlier;
  for (int i = 0; i < 100; ++i)
    earlier += "an earlier, longer line of results " + std::to_string(i) + "\r\n";
  sandbox.writeFile("Insol.out", earlier);
  // The range stops at -1, one step short of the typical run, so the expected file is the typical
  // one cut where its last row, time 0.000, begins. The 100 long earlier lines would show behind
  // the new ones if the old file were not cut.
  const ProgramResult result = runProgram(sandbox, "45 -10 -1 1\n90\n");
  EXPECT_EQ(0, result.status);
  const std::string expected = fixture("typical-run/Insol.out");
  EXPECT_EQ(expected.substr(0, expected.rfind("      0.000")), sandbox.readFile("Insol.out"));
}

// Insol.out on a full device: a short run fails when the file is closed, a long one when a block
// is stored; the console shows everything written before.
TEST(EndToEnd, AFullDiskEndsTheRunWithTheWriteOrTheClose) {
  // The first run has one step, whose few lines stay in memory until the close. The second has
  // 3001 steps of 28 bytes a line, about 84,000 bytes, so a block fills and is refused while lines
  // are still being written.
  const struct {
    const char* answers;
    const char* report;
  } rows[] = {
      {"45 0 0 1\n90\n",
       "? System Error:\n? There is not enough space on the disk.\n? CLOSE(UNIT=10,...\n"},
      {"45 -1500 1500 1\n90\n",
       "? System Error:\n? There is not enough space on the disk.\n? WRITE(UNIT=10,...\n"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    if (sandbox.makeFullDevice().empty()) GTEST_SKIP() << "this user may not make devices";
    // The link makes the program's ordinary open of Insol.out reach the full device.
    std::filesystem::create_symlink(sandbox.work() / "full", sandbox.work() / "Insol.out");
    const ProgramResult result = runProgram(sandbox, row.answers);
    EXPECT_EQ(row.report, result.errors) << row.answers;
    EXPECT_EQ(255, result.status) << row.answers;
    // Only the start of the console text is compared, because the output of the steps follows the
    // dialogue.
    EXPECT_EQ(0u, result.console.find(dialogue)) << row.answers;
  }
}

}  // namespace
}  // namespace insol
