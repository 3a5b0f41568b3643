// The errors of the insol library: one hierarchy, rooted in insol::Error (a std::runtime_error),
// so that a caller can catch everything the library throws in one place.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace insol {

/// The base of every error that insol throws. what() is one line, in words meant for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What is wrong with a coefficient file.
enum class CoefficientFault {
  cannotOpen,        ///< the file could not be opened; detail() gives the system's reason
  cannotRead,        ///< reading it failed part-way; detail() gives the system's reason
  endOfFile,         ///< it ends before its 150 lines are complete (a line counts once it ends)
  illegalCharacter,  ///< a numeric field holds a character that a number may not
  notFound,          ///< no file was named, and none of the default places holds one
};

/// A coefficient file that cannot be loaded: its fault, the file (when it has a name), the line
/// (1 to 150; 0 when the fault is not about a line) and the columns of the field at fault (1-based,
/// after tabs are expanded; 0 when the fault is not about a field).
class CoefficientFileError : public Error {
 public:
  CoefficientFileError(CoefficientFault fault, std::string file, std::size_t line,
                       std::size_t firstColumn, std::size_t lastColumn, std::string detail)
      : Error(describe(fault, file, line, firstColumn, lastColumn, detail)),
        fault_(fault),
        file_(std::move(file)),
        line_(line),
        firstColumn_(firstColumn),
        lastColumn_(lastColumn),
        detail_(std::move(detail)) {}

  CoefficientFault fault() const noexcept { return fault_; }
  const std::string& file() const noexcept { return file_; }
  std::size_t line() const noexcept { return line_; }
  std::size_t firstColumn() const noexcept { return firstColumn_; }
  std::size_t lastColumn() const noexcept { return lastColumn_; }
  const std::string& detail() const noexcept { return detail_; }

  /// The same error, said of the file `file`.
  CoefficientFileError inFile(std::string file) const {
    return CoefficientFileError(fault_, std::move(file), line_, firstColumn_, lastColumn_, detail_);
  }

 private:
  static std::string describe(CoefficientFault fault, const std::string& file, std::size_t line,
                              std::size_t first, std::size_t last, const std::string& detail) {
    std::string where = file.empty() ? "coefficient file" : file;
    if (line > 0) where += ": line " + std::to_string(line);
    if (first > 0) where += ", columns " + std::to_string(first) + "-" + std::to_string(last);
    switch (fault) {
      case CoefficientFault::cannotOpen:
        return "cannot open " + where + ": " + detail;
      case CoefficientFault::cannotRead:
        return "cannot read " + where + ": " + detail;
      case CoefficientFault::endOfFile:
        return where + ": the file ends before its 150 lines are complete";
      case CoefficientFault::illegalCharacter:
        return where + ": a character that a number may not hold" +
               (detail.empty() ? "" : " (" + detail + ")");
      case CoefficientFault::notFound:
        return "no coefficient file: " + detail;
    }
    return where + ": " + detail;
  }

  CoefficientFault fault_;
  std::string file_;
  std::size_t line_;
  std::size_t firstColumn_;
  std::size_t lastColumn_;
  std::string detail_;
};

/// What is wrong with an orbit table, or with an epoch asked of it.
enum class OrbitTableFault {
  cannotOpen,     ///< the file could not be opened; the message gives the system's reason
  cannotRead,     ///< reading it failed part-way
  badHeader,      ///< a CSV header that does not name the columns of an orbit table
  badRow,         ///< a row without its columns, or with a field that is not a number
  notFinite,      ///< a value that is infinite or not a number
  notAnOrbit,     ///< an eccentricity outside [0, 1)
  notIncreasing,  ///< an epoch not after the one before it
  tooFewRows,     ///< fewer than 2 rows
  outsideTable,   ///< an epoch outside the table's epochs (tables are not extrapolated)
};

/// An orbit table that cannot be read or used: its fault, the file (when it has a name) and the
/// line (0 when the fault is not about a line).
class OrbitTableError : public Error {
 public:
  OrbitTableError(OrbitTableFault fault, const std::string& file, std::size_t line,
                  const std::string& detail)
      : Error(describe(file, line, detail)), fault_(fault), file_(file), line_(line) {}

  OrbitTableFault fault() const noexcept { return fault_; }
  const std::string& file() const noexcept { return file_; }
  std::size_t line() const noexcept { return line_; }

 private:
  static std::string describe(const std::string& file, std::size_t line,
                              const std::string& detail) {
    std::string where = file.empty() ? "orbit table" : file;
    if (line > 0) where += ": line " + std::to_string(line);
    return where + ": " + detail;
  }

  OrbitTableFault fault_;
  std::string file_;
  std::size_t line_;
};

}  // namespace insol
