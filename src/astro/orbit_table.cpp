/*
 * Checks the rows of an orbit table and interpolates the orbital elements between them, linearly
 * or by natural cubic splines. Construction works in a fixed order: the checks, then the
 * longitudes of perihelion unwrapped into a continuous run, then the spline curvatures if the
 * table is cubic. A lookup finds the two rows around the epoch, weighs them and brings the
 * longitude back into one turn. These later steps divide by the spacing of the rows without
 * testing it, so they rest on the checks having passed.
 */
#include "insol/orbit_table.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "astro/longitude_reduction.hpp"
#include "astro/orbit_table_rows.hpp"
#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "common/name_table.hpp"

namespace insol {
namespace {

// Where a row stands, for an error: its line, or its place among the rows.
std::size_t lineOf(const OrbitTableRow& row, std::size_t index) {
  return row.line > 0 ? row.line : index + 1;
}

// The order of the values in OrbitTableRow::columns.
enum Column : std::size_t { epochColumn, eccentricityColumn, obliquityColumn, perihelionColumn };

[[noreturn]] void refuseRow(OrbitTableFault fault, const std::string& name,
                            const OrbitTableRow& row, std::size_t index, Column column,
                            const std::string& reason) {
  throw OrbitTableError(fault, name, lineOf(row, index), reason, row.columns[column].first,
                        row.columns[column].last);
}

void checkValues(const OrbitTableRow& row, std::size_t index, const std::string& name) {
  const std::pair<double, const char*> values[] = {
      {row.epoch.kyr(), "epoch"},
      {row.eccentricity, "eccentricity"},
      {row.obliquity, "obliquity"},
      {row.perihelionLongitude, "longitude of perihelion"}};
  // k doubles as the Column of the value, so the array above must keep the order of that enum, or
  // an error would point at the wrong columns.
  for (std::size_t k = 0; k < 4; ++k) {
    if (!std::isfinite(values[k].first)) {
      refuseRow(OrbitTableFault::notFinite, name, row, index, static_cast<Column>(k),
                std::string(values[k].second) + " " + shortestText(values[k].first) +
                    " is not a finite number");
    }
  }
  if (!resolvesATurn(row.perihelionLongitude)) {
    refuseRow(OrbitTableFault::notAnOrbit, name, row, index, perihelionColumn,
              "longitude of perihelion " + shortestText(row.perihelionLongitude) +
                  " lies beyond 2^61 degrees, where doubles lie more than a turn apart");
  }
  if (!(row.eccentricity >= 0.0 && row.eccentricity < 1.0)) {
    refuseRow(OrbitTableFault::notAnOrbit, name, row, index, eccentricityColumn,
              "eccentricity " + shortestText(row.eccentricity) +
                  " is not that of an orbit (0 to below 1)");
  }
  if (!(row.obliquity >= 0.0 && row.obliquity <= quarterTurn)) {
    refuseRow(OrbitTableFault::notAnOrbit, name, row, index, obliquityColumn,
              "obliquity " + shortestText(row.obliquity) +
                  " degrees is not that of an axis (0 to 90 degrees)");
  }
}

// Consecutive epochs increase, by a step h whose square the spline's arithmetic can hold.
void checkStep(const std::vector<OrbitTableRow>& rows, std::size_t i, const std::string& name) {
  const OrbitTableRow& row = rows[i];
  const double before = rows[i - 1].epoch.kyr();
  // Equal epochs are refused along with falling ones, since the step is a divisor later. The
  // advice to reverse the lines is given at the second row alone, where the table's direction
  // first shows.
  if (!(row.epoch.kyr() > before)) {
    // Tables of the past are often written from the present backwards.
    const bool backwards = i == 1 && row.epoch.kyr() < before;
    refuseRow(OrbitTableFault::notIncreasing, name, row, i, epochColumn,
              "epoch " + shortestText(row.epoch.kyr()) + " does not follow " +
                  shortestText(before) + ": the rows need strictly increasing epochs" +
                  (backwards ? " (this table runs back in time: reverse the order of its lines, "
                               "for example with tac)"
                             : ""));
  }
  const double step = row.epoch.kyr() - before;
  // A finite step can still fail: 1e-160 squares to a subnormal and is called small, 1e200 squares
  // to infinity and is called large. The difference of two finite epochs can itself overflow, and
  // counts as large.
  if (!(std::isnormal(step * step))) {
    refuseRow(OrbitTableFault::badSpacing, name, row, i, epochColumn,
              "epoch " + shortestText(row.epoch.kyr()) + " lies " + shortestText(step) +
                  " thousand years after " + shortestText(before) + ", a step too " +
                  (std::isfinite(step) && step < 1.0 ? "small" : "large") +
                  " to interpolate across (the square of a step between rows must be a normal "
                  "double, about 1.5e-154 to 1.3e154 thousand years)");
  }
}

}  // namespace

// Rows before i are taken as checked already, so a table is covered by calling this for each index
// in turn. The values come before the step, which needs finite epochs.
void checkOrbitTableRow(const std::vector<OrbitTableRow>& rows, std::size_t i,
                        const std::string& name) {
  if (i >= maximumOrbitTableRows) {
    throw OrbitTableError(
        OrbitTableFault::tooManyRows, name, lineOf(rows[i], i),
        "an orbit table holds at most " + std::to_string(maximumOrbitTableRows) + " rows");
  }
  checkValues(rows[i], i, name);
  if (i > 0) checkStep(rows, i, name);
}

namespace {

void checkRows(const std::vector<OrbitTableRow>& rows, const std::string& name) {
  if (rows.size() < 2) {
    throw OrbitTableError(
        OrbitTableFault::tooFewRows, name, 0,
        "an orbit table needs at least 2 rows, and this one has " + std::to_string(rows.size()));
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    checkOrbitTableRow(rows, i, name);
}

// The longitudes of perihelion, each brought into one turn, with whole turns added so that no
// step between rows exceeds half a turn: the turn count of each row is that of the row before,
// less the turns of its step.
std::vector<double> unwrappedPerihelion(const std::vector<OrbitTableRow>& rows) {
  std::vector<double> unwrapped(rows.size());
  double turns = 0.0;
  double before = reduceToOneTurn(rows[0].perihelionLongitude);
  unwrapped[0] = before;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double longitude = reduceToOneTurn(rows[i].perihelionLongitude);
    const double step = longitude - before;
    // Both longitudes lie in [0, 360), so the rounded quotient is 1 or -1 here. From 350 to 10 the
    // step is -340, turns rises by 1 and the row becomes 370; from 10 to 350 turns falls by 1 and
    // the row becomes -10. A step of exactly 180 is left alone.
    if (std::fabs(step) > halfTurn) turns -= std::round(step / fullTurn);
    unwrapped[i] = longitude + turns * fullTurn;
    before = longitude;
  }
  return unwrapped;
}

// The second derivatives of the natural cubic spline through (x[i], y[i]): the tridiagonal system
//   h[i-1] m[i-1] + 2 (h[i-1] + h[i]) m[i] + h[i] m[i+1] = 6 (s[i] - s[i-1]),
// s[i] = (y[i+1] - y[i]) / h[i], with m = 0 at both ends, by forward elimination and back
// substitution (the system is diagonally dominant, so no pivoting is needed).
std::vector<double> splineCurvatures(const std::vector<OrbitTableRow>& rows,
                                     const std::vector<double>& y) {
  const std::size_t n = y.size();
  std::vector<double> m(n, 0.0);
  // Two rows leave no inner point, so the zero curvatures make the spline a straight line.
  if (n < 3) return m;
  std::vector<double> diagonal(n, 0.0);
  std::vector<double> right(n, 0.0);
  auto width = [&](std::size_t i) { return rows[i + 1].epoch.kyr() - rows[i].epoch.kyr(); };
  auto slope = [&](std::size_t i) { return (y[i + 1] - y[i]) / width(i); };
  for (std::size_t i = 1; i + 1 < n; ++i) {
    diagonal[i] = 2.0 * (width(i - 1) + width(i));
    right[i] = 6.0 * (slope(i) - slope(i - 1));
    // The first inner row has nothing to eliminate, as its neighbour m[0] is zero. Later rows use
    // the diagonal and right side of the row before as already changed, so the loop must run
    // upwards.
    if (i > 1) {
      const double factor = width(i - 1) / diagonal[i - 1];
      diagonal[i] = diagonal[i] - factor * width(i - 1);
      right[i] = right[i] - factor * right[i - 1];
    }
  }
  // Runs down from the last inner row, each value needing the one after it; m[n-1] = 0 starts it.
  // For epochs 0, 1, 2 and values 0, 1, 0 the diagonal is 4 and the right side 6 * (-1 - 1) = -12,
  // so m[1] = -3.
  for (std::size_t i = n - 2; i >= 1; --i) {
    m[i] = (right[i] - width(i) * m[i + 1]) / diagonal[i];
  }
  return m;
}

}  // namespace

namespace {

constexpr NameTable<Interpolation, 2> interpolationNameTable{{
    {Interpolation::linear, "linear"},
    {Interpolation::cubic, "cubic"},
}};

}  // namespace

const char* interpolationName(Interpolation interpolation) noexcept {
  return nameIn(interpolationNameTable, interpolation, "linear");
}

const std::vector<std::string_view>& interpolationNames() {
  static const std::vector<std::string_view> names = namesOf(interpolationNameTable);
  return names;
}

std::optional<Interpolation> interpolationNamed(std::string_view name) noexcept {
  return valueNamed(interpolationNameTable, name);
}

OrbitTable::OrbitTable(std::vector<OrbitTableRow> rows, Interpolation interpolation,
                       std::string name, std::string description)
    : rows_(std::move(rows)),
      interpolation_(interpolation),
      name_(std::move(name)),
      description_(std::move(description)) {
  // Reads the members, as the parameters have been moved from. A fault throws out of the
  // constructor, so no table is made from refused rows.
  checkRows(rows_, name_);
  perihelion_ = unwrappedPerihelion(rows_);
  if (interpolation_ == Interpolation::cubic) {
    std::vector<double> column(rows_.size());
    auto curve = [&](double OrbitTableRow::*element) {
      for (std::size_t i = 0; i < rows_.size(); ++i)
        column[i] = rows_[i].*element;
      return splineCurvatures(rows_, column);
    };
    eccentricityCurve_ = curve(&OrbitTableRow::eccentricity);
    obliquityCurve_ = curve(&OrbitTableRow::obliquity);
    // Goes through the unwrapped longitudes, not the rows' own: a pass from 350 to 10 would
    // otherwise bend the curve as a swing back of 340 degrees.
    perihelionCurve_ = splineCurvatures(rows_, perihelion_);
  }
}

OrbitalElements OrbitTable::at(Epoch epoch) const {
  const double epochKyr = epoch.kyr();
  if (!covers(epoch)) {
    throw RequestError(RequestField::epochs,
                       "epoch " + shortestText(epochKyr) + " kyr lies outside the orbit table " +
                           (name_.empty() ? std::string() : name_ + ", ") + "which covers " +
                           shortestText(firstEpoch().kyr()) + " to " +
                           shortestText(lastEpoch().kyr()) +
                           " thousand years (a table is not extrapolated)");
  }
  // The row at or after the epoch: the epoch is that row's, or lies between it and the one before.
  const auto after =
      std::lower_bound(rows_.begin(), rows_.end(), epochKyr,
                       [](const OrbitTableRow& row, double t) { return row.epoch.kyr() < t; });
  const auto i1 = static_cast<std::size_t>(after - rows_.begin());
  // An epoch on a row gets that row's values with no rounding from interpolation. This also
  // settles an epoch at the first row, where i1 is 0 and the i1 - 1 below would wrap around.
  if (after->epoch.kyr() == epochKyr) {
    return OrbitalElements(Eccentricity(after->eccentricity), Obliquity(after->obliquity),
                           PerihelionLongitude(reduceToOneTurn(after->perihelionLongitude)));
  }
  const std::size_t i0 = i1 - 1;
  const double t0 = rows_[i0].epoch.kyr();
  const double t1 = rows_[i1].epoch.kyr();
  const double h = t1 - t0;
  // The weights of the earlier and the later row: between rows at 10 and 20, the epoch 12.5 has A
  // = 0.75 and B = 0.25.
  const double A = (t1 - epochKyr) / h;
  const double B = (epochKyr - t0) / h;
  const bool cubic = interpolation_ == Interpolation::cubic;
  // Both factors vanish where a weight is 0 or 1, so the spline meets the rows' values. Halfway
  // between values 0 and 1, a step of 1 apart with curvatures 0 and -3, the line gives 0.5 and the
  // correction (-0.375 * -3) / 6 = 0.1875.
  const double a = (A * A - 1.0) * A;
  const double b = (B * B - 1.0) * B;
  const double scale = h * h / 6.0;
  auto value = [&](double y0, double y1, const std::vector<double>& m) {
    const double line = A * y0 + B * y1;
    // Must return before the curvatures are read, since the constructor leaves them empty for a
    // linear table.
    if (!cubic) return line;
    return line + (a * m[i0] + b * m[i1]) * scale;
  };
  const double eccentricity =
      value(rows_[i0].eccentricity, rows_[i1].eccentricity, eccentricityCurve_);
  const double obliquity = value(rows_[i0].obliquity, rows_[i1].obliquity, obliquityCurve_);
  const double perihelion = value(perihelion_[i0], perihelion_[i1], perihelionCurve_);
  // Rows within the limits do not keep a cubic within them, as the curve can swing past its rows.
  // The negated form also refuses NaN.
  if (!(eccentricity >= 0.0 && eccentricity < 1.0)) {
    refuseOvershoot(epochKyr, "an eccentricity of " + shortestText(eccentricity), i0);
  }
  if (!(obliquity >= 0.0 && obliquity <= quarterTurn)) {
    refuseOvershoot(epochKyr, "an obliquity of " + shortestText(obliquity) + " degrees", i0);
  }
  if (!std::isfinite(perihelion)) {
    refuseOvershoot(epochKyr, "a longitude of perihelion of " + shortestText(perihelion), i0);
  }
  // The unwrapped longitude may lie in another turn: halfway between 350 and 370 a linear table
  // gives 360, which is returned as 0.
  return OrbitalElements(Eccentricity(eccentricity), Obliquity(obliquity),
                         PerihelionLongitude(reducePerihelionLongitude(perihelion)));
}

void OrbitTable::refuseOvershoot(double epochKyr, const std::string& value, std::size_t i0) const {
  const OrbitTableRow& r0 = rows_[i0];
  const OrbitTableRow& r1 = rows_[i0 + 1];
  throw RequestError(
      RequestField::orbit,
      "the cubic spline of the orbit table " + (name_.empty() ? std::string() : name_ + " ") +
          "gives " + value + " at epoch " + shortestText(epochKyr) +
          " kyr, which describes no orbit: it overshoots between the rows at " +
          shortestText(r0.epoch.kyr()) + " and " + shortestText(r1.epoch.kyr()) + " kyr (lines " +
          std::to_string(lineOf(r0, i0)) + " and " + std::to_string(lineOf(r1, i0 + 1)) +
          "); linear interpolation stays within the rows' values");
}

// Gives the index of the earlier row of the first such step. Unwrapping takes the shorter way
// round, so steps reach about 180 degrees at most: an advance of 200 appears as -160 and is found
// by its size.
std::optional<std::size_t> OrbitTable::coarsePerihelionStep() const noexcept {
  for (std::size_t i = 1; i < perihelion_.size(); ++i) {
    if (std::fabs(perihelion_[i] - perihelion_[i - 1]) > 90.0) return i - 1;
  }
  return std::nullopt;
}

// Reports the first coarse step alone, as text for the caller: such a table stays usable and is
// not refused.
std::optional<std::string> OrbitTable::coarseStepWarning() const {
  const std::optional<std::size_t> step = coarsePerihelionStep();
  if (!step) return std::nullopt;
  const OrbitTableRow& first = rows_[*step];
  const OrbitTableRow& second = rows_[*step + 1];
  return name_ +
         ": the longitude of perihelion turns by more than 90 degrees between the rows at " +
         shortestText(first.epoch.kyr()) + " and " + shortestText(second.epoch.kyr()) +
         " kyr (lines " + std::to_string(first.line) + " and " + std::to_string(second.line) +
         "): the table is too coarse for the perihelion to be followed, and values between such "
         "rows may be wrong by tens of degrees of perihelion";
}

}  // namespace insol
