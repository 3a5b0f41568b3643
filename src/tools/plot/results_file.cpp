/*
 * Recognises the lines of a results file by their fixed columns and collects times and insolation
 * as parallel lists. ResultsReader::add takes lines in file order and tests each against the
 * latitude line, the column header and the result line in turn, remembering what came before,
 * since the order of these is part of the format. finish then checks the file as a whole and hands
 * it over; readResultsFile drives both from a text in memory.
 */
#include "tools/plot/results_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/results_layout.hpp"

namespace insol::plot {
namespace {

// Removes spaces only, so a tab stays in the field and makes it unreadable as a number. The result
// points into the caller's text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// Callers compare the length of the line first, because substr throws when the start lies past the
// end.
std::string_view field(std::string_view line, results::Field where) {
  return line.substr(where.start, static_cast<std::size_t>(where.width));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A fixed-point field exactly as the report writes one with `decimals` decimals: blanks, an
// optional minus, digits, the point and the decimals.
std::optional<double> reportNumber(std::string_view field, std::size_t decimals) {
  const std::string_view text = trimmed(field);
  const std::size_t point = text.find('.');
  // The count of decimals must match exactly: with 3 decimals "-21.000" is read and "-21.00" is
  // not.
  if (point == std::string_view::npos || text.size() - point - 1 != decimals) return std::nullopt;
  const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::string_view integer = text.substr(first, point - first);
  const std::string_view fraction = text.substr(point + 1);
  // Needed because from_chars also takes exponents: "1.5e3" has three characters after its point
  // and would pass as three decimals. One side of the point may be empty, as in "-.500".
  if (!std::all_of(integer.begin(), integer.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit) ||
      (integer.empty() && fraction.empty())) {
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether a field holds something the report may write but a picture cannot draw: asterisks (a
// number too wide), NaN or INF, or another form of number.
bool undrawable(std::string_view field) {
  const std::string_view text = trimmed(field);
  // A blank field is nothing the report writes, so its line is refused rather than counted as left
  // out.
  if (text.empty()) return false;
  if (text.find_first_not_of('*') == std::string_view::npos) return true;
  if (text == "NaN" || text == "-NaN" || text == "INF" || text == "-INF") return true;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

void ResultsReader::refuse(const std::string& why) const {
  throw NotResultsFile("not a results file of insol: line " + std::to_string(lineNumber_) + " " +
                       why);
}

void ResultsReader::add(std::string_view line) {
  // Counted before any check, so that refusals number lines from 1.
  ++lineNumber_;
  if (line.size() > maximumResultsLine) refuse("is longer than any line of a results file");
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // An empty line is accepted when it comes, and refused only once another line follows, even an
  // empty one. The carriage return is removed before this, so a lone CR counts as empty.
  if (blankLast_) refuse("follows an empty line");
  if (line.empty()) {
    blankLast_ = true;
    return;
  }

  using namespace results;
  // Accepted as the first line only. The length is compared before the labels, which keeps the
  // substr calls within the line.
  if (lineNumber_ == 1 && line.size() == latitudeLineLength &&
      line.substr(0, latitudeLabel.size()) == latitudeLabel &&
      line.substr(latitudeField.end(), trueLongitudeLabel.size()) == trueLongitudeLabel) {
    file_.hasLatitudeLine = true;
    file_.latitudeText = trimmed(field(line, latitudeField));
    file_.trueLongitudeText = trimmed(field(line, trueLongitudeField));
    return;
  }
  // The header may appear once, and only before the first result line.
  if (line == columnHeader && !resultsStarted_ && !file_.hasHeader) {
    file_.hasHeader = true;
    return;
  }
  if (line.size() == resultLineLength && line.substr(0, timeField.start) == resultLineStart &&
      trimmed(line.substr(timeField.end(), resultGap.size())).empty()) {
    const std::string_view time = field(line, timeField);
    const std::string_view insolation = field(line, insolationField);
    const std::optional<double> t =
        reportNumber(time, static_cast<std::size_t>(timeField.decimals));
    const std::optional<double> w =
        reportNumber(insolation, static_cast<std::size_t>(insolationField.decimals));
    if (t && w) {
      // Counts drawn lines alone; those left out take no room in the lists.
      if (file_.timesKyr.size() == maximumResultLines) {
        refuse("is beyond the " + std::to_string(maximumResultLines) +
               " result lines that a picture draws");
      }
      file_.timesKyr.push_back(*t);
      // One undrawable field leaves out the whole line, so both lists keep the same length: a good
      // time beside asterisks adds to neither. If either field is unreadable in both senses, the
      // line is refused.
      file_.insolation.push_back(*w);
    } else if ((t || undrawable(time)) && (w || undrawable(insolation))) {
      ++file_.leftOut;
    } else {
      refuse("is neither a result line nor a header of the report");
    }
    resultsStarted_ = true;
    return;
  }
  refuse("is neither a result line nor a header of the report");
}

ResultsFile ResultsReader::finish() {
  // A file whose result lines were all left out still passes, with empty lists and their count.
  if (file_.timesKyr.empty() && file_.leftOut == 0) {
    throw NotResultsFile("not a results file of insol: it holds no result line");
  }
  if (file_.hasLatitudeLine && !file_.hasHeader) {
    throw NotResultsFile("not a results file of insol: the latitude line has no column header");
  }
  // Moves the collected lists out, so the reader is not to be used again afterwards.
  return std::move(file_);
}

ResultsFile readResultsFile(std::string_view text) {
  ResultsReader reader;
  std::size_t start = 0;
  // A final line feed adds no empty line: for "a\n" the start becomes 2, the size of the text, and
  // the loop ends. An empty text gives no line at all and is refused by finish.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    reader.add(text.substr(start, end - start));
    start = end + 1;
  }
  return reader.finish();
}

}  // namespace insol::plot
