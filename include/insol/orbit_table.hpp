// Orbits from tables: the Earth's orbital elements read from a table of epochs (a published
// numerical solution, a longer series, a model's own orbit) and interpolated to any epoch inside
// it.
//
// Two formats are read, told apart by their first line that is neither blank nor a comment:
//
// - CSV with a header of column names, as insol-grid --elements writes it:
//
//       epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg
//       -2,0.017483456076632427,67.97246786748956,0.016207229156898977,23.701529314114893
//
//   The columns epoch_kyr, eccentricity, perihelion_longitude_deg and obliquity_deg are needed,
//   in any order; others (precession_parameter) are not read, since the precession parameter is
//   derived from the interpolated eccentricity and longitude of perihelion.
//
// - Plain text of four numbers per line separated by blanks or tabs, as numerical solutions are
//   usually distributed: time in thousands of years (negative in the past), eccentricity,
//   obliquity in radians, longitude of perihelion from the moving equinox in radians. Fortran
//   exponents (1.5D-03) are read as E exponents. Radians become degrees by a division by
//   pi / 180 (with the 15-digit pi of the daily formula, which multiplies by the same factor).
//
// In both, lines whose first character other than blanks is # are comments, blank lines are
// skipped, a line ends with a line feed, a carriage return and a line feed, or a carriage return
// alone, a last line need not end at all, and a UTF-8 byte-order mark before the first line is
// passed over. The longitude of perihelion is that from the moving vernal equinox, in degrees once
// read, and may be given in any turn.
//
// Limits: a table holds at most maximumOrbitTableRows rows and a line at most
// maximumOrbitTableLine bytes; a reader holds one line of the file at a time besides the rows.
//
// References: J. Laskar, P. Robutel, F. Joutel, M. Gastineau, A. C. M. Correia, B. Levrard
// (2004), A long-term numerical solution for the insolation quantities of the Earth, Astron.
// Astrophys. 428, 261-285 (the plain four-column form of its published tables); W. H. Press,
// S. A. Teukolsky, W. T. Vetterling, B. P. Flannery (2007), Numerical Recipes, 3rd ed., section
// 3.3 (the natural cubic spline).
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "insol/epoch.hpp"
#include "insol/error.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// The most rows a table may hold: 1,000,000, a row every 100 years over 100 million years (a
/// published solution of 51 million years at 1000-year steps has 51,001); about 100 MB held.
inline constexpr std::size_t maximumOrbitTableRows = 1000000;

/// The longest line of a table read from a file: 64 KiB, far beyond four numbers and a comment.
inline constexpr std::size_t maximumOrbitTableLine = std::size_t{64} * 1024;

/// How a table's elements are interpolated between its rows.
enum class Interpolation {
  linear,  ///< straight lines between consecutive rows
  cubic,   ///< a natural cubic spline through all the rows (second derivative 0 at both ends)
};

/// "linear" or "cubic".
const char* interpolationName(Interpolation interpolation) noexcept;

/// Every interpolation's name, "linear" then "cubic".
const std::vector<std::string_view>& interpolationNames();

/// The interpolation called `name`, or nothing.
std::optional<Interpolation> interpolationNamed(std::string_view name) noexcept;

/// Where a value stands on its line: its first and last columns, counted from 1 (0: not read).
struct ColumnSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// One row of an orbit table.
struct OrbitTableRow {
  Epoch epoch = Epoch::fromKyr(0.0);  ///< the row's epoch; interpolated in thousands of years
  double eccentricity = 0.0;          ///< dimensionless, in [0, 1)
  double obliquity = 0.0;             ///< degrees, in [0, 90]
  double perihelionLongitude = 0.0;   ///< degrees from the moving vernal equinox, any turn
  std::size_t line = 0;               ///< the line of the file it was read from (0: not read)
  /// The columns of the epoch, the eccentricity, the obliquity and the longitude of perihelion
  /// on that line, in this order.
  std::array<ColumnSpan, 4> columns{};
};

