// Where the orbital elements come from: the series of a coefficient file, an orbit table, or
// fixed elements.
//
// References: A. Berger (1978), Long-term variations of daily insolation and Quaternary climatic
// changes, J. Atmos. Sci. 35, 2362-2367 (the series and their constants).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <memory>
#include <variant>

#include "insol/coefficients.hpp"
#include "insol/epoch.hpp"
#include "insol/orbit.hpp"
#include "insol/orbit_table.hpp"

namespace insol {

/// Whether elements are given at epochs outside the range that a source describes.
enum class OutsideRange {
  refused,  ///< such an epoch throws RequestError, with the range
  allowed,  ///< the series are evaluated there all the same (their numbers describe no orbit)
};

/// The source of the Earth's orbital elements at any epoch. Every computation of the insolation
/// and its integrals takes the elements it gives; the daily formula is the same whichever source
/// they come from. Copies share the source's data, which never changes.
class OrbitSource {
 public:
  /// What a source holds.
  enum class Kind {
    none,    ///< nothing: every epoch is refused
    series,  ///< the three series of a coefficient file
    table,   ///< an orbit table, interpolated between its rows
    fixed,   ///< the same elements at every epoch (an experiment's prescribed orbit)
  };

  /// No source: at() throws RequestError (orbit).
  OrbitSource() = default;
  /// The series of `tables`.
  explicit OrbitSource(CoefficientTables tables);
  /// The rows of `table`, interpolated.
  explicit OrbitSource(OrbitTable table);
  /// `elements` at every epoch, with the longitude of perihelion brought into [0, 360). Throws
  /// RequestError (orbit) for an eccentricity outside [0, 1), an obliquity outside [0, 90]
  /// degrees or a longitude of perihelion that is not finite.
  explicit OrbitSource(OrbitalElements elements);

  Kind kind() const noexcept;

  /// The elements at `epoch`.
  ///
  /// - The series: at epoch.years() years, the series' sums in file order and their angles,
  ///   the longitude of perihelion brought into [0, 360). They describe the Earth from
  ///   seriesFirstKyr to seriesLastKyr (insol/constants.hpp); an epoch outside throws
  ///   RequestError (epochs) unless `outside` allows it.
  /// - A table: OrbitTable::at, which refuses every epoch outside its rows.
  /// - Fixed elements: the same at every epoch.
  ///
  /// A NaN epoch throws RequestError (epochs). Elements that describe no orbit (an eccentricity
  /// outside [0, 1), an obliquity outside [0, 90] degrees, a longitude of perihelion that is not
  /// finite), which only a coefficient file of other numbers or a spline's overshoot give, throw
  /// RequestError (orbit) naming the epoch. Accuracy of the series: within 1.9e-16 in the
  /// eccentricity, 1.6e-11 degrees in the longitude of perihelion and 2.9e-14 degrees in the
  /// obliquity of the exact value of the same series (evaluated at 40 digits from the same terms
  /// at every thousand years of their range); bit for bit the value of an independent
  /// implementation (tests/reference).
  OrbitalElements at(Epoch epoch, OutsideRange outside = OutsideRange::refused) const;

  /// Whether at() gives elements at `epoch` without OutsideRange::allowed.
  bool covers(Epoch epoch) const noexcept;

  /// The range of covers(): the series' range, a table's first and last rows, or minus and plus
  /// infinity for fixed elements.
  Epoch firstEpoch() const noexcept;
  Epoch lastEpoch() const noexcept;

  /// The series, the table or the fixed elements that the source holds, or null.
  const CoefficientTables* series() const noexcept;
  const OrbitTable* table() const noexcept;
  const OrbitalElements* fixed() const noexcept;

 private:
  using Data = std::variant<CoefficientTables, OrbitTable, OrbitalElements>;
  std::shared_ptr<const Data> data_;
};

}  // namespace insol

#endif  // C++17
