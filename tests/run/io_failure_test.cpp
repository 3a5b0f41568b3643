/*
 * Pins down, character for character, the text that failureReport builds from an IoFailure. The
 * kind of cause picks the heading: a SystemError carries an errno code and reports a system error,
 * while a ProgramFailure reports a run-time error of insol. The message follows, then a line with
 * the statement and the unit's number.
 */
#include "run/io_failure.hpp"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace insol {
namespace {

TEST(FailureReport, NamesHeadingMessageStatementAndUnit) {
  const struct {
    IoFailure failure;
    const char* report;
  } rows[] = {
      {{Statement::open, Unit::coefficientFile, SystemError{ENOENT}},
       "? System Error:\n? The system cannot find the file specified.\n? OPEN(UNIT=8,...\n"},
      {{Statement::open, Unit::resultsFile, SystemError{EACCES}},
       "? System Error:\n? Access Denied.\n? OPEN(UNIT=10,...\n"},
      {{Statement::open, Unit::resultsFile, SystemError{EBUSY}},
       "? System Error:\n? The process cannot access the file because it is being used by another "
       "process.\n? OPEN(UNIT=10,...\n"},
      {{Statement::write, Unit::resultsFile, SystemError{ENOSPC}},
       "? System Error:\n? There is not enough space on the disk.\n? WRITE(UNIT=10,...\n"},
      {{Statement::close, Unit::resultsFile, SystemError{ENOSPC}},
       "? System Error:\n? There is not enough space on the disk.\n? CLOSE(UNIT=10,...\n"},
      {{Statement::read, Unit::consoleInput, ProgramFailure::illegalCharacter},
       "? Run-time error of insol:\n? Illegal character in numeric input\n? READ(UNIT=5,...\n"},
      {{Statement::read, Unit::coefficientFile, ProgramFailure::endOfFile},
       "? Run-time error of insol:\n? Attempt to read past end of file\n? READ(UNIT=8,...\n"},
      {{Statement::write, Unit::consoleOutput, ProgramFailure::bufferAllocation},
       "? Run-time error of insol:\n? Buffer allocation failed\n? WRITE(UNIT=6,...\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.report, failureReport(row.failure));
  // At the final close the statement line is left out.
  IoFailure atClose(Statement::close, Unit::consoleOutput, SystemError{ENOSPC});
  // The flag is set after construction, and only failureReport is expected to drop the statement
  // line. what() still names CLOSE and unit 6, so that detail is not lost.
  atClose.atFinalClose = true;
  EXPECT_EQ("? System Error:\n? There is not enough space on the disk.\n", failureReport(atClose));
  EXPECT_STREQ("CLOSE on unit 6: There is not enough space on the disk.", atClose.what());
}

TEST(FailureReport, OtherSystemCodesUseTheSystemsDescription) {
  const IoFailure failure{Statement::read, Unit::coefficientFile, SystemError{EISDIR}};
  // EISDIR is not among the codes with fixed wording in the table above. The expected text is
  // built with strerror at run time because its wording depends on the C library, so a literal
  // here would tie the test to one platform.
  EXPECT_EQ(std::string("? System Error:\n? ") + std::strerror(EISDIR) + "\n? READ(UNIT=8,...\n",
            failureReport(failure));
}

}  // namespace
}  // namespace insol
