// The free-form reading of the answers typed on the console.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "common/line_source.hpp"

namespace insol {

/// One variable that a read fills: a double or a 32-bit signed integer.
using AnswerTarget = std::variant<double*, std::int32_t*>;

/// One free-form read: takes a new line from `console` and fills `targets` in order.
///
/// - Blanks, tabs and line ends separate values; carriage returns are dropped wherever they stand.
///   A comma, with the blanks and line ends around it, is one separator. Further lines are taken
///   as needed, so empty lines just wait for more.
/// - A value runs up to the next blank, tab, comma, slash or line end.
/// - Null values (two commas with only blanks between them, or a comma before the first value)
///   leave their target unchanged. A slash where a value would begin, or right after a value,
///   ends the read and leaves the remaining targets unchanged.
/// - r*c stands for r copies of c (a count of 0 or 1, or a negative count, gives one copy; the
///   digits of r are not checked and accumulate in wrapping 32-bit arithmetic); blanks and line
///   ends after the star are passed over; r*, and r*/ give r null values. Copies beyond the last
///   target are dropped.
/// - Once every target has a value the rest of the line is discarded.
/// - A double target takes the form of decimalTextValue; an integer target an optional sign and
///   digits only (a lone sign is 0), its digits accumulated in wrapping 32-bit arithmetic.
///
/// Throws IoFailure (READ, unit 5): "Illegal character in numeric input" for a character its
/// target may not hold, "Attempt to read past end of file" when the console ends while a line
/// is still needed. The time taken is linear in the length of the lines read.
void readAnswers(LineSource& console, std::span<const AnswerTarget> targets);

/// The same for a list of targets written in place: readAnswers(console, {&PHI, &IOPT}).
inline void readAnswers(LineSource& console, std::initializer_list<AnswerTarget> targets) {
  readAnswers(console, std::span<const AnswerTarget>(targets.begin(), targets.size()));
}

}  // namespace insol
