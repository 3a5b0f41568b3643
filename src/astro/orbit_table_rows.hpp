// The checks of an orbit table's rows, shared by the table and its reader, which checks each row
// as it is read so that a fault is met at its line without reading further.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "insol/orbit_table.hpp"

namespace insol {

/// Checks rows[i] by the rules of the OrbitTable constructor: its values, its step from
/// rows[i - 1], and that it lies within maximumOrbitTableRows. Throws OrbitTableError naming
/// `name`, the row's line and the value's columns.
void checkOrbitTableRow(const std::vector<OrbitTableRow>& rows, std::size_t i,
                        const std::string& name);

}  // namespace insol
