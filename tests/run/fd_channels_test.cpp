/*
 * Drives the descriptor channels directly, without the program, on files, folders and devices in a
 * sandbox. FdLineSource turns blocks of input into complete lines, FdTextOutput holds lines until
 * a block fills or the channel is closed, and ConsoleInput has the held console text stored before
 * it reads, so a prompt is visible before its answer is awaited. Refusals arrive as an IoFailure
 * carrying the statement, the unit and the cause, and the tests check these because the final
 * report is made from them.
 */
#include "run/fd_channels.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "support/sandbox.hpp"

namespace insol {
namespace {

using testing::Sandbox;

int openForReading(const Sandbox& sandbox, const std::string& name) {
  return ::open((sandbox.work() / name).c_str(), O_RDONLY);
}

// There is no O_TRUNC here: earlier contents survive the open, so any cutting seen in the tests is
// done by FdTextOutput itself.
int openForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
}

// Returns the failure so that its parts can be checked one by one. If nothing is thrown, the test
// is marked as failed and a stand-by value is returned; it holds no SystemError, so a caller's
// std::get for one would throw.
IoFailure failureOf(auto&& operation) {
  try {
    operation();
  } catch (const IoFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return IoFailure(Statement::read, Unit::consoleInput, ProgramFailure::endOfFile);
}

TEST(FdLineSource, GivesCompleteLinesOnly) {
  Sandbox sandbox;
  const std::string longLine(FdLineSource::maximumRecord, 'x');
  // Only the line feed is removed, so "a\r\n" gives "a\r". A line of exactly maximumRecord
  // characters is still accepted, and the unfinished last text is never given out, however often
  // it is asked for.
  sandbox.writeFile("lines", "a\r\n\n" + longLine + "\nlast without line end");
  FdLineSource source(openForReading(sandbox, "lines"), Unit::coefficientFile, true);
  std::string line;
  ASSERT_TRUE(source.nextLine(line));
  EXPECT_EQ("a\r", line);
  ASSERT_TRUE(source.nextLine(line));
  EXPECT_EQ("", line);
  ASSERT_TRUE(source.nextLine(line));
  EXPECT_EQ(longLine, line);
  EXPECT_FALSE(source.nextLine(line));
  EXPECT_FALSE(source.nextLine(line));
}

// A line longer than any record is a buffer the program cannot hold, met as soon as the limit is
// passed, however long the line goes on.
TEST(FdLineSource, ALineBeyondTheLongestRecordIsABufferThatCannotBeHeld) {
  Sandbox sandbox;
  sandbox.writeFile("lines", "a\n" + std::string(FdLineSource::maximumRecord + 1, 'x') + "\n");
  // The file goes one character past the limit and does have a line end; the device never sends
  // one, so only the length can stop that read. The good line "a" before the long one must still
  // be delivered.
  for (const std::string& path : {(sandbox.work() / "lines").string(), std::string("/dev/zero")}) {
    FdLineSource source(::open(path.c_str(), O_RDONLY), Unit::coefficientFile, true);
    std::string line;
    if (path != "/dev/zero") {
      ASSERT_TRUE(source.nextLine(line));
    }
    try {
      source.nextLine(line);
      ADD_FAILURE() << path;
    } catch (const IoFailure& failure) {
      EXPECT_EQ("? Run-time error of insol:\n? Buffer allocation failed\n? READ(UNIT=8,...\n",
                failureReport(failure));
    }
  }
}

TEST(FdLineSource, ReportsARefusedReadWithTheSystemsCode) {
  Sandbox sandbox;
  // A folder can be opened for reading, so the refusal comes only with the first read, as EISDIR.
  FdLineSource source(::open(sandbox.work().c_str(), O_RDONLY), Unit::coefficientFile, true);
  const IoFailure failure = failureOf([&] {
    std::string line;
    source.nextLine(line);
  });
  EXPECT_EQ(Statement::read, failure.statement);
  EXPECT_EQ(Unit::coefficientFile, failure.unit);
  EXPECT_EQ(EISDIR, std::get<SystemError>(failure.cause).code);
}

TEST(FdTextOutput, ReplacesAnEarlierFileOnlyOnceLinesAreStored) {
  Sandbox sandbox;
  const std::string earlier(5000, 'o');
  sandbox.writeFile("results", earlier);
  const std::string path = (sandbox.work() / "results").string();
  {
    FdTextOutput output(openForWriting(path), Unit::resultsFile, "\r\n", true, true, false);
    output.close();
  }
  EXPECT_EQ(earlier, sandbox.readFile("results")) << "no line written: untouched";
  {
    FdTextOutput output(openForWriting(path), Unit::resultsFile, "\r\n", true, true, false);
    output.writeLine("first");
    EXPECT_EQ(earlier, sandbox.readFile("results")) << "held until stored";
    output.writeLine(" second");
    output.close();
  }
  // The new text is 16 bytes against 5000 old ones, so equality also proves that no old tail is
  // left behind.
  EXPECT_EQ("first\r\n second\r\n", sandbox.readFile("results"));
  {
    FdTextOutput output(openForWriting(path), Unit::resultsFile, "\r\n", true, true, false);
    for (int i = 0; i < 2000; ++i)
      output.writeLine("0123456789");  // several blocks
    output.close();
  }
  // Each line takes 10 characters and CR LF, 24,000 bytes in all. Cutting again at each block
  // would leave only the last one.
  EXPECT_EQ(2000u * 12u, sandbox.readFile("results").size()) << "cut once, then only grows";
}

TEST(FdTextOutput, AFullDeviceFailsTheWriteOrTheCloseThatStoresTheBlock) {
  Sandbox sandbox;
  const std::string full = sandbox.makeFullDevice();
  if (full.empty()) GTEST_SKIP() << "this user may not make devices";
  {
    FdTextOutput output(openForWriting(full), Unit::resultsFile, "\r\n", true, true, false);
    // One line does not fill a block, so writeLine succeeds and the full device is noticed only by
    // close.
    output.writeLine("one line");
    const IoFailure failure = failureOf([&] { output.close(); });
    EXPECT_EQ(Statement::close, failure.statement);
    EXPECT_EQ(Unit::resultsFile, failure.unit);
    EXPECT_EQ(ENOSPC, std::get<SystemError>(failure.cause).code);
  }
  {
    FdTextOutput output(openForWriting(full), Unit::resultsFile, "\r\n", true, true, false);
    const IoFailure failure = failureOf([&] {
      // 3000 lines of 28 bytes make 84,000 bytes, more than is held, so one of the writes has to
      // store a block and fails.
      for (int i = 0; i < 3000; ++i)
        output.writeLine("      0.000         485.57");
    });
    EXPECT_EQ(Statement::write, failure.statement);
    EXPECT_EQ(ENOSPC, std::get<SystemError>(failure.cause).code);
    // After a failed write the channel is still to be closed, and this call does so without
    // raising a second failure.
    output.closeAfterFailure();
    EXPECT_FALSE(output.isOpen());
  }
}

TEST(ConsoleInput, StoresTheConsoleOutputBeforeEachBlock) {
  Sandbox sandbox;
  sandbox.writeFile("answers", "45\n");
  const std::string consolePath = (sandbox.work() / "console").string();
  FdTextOutput console(openForWriting(consolePath), Unit::consoleOutput, "\n", true, false, false);
  ConsoleInput input(openForReading(sandbox, "answers"), console);
  console.writeLine("prompt");
  // The prompt is still held in memory here; asking for input is what sends it out.
  EXPECT_EQ("", sandbox.readFile("console"));
  EXPECT_EQ("45\n", input.available());
  EXPECT_EQ("prompt\n", sandbox.readFile("console"));
  // Taking all 3 characters uses up the block, so the next request reads again and an empty result
  // marks the end of the input.
  input.take(3);
  EXPECT_EQ("", input.available());
}

}  // namespace
}  // namespace insol
