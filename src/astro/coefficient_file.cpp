#include "astro/coefficient_file.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "astro/column_reader.hpp"
#include "common/constants.hpp"
#include "common/io_failure.hpp"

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

[[noreturn]] void failRead(ProgramFailure failure) {
  throw IoFailure{Statement::read, Unit::coefficientFile, failure};
}

void takeLine(LineSource& file, std::string& line) {
  if (!file.nextLine(line)) failRead(ProgramFailure::endOfFile);
}

SeriesTerm readTerm(std::string_view rawLine, const TermLayout& layout) {
  const std::string line = expandColumns(rawLine);
  ColumnReader columns(line);
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    columns.skip(layout[i].ignoredBefore);
    const std::optional<double> value =
        numericFieldValue(columns.nextField(layout[i].width), layout[i].impliedDecimals);
    if (!value) failRead(ProgramFailure::illegalCharacter);
    values[i] = *value;
  }
  return SeriesTerm{values[0], values[1] * arcsecondsToRadians, values[2] * degreesToRadians};
}

void readTerms(LineSource& file, std::string& line, std::span<SeriesTerm> terms,
               const TermLayout& layout) {
  for (SeriesTerm& term : terms) {
    takeLine(file, line);
    term = readTerm(line, layout);
  }
}

}  // namespace

CoefficientTables loadCoefficientTables(LineSource& file) {
  std::string line;
  for (std::size_t header = 0; header < coefficientHeaderLines; ++header)
    takeLine(file, line);
  CoefficientTables tables;
  readTerms(file, line, tables.eccentricityTerms, eccentricityLayout);
  readTerms(file, line, tables.obliquityTerms, obliquityAndPrecessionLayout);
  readTerms(file, line, tables.precessionTerms, obliquityAndPrecessionLayout);
  return tables;
}

}  // namespace insol
