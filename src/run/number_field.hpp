// The fixed-width number fields of the report: F w.d and I w.
#pragma once

#include <cstdint>
#include <string>

namespace insol {

/// Appends `value` to `out` as a fixed-point field of `width` columns with `decimals` digits
/// after the point (F width.decimals), right-aligned:
///
/// 1. a negative zero is written as zero;
/// 2. digits: the magnitude v = m * 2^E (1 <= m < 2) is scaled by one double operation, divided
///    by 10^k for k = floor(E * 19728 / 65536) > 0, multiplied by 10^-k for k < 0, with 10^|k|
///    formed by repeated squaring in double; a result of 10 or more is divided by 10 once more
///    (k + 1). The digits are the first 17 significant digits of that scaled double, taken
///    exactly from its binary value; later digits count as 0. (A scaled value just below 1,
///    which the estimate of k gives for a few tiny magnitudes, keeps its digits' true places.)
///    A subnormal magnitude whose 10^|k| exceeds the double range (below about 1e-308, far beyond
///    any field's decimals) is written as zero;
/// 3. rounding: the first digit not printed decides, 5 to 9 rounding the magnitude up (half away
///    from zero on the scaled digits: 0.15 to one decimal is 0.2, 2.675 to two is 2.67);
/// 4. a minus sign only when the value is negative and its rounded magnitude is not zero;
/// 5. blanks, the sign, the integer digits without leading zeros, ".", the decimals; a single 0
///    before the point when the integer part is zero and a column is left for it;
/// 6. `width` asterisks when the sign, digits, point and decimals need more than `width` columns;
/// 7. NaN and infinities as "NaN" and "INF", with "-" in front when the sign bit is set, or
///    asterisks when they do not fit.
///
/// `width` and `decimals` must not be negative.
void appendFixedField(std::string& out, double value, int width, int decimals);

/// The same field as a string.
std::string fixedField(double value, int width, int decimals);

/// Appends `value` to `out` as an integer field of `width` columns (I width): a minus sign for a
/// negative value, then the decimal digits without leading zeros (0 is "0"), right-aligned;
/// `width` asterisks when that takes more than `width` columns.
void appendIntegerField(std::string& out, std::int32_t value, int width);

/// The same field as a string.
std::string integerField(std::int32_t value, int width);

/// 10^n formed by repeated squaring in double, as the fixed-point field scales its values:
/// r = 1; p = 10; for each bit of n from the lowest, r = r * p when the bit is set, then
/// p = p * p. Infinity for n > 308.
double powerOfTenBySquaring(int n);

}  // namespace insol
