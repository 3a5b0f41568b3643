/*
 * Cuts a line into numeric fields by column: expandColumns fixes the column count first,
 * ColumnReader then walks it, and numericFieldValue converts what was cut.
 */
#include "astro/column_reader.hpp"

#include <algorithm>

#include "common/decimal_text.hpp"

namespace insol {

std::string expandColumns(std::string_view rawLine) {
  constexpr std::size_t tabStop = 8;
  std::string line;
  line.reserve(rawLine.size());
  for (const char c : rawLine) {
    if (c == '\r') continue;
    if (c == '\t') {
      // After 5 characters a tab adds 3 blanks; after 8 it adds 8.
      line.append(tabStop - line.size() % tabStop, ' ');
    } else {
      line.push_back(c);
    }
  }
  return line;
}

std::optional<double> numericFieldValue(std::string_view field, int impliedDecimals) {
  std::string packed;
  packed.reserve(field.size());
  for (const char c : field) {
    if (c != ' ') packed.push_back(c);
  }
  return decimalTextValue(packed, impliedDecimals);
}

void ColumnReader::skip(std::size_t width) {
  // Clamping keeps position_ within the line, so the unsigned subtraction cannot wrap.
  position_ += std::min(width, line_.size() - position_);
}

std::string_view ColumnReader::nextField(std::size_t width) {
  const std::size_t start = position_;
  std::string_view field = line_.substr(start, std::min(width, line_.size() - start));
  const std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) {
    field = field.substr(0, comma);
    // A comma at offset 4 of a 10-column field advances the position by 5, not 10.
    position_ = start + comma + 1;
  } else {
    position_ = start + field.size();
  }
  return field;
}

}  // namespace insol
