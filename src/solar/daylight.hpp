// The daily insolation over the year at one latitude, as a function of the Sun's true longitude.
//
// The daily formula gives W(lambda) = S(lambda) f(lambda): S is the solar constant over pi at the
// Earth-Sun distance, and f = H sin(phi) sin(delta) + cos(phi) cos(delta) sin(H), with H the hour
// angle of sunset, depends on the true longitude lambda only through the declination,
// sin(delta) = sin(obliquity) sin(lambda). Over the year f is smooth except where the daily
// formula changes case: the polar day or night begins or ends (|phi| = 90 - |delta|, where f
// behaves as a power 3/2 of the distance), and the declination enters or leaves the band of
// 0.0001 degree that the formula counts as an equinox. DaylightProfile cuts one turn of lambda at
// those places into pieces of one case each, so that f can be integrated exactly case by case.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "solar/chebyshev.hpp"

namespace insol {

/// The case of the daily formula that holds over a piece of the year.
enum class DaylightCase {
  equinox,  ///< declination within the tolerance: f = cos(phi), or 0 at a pole
  night,    ///< polar night: f = 0
  day,      ///< polar day: f = pi sin(phi) sin(delta)
  equator,  ///< the latitude within the tolerance of the equator: f = cos(delta)
  general,  ///< sunrise and sunset: f from the hour angle of sunset
};

/// A piece of the turn of true longitude, radians, over which one case holds.
struct DaylightPiece {
  double start = 0.0;
  double end = 0.0;
  DaylightCase kind = DaylightCase::general;
};

/// f over one turn of true longitude at one latitude and obliquity. True longitudes are in
/// radians, the degrees of the daily formula times its conversion factor, and the turn is 2 pi
/// with the formula's pi.
class DaylightProfile {
 public:
  /// The profile at latitude `PHI` (degrees, -90 to 90; beyond, every value is NaN) for an
  /// obliquity whose sine is `sinObliquity`.
  DaylightProfile(double sinObliquity, double PHI);

  /// f at `lambda` (radians, any value) by the case `kind`; f of the piece that holds lambda
  /// when `kind` is that piece's case.
  double value(DaylightCase kind, double lambda) const {
    return valueAtSine(kind, std::sin(lambda));
  }

  /// f by the case `kind` at the true longitude whose sine is `sinLambda`.
  double valueAtSine(DaylightCase kind, double sinLambda) const;

  /// The sine of the latitude.
  double sinPhi() const { return sinPhi_; }

  /// f and its derivative with respect to lambda, by the case `kind`, at the true longitude
  /// whose sine and cosine are `sinLambda` and `cosLambda`.
  struct ValueAndSlope {
    double value;
    double slope;
  };
  ValueAndSlope valueAndSlope(DaylightCase kind, double sinLambda, double cosLambda) const;

  /// What the general case's hour angle of sunset H takes from the declination whose sine is
  /// `sinDelta`: B sin(H) = sqrt(cos^2(phi) - sin^2(delta)), and the angle H - pi/2. The
  /// opposite declination has the same B sin(H) and the opposite angle (H(-delta) = pi -
  /// H(delta)), so that one arc tangent serves both.
  struct Sunset {
    double bSinH;
    double angle;
  };
  Sunset sunset(double sinDelta) const;
  /// sunset(sinDeltas[i]) for i < n, to the same bits: the square roots and quotients of all
  /// first, side by side, and then the arc tangents, so that the roots and quotients do not wait
  /// for each other.
  void sunsets(const double* sinDeltas, std::size_t n, Sunset* out) const;

  /// The case that holds at `lambda`.
  DaylightCase caseAt(double lambda) const;

  /// The integral of f over [a, b] (radians, any a and b: several turns, or b before a, which
  /// gives the negative of the integral over [b, a]).
  double integral(double a, double b) const;

  /// The integral of f over [a, b], which lie within one piece of case `kind`, or within
  /// neighbouring pieces of that case (shifted by a whole turn, if need be). Accurate to a few
  /// units of 1e-13 of the result, against integrals to 30 digits.
  double integralWithin(DaylightCase kind, double a, double b) const;

