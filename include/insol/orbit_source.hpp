// Where the orbital elements come from: the series of the coefficient file, or an orbit table.
#pragma once

#include <utility>
#include <variant>

#include "insol/coefficients.hpp"
#include "insol/orbit.hpp"
#include "insol/orbit_table.hpp"

namespace insol {

/// The source of the Earth's orbital elements at any epoch: the three series of a coefficient
/// file (computeOrbitalElements), or an orbit table interpolated between its rows (OrbitTable).
/// Every computation of the insolation and its integrals takes the elements it gives; the daily
/// formula is the same whichever source they come from.
class OrbitSource {
 public:
  /// The series of `tables`.
  explicit OrbitSource(CoefficientTables tables) : source_(std::move(tables)) {}
  /// The rows of `table`, interpolated.
  explicit OrbitSource(OrbitTable table) : source_(std::move(table)) {}

  /// The elements at `epochKyr` thousands of years from the present (negative in the past). For
  /// the series, computeOrbitalElements(tables, 1000 * epochKyr), bit for bit as insol computes
  /// them. For a table, OrbitTable::at: throws OrbitTableError for an epoch outside the table.
  OrbitalElements at(double epochKyr) const;

  /// Whether the elements come from an orbit table; table() is then that table, else null.
  bool fromTable() const noexcept { return std::holds_alternative<OrbitTable>(source_); }
  const OrbitTable* table() const noexcept { return std::get_if<OrbitTable>(&source_); }
  /// The series, or null for a table.
  const CoefficientTables* series() const noexcept {
    return std::get_if<CoefficientTables>(&source_);
  }

  /// Whether the source gives elements at `epochKyr`: a table within its epochs; the series at
  /// every epoch (they describe the Earth from -1000 to 1000 thousand years, and give numbers
  /// beyond).
  bool covers(double epochKyr) const noexcept;

 private:
  std::variant<CoefficientTables, OrbitTable> source_;
};

}  // namespace insol
