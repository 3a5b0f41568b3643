/*
 * Turns a failed operation into text in two forms: the one-line message fixed when the exception
 * is built, and the longer report composed on demand. Both take their statement word and cause
 * text from the same functions. The report reads the exception's fields when it is called, so a
 * change to atFinalClose after construction still shapes it.
 */
#include "run/io_failure.hpp"

#include <cerrno>
#include <system_error>

namespace insol {

namespace {

constexpr const char* programHeading = "? Run-time error of insol:\n";

std::string causeMessage(const std::variant<ProgramFailure, SystemError>& cause) {
  if (const auto* system = std::get_if<SystemError>(&cause))
    return systemErrorMessage(system->code);
  return programFailureMessage(std::get<ProgramFailure>(cause));
}

}  // namespace

IoFailure::IoFailure(Statement statement_, Unit unit_,
                     std::variant<ProgramFailure, SystemError> cause_)
    : Error(std::string(statementWord(statement_)) + " on unit " +
            std::to_string(static_cast<int>(unit_)) + ": " + causeMessage(cause_)),
      statement(statement_),
      unit(unit_),
      cause(cause_) {}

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
  // Reached only by a value outside the enumerators; the return keeps the function from running
  // off its end.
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
      return std::system_category().message(code);
  }
}

std::string unexpectedFailureReport(const std::string& message) {
  // The parentheses build a std::string first; programHeading and a literal are both plain
  // character pointers and could not be added to each other.
  return programHeading + ("? " + message + "\n");
}

// A missing INSOL.IN, for example, gives three lines: "? System Error:", "? The system cannot find
// the file specified." and "? OPEN(UNIT=8,...". With atFinalClose set, the third is left out.
std::string failureReport(const IoFailure& failure) {
  std::string report;
  if (const auto* system = std::get_if<SystemError>(&failure.cause)) {
    report += "? System Error:\n? ";
    report += systemErrorMessage(system->code);
  } else {
    report += programHeading;
    report += "? ";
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
