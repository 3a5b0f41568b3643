/*
 * Turns fixed-column text into three tables of series terms, and also finds the file on disk and
 * reads its title. Loading from text and loading from a path both end in loadCoefficientTables,
 * which passes the header lines and then fills the eccentricity, obliquity and precession tables.
 * One counter and one line buffer serve the whole read, so a line's place in the file alone
 * decides which table it goes to. Parsing errors start without a file name, and the path overload
 * adds it on the way out.
 */
#include "astro/coefficient_file.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "astro/column_reader.hpp"
#include "common/constants.hpp"
#include "common/message_text.hpp"

namespace insol {
namespace {

// One numeric field of a term line: the ignored columns before it, its width, its implied
// decimals.
struct FieldColumns {
  std::size_t ignoredBefore;
  std::size_t width;
  int impliedDecimals;
};

// The three fields of a term line: amplitude, rate, phase.
using TermLayout = std::array<FieldColumns, 3>;

// Counting from column 1, the amplitude is in columns 14-24, the rate in 25-44 and the phase in
// 45-64, unless a comma ends a field early and moves the later ones left.
constexpr TermLayout eccentricityLayout{{{13, 11, 8}, {0, 20, 7}, {0, 20, 6}}};
// Here the fields are columns 8-20, 23-32 and 35-44, with two ignored columns between neighbours.
constexpr TermLayout obliquityAndPrecessionLayout{{{7, 13, 7}, {2, 10, 6}, {2, 10, 4}}};

constexpr const char* fieldNames[] = {"amplitude", "rate", "phase"};

// The lines of the file, counted.
class CountedLines {
 public:
  explicit CountedLines(LineSource& file) : file_(file) {}

  void take(std::string& line) {
    if (!file_.nextLine(line)) {
      throw CoefficientFileError(CoefficientFault::endOfFile, "", number_ + 1, 0, 0,
                                 "the file ends before its " +
                                     std::to_string(coefficientFileLines) + " lines are complete");
    }
    ++number_;
  }
  std::size_t number() const { return number_; }

 private:
  LineSource& file_;
  std::size_t number_ = 0;
};

SeriesTerm readTerm(std::string_view rawLine, std::size_t lineNumber, const TermLayout& layout) {
  // The reader and the fields cut from it are views into this string, so it must outlive them.
  const std::string line = expandColumns(rawLine);
  ColumnReader columns(line);
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    columns.skip(layout[i].ignoredBefore);
    // Taken before nextField moves the position. An 11-column field after 13 skipped columns is
    // reported as columns 14 to 24.
    const std::size_t first = columns.position() + 1;
    const std::string_view field = columns.nextField(layout[i].width);
    const std::optional<double> value = numericFieldValue(field, layout[i].impliedDecimals);
    if (!value) {
      throw CoefficientFileError(
          CoefficientFault::illegalCharacter, "", lineNumber, first, first + field.size() - 1,
          "a character that a number may not hold (" + std::string(fieldNames[i]) + " " +
              quotedForMessage(field) + ")");
    }
    values[i] = *value;
  }
  // The amplitude keeps the file's unit; only the two angles are converted.
  return SeriesTerm{values[0], values[1] * arcsecondsToRadians, values[2] * degreesToRadians};
}

void readTerms(CountedLines& lines, std::string& line, std::span<SeriesTerm> terms,
               const TermLayout& layout) {
  // The size of the span sets how many lines are consumed, so a wrong table size would shift every
  // later table.
  for (SeriesTerm& term : terms) {
    lines.take(line);
    term = readTerm(line, lines.number(), layout);
  }
}

}  // namespace

// The first line, without its line end, as valid UTF-8.
std::string titleOf(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return validText(line);
}

CoefficientTables loadCoefficientTables(LineSource& file, std::string* title) {
  CountedLines lines(file);
  std::string line;
  for (std::size_t header = 0; header < coefficientHeaderLines; ++header) {
    lines.take(line);
    // Set as soon as the first line is read, so the caller's title changes even if a later line
    // fails.
    if (header == 0 && title != nullptr) *title = titleOf(line);
  }
  CoefficientTables tables;
  readTerms(lines, line, tables.eccentricityTerms, eccentricityLayout);
  readTerms(lines, line, tables.obliquityTerms, obliquityAndPrecessionLayout);
  readTerms(lines, line, tables.precessionTerms, obliquityAndPrecessionLayout);
  return tables;
}

CoefficientTables parseCoefficientText(std::string_view text) {
  TextLineSource lines(text);
  return loadCoefficientTables(lines);
}

CoefficientTables loadCoefficientFile(const std::string& path) {
  std::string title;
  return loadCoefficientFile(path, title);
}

CoefficientTables loadCoefficientFile(const std::string& path, std::string& title) {
  std::optional<FileLineSource> lines;
  try {
    lines.emplace(path, "coefficient file", maximumCoefficientLine);
    return loadCoefficientTables(*lines, &title);
  } catch (const CoefficientFileError& error) {
    throw error.inFile(path);
  } catch (const FileError& error) {
    // Any stage other than open or read is reported as a line that is too long.
    const CoefficientFault fault =
        error.stage() == FileError::Stage::open   ? CoefficientFault::cannotOpen
        : error.stage() == FileError::Stage::read ? CoefficientFault::cannotRead
                                                  : CoefficientFault::lineTooLong;
    throw CoefficientFileError(fault, path, error.line(), 0, 0, error.reason());
  }
}

// Reads one line only, so a file whose terms would not load still gives its title; a FileError
// gives an empty one.
std::string coefficientFileTitle(const std::string& path) {
  std::string line;
  try {
    FileLineSource lines(path, "coefficient file", maximumCoefficientLine);
    lines.nextLine(line);
  } catch (const FileError&) {
    return {};
  }
  return titleOf(line);
}

std::string findCoefficientFile(const std::vector<std::string>& places) {
  std::string tried;
  for (const std::string& place : places) {
    std::error_code ignored;
    // With an error code, exists returns false instead of throwing, so a place that cannot be
    // examined is passed over and the search goes on. The first match wins.
    if (std::filesystem::exists(place, ignored) && !std::filesystem::is_directory(place, ignored)) {
      return place;
    }
    tried += (tried.empty() ? "" : ", ") + place;
  }
  throw CoefficientFileError(
      CoefficientFault::notFound, "", 0, 0, 0,
      "no coefficient file: " +
          (places.empty() ? std::string("no place to look for one") : "none of " + tried));
}

}  // namespace insol
