// The free-form reading of the answers typed on the console.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "run/text_stream.hpp"

namespace insol {

/// One variable that a read fills: a double or a 32-bit signed integer.
using AnswerTarget = std::variant<double*, std::int32_t*>;

/// One free-form read: starts on a new line of `console` and fills `targets` in order.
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
/// target may not hold, "Attempt to read past end of file" when the console ends before the line
/// that the read needs has its line end (text after the last line end is not a line).
///
/// The text is taken as it arrives and is not held: blanks and discarded text are passed over,
/// and a value keeps only what its conversion needs, so memory stays bounded however long a line
/// is, and the time taken is linear in its length. A value with a character its target may not
/// hold is refused as soon as that character is seen, unless a star may still come to make the
/// text before it a repeat count: a value longer than repeatCountLength with such a character and
/// no star is refused there (an endless line of such characters ends the read).
void readAnswers(TextStream& console, std::span<const AnswerTarget> targets);

/// The longest text before a star that can still be a repeat count whose characters are not all
/// digits.
inline constexpr std::size_t repeatCountLength = 4096;

/// The same for a list of targets written in place: readAnswers(console, {&PHI, &IOPT}).
inline void readAnswers(TextStream& console, std::initializer_list<AnswerTarget> targets) {
  readAnswers(console, std::span<const AnswerTarget>(targets.begin(), targets.size()));
}

}  // namespace insol
