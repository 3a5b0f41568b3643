// Fuzz target: arbitrary console bytes through successive reads of the answers. The first byte
// chooses the list of targets (one to six, each a double or a 32-bit integer). Every read either
// fills its targets or fails as a READ on unit 5 with one of the program's own failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/io_failure.hpp"
#include "common/line_source.hpp"
#include "run/answer_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned shape = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  insol::TextLineSource console(text);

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
  for (int read = 0; read < 1000; ++read) {
    try {
      insol::readAnswers(console, targets);
    } catch (const insol::IoFailure& failure) {
      if (failure.statement != insol::Statement::read ||
          failure.unit != insol::Unit::consoleInput ||
          !std::holds_alternative<insol::ProgramFailure>(failure.cause)) {
        std::abort();
      }
      break;
    }
  }
  return 0;
}
