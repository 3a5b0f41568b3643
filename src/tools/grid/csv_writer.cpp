/*
 * Formats a grid's pieces as comma-separated text, appended to a string the caller supplies. The
 * header's names come from csvColumns, while the rows are built here, so a column added, dropped
 * or moved in one must change in the other. No state is kept between calls, which lets computing
 * threads format different pieces at once, each into its own string, to be written out in order
 * later.
 */
#include "tools/grid/csv_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>

#include "insol/grid_layout.hpp"
#include "insol/number_text.hpp"

namespace insol::grid {
namespace {

void appendNumber(std::string& text, double value) {
  appendShortest(text, value);
}

void appendNumber(std::string& text, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits and its
  // error code needs no check.
  std::array<char, 16> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

// The columns that place a point in the year, before its values, each followed by a comma.
void appendPlace(const Grid& grid, const GridPiece& piece, std::size_t column, std::string& text) {
  const Request& request = grid.request();
  // Hour angles vary fastest along the columns: with 24 of them, column 50 is date 50 / 24 = 2 and
  // hour angle 50 % 24 = 2, counted from zero. Without any, 1 keeps the division valid.
  const std::size_t hours = grid.hourAngles().empty() ? 1 : grid.hourAngles().size();
  const std::size_t c = piece.firstColumn + column;
  if (grid.overDays()) {
    if (grid.byDate()) {
      const CalendarDate& date = request.dates[c / hours];
      appendNumber(text, date.month);
      text.push_back(',');
      appendNumber(text, date.day);
      text.push_back(',');
    }
    appendNumber(text, grid.writtenTrueLongitude(piece.columnValues[trueLongitudeValue][column]));
    text.push_back(',');
    if (grid.quantity() == Quantity::instantaneous) {
      appendNumber(text, grid.hourAngles()[c % hours]);
      text.push_back(',');
    }
  } else if (grid.quantity() == Quantity::mean) {
    text += intervalLabel(grid, c);
    for (const ColumnValue v : {intervalStartValue, intervalEndValue, intervalDaysValue}) {
      text.push_back(',');
      appendNumber(text, piece.columnValues[v][column]);
    }
    text.push_back(',');
  } else if (grid.quantity() == Quantity::threshold) {
    appendNumber(text, grid.threshold());
    text.push_back(',');
  }
}

}  // namespace

std::string csvHeader(const Grid& grid) {
  return csvColumns(grid) + "\n";
}

void appendCsvRows(const Grid& grid, const GridPiece& piece, std::string& text) {
  if (grid.elements()) {
    appendNumber(text, piece.epochKyr);
    for (const double value : {piece.orbit.eccentricity(), piece.orbit.perihelionLongitude(),
                               piece.orbit.precessionParameter(), piece.orbit.obliquity()}) {
      text.push_back(',');
      appendNumber(text, value);
    }
    text.push_back('\n');
    return;
  }
  for (std::size_t row = 0; row < piece.rows; ++row) {
    const double latitude = grid.request().latitudes[piece.firstRow + row];
    for (std::size_t column = 0; column < piece.columns; ++column) {
      appendNumber(text, piece.epochKyr);
      text.push_back(',');
      appendNumber(text, latitude);
      text.push_back(',');
      appendPlace(grid, piece, column, text);
      // The values are stored latitude by latitude within the piece: with 10 columns, row 2,
      // column 3 is at 23.
      const std::size_t at = row * piece.columns + column;
      for (std::size_t f = 0; f < grid.fields(); ++f) {
        // The place columns already end in a comma, so the first field adds none.
        if (f > 0) text.push_back(',');
        appendNumber(text, piece.values[f][at]);
      }
      text.push_back('\n');
    }
  }
}

}  // namespace insol::grid