  /// The integral of f over a whole turn.
  double turnIntegral() const { return turn_; }

  /// The integral of f over a whole turn at latitude `PHI` for the obliquity whose sine is
  /// `sinObliquity`, without the profile's pieces where they are not needed: the same value as
  /// DaylightProfile(sinObliquity, PHI).turnIntegral().
  static double turnIntegral(double sinObliquity, double PHI);

  /// The pieces of the turn [0, 2 pi), in order.
  std::span<const DaylightPiece> pieces() const { return {pieces_.data(), count_}; }
  static constexpr std::size_t pieceCapacity = 12;  ///< the most pieces a turn has

  /// A whole turn of true longitude, radians: 2 pi with the daily formula's pi.
  static const double turn;

  /// The true longitude, radians, where the declination leaves the equinox band after the
  /// equinox of 0, for an obliquity whose sine is `sinObliquity`; NaN where it never does. The
  /// band's other ends are pi - it, pi + it and turn - it.
  static double equinoxBandEdge(double sinObliquity);

 private:
  double sinObliquity_;
  double PHI_;
  double sinPhi_;
  double cosPhi_;
  double equinoxValue_;  // f in the equinox band: cos(phi), or 0 at a pole
  bool equatorRule_;     // the latitude counts as the equator
  bool poleRule_;        // the latitude counts as a pole
  std::array<DaylightPiece, pieceCapacity> pieces_{};
  std::size_t count_ = 0;
  double turn_ = 0.0;

  // f of the general case, with its hour angle of sunset H and B sin(H), at sin(delta).
  struct General {
    double value;
    double H;
    double bSinH;
  };
  General generalValue(double sinDelta) const { return generalValue(sinDelta, sunset(sinDelta)); }
  General generalValue(double sinDelta, Sunset sunset) const;

  // The general or equator piece of each rising quarter of the turn, [0, pi/2] and [pi, 3 pi/2],
  // as Chebyshev interpolants ("panels") of f d(lambda)/ds over s in [0, 1]: lambda = start +
  // length s, or start + length s (2 - s) where the piece ends on a polar boundary (f there
  // behaves as a power 3/2 of the distance, and as (1 - s)^3 in s). The falling quarters are the
  // rising ones mirrored: f depends on lambda through sin(lambda) alone.
  struct SmoothPiece {
    double start = 0.0;
    double length = 0.0;
    bool polarEnd = false;
    std::size_t first = 0;  // its panels, in the order of s
    std::size_t count = 0;  // none: integrated by the adaptive rule
  };
  static constexpr std::size_t panelCapacity = 24;
  std::array<SmoothPiece, 2> smooth_{};
  std::array<chebyshev::IntegralSeries, panelCapacity> panels_;  // the first panelCount_
  std::size_t panelCount_ = 0;

  // The pieces of the turn, cut where the case changes.
  void cutIntoPieces();
  // The panels of the smooth piece of each rising quarter, shared where the two mirror each other.
  void addPanelsOfRisingQuarters();
  // The panels of one or two pieces (those of the first rising quarter and of the second, either
  // absent, or both present and mirrored), or none where they cannot be resolved.
  void addPanels(std::array<const DaylightPiece*, 2> pieces, bool polarEnd);
  // f dlambda/ds at the Chebyshev nodes of [low, high] in s, for the n sampled pieces (the first
  // `lead`, the second its mirror).
  using PanelSamples = std::array<std::array<double, chebyshev::degree + 1>, 2>;
  PanelSamples panelSamples(DaylightCase kind, std::size_t n, double low, double high,
                            const SmoothPiece& lead, bool polarEnd) const;
  double kronrodWithin(DaylightCase kind, double a, double b) const;
  bool panelIntegral(const SmoothPiece& smooth, double a, double b, double& integral) const;
  double smoothIntegral(DaylightCase kind, double a, double b) const;
  static double generalTurnIntegral(double sinObliquity, double PHI, double cosPhi);
  static bool ordinary(double sinObliquity, double PHI);
  double piecesIntegral(double a, double b) const;
};

}  // namespace insol
