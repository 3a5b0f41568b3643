// Reading orbit tables: the CSV that insol-grid --elements writes, and the plain four-column text
// of numerical solutions.
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/constants.hpp"
#include "common/text_lines.hpp"
#include "insol/orbit_table.hpp"

namespace insol {
namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool isComment(std::string_view line) {
  return !line.empty() && line.front() == '#';
}

// A decimal number filling `field`: an optional sign, digits with a point, an exponent written
// with E, e, D or d. Infinities and NaN read as such (the table then refuses them as not finite).
std::optional<double> numberIn(std::string_view field) {
  std::string text(field);
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a minus sign but not a plus sign.
  if (last - first >= 2 && first[0] == '+' && first[1] != '-' && first[1] != '+') ++first;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ptr != last || first == last) return {};
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: refused as not finite, whatever its sign.
    return std::numeric_limits<double>::infinity();
  }
  if (result.ec != std::errc()) return {};
  return value;
}

[[noreturn]] void badRow(const std::string& name, std::size_t line, const std::string& what) {
  throw OrbitTableError(OrbitTableFault::badRow, name, line, what);
}

// The columns of a CSV header: where each element stands among the fields.
struct CsvColumns {
  std::size_t fields = 0;
  std::size_t epoch = 0, eccentricity = 0, obliquity = 0, perihelion = 0;
};

constexpr const char* csvNeeded =
    "epoch_kyr, eccentricity, perihelion_longitude_deg and obliquity_deg";

std::vector<std::string_view> splitCsv(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(trimmed(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

CsvColumns csvColumns(std::string_view header, const std::string& name, std::size_t line) {
  const std::vector<std::string_view> names = splitCsv(header);
  CsvColumns columns;
  columns.fields = names.size();
  std::size_t* const places[] = {&columns.epoch, &columns.eccentricity, &columns.perihelion,
                                 &columns.obliquity};
  const std::string_view wanted[] = {"epoch_kyr", "eccentricity", "perihelion_longitude_deg",
                                     "obliquity_deg"};
  for (std::size_t k = 0; k < 4; ++k) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == wanted[k]) {
        ++found;
        *places[k] = i;
      }
    }
    if (found != 1) {
      throw OrbitTableError(OrbitTableFault::badHeader, name, line,
                            "a CSV orbit table names each of the columns " +
                                std::string(csvNeeded) + " once in its header, and this one " +
                                (found == 0 ? "lacks " : "repeats ") + std::string(wanted[k]));
    }
  }
  return columns;
}

OrbitTableRow csvRow(std::string_view text, const CsvColumns& columns, const std::string& name,
                     std::size_t line) {
  const std::vector<std::string_view> fields = splitCsv(text);
  if (fields.size() != columns.fields) {
    badRow(name, line,
           "expected " + std::to_string(columns.fields) + " fields, as the header names, got " +
               std::to_string(fields.size()));
  }
  auto number = [&](std::size_t column, const char* what) {
    const std::optional<double> value = numberIn(fields[column]);
    if (!value) {
      badRow(name, line,
             std::string(what) + " '" + std::string(fields[column]) + "' is not a number");
    }
    return *value;
  };
  OrbitTableRow row;
  row.epoch = Epoch::fromKyr(number(columns.epoch, "epoch_kyr"));
  row.eccentricity = number(columns.eccentricity, "eccentricity");
  row.perihelionLongitude = number(columns.perihelion, "perihelion_longitude_deg");
  row.obliquity = number(columns.obliquity, "obliquity_deg");
  row.line = line;
  return row;
}

OrbitTableRow plainRow(std::string_view text, const std::string& name, std::size_t line) {
  std::vector<std::string_view> fields;
  std::size_t start = text.find_first_not_of(blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(blanks, start);
    fields.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(blanks, end);
  }
  if (fields.size() != 4) {
    badRow(name, line,
           "expected 4 numbers (time in thousands of years, eccentricity, obliquity in radians, "
           "longitude of perihelion in radians), got " +
               std::to_string(fields.size()) + " fields");
  }
  double values[4] = {};
  const char* what[] = {"time", "eccentricity", "obliquity", "longitude of perihelion"};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::optional<double> value = numberIn(fields[k]);
    if (!value) {
      badRow(name, line,
             std::string(what[k]) + " '" + std::string(fields[k]) + "' is not a number");
    }
    values[k] = *value;
  }
  OrbitTableRow row;
  row.epoch = Epoch::fromKyr(values[0]);
  row.eccentricity = values[1];
  row.obliquity = values[2] / degreesToRadians;
  row.perihelionLongitude = values[3] / degreesToRadians;
  row.line = line;
  return row;
}

}  // namespace

namespace {

// The table on the lines of `lines`: blank lines and comments skipped, a carriage return at the
// end of a line dropped, a last line without its line feed taken too.
OrbitTable readOrbitTable(LineSource& lines, Interpolation interpolation, const std::string& name) {
  std::string text;
  std::size_t number = 0;
  std::optional<CsvColumns> csv;
  bool first = true;
  std::string description;
  std::vector<OrbitTableRow> rows;
  for (bool more = true; more;) {
    more = lines.nextLine(text);
    if (!more && text.empty()) break;
    ++number;
    std::string_view line = text;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trimmed(line);
    if (content.empty()) continue;
    if (isComment(content)) {
      if (description.empty()) description = std::string(trimmed(content.substr(1)));
      continue;
    }
    if (first) {
      first = false;
      // The CSV's first line is its header; a row of the plain text holds no comma.
      if (content.find(',') != std::string_view::npos) {
        csv = csvColumns(content, name, number);
        continue;
      }
    }
    rows.push_back(csv ? csvRow(content, *csv, name, number) : plainRow(content, name, number));
  }
  return OrbitTable(std::move(rows), interpolation, name, std::move(description));
}

}  // namespace

OrbitTable parseOrbitTable(std::string_view text, Interpolation interpolation,
                           const std::string& name) {
  TextLineSource lines(text);
  return readOrbitTable(lines, interpolation, name);
}

OrbitTable loadOrbitTable(const std::string& path, Interpolation interpolation) {
  std::optional<FileLineSource> lines;
  try {
    lines.emplace(path, "orbit table");
    return readOrbitTable(*lines, interpolation, path);
  } catch (const OrbitTableError&) {
    throw;
  } catch (const FileError& error) {
    throw OrbitTableError(error.stage() == FileError::Stage::open ? OrbitTableFault::cannotOpen
                                                                  : OrbitTableFault::cannotRead,
                          path, 0, error.reason());
  }
}

}  // namespace insol
