#include "run/number_field.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace insol {
namespace {

constexpr int largestFinitePower = 308;
constexpr int significantDigits = 17;

constexpr double squaringPower(int n) {
  double result = 1.0;
  double power = 10.0;
  while (n != 0) {
    if ((n & 1) != 0) result = result * power;
    n >>= 1;
    if (n != 0) power = power * power;  // a square that would not be used is not formed
  }
  return result;
}

// 10^n by repeated squaring for every n that stays finite, formed once at compile time with the
// same double operations.
constexpr std::array<double, largestFinitePower + 1> powersOfTen = [] {
  std::array<double, largestFinitePower + 1> table{};
  for (int n = 0; n <= largestFinitePower; ++n)
    table[static_cast<std::size_t>(n)] = squaringPower(n);
  return table;
}();

int floorDivide(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// The first 17 significant digits of a positive magnitude after its scaling, and the decimal
// exponent of the first of them.
struct ScaledDigits {
  std::array<std::uint8_t, significantDigits> digits{};
  int exponent = 0;  // digits[0] weighs 10^exponent
  bool zero = true;  // no digit at all: the magnitude is written as zero
};

ScaledDigits scaledDigits(double magnitude) {
  ScaledDigits result;
  int binaryExponent = 0;
  (void)std::frexp(magnitude, &binaryExponent);
  const int E = binaryExponent - 1;  // magnitude = m * 2^E, 1 <= m < 2
  int k = floorDivide(E * 19728, 65536);
  double scaled = magnitude;
  if (k > 0) {
    scaled = magnitude / powersOfTen[static_cast<std::size_t>(k)];
  } else if (k < 0) {
    if (-k > largestFinitePower) return result;  // 10^-k is beyond the double range
    scaled = magnitude * powersOfTen[static_cast<std::size_t>(-k)];
  }
  if (scaled >= 10.0) {
    scaled = scaled / 10.0;
    k = k + 1;
  }

  // scaled = mantissa / 2^shift exactly, with a 53-bit integer mantissa.
  int scaledExponent = 0;
  const double fraction = std::frexp(scaled, &scaledExponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - scaledExponent;
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  std::uint64_t rest = mantissa & mask;
  std::uint64_t leading = mantissa >> shift;
  std::size_t next = 0;
  if (leading == 0) {  // scaled just below 1: its first digit is in the tenths
    k = k - 1;
    rest = rest * 10;
    leading = rest >> shift;
    rest = rest & mask;
  }
  result.digits[next++] = static_cast<std::uint8_t>(leading);
  while (next < significantDigits) {
    rest = rest * 10;
    result.digits[next++] = static_cast<std::uint8_t>(rest >> shift);
    rest = rest & mask;
  }
  result.exponent = k;
  result.zero = false;
  return result;
}

void appendPadded(std::string& out, std::string_view text, int width) {
  const auto columns = static_cast<std::size_t>(width);
  if (text.size() > columns) {
    out.append(columns, '*');
  } else {
    out.append(columns - text.size(), ' ');
    out.append(text);
  }
}

}  // namespace

double powerOfTenBySquaring(int n) {
  if (n > largestFinitePower) return HUGE_VAL;
  return powersOfTen[static_cast<std::size_t>(n)];
}

void appendFixedField(std::string& out, double value, int width, int decimals) {
  if (std::isnan(value)) {
    appendPadded(out, std::signbit(value) ? "-NaN" : "NaN", width);
    return;
  }
  if (std::isinf(value)) {
    appendPadded(out, value < 0 ? "-INF" : "INF", width);
    return;
  }

  const ScaledDigits scaled = value == 0.0 ? ScaledDigits{} : scaledDigits(std::fabs(value));
  // The printed places, from 10^top down to 10^-decimals; one spare place in front for a carry.
  const int top = scaled.zero ? 0 : std::max(scaled.exponent, 0);
  const int places = top + decimals + 1;
  std::string digits(static_cast<std::size_t>(places) + 1, '0');
  auto digitAt = [&scaled](int weight) -> int {  // the scaled digit of weight 10^weight
    const int index = scaled.exponent - weight;
    if (scaled.zero || index < 0 || index >= significantDigits) return 0;
    return scaled.digits[static_cast<std::size_t>(index)];
  };
  for (int place = 0; place < places; ++place) {
    digits[static_cast<std::size_t>(place) + 1] = static_cast<char>('0' + digitAt(top - place));
  }
  if (digitAt(-decimals - 1) >= 5) {
    std::size_t position = digits.size() - 1;
    while (digits[position] == '9')
      digits[position--] = '0';
    digits[position] = static_cast<char>(digits[position] + 1);
  }

  // Integer digits without leading zeros, then the decimals.
  const std::size_t integerEnd = digits.size() - static_cast<std::size_t>(decimals);
  std::size_t integerStart = 0;
  while (integerStart < integerEnd && digits[integerStart] == '0')
    ++integerStart;
  const bool roundedToZero =
      integerStart == integerEnd && digits.find_first_not_of('0', integerEnd) == std::string::npos;
  const bool minus = value < 0.0 && !roundedToZero;

  const std::size_t integerDigits = integerEnd - integerStart;
  const std::size_t needed =
      (minus ? 1u : 0u) + integerDigits + 1u + static_cast<std::size_t>(decimals);
  const auto columns = static_cast<std::size_t>(width);
  if (needed > columns) {
    out.append(columns, '*');
    return;
  }
  const bool leadingZero = integerDigits == 0 && needed < columns;
  out.append(columns - needed - (leadingZero ? 1u : 0u), ' ');
  if (minus) out.push_back('-');
  if (leadingZero) out.push_back('0');
  out.append(digits, integerStart, integerDigits);
  out.push_back('.');
  out.append(digits, integerEnd, std::string::npos);
}

std::string fixedField(double value, int width, int decimals) {
  std::string field;
  appendFixedField(field, value, width, decimals);
  return field;
}

void appendIntegerField(std::string& out, std::int32_t value, int width) {
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::array<char, 12> text{};
  std::size_t start = text.size();
  std::uint32_t rest = magnitude;
  do {
    text[--start] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) text[--start] = '-';
  appendPadded(out, std::string_view(text.data() + start, text.size() - start), width);
}

std::string integerField(std::int32_t value, int width) {
  std::string field;
  appendIntegerField(field, value, width);
  return field;
}

}  // namespace insol
