/*
 * Puts the opening questions of a run, writing each prompt before reading its answers.
 */
#include "run/dialogue.hpp"

#include "run/answer_reader.hpp"

namespace insol {

void writeLines(LineSink& sink, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines)
    sink.writeLine(line);
}

RunAnswers askRunAnswers(LineSink& console, TextStream& consoleInput) {
  RunAnswers answers;
  writeLines(console, firstPromptLines);
  readAnswers(consoleInput, {&answers.PHI, &answers.TIMESTART, &answers.TIMEEND, &answers.IOPT});
  writeLines(console, tlsPromptLines);
  // The first read discarded the rest of its last line, so surplus text there cannot answer this.
  readAnswers(consoleInput, {&answers.TLS});
  return answers;
}

}  // namespace insol
