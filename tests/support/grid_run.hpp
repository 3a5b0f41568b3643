// insol-grid run as its users run it, in a sandbox: what the tool's tests share. The including
// test defines INSOL_GRID_EXECUTABLE, the built program.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/sandbox.hpp"

namespace insol::testing {

/// insol-grid with `arguments`, run in the sandbox's working folder.
inline ProgramResult grid(const Sandbox& sandbox, std::vector<std::string> arguments,
                          const RunOptions& options = {}) {
  arguments.insert(arguments.begin(), INSOL_GRID_EXECUTABLE);
  return runCommand(sandbox, arguments, options);
}

/// `arguments` followed by `more`.
inline std::vector<std::string> with(std::vector<std::string> arguments,
                                     const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

/// One point: 65N at the June solstice.
inline const std::vector<std::string> point{"--latitudes", "65", "--longitudes", "90"};

}  // namespace insol::testing
