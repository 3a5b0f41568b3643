/*
 * Writes computed grid values as CSV text, with csvHeader giving the column names and
 * appendCsvRows the lines for one piece of the grid. Both branch on the same properties of the
 * request (elements, dates, quantity), so a column added or moved in one must change in the other.
 * A piece numbers its rows and columns from zero, and its first row and column shift them to
 * positions in the whole request. Rows are appended to the caller's text, without a header.
 */
#include "grid/csv_writer.hpp"

#include <array>
#include <charconv>

#include "common/decimal_text.hpp"

namespace insol::grid {
namespace {

// The shortest form that reads back as the same double, so writing loses no precision.
void appendNumber(std::string& text, double value) {
  appendShortest(text, value);
}

void appendNumber(std::string& text, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  std::array<char, 16> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), result.ptr);
}

const char* const monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// `column` counts over the whole request, not within a piece. For calendar months it wraps every
// 12, so column 14 is Mar; otherwise it must be a valid index into fixedIntervals.
std::string intervalLabel(const GridRequest& request, std::size_t column) {
  if (request.intervals == Intervals::calendarMonths) return monthNames[column % 12];
  return request.fixedIntervals[column].label;
}

std::string csvHeader(const GridRequest& request) {
  if (request.elements) {
    return "epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg\n";
  }
  // The date columns depend on byDate() here and in dayColumns, which keeps header and rows
  // aligned.
  const std::string date = request.byDate() ? "month,day," : "";
  switch (request.quantity) {
    case Quantity::daily:
      return "epoch_kyr,latitude_deg," + date + "true_longitude_deg,insolation_w_m2,day_length_h\n";
    case Quantity::annual:
      return "epoch_kyr,latitude_deg,annual_mean_insolation_w_m2\n";
    case Quantity::mean:
      return "epoch_kyr,latitude_deg,interval,start_true_longitude_deg,end_true_longitude_deg,"
             "duration_days,mean_insolation_w_m2\n";
    case Quantity::caloric:
      return "epoch_kyr,latitude_deg,caloric_summer_gj_m2,caloric_winter_gj_m2,threshold_w_m2\n";
    case Quantity::threshold:
      return "epoch_kyr,latitude_deg,threshold_w_m2,energy_above_gj_m2,days_above\n";
    case Quantity::instantaneous:
      return "epoch_kyr,latitude_deg," + date +
             "true_longitude_deg,hour_angle_deg,insolation_w_m2,cos_zenith\n";
  }
  return "";
}

void appendCsvRows(const GridRequest& request, const GridPiece& piece, std::string& text) {
  // Orbital elements do not depend on latitude or column, so a piece gives a single line.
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
  // At least 1, so that the division and remainder below are defined; without hour angles each
  // column is then its own day.
  const std::size_t hours = request.hourAngles.empty() ? 1 : request.hourAngles.size();
  for (std::size_t row = 0; row < piece.rows; ++row) {
    const double latitude = request.latitudes[piece.firstRow + row];
    for (std::size_t column = 0; column < piece.columns; ++column) {
      // Hour angles vary fastest within a day. With 3 hour angles, column 7 belongs to day 7 / 3 =
      // 2 and hour angle 7 % 3 = 1, both counted from zero.
      const std::size_t c = piece.firstColumn + column;
      // Values lie row by row within the piece, not the whole grid: with 4 columns, row 2 and
      // column 1 are at index 9.
      const std::size_t at = row * piece.columns + column;
      appendNumber(text, piece.epochKyr);
      text.push_back(',');
      appendNumber(text, latitude);
      text.push_back(',');
      auto dayColumns = [&] {
        if (request.byDate()) {
          const CalendarDate& date = request.dates[c / hours];
          appendNumber(text, date.month);
          text.push_back(',');
          appendNumber(text, date.day);
          text.push_back(',');
        }
        appendNumber(text,
                     writtenTrueLongitude(request, piece.columnValues[trueLongitudeValue][column]));
        text.push_back(',');
      };
      switch (request.quantity) {
        case Quantity::daily:
          dayColumns();
          break;
        case Quantity::instantaneous:
          dayColumns();
          // This indexes hourAngles directly, so an instantaneous request must have at least one.
          appendNumber(text, request.hourAngles[c % hours]);
          text.push_back(',');
          break;
        case Quantity::mean:
          text += intervalLabel(request, c);
          for (const ColumnValue v : {intervalStartValue, intervalEndValue, intervalDaysValue}) {
            text.push_back(',');
            appendNumber(text, piece.columnValues[v][column]);
          }
          text.push_back(',');
          break;
        case Quantity::threshold:
          appendNumber(text, request.threshold);
          text.push_back(',');
          break;
        // These have no columns between the latitude and the values.
        case Quantity::annual:
        case Quantity::caloric:
          break;
      }
      // The text so far ends with a comma, so separators go only between values. The number and
      // order of the fields must match the last names in the header.
      for (std::size_t f = 0; f < request.fields(); ++f) {
        if (f > 0) text.push_back(',');
        appendNumber(text, piece.values[f][at]);
      }
      text.push_back('\n');
    }
  }
}

}  // namespace insol::grid
