// The coefficient file of the astronomical solution: the terms of its three series.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "insol/error.hpp"

namespace insol {

/// Number of terms of each series, in the order the coefficient file holds them.
inline constexpr std::size_t eccentricityTermCount = 19;
inline constexpr std::size_t obliquityTermCount = 47;
inline constexpr std::size_t precessionTermCount = 78;

/// One term of a trigonometric series: amplitude * sin or cos(rate * t + phase), t in years.
struct SeriesTerm {
  double amplitude = 0.0;  ///< dimensionless (eccentricity) or arcseconds (obliquity, precession)
  double rate = 0.0;       ///< radians per year
  double phase = 0.0;      ///< radians
};

/// The three series of the astronomical solution, each in file order (the order of summation).
struct CoefficientTables {
  std::array<SeriesTerm, eccentricityTermCount> eccentricityTerms{};
  std::array<SeriesTerm, obliquityTermCount> obliquityTerms{};
  std::array<SeriesTerm, precessionTermCount> precessionTerms{};
};

/// A source of text lines for the parser: a file, a stream, or text held in memory.
class LineSource {
 public:
  virtual ~LineSource() = default;

  /// Takes the next complete line into `line`, without its line feed (carriage returns are left
  /// in). Returns false when the input has ended; text after the last line feed is not a line.
  /// A source may throw its own errors when its channel fails.
  virtual bool nextLine(std::string& line) = 0;
};

/// Lines of a text held in memory.
class TextLineSource final : public LineSource {
 public:
  explicit TextLineSource(std::string_view text) : text_(text) {}

  bool nextLine(std::string& line) override {
    const std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) return false;
    line.assign(text_.substr(position_, end - position_));
    position_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

/// Reads exactly 150 lines from `file` and returns the three tables in file order: 6 header
/// lines (ignored, anything allowed), 19 eccentricity terms, 47 obliquity terms, 78 precession
/// terms. Columns, counted after carriage returns are removed and each tab is expanded to the next
/// multiple of 8, with the implied decimals of a field written without a point:
///
///     eccentricity:             1-13 ignored, 14-24 amplitude (8), 25-44 rate (7), 45-64 phase (6)
///     obliquity and precession: 1-7 ignored, 8-20 amplitude (7), 21-22 ignored,
///                               23-32 rate (6), 33-34 ignored, 35-44 phase (4)
///
/// The rest of each line, and every line after the 150th, is never looked at. Short and blank
/// lines are accepted (missing fields read zero); blanks inside a field are ignored and a comma
/// ends it early. Numbers may be written 1.5E-3, 1.5D-3 or 1.5-3; INF and NaN are read as such.
/// Rates (arcseconds per year) are multiplied by pi / 648000 and phases (degrees) by pi / 180,
/// with the 15-digit pi 3.14159265358979; amplitudes are kept as read. Values are correctly
/// rounded to double.
///
/// Throws CoefficientFileError: endOfFile when the file has fewer than 150 complete lines,
/// illegalCharacter (with the line and the field's columns) for a field that is not a number.
/// Never returns partial tables.
CoefficientTables loadCoefficientTables(LineSource& file);

/// loadCoefficientTables for a text held in memory.
CoefficientTables parseCoefficientText(std::string_view text);

/// loadCoefficientTables for the file at `path`; its errors name the file. Throws
/// CoefficientFileError: cannotOpen or cannotRead with the system's reason, or the parser's.
CoefficientTables loadCoefficientFile(const std::string& path);

/// The first of `places` that names an existing file that is not a folder. Throws
/// CoefficientFileError (notFound) naming every place tried.
std::string findCoefficientFile(const std::vector<std::string>& places);

}  // namespace insol
