#include "common/decimal_text.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

// The standard library's floating-point from_chars and to_chars, where it has them (libstdc++);
// the WebAssembly build's libc++ has neither, and takes the C library's strtod (correctly rounded
// as well) and the shortest %.17g text that reads back.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define INSOL_FLOATING_CHARCONV 1
#else
#define INSOL_FLOATING_CHARCONV 0
#endif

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

bool isExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Significant digits kept for the conversion. Any value whose exact decimal expansion is longer
// than this is rounded exactly as the value made of its first kept digits followed by a single
// non-zero digit (when any dropped digit is non-zero): a double's rounding boundaries (the halfway
// points between neighbouring doubles) have at most 768 significant digits.
constexpr std::size_t keptDigits = 780;

// Decimal magnitudes beyond which the double range is certainly left.
constexpr std::int64_t overflowMagnitude = 310;
constexpr std::int64_t underflowMagnitude = -330;

// An exponent that has grown beyond this stays there: far beyond any double's range.
constexpr std::int64_t exponentSaturation = 1'000'000'000;

}  // namespace

void DecimalReader::digit(char c, bool fraction) {
  anyDigit_ = true;
  if (fraction) ++fractionCount_;
  if (significantCount_ == 0 && c == '0') return;  // leading zeros carry no value
  ++significantCount_;
  if (kept_.size() < keptDigits) {
    kept_.push_back(c);
  } else if (c != '0') {
    droppedNonZero_ = true;
  }
}

void DecimalReader::endSignificand(char c) {
  // An exponent letter or a sign starts the exponent; anything else (a second point, Q) ends the
  // number. With no digit before it, the number is zero whatever follows.
  state_ = anyDigit_ && isExponentLetter(c)      ? State::exponentStart
           : anyDigit_ && (c == '+' || c == '-') ? State::exponentAfterSign
                                                 : State::ended;
  negativeExponent_ = c == '-';
}

void DecimalReader::take(char c) {
  if (state_ == State::special) return;
  if (!isAllowed(c)) {
    const bool letter = c == 'I' || c == 'i' || c == 'N' || c == 'n';
    if (letter && (state_ == State::start || state_ == State::afterSign)) {
      state_ = State::special;
      infinite_ = c == 'I' || c == 'i';
      return;
    }
    legal_ = false;
    return;
  }
  switch (state_) {
    case State::start:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        state_ = State::afterSign;
        return;
      }
      [[fallthrough]];
    case State::afterSign:
    case State::integerDigits:
      if (isDigit(c)) {
        digit(c, false);
        state_ = State::integerDigits;
      } else if (c == '.') {
        hasPoint_ = true;
        state_ = State::fractionDigits;
      } else {
        endSignificand(c);
      }
      return;
    case State::fractionDigits:
      if (isDigit(c)) {
        digit(c, true);
      } else {
        endSignificand(c);
      }
      return;
    case State::exponentStart:
      if (c == '+' || c == '-') {
        negativeExponent_ = c == '-';
        state_ = State::exponentAfterSign;
        return;
      }
      [[fallthrough]];
    case State::exponentAfterSign:
    case State::exponentDigits:
      if (isDigit(c)) {
        if (exponent_ < exponentSaturation) exponent_ = exponent_ * 10 + (c - '0');
        state_ = State::exponentDigits;
      } else {
        state_ = State::ended;
      }
      return;
    case State::special:
    case State::ended:
      return;
  }
}

double DecimalReader::value() const {
  const double infinity = std::numeric_limits<double>::infinity();
  if (state_ == State::special) {
    if (!infinite_) return std::numeric_limits<double>::quiet_NaN();
    return negative_ ? -infinity : infinity;
  }
  const double zero = negative_ ? -0.0 : 0.0;
  if (significantCount_ == 0) return zero;

  const std::int64_t exponent = negativeExponent_ ? -exponent_ : exponent_;
  const std::int64_t fractionCount = hasPoint_ ? fractionCount_ : impliedDecimals_;
  // kept * 10^exponent10 equals the value, up to the sticky digit.
  std::string digits = kept_;
  std::int64_t exponent10 =
      exponent - fractionCount + (significantCount_ - static_cast<std::int64_t>(digits.size()));
  if (droppedNonZero_) {
    digits.push_back('1');
    exponent10 -= 1;
  }
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) - 1 + exponent10;
  const double signedInfinity = negative_ ? -infinity : infinity;
  if (magnitude > overflowMagnitude) return signedInfinity;
  if (magnitude < underflowMagnitude) return zero;

  digits.push_back('e');
  digits += std::to_string(exponent10);
  const NumberRead read = readNumber(digits);
  if (read.outOfRange) return magnitude > 0 ? signedInfinity : zero;
  return negative_ ? -read.value : read.value;
}

