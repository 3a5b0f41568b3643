/*
 * Builds the text shown to the user when an input or output statement fails. failureReport picks
 * its heading by whether the cause holds a system error or a failure of the program itself, and
 * gets the sentence below it from systemErrorMessage or programFailureMessage. A last line with
 * the statement and unit follows, except for a failure at the final close. Nothing is kept between
 * calls.
 */
#include "common/io_failure.hpp"

#include <cerrno>
#include <system_error>

namespace insol {

const char* statementWord(Statement statement) {
  switch (statement) {
    case Statement::open:
      return "OPEN";
    case Statement::read:
      return "READ";
    case Statement::write:
      return "WRITE";
    case Statement::close:
      return "CLOSE";
  }
  // A value that no case matches still gets a valid string here.
  return "READ";
}

const char* programFailureMessage(ProgramFailure failure) {
  switch (failure) {
    case ProgramFailure::illegalCharacter:
      return "Illegal character in numeric input";
    case ProgramFailure::endOfFile:
      return "Attempt to read past end of file";
    case ProgramFailure::bufferAllocation:
      return "Buffer allocation failed";
  }
  return "Buffer allocation failed";
}

std::string systemErrorMessage(int code) {
  switch (code) {
    case ENOENT:
      return "The system cannot find the file specified.";
    case EACCES:
    case EPERM:
      return "Access Denied.";
    case EBUSY:
    case ETXTBSY:
      return "The process cannot access the file because it is being used by another process.";
    case ENOSPC:
    case EDQUOT:
      return "There is not enough space on the disk.";
    default:
      // Codes without a wording above get the platform's own text, which can differ between
      // systems.
      return std::system_category().message(code);
  }
}

std::string failureReport(const IoFailure& failure) {
  std::string report;
  if (const auto* system = std::get_if<SystemError>(&failure.cause)) {
    report += "? System Error:\n? ";
    report += systemErrorMessage(system->code);
  } else {
    report += "? Run-time error of insol:\n? ";
    // With SystemError ruled out, the cause must hold a ProgramFailure, or std::get throws.
    report += programFailureMessage(std::get<ProgramFailure>(failure.cause));
  }
  report += '\n';
  if (!failure.atFinalClose) {
    report += "? ";
    report += statementWord(failure.statement);
    report += "(UNIT=";
    report += std::to_string(static_cast<int>(failure.unit));
    report += ",...\n";
  }
  return report;
}

}  // namespace insol
