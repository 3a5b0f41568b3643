// The whole run of insol, from the banner to the normal end.
#pragma once

#include "run/run_units.hpp"

namespace insol {

/// Runs the program on `units`: banner, INSOL.IN and Insol.out opened, tables loaded, questions
/// asked, then the time steps and their report. Returns at the normal end, with every file closed
/// and the console's output stored. Every failure throws IoFailure; one met while storing the
/// console's last output at the very end is marked atFinalClose.
void runInsol(RunUnits& units);

}  // namespace insol
