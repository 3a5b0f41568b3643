// Reading a coefficient file by its path, for tools other than the interactive program.
#pragma once

#include <string>

#include "common/records.hpp"

namespace insol {

/// Opens the coefficient file at `path` for reading (as unit 8), loads it with
/// loadCoefficientTables and closes it. Throws IoFailure with the cause the interactive program
/// would report: OPEN and the system's code, or READ and the end of the file, an illegal
/// character or the system's code.
CoefficientTables loadCoefficientFile(const std::string& path);

}  // namespace insol
