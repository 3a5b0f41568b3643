#include "run/answer_reader.hpp"

#include <algorithm>
#include <string_view>

#include "common/decimal_text.hpp"
#include "run/io_failure.hpp"

namespace insol {
namespace {

[[noreturn]] void failRead(ProgramFailure failure) {
  throw IoFailure{Statement::read, Unit::consoleInput, failure};
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool endsValue(char c) {
  return isBlank(c) || c == ',' || c == '/' || c == '\n';
}

// The characters of the console as they arrive, carriage returns dropped, with the line end as
// '\n'. Asking for a character after the input has ended ends the read.
class AnswerScanner {
 public:
  explicit AnswerScanner(TextStream& console) : console_(console) {}

  // The character at the current position.
  char peek() {
    for (;;) {
      const std::string_view block = console_.available();
      if (block.empty()) failRead(ProgramFailure::endOfFile);
      if (block.front() != '\r') return block.front();
      console_.take(1);
    }
  }

  void advance() { console_.take(1); }

  // The next character that is not a blank or a line end, taking further lines as needed.
  char nextNonBlank() {
    for (;;) {
      const char c = peek();
      if (!isBlank(c) && c != '\n') return c;
      advance();
    }
  }

  // Passes over the rest of the current line and its line end.
  void discardLine() {
    for (;;) {
      const std::string_view block = console_.available();
      if (block.empty()) failRead(ProgramFailure::endOfFile);
      const std::size_t end = block.find('\n');
      if (end != std::string_view::npos) {
        console_.take(end + 1);
        return;
      }
      console_.take(block.size());
    }
  }

 private:
  TextStream& console_;
};

// An integer value: an optional sign and digits only, accumulated in wrapping 32-bit arithmetic.
class IntegerReader {
 public:
  void take(char c) {
    if (!legal_) return;
    if (first_ && (c == '+' || c == '-')) {
      negative_ = c == '-';
    } else if (c >= '0' && c <= '9') {
      magnitude_ = magnitude_ * 10u + static_cast<std::uint32_t>(c - '0');
    } else {
      legal_ = false;
    }
    first_ = false;
  }
  bool legal() const { return legal_; }
  std::int32_t value() const {
    return static_cast<std::int32_t>(negative_ ? 0u - magnitude_ : magnitude_);
  }

 private:
  bool first_ = true;
  bool negative_ = false;
  bool legal_ = true;
  std::uint32_t magnitude_ = 0;
};

// One value as both kinds of target would read it (the copies of a repeat may go to either),
// and the repeat count that its text before a star gives.
struct ValueReading {
  bool star = false;
  std::uint32_t count = 0;  // the characters before the star: each one's code minus '0'
  DecimalReader real;
  IntegerReader whole;
  bool emptyAfterStar = true;

  bool legalFor(const AnswerTarget& target) const {
    return std::holds_alternative<double*>(target) ? real.legal() : whole.legal();
  }
};

// Reads one value up to the next separator, which is left in place. With `starAllowed`, a star
// makes the text before it a repeat count and the readers start again after it.
ValueReading readValue(AnswerScanner& scanner, const AnswerTarget& target, bool starAllowed) {
  ValueReading reading;
  std::size_t length = 0;
  for (char c = scanner.peek(); !endsValue(c); c = scanner.peek()) {
    scanner.advance();
    if (starAllowed && !reading.star && c == '*') {
      reading.star = true;
      reading.real = DecimalReader();
      reading.whole = IntegerReader();
      continue;
    }
    if (reading.star) {
      reading.emptyAfterStar = false;
    } else {
      ++length;
      reading.count = reading.count * 10u +
                      static_cast<std::uint32_t>(static_cast<unsigned char>(c)) -
                      static_cast<std::uint32_t>('0');
    }
    reading.real.take(c);
    reading.whole.take(c);
    // Without a star the value is its target's: a character it may not hold is refused once the
    // text can no longer be a repeat count, and at once after the star.
    if (!reading.legalFor(target) && (reading.star || !starAllowed || length > repeatCountLength)) {
      failRead(ProgramFailure::illegalCharacter);
    }
  }
  return reading;
}

void assign(const AnswerTarget& target, const ValueReading& reading) {
  if (!reading.legalFor(target)) failRead(ProgramFailure::illegalCharacter);
  if (double* const* real = std::get_if<double*>(&target)) {
    **real = reading.real.value();
  } else {
    **std::get_if<std::int32_t*>(&target) = reading.whole.value();
  }
}

// The copies of a repeat r*c: a count of 0 or 1, or a negative count, supplies one copy.
std::size_t repeatCopies(std::uint32_t count) {
  const auto signedCount = static_cast<std::int32_t>(count);
  return signedCount < 1 ? 1 : static_cast<std::size_t>(signedCount);
}

}  // namespace

void readAnswers(TextStream& console, std::span<const AnswerTarget> targets) {
  console.startRead();
  AnswerScanner scanner(console);
  std::size_t next = 0;     // index of the next target to fill
  bool afterValue = false;  // a value was taken and its separating comma not yet seen
  while (next < targets.size()) {
    const char c = scanner.nextNonBlank();
    if (c == '/') break;
    if (c == ',') {
      scanner.advance();
      if (afterValue) {
        afterValue = false;
      } else {
        ++next;  // null value: the target keeps its value
      }
      continue;
    }

    ValueReading reading = readValue(scanner, targets[next], true);
    if (!reading.star) {
      assign(targets[next++], reading);
      afterValue = true;
      continue;
    }
    const std::size_t copies = std::min(repeatCopies(reading.count), targets.size() - next);
    if (reading.emptyAfterStar) {
      const char after = scanner.nextNonBlank();
      if (after == '/') break;  // r null values, then the end of the read
      if (after == ',') {       // r null values; the comma belongs to them
        scanner.advance();
        next += copies;
        afterValue = false;
        continue;
      }
      reading = readValue(scanner, targets[next], false);
    }
    for (std::size_t copy = 0; copy < copies; ++copy)
      assign(targets[next++], reading);
    afterValue = true;
  }
  // The read has what it needs: the rest of its last line is not looked at.
  scanner.discardLine();
}

}  // namespace insol
