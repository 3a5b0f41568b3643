// The errors of the insol library: one hierarchy, rooted in insol::Error (a std::runtime_error),
// so that a caller can catch everything the library throws in one place.
//
//     Error                  everything the library throws
//     +-- FileError          a file that cannot be read or holds what it may not: its name, line
//     |   |                  and columns
//     |   +-- CoefficientFileError
//     |   +-- OrbitTableError
//     +-- RequestError       a request, or an argument, that cannot be computed: the field at
//                            fault and the reason
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace insol {

/// The base of every error that insol throws. what() is one line, in words meant for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Work stopped because its caller asked for it (an interruption callback returned true): the
/// results are incomplete and are not returned.
class Interrupted : public Error {
 public:
  Interrupted() : Error("the computation was interrupted") {}
};

/// A file that cannot be used: its name (empty for a text held in memory), the line (counted from
/// 1; 0 when the fault is not about a line), the columns of the field at fault (1-based; 0 when it
/// is not about a field) and the reason. what() is "cannot open FILE: REASON" or
/// "cannot read FILE: REASON" when the file cannot be opened or read, and otherwise
/// "FILE: line L, columns A-B: REASON".
class FileError : public Error {
 public:
  /// How the file failed: it cannot be opened, reading it failed, or its text is at fault.
  enum class Stage { open, read, text };

  FileError(Stage stage, std::string file, std::size_t line, std::size_t firstColumn,
            std::size_t lastColumn, std::string reason, std::string_view kind)
      : Error(describe(stage, file, line, firstColumn, lastColumn, reason, kind)),
        stage_(stage),
        file_(std::move(file)),
        line_(line),
        firstColumn_(firstColumn),
        lastColumn_(lastColumn),
        reason_(std::move(reason)) {}

  Stage stage() const noexcept { return stage_; }
  const std::string& file() const noexcept { return file_; }
  std::size_t line() const noexcept { return line_; }
  std::size_t firstColumn() const noexcept { return firstColumn_; }
  std::size_t lastColumn() const noexcept { return lastColumn_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  // `kind` names a file without a name: "coefficient file", "orbit table". A fault of a text
  // held in memory that is not about one of its lines is the reason alone.
  static std::string describe(Stage stage, const std::string& file, std::size_t line,
                              std::size_t first, std::size_t last, const std::string& reason,
                              std::string_view kind) {
    const std::string name = file.empty() ? std::string(kind) : file;
    if (stage == Stage::open) return "cannot open " + name + ": " + reason;
    if (stage == Stage::read) return "cannot read " + name + ": " + reason;
    if (file.empty() && line == 0) return reason;
    std::string where = name;
    if (line > 0) where += ": line " + std::to_string(line);
    if (first > 0) {
      where += (first == last ? ", column " + std::to_string(first)
                              : ", columns " + std::to_string(first) + "-" + std::to_string(last));
    }
    return where + ": " + reason;
  }

  Stage stage_;
  std::string file_;
  std::size_t line_;
  std::size_t firstColumn_;
  std::size_t lastColumn_;
  std::string reason_;
};

/// What is wrong with a coefficient file.
enum class CoefficientFault {
  cannotOpen,        ///< the file could not be opened; reason() gives the system's reason
  cannotRead,        ///< reading it failed part-way; reason() gives the system's reason
  endOfFile,         ///< it ends before its 150 lines are complete (a line counts once it ends)
  illegalCharacter,  ///< a numeric field holds a character that a number may not
  notFound,          ///< no file was named, and none of the default places holds one
  lineTooLong,       ///< a line longer than any a coefficient file can hold (1 MiB)
};

/// A coefficient file that cannot be loaded.
class CoefficientFileError : public FileError {
 public:
  CoefficientFileError(CoefficientFault fault, std::string file, std::size_t line,
                       std::size_t firstColumn, std::size_t lastColumn, std::string reason)
      : FileError(stageOf(fault), std::move(file), line, firstColumn, lastColumn, std::move(reason),
                  "coefficient file"),
        fault_(fault) {}

  CoefficientFault fault() const noexcept { return fault_; }

  /// The same error, said of the file `file`.
  CoefficientFileError inFile(std::string file) const {
    return CoefficientFileError(fault_, std::move(file), line(), firstColumn(), lastColumn(),
                                reason());
  }

 private:
  static Stage stageOf(CoefficientFault fault) {
    if (fault == CoefficientFault::cannotOpen) return Stage::open;
    if (fault == CoefficientFault::cannotRead) return Stage::read;
    return Stage::text;
  }

  CoefficientFault fault_;
};

/// What is wrong with an orbit table.
enum class OrbitTableFault {
  cannotOpen,     ///< the file could not be opened; reason() gives the system's reason
  cannotRead,     ///< reading it failed part-way
  badHeader,      ///< a CSV header that does not name the columns of an orbit table
  badRow,         ///< a row without its columns, or with a field that is not a number
  notFinite,      ///< a value that is infinite or not a number, or beyond the range of a double
  notAnOrbit,     ///< an eccentricity outside [0, 1), or an obliquity outside [0, 90] degrees
  notIncreasing,  ///< an epoch not after the one before it
  badSpacing,     ///< two epochs too close or too far apart to interpolate between
  tooFewRows,     ///< fewer than 2 rows
  tooManyRows,    ///< more rows than a table may hold
  lineTooLong,    ///< a line longer than any line of an orbit table can be
};

/// An orbit table that cannot be read: its fault, and the line and columns at fault.
class OrbitTableError : public FileError {
 public:
  OrbitTableError(OrbitTableFault fault, std::string file, std::size_t line, std::string reason,
                  std::size_t firstColumn = 0, std::size_t lastColumn = 0)
      : FileError(fault == OrbitTableFault::cannotOpen   ? Stage::open
                  : fault == OrbitTableFault::cannotRead ? Stage::read
                                                         : Stage::text,
                  std::move(file), line, firstColumn, lastColumn, std::move(reason), "orbit table"),
        fault_(fault) {}

  OrbitTableFault fault() const noexcept { return fault_; }

 private:
  OrbitTableFault fault_;
};

/// The fields of a request (insol/request.hpp) and the arguments of the library's computations,
/// as a RequestError names them.
enum class RequestField {
  quantity,           ///< what is computed
  epochs,             ///< the epochs
  latitudes,          ///< the latitudes
  longitudes,         ///< the Sun's true longitudes
  dates,              ///< calendar dates
  month,              ///< the month of a date given as numbers
  day,                ///< the day of a date given as numbers
  intervals,          ///< the intervals of the year of a mean
  between,            ///< intervals of true longitude given by their ends
  start,              ///< where an interval of true longitude starts
  end,                ///< where it ends
  threshold,          ///< the threshold of the energy above a threshold
  solarTimes,         ///< local solar times, hours
  hourAngles,         ///< hour angles of the Sun
  orbit,              ///< where the orbital elements come from
  solarConstant,      ///< the solar constant
  allowOutsideRange,  ///< the opt-in for epochs outside the series' range
  wrapTrueLongitude,  ///< the true longitudes of dates written within one turn
  timeAxis,           ///< the time axis of a grid
  calendar,           ///< the model calendar
  equinox,            ///< the date and time of the vernal equinox in a model calendar
  firstYear,          ///< the model year of the first epoch
  gridLongitudes,     ///< geographic longitudes of a longitude-latitude field
  utcHours,           ///< UTC hours of the instantaneous insolation
  dayRanges,          ///< days of the year of a mean
  cosZenith,          ///< the daily mean cosine of the zenith angle
  threads,            ///< the computing threads
  dayOfYear,          ///< a day of the year, and the time of day as its fraction
};

/// The name of `field` in C++: the member of insol::Request or the argument it stands for
/// ("solarConstant").
const char* fieldName(RequestField field) noexcept;

/// A request that cannot be computed as given: the field at fault, and the reason.
///
/// The reason may mention other fields, written {field} or {field=value} with the C++ names
/// ("applies to {quantity=threshold} only"). Each front end writes them in its own spelling with
/// message(): insol-grid as "--quantity threshold", Python as "quantity='threshold'". what() is
/// the C++ spelling, "field: reason" ("threshold: applies to quantity = threshold only").
class RequestError : public Error {
 public:
  /// Writes a field, or a field with a value when `value` is not empty, as a front end spells it.
  using Spelling = std::function<std::string(RequestField field, std::string_view value)>;

  RequestError(RequestField field, std::string reason);

  RequestField field() const noexcept { return field_; }
  /// The reason, with its {field} and {field=value} marks.
  const std::string& reason() const noexcept { return reason_; }

  /// "FIELD: REASON" in the spelling `spelling`.
  std::string message(const Spelling& spelling) const;

  /// The C++ spelling: "solarConstant", "quantity = threshold".
  static std::string cppSpelling(RequestField field, std::string_view value);

 private:
  RequestField field_;
  std::string reason_;
};

/// The reason of a RequestError with its marks written in `spelling`.
std::string spelledReason(std::string_view reason, const RequestError::Spelling& spelling);

}  // namespace insol

#endif  // C++17
