// The coefficient file of the astronomical solution: the terms of its three series.
//
// References: A. Berger (1978), Long-term variations of daily insolation and Quaternary climatic
// changes, J. Atmos. Sci. 35, 2362-2367 (the 19 eccentricity, 47 obliquity and 78 precession
// terms of the default file data/INSOL.IN, as published).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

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

/// The three tables of a coefficient file held in `text`: exactly its first 150 lines, 6 header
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
/// Throws CoefficientFileError: endOfFile when the text has fewer than 150 complete lines (a line
/// counts once its line feed is there), illegalCharacter (with the line and the field's columns)
/// for a field that is not a number. Never returns partial tables.
CoefficientTables parseCoefficientText(std::string_view text);

/// parseCoefficientText for the file at `path`, read line by line, holding no more than one line
/// of it; its errors name the file. Throws CoefficientFileError: cannotOpen or cannotRead with the
/// system's reason, lineTooLong for a line of more than 1 MiB (refused as soon as it is seen, so
/// that an endless line, a device, ends), or the parser's.
CoefficientTables loadCoefficientFile(const std::string& path);

/// loadCoefficientFile, giving the file's first line as coefficientFileTitle does: read in the
/// same pass, for a file that can be read once only (a FIFO, a pipe).
CoefficientTables loadCoefficientFile(const std::string& path, std::string& title);

/// The first line of the coefficient file at `path` (where a file says what it holds), without its
/// line end, as valid UTF-8 (bytes that are not, such as Latin-1, written \xNN); empty when it
/// cannot be read.
std::string coefficientFileTitle(const std::string& path);

/// The first of `places` that names an existing file that is not a folder. Throws
/// CoefficientFileError (notFound) naming every place tried.
std::string findCoefficientFile(const std::vector<std::string>& places);

}  // namespace insol

#endif  // C++17
