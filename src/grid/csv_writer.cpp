#include "grid/csv_writer.hpp"

#include <array>
#include <charconv>

namespace insol::grid {
namespace {

void appendNumber(std::string& text, double value) {
  std::array<char, 32> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

void appendNumber(std::string& text, std::int32_t value) {
  std::array<char, 16> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

}  // namespace

std::string csvHeader(const GridRequest& request) {
  if (request.elements) {
    return "epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg\n";
  }
  return request.byDate()
             ? "epoch_kyr,latitude_deg,month,day,true_longitude_deg,insolation_w_m2,day_length_h\n"
             : "epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h\n";
}

void appendCsvRows(const GridRequest& request, const GridPiece& piece, std::string& text) {
  if (request.elements) {
    appendNumber(text, piece.epochKyr);
    for (const double value : {piece.orbit.eccentricity, piece.orbit.perihelionLongitude,
                               piece.orbit.precessionParameter, piece.orbit.obliquity}) {
      text.push_back(',');
      appendNumber(text, value);
    }
    text.push_back('\n');
    return;
  }
  for (std::size_t row = 0; row < piece.rows; ++row) {
    const double latitude = request.latitudes[piece.firstRow + row];
    for (std::size_t column = 0; column < piece.columns; ++column) {
      appendNumber(text, piece.epochKyr);
      text.push_back(',');
      appendNumber(text, latitude);
      text.push_back(',');
      if (request.byDate()) {
        const CalendarDate& date = request.dates[piece.firstColumn + column];
        appendNumber(text, date.month);
        text.push_back(',');
        appendNumber(text, date.day);
        text.push_back(',');
      }
      appendNumber(text, writtenTrueLongitude(request, piece.trueLongitudes[column]));
      text.push_back(',');
      appendNumber(text, piece.insolation[row * piece.columns + column]);
      text.push_back(',');
      appendNumber(text, piece.dayLength[row * piece.columns + column]);
      text.push_back('\n');
    }
  }
}

}  // namespace insol::grid
