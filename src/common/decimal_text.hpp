// The written form of a real number, shared by the console answers and the coefficient file.
#pragma once

#include <optional>
#include <string_view>

namespace insol {

/// Reads a real number from `text`, which holds no blanks (the caller has removed them).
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
/// digit string (0 for console answers: 45 is 45.0). Text with no digit before its exponent (empty,
/// a lone sign or point) reads as zero, negative zero after a minus sign.
///
/// The decimal value is converted to the nearest double (correctly rounded for any number of
/// digits); beyond the double range it gives an infinity or a zero of the number's sign.
///
/// Returns nullopt when, outside the I/N forms, the text holds a character other than the digits,
/// + - . E e D d Q q. Linear in the length of the text.
std::optional<double> decimalTextValue(std::string_view text, int impliedDecimals);

}  // namespace insol
