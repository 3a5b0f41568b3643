// Reading back the results file Insol.out of an interactive run, for pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace insol::plot {

/// What an Insol.out holds: the latitude line's values when it has one, and the result lines.
struct ResultsFile {
  std::optional<double> latitude;       ///< PHI, degrees, from the latitude line
  std::optional<double> trueLongitude;  ///< TLS, degrees, from the latitude line
  bool hasHeader = false;               ///< the column header was there (detailed first step)
  std::vector<double> timesKyr;         ///< time of each drawable result line, thousands of years
  std::vector<double> insolation;       ///< W/m^2, beside it
  std::size_t leftOut = 0;              ///< result lines with asterisks, NaN or INF in a field
};

/// A file that is not a results file of insol; the message says why, in one line.
struct NotResultsFile {
  std::string message;
};

/// Reads the text of an Insol.out in any of its shapes: the latitude line and the column header
/// then result lines; the header alone then result lines (calendar dates); result lines alone.
/// Lines may end in CR LF or LF. Result lines whose fields hold asterisks, NaN or INF are counted
/// in leftOut. Throws NotResultsFile for anything else, or for a file without a result line.
ResultsFile readResultsFile(const std::string& text);

}  // namespace insol::plot
