#include "common/decimal_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace insol {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isAllowed(char c) {
  switch (c) {
    case '+':
    case '-':
    case '.':
    case 'E':
    case 'e':
    case 'D':
    case 'd':
    case 'Q':
    case 'q':
      return true;
    default:
      return isDigit(c);
  }
}

// A decimal significand, split by the decimal point into two runs of digits of the text.
struct Significand {
  std::string_view integerDigits;
  std::string_view fractionDigits;
};

// Significant digits kept for the conversion. Any value whose exact decimal expansion is longer
// than this is rounded exactly as the value made of its first kept digits followed by a single
// non-zero digit (when any dropped digit is non-zero): a double's rounding boundaries (the halfway
// points between neighbouring doubles) have at most 768 significant digits.
constexpr std::size_t keptDigits = 780;

// Decimal magnitudes beyond which the double range is certainly left.
constexpr std::int64_t overflowMagnitude = 310;
constexpr std::int64_t underflowMagnitude = -330;

// The correctly rounded double of (significand digits) * 10^exponent10, with the given sign.
double toDouble(const Significand& significand, std::int64_t exponent10, bool negative) {
  const double zero = negative ? -0.0 : 0.0;
  const double infinity =
      negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

  std::string kept;
  std::size_t significantCount = 0;  // significant digits seen, kept or not
  bool droppedNonZero = false;
  for (const std::string_view run : {significand.integerDigits, significand.fractionDigits}) {
    for (const char c : run) {
      if (significantCount == 0 && c == '0') continue;  // leading zeros carry no value
      ++significantCount;
      if (kept.size() < keptDigits) {
        kept.push_back(c);
      } else if (c != '0') {
        droppedNonZero = true;
      }
    }
  }
  if (significantCount == 0) return zero;

  // kept * 10^exponent10 equals the value, up to the sticky digit.
  exponent10 += static_cast<std::int64_t>(significantCount - kept.size());
  if (droppedNonZero) {
    kept.push_back('1');
    exponent10 -= 1;
  }
  const std::int64_t magnitude = static_cast<std::int64_t>(kept.size()) - 1 + exponent10;
  if (magnitude > overflowMagnitude) return infinity;
  if (magnitude < underflowMagnitude) return zero;

  kept.push_back('e');
  kept += std::to_string(exponent10);
  double value = 0.0;
  const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) return magnitude > 0 ? infinity : zero;
  return negative ? -value : value;
}

}  // namespace

std::optional<double> decimalTextValue(std::string_view text, int impliedDecimals) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size()) {
    const char first = text[i];
    if (first == 'I' || first == 'i') {
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (first == 'N' || first == 'n') return std::numeric_limits<double>::quiet_NaN();
  }
  for (const char c : text) {
    if (!isAllowed(c)) return std::nullopt;
  }

  Significand significand;
  const std::size_t integerStart = i;
  while (i < text.size() && isDigit(text[i]))
    ++i;
  significand.integerDigits = text.substr(integerStart, i - integerStart);
  bool hasPoint = false;
  if (i < text.size() && text[i] == '.') {
    hasPoint = true;
    const std::size_t fractionStart = ++i;
    while (i < text.size() && isDigit(text[i]))
      ++i;
    significand.fractionDigits = text.substr(fractionStart, i - fractionStart);
  }
  if (significand.integerDigits.empty() && significand.fractionDigits.empty()) {
    return negative ? -0.0 : 0.0;
  }

  // Exponent: E/D with an optional sign, or a bare sign; digits may be absent (exponent 0).
  std::int64_t exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter || c == '+' || c == '-') {
      if (letter) ++i;
      bool negativeExponent = false;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negativeExponent = text[i] == '-';
        ++i;
      }
      constexpr std::int64_t saturation = 1'000'000'000;  // far beyond any double's range
      while (i < text.size() && isDigit(text[i])) {
        if (exponent < saturation) exponent = exponent * 10 + (text[i] - '0');
        ++i;
      }
      if (negativeExponent) exponent = -exponent;
    }
  }

  const std::int64_t fractionCount =
      hasPoint ? static_cast<std::int64_t>(significand.fractionDigits.size())
               : static_cast<std::int64_t>(impliedDecimals);
  return toDouble(significand, exponent - fractionCount, negative);
}

}  // namespace insol
