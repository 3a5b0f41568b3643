// The written form of a real number, shared by the console answers and the coefficient file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "insol/number_text.hpp"

namespace insol {

/// Reads a real number one character at a time, keeping a bounded part of it however long the
/// text is (so that the console's answers need not be held whole).
///
/// Form: an optional sign, then
/// - a letter I or i (infinity with that sign) or N or n (a quiet not-a-number, sign ignored);
///   nothing after the letter is examined; or
/// - digits with at most one decimal point, then an optional exponent: E, e, D or d followed by
///   an optional sign and digits, or a sign followed directly by digits (1.5-3 is 0.0015).
///   The number ends at the first character that does not continue this form (a second point,
///   a Q or q, a sign after the exponent digits); the rest of the text is ignored. An exponent
///   without digits counts as 0.
///
/// Without a decimal point, the point stands `impliedDecimals` digits from the right end of the
/// digit string (0 for console answers: 45 is 45.0). Text with no digit before its exponent
/// (empty, a lone sign or point) reads as zero, negative zero after a minus sign.
///
/// The decimal value is converted to the nearest double (correctly rounded for any number of
/// digits); beyond the double range it gives an infinity or a zero of the number's sign.
///
/// Outside the I/N forms, a character other than the digits, + - . E e D d Q q makes the text
/// illegal, wherever it stands.
class DecimalReader {
 public:
  explicit DecimalReader(int impliedDecimals = 0) : impliedDecimals_(impliedDecimals) {}

  /// Takes the next character of the text.
  void take(char c);

  /// Whether every character so far is allowed.
  bool legal() const { return legal_; }

  /// The value of the text so far; legal() must hold.
  double value() const;

 private:
  enum class State {
    start,              // nothing yet
    afterSign,          // the sign of the number
    special,            // I or N: the rest is not examined
    integerDigits,      // digits before the point
    fractionDigits,     // after the point
    exponentStart,      // after E or D: a sign or digits
    exponentAfterSign,  // after the exponent's sign: digits
    exponentDigits,
    ended,  // the form ended; the rest only has to be legal
  };

  void digit(char c, bool fraction);
  void endSignificand(char c);

  int impliedDecimals_;
  State state_ = State::start;
  bool legal_ = true;
  bool negative_ = false;
  bool infinite_ = false;  // special: I (otherwise N)
  bool hasPoint_ = false;
  bool anyDigit_ = false;  // a digit before the exponent
  bool droppedNonZero_ = false;
  bool negativeExponent_ = false;
  std::string kept_;                   // the first significant digits
  std::int64_t significantCount_ = 0;  // significant digits seen, kept or not
  std::int64_t fractionCount_ = 0;     // digits after the point
  std::int64_t exponent_ = 0;          // saturates far beyond any double's range
};

/// The whole `text` through a DecimalReader; nullopt when it is illegal. The caller has removed
/// blanks. Linear in the length of the text.
std::optional<double> decimalTextValue(std::string_view text, int impliedDecimals);

/// A decimal number read from the start of a text, as std::from_chars reads one (an optional
/// minus, digits with a point, an exponent; inf and nan), correctly rounded to double.
struct NumberRead {
  double value = 0.0;
  std::size_t used = 0;     ///< the characters read: 0 when the text starts with no number
  bool outOfRange = false;  ///< too large for a double, or so small that it reads as 0
};
NumberRead readNumber(std::string_view text);

// appendShortest, shortestText, significantText and dateText: insol/number_text.hpp.

/// appendShortest by the C library alone (printf's digits, strtod to check them), for a standard
/// library without floating-point to_chars (the WebAssembly build's): the same text, to the
/// character, as to_chars writes. Slower; every build has it, so that the two can be compared.
void appendShortestByPrintf(std::string& text, double value);

}  // namespace insol
