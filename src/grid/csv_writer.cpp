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

void appendCsvRows(const GridRequest& request, const EpochSlab& slab, std::string& text) {
  if (request.elements) {
    appendNumber(text, slab.epochKyr);
    for (const double value : {slab.orbit.eccentricity, slab.orbit.perihelionLongitude,
                               slab.orbit.precessionParameter, slab.orbit.obliquity}) {
      text.push_back(',');
      appendNumber(text, value);
    }
    text.push_back('\n');
    return;
  }
  const std::size_t columns = request.columns();
  for (std::size_t row = 0; row < request.latitudes.size(); ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      appendNumber(text, slab.epochKyr);
      text.push_back(',');
      appendNumber(text, request.latitudes[row]);
      text.push_back(',');
      if (request.byDate()) {
        appendNumber(text, request.dates[column].month);
        text.push_back(',');
        appendNumber(text, request.dates[column].day);
        text.push_back(',');
      }
      appendNumber(text, slab.trueLongitudes[column]);
      text.push_back(',');
      appendNumber(text, slab.insolation[row * columns + column]);
      text.push_back(',');
      appendNumber(text, slab.dayLength[row * columns + column]);
      text.push_back('\n');
    }
  }
}

}  // namespace insol::grid