NumberRead readNumber(std::string_view text) {
  NumberRead read;
#if INSOL_FLOATING_CHARCONV
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read.value);
  if (error == std::errc::invalid_argument) return read;
  read.used = static_cast<std::size_t>(end - text.data());
  read.outOfRange = error == std::errc::result_out_of_range;
#else
  // strtod also takes blanks, a plus sign and hexadecimal numbers, which from_chars does not.
  if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9') ||
                        text[0] == 'i' || text[0] == 'I' || text[0] == 'n' || text[0] == 'N')) {
    return read;
  }
  const std::size_t start = text[0] == '-' ? 1 : 0;
  if (text.size() > start + 1 && text[start] == '0' &&
      (text[start + 1] == 'x' || text[start + 1] == 'X')) {
    read.value = 0.0;
    read.used = start + 1;  // from_chars reads the 0 alone
    return read;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  read.used = static_cast<std::size_t>(end - copy.c_str());
  if (read.used == 0) return read;
  read.outOfRange = errno == ERANGE && (std::isinf(value) || value == 0.0);
  read.value = read.outOfRange ? 0.0 : value;
#endif
  return read;
}

std::optional<double> decimalTextValue(std::string_view text, int impliedDecimals) {
  DecimalReader reader(impliedDecimals);
  for (const char c : text) {
    reader.take(c);
    if (!reader.legal()) return std::nullopt;
  }
  return reader.value();
}

namespace {

// printf's scientific form `form` (d.ddde+XX) with its last digit moved by `step` (-1 or +1),
// carried or borrowed through the digits and into the exponent; empty below the smallest digits.
std::string neighbourDigits(const std::string& form, int step) {
  const std::size_t e = form.find('e');
  std::string mantissa = form.substr(0, e);
  int exponent = std::atoi(form.c_str() + e + 1);
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  int i = static_cast<int>(digits.size()) - 1;
  if (step > 0) {
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  } else {
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '0')
      digits[static_cast<std::size_t>(i--)] = '9';
    if (i < 0) return {};
    --digits[static_cast<std::size_t>(i)];
    if (digits[0] == '0') {  // 1.000 less a unit: 9.999 of the exponent below
      digits.erase(digits.begin());
      digits.push_back('9');
      --exponent;
    }
  }
  std::string result = digits.substr(0, 1);
  if (digits.size() > 1) result += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return result + tail;
}

}  // namespace

void appendShortestByPrintf(std::string& text, double value) {
  if (std::isnan(value)) {
    text += std::signbit(value) ? "-nan" : "nan";
    return;
  }
  if (std::isinf(value)) {
    text += value < 0.0 ? "-inf" : "inf";
    return;
  }
  if (std::signbit(value)) text += '-';
  const double magnitude = std::fabs(value);
  // The fewest significant digits that read back, as d.ddde+XX. At each count, printf's nearest
  // digits first, then their neighbours one unit either way: just above a power of two the
  // doubles' interval is wider above than below, and a neighbour may read back where the nearest
  // digits do not (2^-24 is 5.960464477539063e-08, not the 17 digits of printf's nearest).
  std::string form;
  for (int precision = 0; precision <= 16 && form.empty(); ++precision) {
    char nearest[40];
    std::snprintf(nearest, sizeof nearest, "%.*e", precision, magnitude);
    if (std::strtod(nearest, nullptr) == magnitude) {
      form = nearest;
      break;
    }
    for (const int step : {-1, 1}) {
      const std::string neighbour = neighbourDigits(nearest, step);
      if (!neighbour.empty() && std::strtod(neighbour.c_str(), nullptr) == magnitude) {
        form = neighbour;
        break;
      }
    }
  }
  const std::size_t e = form.find('e');
  std::string digits = form.substr(0, 1) + (e > 2 ? form.substr(2, e - 2) : "");
  const int exponent = std::atoi(form.c_str() + e + 1);
  // The fixed form of the same digits; to_chars takes the shorter, the fixed one on a tie.
  std::string fixed;
  const int length = static_cast<int>(digits.size());
  if (exponent >= length - 1) {
    // A whole number: its exact digits, as long as the digits padded with zeros (to_chars
    // writes these).
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  text += fixed.size() <= form.size() ? fixed : form;
}

void appendShortest(std::string& text, double value) {
#if INSOL_FLOATING_CHARCONV
  char digits[32];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end.ptr);
#else
  appendShortestByPrintf(text, value);
#endif
}

std::string shortestText(double value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

std::string significantText(double value, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*g", std::clamp(digits, 1, 17), value);
  return text;
}

std::string dateText(const CalendarDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d", static_cast<int>(date.month),
                static_cast<int>(date.day));
  return text;
}

}  // namespace insol
