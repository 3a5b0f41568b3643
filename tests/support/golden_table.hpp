// The golden tables of tests/data/golden: exact values from the independent reference
// implementation in tests/reference, which the core must reproduce to the bit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace insol::testing {

/// One table: tab-separated, '#' comment lines, a header line of column names, then rows whose
/// first field is the row's label. Doubles are hexadecimal floats, integers decimal.
class GoldenTable {
 public:
  struct Row {
    std::string label;
    std::vector<std::string> fields;  // fields[0] is the label
  };

  /// Reads tests/data/golden/`name`; throws when it is missing or malformed.
  explicit GoldenTable(const std::string& name) {
    const std::string path = std::string(INSOL_TEST_DATA) + "/golden/" + name;
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields = split(line);
      if (columns_.empty()) {
        columns_ = std::move(fields);
        continue;
      }
      if (fields.size() != columns_.size()) throw std::runtime_error(path + ": ragged row " + line);
      rows_.push_back(Row{fields[0], std::move(fields)});
    }
    if (rows_.empty()) throw std::runtime_error(path + ": no rows");
  }

  const std::vector<Row>& rows() const { return rows_; }

  /// The double in `column` of `row`, read back to its exact bits.
  double real(const Row& row, std::string_view column) const {
    const std::string& text = field(row, column);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) throw std::runtime_error("not a double: " + text);
    return value;
  }

  std::int64_t integer(const Row& row, std::string_view column) const {
    return std::stoll(field(row, column));
  }

  const std::string& field(const Row& row, std::string_view column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i] == column) return row.fields[i];
    }
    throw std::runtime_error("no column " + std::string(column));
  }

 private:
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
  }

  std::vector<std::string> columns_;
  std::vector<Row> rows_;
};

}  // namespace insol::testing
