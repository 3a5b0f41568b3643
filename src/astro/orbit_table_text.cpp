// Reading orbit tables: the CSV that insol-grid --elements writes, and the plain four-column text
// of numerical solutions, line by line, each value with its line and columns.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/orbit_table_rows.hpp"
#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "common/message_text.hpp"
#include "common/text_lines.hpp"
#include "insol/orbit_table.hpp"

namespace insol {
namespace {

constexpr std::string_view blanks = " \t";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return text.substr(0, 0);  // where the text stands
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A field of a line, and where it stands in it.
struct Field {
  std::string_view text;
  std::size_t first = 0;  // its columns, 1-based
  std::size_t last = 0;
};

Field fieldOf(std::string_view line, std::string_view text) {
  const auto first = static_cast<std::size_t>(text.data() - line.data()) + 1;
  return {text, first, text.empty() ? first : first + text.size() - 1};
}

// Where a row is read: the table's name, the line's number and the whole line, from which columns
// are counted.
struct Place {
  const std::string& name;
  std::size_t line;
  std::string_view text;
};

[[noreturn]] void refuse(const Place& place, OrbitTableFault fault, const std::string& reason,
                         const Field& field = {}) {
  throw OrbitTableError(fault, place.name, place.line, reason, field.first, field.last);
}

// A decimal number filling `field`: an optional sign, digits with a point, an exponent written
// with E, e, D or d. Infinities and NaN read as such (the table then refuses them as not finite).
double numberIn(const Field& field, const char* what, const Place& place) {
  std::string text(field.text);
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The reader takes a minus sign but not a plus sign.
  if (last - first >= 2 && first[0] == '+' && first[1] != '-' && first[1] != '+') ++first;
  const NumberRead read =
      readNumber(std::string_view(first, static_cast<std::size_t>(last - first)));
  const std::string shown = std::string(what) + " " + quotedForMessage(field.text);
  if (first == last || read.used != static_cast<std::size_t>(last - first)) {
    refuse(place, OrbitTableFault::badRow, shown + " is not a number", field);
  }
  const double value = read.value;
  if (read.outOfRange) {
    const bool small = std::fabs(std::strtod(text.c_str(), nullptr)) < 1.0;
    refuse(place, OrbitTableFault::notFinite,
           shown + (small ? " is too small for a double (it would read as 0)"
                          : " is too large for a double"),
           field);
  }
  return value;
}

// The columns of a CSV header: where each element stands among the fields.
struct CsvColumns {
  std::size_t fields = 0;
  std::size_t epoch = 0, eccentricity = 0, obliquity = 0, perihelion = 0;
};

constexpr const char* csvNeeded =
    "epoch_kyr, eccentricity, perihelion_longitude_deg and obliquity_deg";

// The fields of `line`, a part of `whole`.
std::vector<Field> splitCsv(std::string_view line, std::string_view whole) {
  std::vector<Field> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(fieldOf(whole, trimmed(line.substr(start, comma - start))));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

CsvColumns csvColumns(std::string_view header, const Place& place) {
  const std::vector<Field> names = splitCsv(header, place.text);
  CsvColumns columns;
  columns.fields = names.size();
  std::size_t* const places[] = {&columns.epoch, &columns.eccentricity, &columns.perihelion,
                                 &columns.obliquity};
  const std::string_view wanted[] = {"epoch_kyr", "eccentricity", "perihelion_longitude_deg",
                                     "obliquity_deg"};
  for (std::size_t k = 0; k < 4; ++k) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].text == wanted[k]) {
        ++found;
        *places[k] = i;
      }
    }
    if (found != 1) {
      refuse(place, OrbitTableFault::badHeader,
             "a CSV orbit table names each of the columns " + std::string(csvNeeded) +
                 " once in its header, and this one " + (found == 0 ? "lacks " : "repeats ") +
                 std::string(wanted[k]));
    }
  }
  return columns;
}

OrbitTableRow csvRow(std::string_view text, const CsvColumns& columns, const Place& place) {
  const std::vector<Field> fields = splitCsv(text, place.text);
  if (fields.size() != columns.fields) {
    refuse(place, OrbitTableFault::badRow,
           "expected " + std::to_string(columns.fields) + " fields, as the header names, got " +
               std::to_string(fields.size()));
  }
  OrbitTableRow row;
  const std::size_t order[] = {columns.epoch, columns.eccentricity, columns.obliquity,
                               columns.perihelion};
  const char* what[] = {"epoch_kyr", "eccentricity", "obliquity_deg", "perihelion_longitude_deg"};
  double values[4] = {};
  for (std::size_t k = 0; k < 4; ++k) {
    const Field& field = fields[order[k]];
    values[k] = numberIn(field, what[k], place);
    row.columns[k] = {field.first, field.last};
  }
  row.epoch = Epoch::fromKyr(values[0]);
  row.eccentricity = values[1];
  row.obliquity = values[2];
  row.perihelionLongitude = values[3];
  row.line = place.line;
  return row;
}