/// A table of orbital elements over epochs, and their interpolation.
///
/// Between two rows, each element is interpolated over the epoch t (thousands of years), with h =
/// t1 - t0, A = (t1 - t) / h and B = (t - t0) / h, each step rounded to double in this order:
///
///     linear:  y = A * y0 + B * y1
///     cubic:   y = A * y0 + B * y1 + ((A * A - 1) * A * m0 + (B * B - 1) * B * m1) * (h * h / 6)
///
/// where m0 and m1 are the spline's second derivatives at the two rows, from the tridiagonal
/// system of the natural spline (m = 0 at the first and last rows; a table of 2 rows is linear).
/// The longitude of perihelion of each row is first brought into [0, 360), then unwrapped: a step
/// of more than 180 degrees between two rows is taken as a wrap, and whole turns are added to the
/// later rows until the step is within 180 degrees. The interpolated longitude is then brought
/// into [0, 360) as the series bring theirs. The precession parameter is e * sin(longitude of
/// perihelion) of the interpolated values (OrbitalElements).
///
/// At an epoch of the table the elements are the row's own, bit for bit (its longitude of
/// perihelion brought into [0, 360) when it lies outside).
///
/// Straight lines between rows that describe orbits describe orbits. A spline may overshoot
/// between rows that change fast (an eccentricity of 0.9 next to 0): where it leaves [0, 1) in the
/// eccentricity or [0, 90] degrees in the obliquity, at() refuses the epoch rather than give
/// numbers that describe no orbit.
///
/// Accuracy: that of the interpolation. For the series of the coefficient file tabulated every
/// 1000 years, at the midpoints between rows where the orbit is not nearly circular (e >= 0.01)
/// and 10 kyr or more from the table's ends, the daily insolation at 65N at the June solstice is
/// within 0.07 W/m^2 linearly and 2e-4 W/m^2 by the spline. Where the orbit is nearly circular,
/// the eccentricity has a sharp minimum and the longitude of perihelion turns fast; both
/// interpolations then err up to about 0.3 W/m^2 (the README gives the figures).
class OrbitTable {
 public:
  /// Takes the rows, in order of strictly increasing epochs. `name` names the table in errors;
  /// `description` says what it holds.
  /// Throws OrbitTableError: tooFewRows for fewer than 2 rows, tooManyRows for more than
  /// maximumOrbitTableRows, notFinite for a value that is not finite, notAnOrbit for an
  /// eccentricity outside [0, 1) or an obliquity outside [0, 90] degrees, notIncreasing for an
  /// epoch that does not follow the one before it, badSpacing for two epochs whose difference h
  /// (thousands of years) is so small or so large that h * h is not a normal double (below about
  /// 1.5e-154 or above 1.3e154), where the interpolation's arithmetic would lose every digit;
  /// each with the row's line (its place, counted from 1, when it was not read from a file) and
  /// the value's columns. The epochs are taken in thousands of years.
  OrbitTable(std::vector<OrbitTableRow> rows, Interpolation interpolation, std::string name = "",
             std::string description = "");

  /// The elements at `epoch`. Throws RequestError (epochs, with the table's range) for an epoch
  /// before the first row or after the last, or that is not a number: a table is not
  /// extrapolated; and RequestError (orbit, naming the epoch and the rows around it) where the
  /// spline leaves the elements of an orbit.
  OrbitalElements at(Epoch epoch) const;

  /// Whether `epoch` lies within the table's epochs, ends included.
  bool covers(Epoch epoch) const noexcept {
    return epoch.kyr() >= firstEpoch().kyr() && epoch.kyr() <= lastEpoch().kyr();
  }
  Epoch firstEpoch() const noexcept { return rows_.front().epoch; }
  Epoch lastEpoch() const noexcept { return rows_.back().epoch; }

  const std::vector<OrbitTableRow>& rows() const noexcept { return rows_; }

  /// The first two consecutive rows between which the longitude of perihelion turns by more
  /// than a quarter turn (90 degrees, unwrapped), or nothing: a step too coarse for the
  /// perihelion to be followed, where either interpolation may err by tens of degrees (a table
  /// every 10 kyr errs up to 180 degrees). The index of the first of the two.
  std::optional<std::size_t> coarsePerihelionStep() const noexcept;
  /// The warning of a table with such a step, naming the table, the two rows' epochs and their
  /// lines, or nothing: the one text that every front end gives.
  std::optional<std::string> coarseStepWarning() const;
  Interpolation interpolation() const noexcept { return interpolation_; }
  const std::string& name() const noexcept { return name_; }
  /// What the table holds; for a table read from a file, the text of its first comment line
  /// after the # and blanks (where a published table usually names its solution), as valid UTF-8
  /// (bytes that are not, such as Latin-1, written \xNN), or empty.
  const std::string& description() const noexcept { return description_; }

 private:
  [[noreturn]] void refuseOvershoot(double epochKyr, const std::string& value,
                                    std::size_t i0) const;

  std::vector<OrbitTableRow> rows_;
  Interpolation interpolation_;
  std::string name_;
  std::string description_;
  std::vector<double> perihelion_;  // longitudes of perihelion in one turn, then unwrapped, degrees
  // The cubic spline's second derivatives at each row: eccentricity, obliquity, perihelion.
  std::vector<double> eccentricityCurve_, obliquityCurve_, perihelionCurve_;
};

/// The table in `text`, in either format. `name` names it in errors. Throws OrbitTableError:
/// badHeader, badRow (with the line, and what the line should hold) and the faults of the
/// OrbitTable constructor.
OrbitTable parseOrbitTable(std::string_view text, Interpolation interpolation,
                           const std::string& name = "");

/// parseOrbitTable for the file at `path`, read line by line; its errors name the file. Throws
/// OrbitTableError: cannotOpen or cannotRead with the system's reason, lineTooLong for a line of
/// more than maximumOrbitTableLine bytes and tooManyRows for a row beyond maximumOrbitTableRows,
/// each as soon as it is seen (so that an endless input, a device, ends), or the parser's.
OrbitTable loadOrbitTable(const std::string& path, Interpolation interpolation);

}  // namespace insol

#endif  // C++17
