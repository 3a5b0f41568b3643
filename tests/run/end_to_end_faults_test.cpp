// Faults met by the whole program: files that cannot be used, channels that fail, hostile
// answers and coefficient files. Each run either goes on by the rules or ends with the report and
// status 255, keeping every line already written.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/default_coefficients.hpp"
#include "support/default_sandbox.hpp"
#include "support/program_run.hpp"
#include "support/sanitized.hpp"
#include "support/timing.hpp"

namespace insol {
namespace {

using testing::defaultCoefficientText;
using testing::DefaultSandbox;
using testing::joinLines;
using testing::ProgramResult;
using testing::runProgram;
using testing::Sandbox;
using testing::splitLines;

const std::string banner =
    " This programme computes the total daily irradiation received at the top \n"
    "of the atmosphere for a given latitude and time in the year (in Watts/Meter^2)\n";
const std::string lastPromptLine = "for Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec,Jan,Feb\n";

std::string systemFailure(const std::string& message, const std::string& statement) {
  return "? System Error:\n? " + message + "\n? " + statement + ",...\n";
}

// The default file with line `number` (from 1) replaced.
std::string coefficientsWithLine(std::size_t number, const std::string& line) {
  std::vector<std::string> lines = splitLines(defaultCoefficientText());
  lines.at(number - 1) = line;
  return joinLines(lines);
}

bool runningAsRoot() {
  return ::geteuid() == 0;
}

TEST(EndToEndFaults, FilesThatCannotBeUsed) {
  {
    Sandbox sandbox;  // INSOL.IN is a folder: opened, then the read is refused
    std::filesystem::create_directory(sandbox.work() / "INSOL.IN");
    const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n");
    EXPECT_EQ(banner, result.console);
    EXPECT_EQ(systemFailure(std::strerror(EISDIR), "READ(UNIT=8"), result.errors);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("", sandbox.readFile("Insol.out"));
  }
  {
    DefaultSandbox sandbox;  // Insol.out is a folder: refused right after the banner
    std::filesystem::create_directory(sandbox.work() / "Insol.out");
    const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n");
    EXPECT_EQ(banner, result.console);
    EXPECT_EQ(systemFailure(std::strerror(EISDIR), "OPEN(UNIT=10"), result.errors);
    EXPECT_EQ(255, result.status);
  }
  if (!runningAsRoot()) {  // permissions bind only other users
    DefaultSandbox sandbox;
    std::filesystem::permissions(sandbox.work() / "INSOL.IN", std::filesystem::perms::none);
    const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n");
    EXPECT_EQ(systemFailure("Access Denied.", "OPEN(UNIT=8"), result.errors);
    EXPECT_FALSE(sandbox.exists("Insol.out"));

    DefaultSandbox readOnly;
    readOnly.writeFile("Insol.out", "kept\r\n");
    std::filesystem::permissions(readOnly.work() / "Insol.out", std::filesystem::perms::owner_read);
    const ProgramResult refused = runProgram(readOnly, "45 -10 0 1\n90\n");
    EXPECT_EQ(systemFailure("Access Denied.", "OPEN(UNIT=10"), refused.errors);
    EXPECT_EQ("kept\r\n", readOnly.readFile("Insol.out"));
  }
}

// Standard output on a full device (made in the sandbox): found when the first prompt is shown,
// before any read; with INSOL.IN missing as well, the report names the first failure only.
TEST(EndToEndFaults, AConsoleOnAFullDevice) {
  DefaultSandbox sandbox;
  const std::string full = sandbox.makeFullDevice();
  if (full.empty()) GTEST_SKIP() << "this user may not make devices";
  const ProgramResult result = runProgram(sandbox, "45 -10 0 1\n90\n", full);
  EXPECT_EQ(systemFailure("There is not enough space on the disk.", "WRITE(UNIT=6"), result.errors);
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("", sandbox.readFile("Insol.out"));

  Sandbox empty;
  const std::string emptyFull = empty.makeFullDevice();
  const ProgramResult missing = runProgram(empty, "", emptyFull);
  EXPECT_EQ(systemFailure("The system cannot find the file specified.", "OPEN(UNIT=8"),
            missing.errors);
  EXPECT_EQ(255, missing.status);
}

// A closed console is the failure it is, a WRITE or READ on unit 6 or 5, and nothing is lost.
// `seq 5 > Insol.out; insol <&- >&-` showed the fault (the banner and prompts written into
// Insol.out, which took the closed descriptors' numbers), and so did `insol <&-` (its answers read
// from INSOL.IN).
TEST(EndToEndFaults, AClosedConsoleFailsAndLeavesTheFilesAlone) {
  {
    DefaultSandbox sandbox;
    sandbox.writeFile("Insol.out", "1\n2\n3\n4\n5\n");
    testing::RunOptions options;
    options.closeInput = true;
    options.closeOutput = true;
    const ProgramResult result = testing::runCommand(sandbox, {INSOL_EXECUTABLE}, options);
    EXPECT_EQ(systemFailure(std::strerror(EBADF), "WRITE(UNIT=6"), result.errors);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("1\n2\n3\n4\n5\n", sandbox.readFile("Insol.out"));
  }
  {
    DefaultSandbox sandbox;
    sandbox.writeFile("INSOL.IN", testing::defaultCoefficientText() + "45 -10 0 1\n90\n");
    testing::RunOptions options;
    options.closeInput = true;
    const ProgramResult result = testing::runCommand(sandbox, {INSOL_EXECUTABLE}, options);
    EXPECT_EQ(systemFailure(std::strerror(EBADF), "READ(UNIT=5"), result.errors);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("", sandbox.readFile("Insol.out"));
  }
}

// The illegal character of an endless console line is found at once, in bounded memory;
// `insol < /dev/zero` showed the fault (the whole endless line held in memory, 1.4 GB in 3 s).
TEST(EndToEndFaults, AnEndlessConsoleLineIsRefusedInBoundedMemory) {
  DefaultSandbox sandbox;
  testing::RunOptions options;
  options.inputPath = "/dev/zero";
  options.seconds = 20;
  const ProgramResult result = testing::runCommand(sandbox, {INSOL_EXECUTABLE}, options);
  EXPECT_EQ(
      "? Run-time error of insol:\n? Illegal character in numeric input\n"
      "? READ(UNIT=5,...\n",
      result.errors);
  EXPECT_EQ(255, result.status);
  if (!testing::sanitized) {
    EXPECT_LT(result.peakKilobytes, 64 * 1024);
  }
}

// An INSOL.IN that is an endless line (a device) ends at the longest record, with the report for
// the coefficient file, and Insol.out as it was; a link to /dev/zero showed the fault (the whole
// line held in memory).
TEST(EndToEndFaults, AnEndlessCoefficientLineEndsInItsFailureReport) {
  Sandbox sandbox;
  std::filesystem::create_symlink("/dev/zero", sandbox.work() / "INSOL.IN");
  sandbox.writeFile("Insol.out", "kept\r\n");
  testing::RunOptions options;
  options.seconds = 20;
  const ProgramResult result = testing::runCommand(sandbox, {INSOL_EXECUTABLE}, options);
  EXPECT_EQ(banner, result.console);
  EXPECT_EQ("? Run-time error of insol:\n? Buffer allocation failed\n? READ(UNIT=8,...\n",
            result.errors);
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("kept\r\n", sandbox.readFile("Insol.out"));
  if (!testing::sanitized) {
    EXPECT_LT(result.peakKilobytes, 64 * 1024);
  }
}

TEST(EndToEndFaults, AConsoleThatFails) {
  {
    // Standard input is a folder: the read of unit 5 is refused.
    DefaultSandbox sandbox;
    const ProgramResult result = runProgram(sandbox, "", "", sandbox.work().string());
    EXPECT_EQ(systemFailure(std::strerror(EISDIR), "READ(UNIT=5"), result.errors);
    EXPECT_EQ(255, result.status);
  }
}

// The console goes away after the last prompt: the result lines, held for the end of the run,
// cannot be stored when the files are closed at the very end, so the report has no statement line.
// Insol.out, closed before, keeps all its lines.
TEST(EndToEndFaults, AFailureAtTheFinalCloseHasATwoLineReport) {
  DefaultSandbox sandbox;
  int toProgram[2];
  int fromProgram[2];
  ASSERT_EQ(0, ::pipe(toProgram));
  ASSERT_EQ(0, ::pipe(fromProgram));
  const std::string errorPath = (sandbox.root() / "stderr").string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::chdir(sandbox.work().c_str()) != 0) ::_exit(120);
    ::dup2(toProgram[0], STDIN_FILENO);
    ::dup2(fromProgram[1], STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(toProgram[1]);
    ::close(fromProgram[0]);
    ::alarm(60);
    ::execl(INSOL_EXECUTABLE, INSOL_EXECUTABLE, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(toProgram[0]);
  ::close(fromProgram[1]);
  ASSERT_EQ(11, ::write(toProgram[1], "45 -10 0 1\n", 11));
  std::string console;
  char buffer[4096];
  while (console.find(lastPromptLine) == std::string::npos) {
    const ssize_t got = ::read(fromProgram[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    console.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fromProgram[0]);
  ASSERT_EQ(3, ::write(toProgram[1], "90\n", 3));
  ::close(toProgram[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(255, WEXITSTATUS(status));
  EXPECT_EQ("? System Error:\n? " + std::string(std::strerror(EPIPE)) + "\n",
            Sandbox::readPath(errorPath));
  EXPECT_EQ(13u, splitLines(sandbox.readFile("Insol.out")).size());
}

TEST(EndToEndFaults, AnswerLinesOfSeveralMegabytesAreReadInLinearTime) {
  DefaultSandbox reference;
  const ProgramResult expected = runProgram(reference, "45 -10 0 1\n90\n");
  const struct {
    std::string answers;
    bool sameAsTypical;
  } rows[] = {
      {"45" + std::string(8'000'000, ' ') + "-10 0 1\n90\n", true},
      {"45 -10 0 1" + std::string(8'000'000, ',') + "\n90\n", true},  // discarded rest of line
      {"45 -10 0 1\n" + std::string(8'000'000, '9') + "\n", false},   // a TLS of 8 million digits
      {"45 -10 0 1\n" + std::string(4'000'000, '\t') + "90\n", true},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    const testing::Stopwatch watch;
    const ProgramResult result = runProgram(sandbox, row.answers);
    const double seconds = watch.seconds();
    EXPECT_EQ(0, result.status);
    if (row.sameAsTypical) {
      EXPECT_EQ(expected.console, result.console);
    }
    // Read in linear time, a line of megabytes takes a fraction of a second; in quadratic time,
    // hours. The ceiling lies far between.
    testing::expectWithinCeiling(seconds, 20.0,
                                 "answers of " + std::to_string(row.answers.size()) + " bytes");
  }
}

// Extreme coefficients flow into the report as asterisks, INF and NaN; the run ends normally.
TEST(EndToEndFaults, ExtremeCoefficientsFlowIntoTheReport) {
  const struct {
    std::size_t line;
    const char* text;
    const char* expectedInConsole;
  } rows[] = {
      {73, "    1  1.0E300      31.609974    251.9025", "   Longitude Perihelion =*******"},
      {73, "    1      INF      31.609974    251.9025", "   Longitude Perihelion =    INF"},
      {73, "    1      NaN      31.609974    251.9025", "   Longitude Perihelion =    NaN"},
      {26, "    1      NaN      31.609974    251.9025", "   Obliquity =    NaN"},
      {7, "    1         1.0E300           4.2072050           28.620089",
       "Eccentricity =     INF"},
      {7, "    1                INF           4.2072050           28.620089",
       "Eccentricity =     INF"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    sandbox.writeFile("INSOL.IN", coefficientsWithLine(row.line, row.text));
    const ProgramResult result = runProgram(sandbox, "45 -1 0 1\n90\n");
    EXPECT_EQ(0, result.status) << row.text;
    EXPECT_EQ("", result.errors) << row.text;
    EXPECT_NE(std::string::npos, result.console.find(row.expectedInConsole)) << row.text;
    EXPECT_EQ(4u, splitLines(sandbox.readFile("Insol.out")).size()) << row.text;
  }
}

// Bounds that are not numbers or do not fit in 32 bits run no step, as an empty range does.
TEST(EndToEndFaults, BoundsOutsideThe32BitRangeRunNoStep) {
  for (const char* bound : {"NaN", "1e300", "-1e300", "3e9", "-3e9", "inf", "-inf"}) {
    DefaultSandbox sandbox;
    sandbox.writeFile("Insol.out", "earlier\r\n");
    const std::string answers = std::string("45 ") + bound + " " + bound + " 1\n90\n";
    const ProgramResult result = runProgram(sandbox, answers);
    EXPECT_EQ(0, result.status) << bound;
    EXPECT_EQ(lastPromptLine, result.console.substr(result.console.size() - lastPromptLine.size()))
        << bound;
    EXPECT_EQ("earlier\r\n", sandbox.readFile("Insol.out")) << bound;
  }
  // The smallest and the largest 32-bit steps still run.
  for (const char* answers :
       {"45 -2147483648 -2147483648.9 1\n90\n", "45 2147483647 2147483647.9 1\n90\n"}) {
    DefaultSandbox sandbox;
    const ProgramResult result = runProgram(sandbox, answers);
    EXPECT_EQ(0, result.status) << answers;
    EXPECT_NE(std::string::npos, result.console.find("\n ********** ")) << answers;
  }
}

}  // namespace
}  // namespace insol
