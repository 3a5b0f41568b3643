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
#include "support/program_run.hpp"

namespace insol {
namespace {

using testing::defaultCoefficientText;
using testing::joinLines;
using testing::ProgramResult;
using testing::runProgram;
using testing::Sandbox;
using testing::splitLines;

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(INSOL_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first `count` lines of the typical run's console text.
std::string consoleLines(std::size_t count) {
  const std::vector<std::string> lines = splitLines(fixture("typical-run/console.txt"));
  return joinLines(
      std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(count)));
}

const std::string banner = consoleLines(2);
const std::string firstPrompt = consoleLines(8).substr(banner.size());
const std::string dialogue = consoleLines(12);

std::string ownFailure(const std::string& message, const std::string& statement) {
  return "? Run-time error of insol:\n? " + message + "\n? " + statement + ",...\n";
}

const std::string endOfAnswers = ownFailure("Attempt to read past end of file", "READ(UNIT=5");
const std::string illegalAnswer = ownFailure("Illegal character in numeric input", "READ(UNIT=5");

// A sandbox holding the default INSOL.IN.
struct DefaultSandbox : Sandbox {
  DefaultSandbox() { writeFile("INSOL.IN", defaultCoefficientText()); }
};

TEST(EndToEnd, AsksBothQuestionsToTheLetter) {
  DefaultSandbox sandbox;
  const ProgramResult result = runProgram(sandbox, "45 5 4.9 1\n90\n");
  EXPECT_EQ(dialogue, result.console);
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(sandbox.exists("Insol.out"));
  EXPECT_EQ("", sandbox.readFile("Insol.out"));
}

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

}  // namespace
}  // namespace insol
