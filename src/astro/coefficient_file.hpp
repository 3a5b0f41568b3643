// The coefficient file INSOL.IN: the terms of the three series of the astronomical solution.
#pragma once

#include "common/line_source.hpp"
#include "common/records.hpp"

namespace insol {

/// Reads exactly 150 lines from `file` (INSOL.IN, unit 8, at its first line) and returns the three
/// tables in file order: 6 header lines (ignored, anything allowed), 19 eccentricity terms, 47
/// obliquity terms, 78 precession terms. Columns, counted after carriage returns are removed and
/// tabs expanded (expandColumns), with the implied decimals of each field:
///
///     eccentricity:             1-13 ignored, 14-24 amplitude (8), 25-44 rate (7), 45-64 phase (6)
///     obliquity and precession: 1-7 ignored, 8-20 amplitude (7), 21-22 ignored,
///                               23-32 rate (6), 33-34 ignored, 35-44 phase (4)
///
/// The rest of each line, and every line after the 150th, is never looked at. Short and blank
/// lines are accepted (missing fields read zero). Rates (arcseconds per year) are multiplied by
/// arcsecondsToRadians and phases (degrees) by degreesToRadians; amplitudes are kept as read.
///
/// Throws IoFailure (READ, unit 8): "Attempt to read past end of file" when the file has fewer
/// than 150 complete lines, "Illegal character in numeric input" for a field that may not be read.
/// Never returns partial tables.
CoefficientTables loadCoefficientTables(LineSource& file);

}  // namespace insol
