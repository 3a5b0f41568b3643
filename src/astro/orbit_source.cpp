/*
 * Gives the orbital elements at an epoch from one of three sources: the series of a coefficient
 * file, an orbit table or fixed elements. The choice is held as a const variant behind a shared
 * pointer, and the accessors that look into it steer the rest. Fixed elements are checked once, at
 * construction, while those of the series are checked after each evaluation. Asked for one epoch,
 * a source throws RequestError where it has no answer; the batch function leaves an empty slot
 * instead.
 */
#include "insol/orbit_source.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "astro/longitude_reduction.hpp"
#include "astro/orbital_elements.hpp"
#include "astro/series_orbits.hpp"
#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/constants.hpp"

namespace insol {
namespace {

// The series' epochs outside their range, with a hint when the number, read as years, would lie
// inside it (years typed where thousands of years are meant).
[[noreturn]] void refuseOutsideSeries(Epoch epoch) {
  const double kyr = epoch.kyr();
  std::string reason =
      "epoch " + shortestText(kyr) + " kyr lies outside the range of the series, " +
      shortestText(seriesFirstKyr) + " to " + shortestText(seriesLastKyr) + " thousand years";
  const double asYears = kyr / 1000.0;
  // Only whole numbers earn the hint: -10000 divides to -10, which is offered back if the series
  // cover it, while 2500 gives 2.5 and passes without one.
  if (asYears >= seriesFirstKyr && asYears <= seriesLastKyr && std::trunc(asYears) == asYears) {
    reason +=
        " (epochs are in thousands of years: did you mean {epochs=" + shortestText(asYears) + "}?)";
  }
  reason += "; {allowOutsideRange} evaluates the series there all the same";
  throw RequestError(RequestField::epochs, reason);
}

// NaN fails each comparison, so an undefined element counts as no orbit. The longitude may be any
// finite angle here; whether it is too large to mean anything is tested apart, by resolvesATurn.
bool describesAnOrbit(const OrbitalElements& elements) {
  return elements.eccentricity() >= 0.0 && elements.eccentricity() < 1.0 &&
         elements.obliquity() >= 0.0 && elements.obliquity() <= quarterTurn &&
         std::isfinite(elements.perihelionLongitude());
}

std::string elementsText(const OrbitalElements& elements) {
  return "eccentricity " + shortestText(elements.eccentricity()) + ", obliquity " +
         shortestText(elements.obliquity()) + " degrees, longitude of perihelion " +
         shortestText(elements.perihelionLongitude()) + " degrees";
}

// Where a longitude of perihelion resolves no turn.
const char* const unresolvedTurn =
    "doubles there lie more than a turn apart, and no longitude within [0, 360) means anything";

// Fixed elements in one turn, once they describe an orbit and an axis.
OrbitalElements checkedFixed(const OrbitalElements& elements) {
  if (!describesAnOrbit(elements)) {
    throw RequestError(RequestField::orbit,
                       "expected an eccentricity in [0, 1), an obliquity within 0 to 90 degrees "
                       "and a finite longitude of perihelion, got " +
                           elementsText(elements));
  }
  if (!resolvesATurn(elements.perihelionLongitude())) {
    throw RequestError(RequestField::orbit,
                       "the longitude of perihelion " +
                           shortestText(elements.perihelionLongitude()) +
                           " degrees lies beyond 2^61 degrees: " + unresolvedTurn);
  }
  // A longitude given in another turn is accepted and stored in one: -90 becomes 270 and 725
  // becomes 5.
  return OrbitalElements(Eccentricity(elements.eccentricity()), Obliquity(elements.obliquity()),
                         PerihelionLongitude(reduceToOneTurn(elements.perihelionLongitude())));
}

}  // namespace

OrbitSource::OrbitSource(CoefficientTables tables)
    : data_(std::make_shared<const Data>(std::move(tables))) {}

OrbitSource::OrbitSource(OrbitTable table)
    : data_(std::make_shared<const Data>(std::move(table))) {}

// checkedFixed runs before the data is made, so its RequestError leaves no source behind, and at()
// can return the stored elements without testing them again.
OrbitSource::OrbitSource(OrbitalElements elements)
    : data_(std::make_shared<const Data>(checkedFixed(elements))) {}

OrbitSource::Kind OrbitSource::kind() const noexcept {
  // An empty source gets null from series() and table() alike, so without this test it would pass
  // for a fixed one.
  if (!data_) return Kind::none;
  if (series() != nullptr) return Kind::series;
  if (table() != nullptr) return Kind::table;
  return Kind::fixed;
}

const CoefficientTables* OrbitSource::series() const noexcept {
  return data_ ? std::get_if<CoefficientTables>(data_.get()) : nullptr;
}

const OrbitTable* OrbitSource::table() const noexcept {
  return data_ ? std::get_if<OrbitTable>(data_.get()) : nullptr;
}

const OrbitalElements* OrbitSource::fixed() const noexcept {
  return data_ ? std::get_if<OrbitalElements>(data_.get()) : nullptr;
}

// `outside` matters to the series alone: a table refuses epochs beyond its rows whatever it says,
// and fixed elements hold at any epoch but NaN.
OrbitalElements OrbitSource::at(Epoch epoch, OutsideRange outside) const {
  if (!data_) {
    throw RequestError(RequestField::orbit,
                       "expected a source of orbital elements: the series of a coefficient "
                       "file, an orbit table or fixed elements");
  }
  // Tested before the sources are told apart, since fixed elements would otherwise answer for NaN,
  // and the series would be evaluated at it when epochs outside the range are allowed.
  if (std::isnan(epoch.kyr())) {
    throw RequestError(RequestField::epochs, "expected epochs that are numbers, got nan");
  }
  if (const OrbitTable* rows = table()) return rows->at(epoch);
  if (const OrbitalElements* elements = fixed()) return *elements;
  if (!covers(epoch) && outside == OutsideRange::refused) refuseOutsideSeries(epoch);
  const SeriesElements computed = computeSeriesElements(*series(), epoch.years());
  const OrbitalElements& elements = computed.elements;
  if (!describesAnOrbit(elements)) {
    throw RequestError(RequestField::orbit, "the series give " + elementsText(elements) +
                                                " at epoch " + shortestText(epoch.kyr()) +
                                                " kyr, which describe no orbit: does the "
                                                "coefficient file hold series of the elements?");
  }
  // Far beyond the series' range (or from a coefficient file of other numbers) the angle of
  // perihelion grows past where doubles resolve a turn.
  if (!resolvesATurn(computed.unreducedPerihelion)) {
    throw RequestError(RequestField::orbit, "the series give a longitude of perihelion of " +
                                                shortestText(computed.unreducedPerihelion) +
                                                " degrees at epoch " + shortestText(epoch.kyr()) +
                                                " kyr, beyond 2^61 degrees: " + unresolvedTurn);
  }
  return elements;
}

// Both ends belong to the range, and NaN fails both comparisons. With fixed elements the ends are
// infinite, so even an infinite epoch is covered.
bool OrbitSource::covers(Epoch epoch) const noexcept {
  if (!data_) return false;
  const double kyr = epoch.kyr();
  return kyr >= firstEpoch().kyr() && kyr <= lastEpoch().kyr();
}

Epoch OrbitSource::firstEpoch() const noexcept {
  if (const OrbitTable* rows = table()) return rows->firstEpoch();
  if (fixed() != nullptr) return Epoch::fromKyr(-std::numeric_limits<double>::infinity());
  // An empty source also ends here and reports the series' range, which is why covers() tests for
  // data first.
  return Epoch::fromKyr(seriesFirstKyr);
}

Epoch OrbitSource::lastEpoch() const noexcept {
  if (const OrbitTable* rows = table()) return rows->lastEpoch();
  if (fixed() != nullptr) return Epoch::fromKyr(std::numeric_limits<double>::infinity());
  return Epoch::fromKyr(seriesLastKyr);
}

// Results keep the order of `kyr`. Tables and fixed elements go through at() epoch by epoch, each
// refusal becoming an empty slot; for the series the usable epochs are gathered and evaluated in
// one call.
std::vector<std::optional<OrbitalElements>> orbitsAt(const OrbitSource& source,
                                                     std::span<const double> kyr,
                                                     OutsideRange outside, VectorPath path) {
  std::vector<std::optional<OrbitalElements>> orbits(kyr.size());
  const CoefficientTables* series = source.series();
  std::vector<double> years;  // of the epochs the series are evaluated at
  // at[k] is the place in `kyr` of years[k]: of the epochs {-10, nan, 5}, with the series covering
  // both numbers, places 0 and 2 are kept, and computed[1] goes to orbits[2].
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < kyr.size(); ++i) {
    const Epoch epoch = Epoch::fromKyr(kyr[i]);
    if (series == nullptr) {
      try {
        orbits[i] = source.at(epoch, outside);
      } catch (const RequestError&) {
      }
    } else if (!std::isnan(kyr[i]) && (source.covers(epoch) || outside == OutsideRange::allowed)) {
      years.push_back(epoch.years());
      at.push_back(i);
    }
  }
  std::vector<SeriesElements> computed(years.size());
  if (series != nullptr)
    computeSeriesElements(*series, years.data(), years.size(), path, computed.data());
  for (std::size_t k = 0; k < at.size(); ++k) {
    // The same two tests as in at(), so an epoch whose elements are refused there stays empty
    // here.
    if (describesAnOrbit(computed[k].elements) && resolvesATurn(computed[k].unreducedPerihelion))
      orbits[at[k]] = computed[k].elements;
  }
  return orbits;
}

}  // namespace insol
