// The cases of tests/data/same_rules.txt: one request each, refused alike by every front end.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace insol::testing {

/// One case: its name and its lines, by key ("field", "reason", "c++", "cli", "insol-grid", ...).
struct SameRuleCase {
  std::string name;
  std::map<std::string, std::string> lines;

  const std::string& operator[](const std::string& key) const {
    const auto found = lines.find(key);
    if (found == lines.end()) throw std::runtime_error(name + ": no line " + key);
    return found->second;
  }
};

inline std::vector<SameRuleCase> sameRuleCases() {
  const std::string path = std::string(INSOL_TEST_DATA) + "/same_rules.txt";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<SameRuleCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      cases.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const std::size_t colon = line.find(": ");
    if (cases.empty() || colon == std::string::npos) throw std::runtime_error(path + ": " + line);
    cases.back().lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  if (cases.empty()) throw std::runtime_error(path + ": no case");
  return cases;
}

}  // namespace insol::testing
