// Reading back the results file Insol.out of an interactive run, for pictures.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "insol/error.hpp"

namespace insol::plot {

/// The longest line a results file can hold (its latitude line has 40 columns).
inline constexpr std::size_t maximumResultsLine = 256;

/// The most result lines one picture draws.
inline constexpr std::size_t maximumResultLines = 2'000'000;

/// What an Insol.out holds: the latitude line's fields when it has one, and the result lines.
struct ResultsFile {
  bool hasLatitudeLine = false;    ///< the latitude line was there (a run of IOPT other than 2)
  std::string latitudeText;        ///< PHI as the latitude line writes it, blanks removed
  std::string trueLongitudeText;   ///< TLS as the latitude line writes it, blanks removed
  bool hasHeader = false;          ///< the column header was there (detailed first step)
  std::vector<double> timesKyr;    ///< time of each drawable result line, thousands of years
  std::vector<double> insolation;  ///< W/m^2, beside it
  std::size_t leftOut = 0;         ///< result lines with a field insol writes but cannot draw
};

/// A file that is not a results file of insol; what() says why, in one line.
class NotResultsFile : public Error {
 public:
  using Error::Error;
};

/// Reads an Insol.out line by line, in any of its shapes: the latitude line and the column
/// header then result lines; the header alone then result lines (calendar dates); result lines
/// alone. Lines may end in CR LF or LF. A result line whose time or insolation field holds
/// asterisks, NaN or INF, or a number in a form that insol never writes there (1e308 in the time
/// field), is counted in leftOut. Anything else, a line longer than maximumResultsLine, or more
/// than maximumResultLines result lines, throws NotResultsFile.
class ResultsReader {
 public:
  /// Takes the next line, without its line feed.
  void add(std::string_view line);

  /// The file, once every line was given; throws NotResultsFile for a file without a result line.
  ResultsFile finish();

 private:
  [[noreturn]] void refuse(const std::string& why) const;

  ResultsFile file_;
  std::size_t lineNumber_ = 0;
  bool resultsStarted_ = false;
  bool blankLast_ = false;  // the previous line was empty, which only the last line may be
};

/// The whole text of an Insol.out, read with a ResultsReader.
ResultsFile readResultsFile(std::string_view text);

}  // namespace insol::plot
