/*
 * Parses the report strictly by column position, classifying each line as latitude line, column
 * header or result line; one that fits none is refused with its number, apart from a closing empty
 * line. The fields of a result line are tried as numbers first and as unshowable text second,
 * which decides whether the line is drawn, counted as left out or refused. Conditions on the file
 * as a whole are checked after the loop.
 */
#include "plot/results_file.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace insol::plot {
namespace {

constexpr std::string_view header = "Time(x10^3 year)   Insolation(Watts/m^2)";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// A fixed-point field as the report writes it; nothing for blanks-only or malformed fields.
std::optional<double> fieldValue(std::string_view field) {
  const std::string_view text = trimmed(field);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be consumed, so 12.5x yields nothing. from_chars does accept NaN and INF
  // spellings, so a returned value need not be finite.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether a field holds what the report writes for a number it cannot show.
bool unshowable(std::string_view field) {
  const std::string_view text = trimmed(field);
  // Must come first: the search below finds no other character in an empty field either and would
  // take it for asterisks.
  if (text.empty()) return false;
  if (text.find_first_not_of('*') == std::string_view::npos) return true;
  return text == "NaN" || text == "-NaN" || text == "INF" || text == "-INF";
}

}  // namespace

ResultsFile readResultsFile(const std::string& text) {
  ResultsFile file;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  bool resultsStarted = false;
  auto refuse = [&](const std::string& why) -> NotResultsFile {
    return NotResultsFile{"not a results file of insol: line " + std::to_string(lineNumber) + " " +
                          why};
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Columns 0-9 hold the label, 10-15 the latitude, 16-32 the second label and 33-39 the
    // longitude, 40 in all. The size test also keeps substr within the line.
    if (line.rfind("Latitude =", 0) == 0 && lineNumber == 1 && line.size() == 40 &&
        line.substr(16, 17) == " True Long. Sun =") {
      file.latitude = fieldValue(line.substr(10, 6));
      file.trueLongitude = fieldValue(line.substr(33, 7));
      continue;
    }
    if (line == header && !resultsStarted && !file.hasHeader) {
      file.hasHeader = true;
      continue;
    }
    // One blank, 10 columns of time, 6 blank columns and 9 of insolation make 26.
    if (line.size() == 26 && line[0] == ' ' && trimmed(line.substr(11, 6)).empty()) {
      const std::string_view time = line.substr(1, 10);
      const std::string_view insolation = line.substr(17, 9);
      const std::optional<double> t = fieldValue(time);
      const std::optional<double> w = fieldValue(insolation);
      // Both values are stored together or not at all, which keeps the two vectors the same
      // length.
      if (t && w && std::isfinite(*t) && std::isfinite(*w)) {
        file.timesKyr.push_back(*t);
        file.insolation.push_back(*w);
      } else if ((t || unshowable(time)) && (w || unshowable(insolation))) {
        ++file.leftOut;
      } else {
        throw refuse("is neither a result line nor a header of the report");
      }
      resultsStarted = true;
      continue;
    }
    // Only an empty line that ends the text is accepted; one with text after it is refused.
    if (line.empty() && start >= text.size()) break;
    throw refuse("is neither a result line nor a header of the report");
  }
  if (file.timesKyr.empty() && file.leftOut == 0) {
    throw NotResultsFile{"not a results file of insol: it holds no result line"};
  }
  if (file.latitude && !file.hasHeader) {
    throw NotResultsFile{"not a results file of insol: the latitude line has no column header"};
  }
  return file;
}

}  // namespace insol::plot
