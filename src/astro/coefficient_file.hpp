// The coefficient file of the astronomical solution, loaded from any source of lines (the
// interactive program reads INSOL.IN through its own channel). Texts and files are loaded with
// insol/coefficients.hpp.
#pragma once

#include "common/text_lines.hpp"
#include "insol/coefficients.hpp"

namespace insol {

/// Header lines of the coefficient file, before the terms of the series.
inline constexpr std::size_t coefficientHeaderLines = 6;

/// Lines of the coefficient file that are read: the header and every term.
inline constexpr std::size_t coefficientFileLines =
    coefficientHeaderLines + eccentricityTermCount + obliquityTermCount + precessionTermCount;

/// The longest line a coefficient file may hold: 1 MiB, far beyond what its columns can use (the
/// rest of a line is never looked at); a longer one is refused as soon as it is seen.
inline constexpr std::size_t maximumCoefficientLine = std::size_t{1} << 20;

/// Reads exactly coefficientFileLines lines from `file` and returns the three tables, by the
/// rules of parseCoefficientText; `title`, when given, receives the first line as
/// coefficientFileTitle gives it. Throws CoefficientFileError (endOfFile, illegalCharacter,
/// without a file name) and whatever `file` throws.
CoefficientTables loadCoefficientTables(LineSource& file, std::string* title = nullptr);

}  // namespace insol
