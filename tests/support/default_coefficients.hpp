// The default coefficient file of the project, for tests that start from it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace insol::testing {

/// The bytes of data/INSOL.IN.
inline std::string defaultCoefficientText() {
  std::ifstream file(INSOL_DEFAULT_COEFFICIENTS, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The lines of a text, without their line feeds.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

/// The lines joined again, each followed by `lineEnd`.
inline std::string joinLines(const std::vector<std::string>& lines,
                             const std::string& lineEnd = "\n") {
  std::string text;
  for (const std::string& line : lines)
    text += line + lineEnd;
  return text;
}

}  // namespace insol::testing
