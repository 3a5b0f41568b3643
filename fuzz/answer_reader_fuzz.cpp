// Fuzz target: arbitrary console bytes through successive reads of the answers. The first byte
// chooses the list of targets (one to six, each a double or a 32-bit integer). Every read either
// fills its targets or fails as a READ on unit 5 with one of the program's own failures, and the
// same text split into small blocks gives the same values and the same failure bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "run/answer_reader.hpp"
#include "run/io_failure.hpp"
#include "run/text_stream.hpp"

namespace {

// The values after each read, and how the reads ended.
struct Outcome {
  std::vector<unsigned char> values;
  int failure = -1;  // the ProgramFailure, or -1 when every read succeeded
};

Outcome readAll(unsigned shape, std::string_view text, std::size_t blockSize) {
  insol::TextBlocks console(text, blockSize);
  double reals[6] = {};
  std::int32_t integers[6] = {};
  std::vector<insol::AnswerTarget> targets;
  const std::size_t count = 1 + shape % 6;
  for (std::size_t i = 0; i < count; ++i) {
    if (((shape >> (3 + i % 5)) & 1u) != 0) {
      targets.emplace_back(&integers[i]);
    } else {
      targets.emplace_back(&reals[i]);
    }
  }
  Outcome outcome;
  for (int read = 0; read < 1000; ++read) {
    try {
      insol::readAnswers(console, targets);
    } catch (const insol::IoFailure& failure) {
      if (failure.statement != insol::Statement::read ||
          failure.unit != insol::Unit::consoleInput ||
          !std::holds_alternative<insol::ProgramFailure>(failure.cause)) {
        std::abort();
      }
      outcome.failure = static_cast<int>(std::get<insol::ProgramFailure>(failure.cause));
      break;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(reals);
    outcome.values.insert(outcome.values.end(), bytes, bytes + sizeof reals);
    bytes = reinterpret_cast<const unsigned char*>(integers);
    outcome.values.insert(outcome.values.end(), bytes, bytes + sizeof integers);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned shape = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = readAll(shape, text, text.size() + 1);
  const Outcome split = readAll(shape, text, 1 + size % 5);
  if (whole.failure != split.failure || whole.values != split.values) std::abort();
  return 0;
}
