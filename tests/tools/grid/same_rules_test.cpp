// insol-grid refuses the requests of tests/data/same_rules.txt with the library's field and
// reason, in its own spelling, before anything is written. (C++ and Python check the same cases
// in tests/kernel/request_test.cpp and tests/python/test_insol.py.)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/default_sandbox.hpp"
#include "support/program_run.hpp"
#include "support/same_rules.hpp"

namespace insol {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> result;
  for (std::string word; stream >> word;)
    result.push_back(word);
  return result;
}

TEST(GridSameRules, EachCaseIsRefusedWithTheLibrarysFieldAndReason) {
  for (const testing::SameRuleCase& c : testing::sameRuleCases()) {
    SCOPED_TRACE(c.name);
    const testing::DefaultSandbox sandbox;
    std::vector<std::string> arguments = words(c["cli"]);
    arguments.insert(arguments.begin(), INSOL_GRID_EXECUTABLE);
    arguments.push_back("--output");
    arguments.push_back("grid.csv");
    const testing::ProgramResult run = testing::runCommand(sandbox, arguments);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("insol-grid: " + c["insol-grid"] + "\n", run.errors);
    EXPECT_EQ((std::vector<std::string>{"INSOL.IN"}), sandbox.names()) << "nothing written";
  }
}

}  // namespace
}  // namespace insol
