// Fixed-column reading of the numbers on one line of the coefficient file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace insol {

/// A coefficient-file line as its columns are counted: carriage returns removed, then each tab
/// replaced by blanks up to the next column count that is a multiple of 8 (at least one blank).
std::string expandColumns(std::string_view rawLine);

/// The value of one numeric field (its characters as cut from the line, blanks included) with
/// `impliedDecimals` digits after an implied point. Every blank is ignored (1 2.5 reads 12.5); an
/// empty or blank field reads zero; the rest follows decimalTextValue. A Q or q ends the number,
/// as in the console answers. Returns nullopt for an illegal character.
std::optional<double> numericFieldValue(std::string_view field, int impliedDecimals);

/// Walks the columns of one expanded line from column 1.
class ColumnReader {
 public:
  explicit ColumnReader(std::string_view expandedLine) : line_(expandedLine) {}

  /// Passes over `width` ignored columns; stops at the end of the line.
  void skip(std::size_t width);

  /// The next field of `width` columns (fewer, possibly none, at the end of the line). A comma
  /// inside ends the field there, and the position moves to just after the comma.
  std::string_view nextField(std::size_t width);

  /// Columns passed so far: the next field starts in column position() + 1.
  std::size_t position() const { return position_; }

 private:
  std::string_view line_;
  std::size_t position_ = 0;
};

}  // namespace insol