OrbitTableRow plainRow(std::string_view text, const Place& place) {
  std::vector<Field> fields;
  std::size_t start = text.find_first_not_of(blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(blanks, start);
    fields.push_back(fieldOf(place.text, text.substr(start, end - start)));
    start = text.find_first_not_of(blanks, end);
  }
  if (fields.size() != 4) {
    refuse(place, OrbitTableFault::badRow,
           "expected 4 numbers (time in thousands of years, eccentricity, obliquity in radians, "
           "longitude of perihelion in radians), got " +
               std::to_string(fields.size()) + " fields");
  }
  double values[4] = {};
  const char* what[] = {"time", "eccentricity", "obliquity", "longitude of perihelion"};
  OrbitTableRow row;
  for (std::size_t k = 0; k < 4; ++k) {
    values[k] = numberIn(fields[k], what[k], place);
    row.columns[k] = {fields[k].first, fields[k].last};
  }
  // A table written in degrees: its obliquity, about 23, cannot be radians.
  if (std::isfinite(values[2]) && values[2] > pi) {
    refuse(place, OrbitTableFault::notAnOrbit,
           "obliquity " + quotedForMessage(fields[2].text) +
               " is more than pi radians: is the table in degrees? This format takes the "
               "obliquity and the longitude of perihelion in radians",
           fields[2]);
  }
  row.epoch = Epoch::fromKyr(values[0]);
  row.eccentricity = values[1];
  row.obliquity = values[2] / degreesToRadians;
  row.perihelionLongitude = values[3] / degreesToRadians;
  row.line = place.line;
  return row;
}

// The rows of a table as its lines come: blank lines and comments skipped, the first comment kept
// as the description, the first other line a CSV header when it holds a comma.
class TableReader {
 public:
  TableReader(const std::string& name) : name_(name) {}

  void take(std::string_view line, std::size_t number) {
    const std::string_view content = trimmed(line);
    if (content.empty()) return;
    const Place place{name_, number, line};
    if (content.front() == '#') {
      if (description_.empty()) description_ = validText(trimmed(content.substr(1)));
      return;
    }
    if (first_) {
      first_ = false;
      // The CSV's first line is its header; a row of the plain text holds no comma.
      if (content.find(',') != std::string_view::npos) {
        csv_ = csvColumns(content, place);
        return;
      }
    }
    rows_.push_back(csv_ ? csvRow(content, *csv_, place) : plainRow(content, place));
    checkOrbitTableRow(rows_, rows_.size() - 1, name_);
  }

  OrbitTable table(Interpolation interpolation) {
    return OrbitTable(std::move(rows_), interpolation, name_, std::move(description_));
  }

 private:
  const std::string& name_;
  std::optional<CsvColumns> csv_;
  bool first_ = true;
  std::string description_;
  std::vector<OrbitTableRow> rows_;
};

// The table on the lines of `lines`, which end with a line feed, a carriage return and a line
// feed, or a carriage return alone; a last line needs no line end; a byte-order mark before the
// first line is passed over.
OrbitTable readOrbitTable(LineSource& lines, Interpolation interpolation, const std::string& name) {
  TableReader reader(name);
  std::string text;
  std::size_t number = 0;
  for (bool more = true; more;) {
    more = lines.nextLine(text);
    if (!more && text.empty()) break;
    std::string_view line = text;
    if (number == 0 && line.substr(0, byteOrderMark.size()) == byteOrderMark) {
      line.remove_prefix(byteOrderMark.size());
    }
    reader.take(line, ++number);
  }
  return reader.table(interpolation);
}

}  // namespace

OrbitTable parseOrbitTable(std::string_view text, Interpolation interpolation,
                           const std::string& name) {
  TextLineSource lines(text, true);
  return readOrbitTable(lines, interpolation, name);
}

OrbitTable loadOrbitTable(const std::string& path, Interpolation interpolation) {
  std::optional<FileLineSource> lines;
  try {
    lines.emplace(path, "orbit table", maximumOrbitTableLine, true);
    return readOrbitTable(*lines, interpolation, path);
  } catch (const OrbitTableError&) {
    throw;
  } catch (const FileError& error) {
    const OrbitTableFault fault =
        error.stage() == FileError::Stage::open   ? OrbitTableFault::cannotOpen
        : error.stage() == FileError::Stage::read ? OrbitTableFault::cannotRead
                                                  : OrbitTableFault::lineTooLong;
    throw OrbitTableError(fault, path, error.line(), error.reason());
  }
}

}  // namespace insol
