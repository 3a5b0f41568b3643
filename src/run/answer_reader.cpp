#include "run/answer_reader.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/decimal_text.hpp"
#include "common/io_failure.hpp"

namespace insol {
namespace {

[[noreturn]] void failRead(ProgramFailure failure) {
  throw IoFailure{Statement::read, Unit::consoleInput, failure};
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool endsValue(char c) {
  return isBlank(c) || c == ',' || c == '/';
}

// The lines of one read and the position in the current one.
class AnswerScanner {
 public:
  explicit AnswerScanner(LineSource& console) : console_(console) { takeLine(); }

  // The next character that is not a blank, taking further lines as needed.
  char nextNonBlank() {
    for (;;) {
      while (position_ < line_.size() && isBlank(line_[position_]))
        ++position_;
      if (position_ < line_.size()) return line_[position_];
      takeLine();
    }
  }

  void skipCharacter() { ++position_; }

  // The value starting at the current position, up to the next blank, comma, slash or line end.
  // The view lasts until the next line is taken.
  std::string_view takeValue() {
    const std::size_t start = position_;
    while (position_ < line_.size() && !endsValue(line_[position_]))
      ++position_;
    return std::string_view(line_).substr(start, position_ - start);
  }

 private:
  void takeLine() {
    if (!console_.nextLine(line_)) failRead(ProgramFailure::endOfFile);
    std::erase(line_, '\r');
    position_ = 0;
  }

  LineSource& console_;
  std::string line_;
  std::size_t position_ = 0;
};

// An integer value: an optional sign and digits only, accumulated in wrapping 32-bit arithmetic.
std::optional<std::int32_t> integerValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

void assign(const AnswerTarget& target, std::string_view text) {
  if (double* const* real = std::get_if<double*>(&target)) {
    const std::optional<double> value = decimalTextValue(text, 0);
    if (!value) failRead(ProgramFailure::illegalCharacter);
    **real = *value;
  } else {
    const std::optional<std::int32_t> value = integerValue(text);
    if (!value) failRead(ProgramFailure::illegalCharacter);
    **std::get_if<std::int32_t*>(&target) = *value;
  }
}

// The count r of a repeat r*c: each character's code minus that of the digit 0, accumulated in
// wrapping 32-bit arithmetic, as the program has always taken it. At least one copy.
std::size_t repeatCount(std::string_view digits) {
  std::uint32_t count = 0;
  for (const char c : digits) {
    count = count * 10u + static_cast<std::uint32_t>(static_cast<unsigned char>(c)) -
            static_cast<std::uint32_t>('0');
  }
  const auto signedCount = static_cast<std::int32_t>(count);
  return signedCount < 1 ? 1 : static_cast<std::size_t>(signedCount);
}

}  // namespace

void readAnswers(LineSource& console, std::span<const AnswerTarget> targets) {
  AnswerScanner scanner(console);
  std::size_t next = 0;     // index of the next target to fill
  bool afterValue = false;  // a value was taken and its separating comma not yet seen
  while (next < targets.size()) {
    const char c = scanner.nextNonBlank();
    if (c == '/') return;
    if (c == ',') {
      scanner.skipCharacter();
      if (afterValue) {
        afterValue = false;
      } else {
        ++next;  // null value: the target keeps its value
      }
      continue;
    }

    std::string_view value = scanner.takeValue();
    const std::size_t star = value.find('*');
    if (star == std::string_view::npos) {
      assign(targets[next++], value);
      afterValue = true;
      continue;
    }

    const std::size_t copies = std::min(repeatCount(value.substr(0, star)), targets.size() - next);
    value.remove_prefix(star + 1);
    if (value.empty()) {
      const char after = scanner.nextNonBlank();
      if (after == '/') return;  // r null values, then the end of the read
      if (after == ',') {        // r null values; the comma belongs to them
        scanner.skipCharacter();
        next += copies;
        afterValue = false;
        continue;
      }
      value = scanner.takeValue();
    }
    for (std::size_t copy = 0; copy < copies; ++copy)
      assign(targets[next++], value);
    afterValue = true;
  }
}

}  // namespace insol
