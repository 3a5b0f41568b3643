// The one failure of insol: a file or console operation that did not succeed.
#pragma once

#include <string>
#include <variant>

#include "insol/error.hpp"

namespace insol {

/// The kind of operation that failed, as the failure report names it.
enum class Statement { open, read, write, close };

/// Unit numbers of the program's channels; the failure report names them.
enum class Unit : int {
  consoleInput = 5,
  consoleOutput = 6,
  coefficientFile = 8,  ///< INSOL.IN
  resultsFile = 10,     ///< Insol.out
};

/// The program's own failures, each with a fixed message.
enum class ProgramFailure { illegalCharacter, endOfFile, bufferAllocation };

/// An error code of the operating system (an errno value).
struct SystemError {
  int code = 0;
};

/// A failed operation of the interactive program: what was done, on which unit, and why. Thrown
/// by the readers and the channels, turned into the failure report by the main routine only.
/// what() says it in one line, for example "READ on unit 5: Illegal character in numeric input".
class IoFailure : public Error {
 public:
  IoFailure(Statement statement, Unit unit, std::variant<ProgramFailure, SystemError> cause);

  Statement statement = Statement::read;
  Unit unit = Unit::consoleInput;
  std::variant<ProgramFailure, SystemError> cause;
  /// True when the failure was met while the files still open were closed at the very end of the
  /// run: the report then has no statement line.
  bool atFinalClose = false;
};

/// The statement word of the report: "OPEN", "READ", "WRITE" or "CLOSE".
const char* statementWord(Statement statement);

/// The message of one of the program's own failures, for example
/// "Illegal character in numeric input".
const char* programFailureMessage(ProgramFailure failure);

/// The text for an operating-system error code: the program's fixed texts for a missing file,
/// a refused permission, a busy file and a full disk, the system's own description otherwise.
std::string systemErrorMessage(int code);

/// The report of a failure that is not one of an operation (the program ran out of memory outside
/// its buffers, for example): the program's heading and `message`, each line ending in a line feed.
std::string unexpectedFailureReport(const std::string& message);

/// The failure report, each line ending in a line feed: the heading ("System Error:" for a
/// system code, the program's heading otherwise), the message and, unless the failure came at the
/// final close, the statement and unit, as in "? OPEN(UNIT=8,...". Every line starts with "? ".
std::string failureReport(const IoFailure& failure);

}  // namespace insol
