#include "astro/coefficient_file.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "astro/column_reader.hpp"
#include "common/constants.hpp"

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

constexpr TermLayout eccentricityLayout{{{13, 11, 8}, {0, 20, 7}, {0, 20, 6}}};
constexpr TermLayout obliquityAndPrecessionLayout{{{7, 13, 7}, {2, 10, 6}, {2, 10, 4}}};

constexpr const char* fieldNames[] = {"amplitude", "rate", "phase"};

// The lines of the file, counted.
class CountedLines {
 public:
  explicit CountedLines(LineSource& file) : file_(file) {}

  void take(std::string& line) {
    if (!file_.nextLine(line)) {
      throw CoefficientFileError(CoefficientFault::endOfFile, "", number_ + 1, 0, 0, "");
    }
    ++number_;
  }
  std::size_t number() const { return number_; }

 private:
  LineSource& file_;
  std::size_t number_ = 0;
};

SeriesTerm readTerm(std::string_view rawLine, std::size_t lineNumber, const TermLayout& layout) {
  const std::string line = expandColumns(rawLine);
  ColumnReader columns(line);
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    columns.skip(layout[i].ignoredBefore);
    const std::size_t first = columns.position() + 1;
    const std::string_view field = columns.nextField(layout[i].width);
    const std::optional<double> value = numericFieldValue(field, layout[i].impliedDecimals);
    if (!value) {
      throw CoefficientFileError(CoefficientFault::illegalCharacter, "", lineNumber, first,
                                 first + field.size() - 1,
                                 std::string(fieldNames[i]) + " '" + std::string(field) + "'");
    }
    values[i] = *value;
  }
  return SeriesTerm{values[0], values[1] * arcsecondsToRadians, values[2] * degreesToRadians};
}

void readTerms(CountedLines& lines, std::string& line, std::span<SeriesTerm> terms,
               const TermLayout& layout) {
  for (SeriesTerm& term : terms) {
    lines.take(line);
    term = readTerm(line, lines.number(), layout);
  }
}

// The lines of a file opened with the C library, read in blocks.
class FileLineSource final : public LineSource {
 public:
  FileLineSource(std::FILE* file, const std::string& path) : file_(file), path_(path) {}
  ~FileLineSource() override { std::fclose(file_); }
  FileLineSource(const FileLineSource&) = delete;
  FileLineSource& operator=(const FileLineSource&) = delete;

  bool nextLine(std::string& line) override {
    line.clear();
    for (;;) {
      const int c = std::getc(file_);
      if (c == EOF) {
        if (std::ferror(file_)) {
          throw CoefficientFileError(CoefficientFault::cannotRead, path_, 0, 0, 0,
                                     std::strerror(errno));
        }
        return false;  // text after the last line feed is not a line
      }
      if (c == '\n') return true;
      line.push_back(static_cast<char>(c));
    }
  }

 private:
  std::FILE* file_;
  const std::string& path_;
};

}  // namespace

CoefficientTables loadCoefficientTables(LineSource& file) {
  CountedLines lines(file);
  std::string line;
  for (std::size_t header = 0; header < coefficientHeaderLines; ++header)
    lines.take(line);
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
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    throw CoefficientFileError(CoefficientFault::cannotOpen, path, 0, 0, 0,
                               "it is a folder, not a file");
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw CoefficientFileError(CoefficientFault::cannotOpen, path, 0, 0, 0,
                               errno != 0 ? std::strerror(errno) : "the file cannot be opened");
  }
  FileLineSource lines(file, path);
  try {
    return loadCoefficientTables(lines);
  } catch (const CoefficientFileError& error) {
    if (!error.file().empty()) throw;
    throw error.inFile(path);
  }
}

std::string findCoefficientFile(const std::vector<std::string>& places) {
  std::string tried;
  for (const std::string& place : places) {
    std::error_code ignored;
    if (std::filesystem::exists(place, ignored) && !std::filesystem::is_directory(place, ignored)) {
      return place;
    }
    tried += (tried.empty() ? "" : ", ") + place;
  }
  throw CoefficientFileError(CoefficientFault::notFound, "", 0, 0, 0,
                             places.empty() ? "no place to look for one" : "none of " + tried);
}

}  // namespace insol
