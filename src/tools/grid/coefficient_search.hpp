// Where insol-grid finds its coefficient file when none is named.
#pragma once

#include <string>
#include <vector>

namespace insol::grid {

/// The places searched for the coefficient file, in order: INSOL.IN in the current folder; the
/// installed copy, share/insol/INSOL.IN beside the program's own folder (found from the running
/// program, so that an installed tree can be moved); the source tree's data/INSOL.IN, for a
/// build that is not installed.
std::vector<std::string> defaultCoefficientPlaces();

}  // namespace insol::grid
