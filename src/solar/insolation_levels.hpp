// The daily insolation over one year at one latitude as a sequence of monotonic stretches, from
// which the instants above any level follow: the energy above a threshold and the caloric
// half-years.
#pragma once

#include <array>
#include <cstddef>

#include "insol/insolation_integrals.hpp"
#include "solar/daylight.hpp"

namespace insol {

/// The part of the year where the daily insolation W is at or above some level (or below it).
struct LevelPart {
  double days = 0.0;      ///< how long it lasts
  double integral = 0.0;  ///< the integral over it of the daily formula's geometric factor
};

/// What the stretches of every latitude of one year share: the true longitudes every degree of
/// the turn, where the derivative of W is sampled, with their sines and cosines and the factor
/// q = (1 + e cos(lambda - P)) / (1 - e^2) of the Earth-Sun distance (W = (S0 / pi) q^2 f) and
/// its derivative there. Over the year W has a few maxima and minima (two of each near the
/// equator, one of each towards the poles), far more than a degree apart except where a pair is
/// about to appear or vanish, and such a pair bounds a stretch of W flatter than a few 1e-4 W/m2.
/// The sines and cosines of the second, third and fourth quarters are those of the first with
/// their signs (sin(pi - x) = sin(x), ...), within a unit in the last place of their own: the
/// declination at a sample is then exactly that at a sample of the first quarter, or its
/// opposite, and one hour angle of sunset serves four samples. The samples only guide the search;
/// every maximum, minimum and crossing is then found from the exact formula.
///
/// One LevelSamples serves the latitudes of one thread: it keeps the mean anomalies it is asked
/// for.
class LevelSamples {
 public:
  static constexpr std::size_t perQuarter = 90;
  static constexpr std::size_t count = 4 * perQuarter + 1;  ///< 0 to 360 degrees

  explicit LevelSamples(const OrbitYear& year);

  struct Sample {
    double lambda = 0.0;  ///< radians
    double sinLambda = 0.0;
    double cosLambda = 0.0;
    double q = 0.0;
    double dq = 0.0;                      ///< dq / dlambda
    double sinDelta = 0.0;                ///< the declination's sine, sin(obliquity) sin(lambda)
    double dSinDelta = 0.0;               ///< its derivative, sin(obliquity) cos(lambda)
    double inverseCosDeltaSquared = 0.0;  ///< 1 / (1 - sinDelta^2)
    double anomalyRate = 0.0;             ///< dM / dlambda, M the mean anomaly
    // The factors of W = (S0 / pi) q^2 f and dW/dlambda = (S0 / pi) q (q f' + 2 q' f), in the
    // order of those products: (S0 / pi) q^2, (S0 / pi) q and 2 q'.
    double valueFactor = 0.0;
    double slopeFactor = 0.0;
    double twoDq = 0.0;
    std::size_t quarter = 0;  ///< firstQuarter of this sample
  };
  const Sample& operator[](std::size_t k) const { return samples_[k]; }

  /// The first sample after `lambda` (radians), or at or after it; `count` if none is.
  std::size_t after(double lambda) const { return first(lambda, false); }
  std::size_t from(double lambda) const { return first(lambda, true); }

  /// The sample of the first quarter whose declination is that of sample `k`, or its opposite.
  static std::size_t firstQuarter(std::size_t k) {
    const std::size_t m = k % (2 * perQuarter);
    return m <= perQuarter ? m : 2 * perQuarter - m;
  }

  /// The year's mean anomaly at `lambda` (radians), those of the longitudes where the pieces of
  /// every latitude begin and end (the quarters, the equinox band) found once.
  double meanAnomaly(double lambda) const;
  /// sin(lambda) and cos(lambda), those of the same longitudes found once.
  std::array<double, 2> sineAndCosine(double lambda) const;

  /// The mean anomaly at sample `k`, found when first asked for (the samples serve one thread).
  double sampleAnomaly(std::size_t k) const;

  /// The derivative of the mean anomaly with respect to lambda where the distance factor is q:
  /// (1 - e^2)^(3/2) / (1 + e cos v)^2 = 1 / (q^2 sqrt(1 - e^2)).
  double anomalyRate(double q) const { return inverseRootOneMinusESquared_ / (q * q); }

 private:
  const OrbitYear& year_;
  std::array<Sample, count> samples_{};
  double inverseRootOneMinusESquared_ = 0.0;
  double inverseStep_ = 0.0;  // samples per radian
  static constexpr std::size_t cutCapacity = 9;
  std::array<double, cutCapacity> cutLambdas_{};
  std::array<double, cutCapacity> cutAnomalies_{};
  std::array<std::array<double, 2>, cutCapacity> cutSinesAndCosines_{};
  std::size_t cuts_ = 0;
  mutable std::array<double, count> anomalies_{};  // NaN until found

  std::size_t first(double lambda, bool equalToo) const;
};

class InsolationLevels {
 public:
  /// The stretches of the year of `year` at the latitude of `profile`: the pieces of the profile,
  /// cut again where W has a maximum or minimum, found where the derivative of W changes sign
  /// between samples at most a degree apart (those of `samples` within the piece, and its ends)
  /// and then to the last digits.
  InsolationLevels(const OrbitYear& year, const DaylightProfile& profile,
                   const LevelSamples& samples);

  /// The instants where W >= level (`above`), or W < level.
  LevelPart part(double level, bool above, bool withIntegral = true) const;

  /// The instants where W >= level, and where W < level, from the same crossings.
  std::array<LevelPart, 2> parts(double level) const;

  /// tau*, the largest level that W reaches or passes during at least half the year.
  double caloricThreshold() const;

 private:
  // Set whole when stored (no default values: the array of them is not cleared per latitude).
  // Its points, where a crossing of a level is sought between two of them: the start, the
  // samples strictly within (consecutive samples of the turn), the end.
  struct Stretch {
    double start;
    double end;
    DaylightCase kind;
    double startValue;  // W at the start and end, by the stretch's own case
    double endValue;
    double startAnomaly;  // the mean anomaly at the start and end
    double endAnomaly;
    double startSlope;  // dW/dlambda at the start and end
    double endSlope;
    double startRate;  // dM/dlambda at the start and end, M the mean anomaly
    double endRate;
    std::size_t firstSample;  // the samples within: firstSample to firstSample + samples - 1
    std::size_t samples;
  };
  // The most stretches of a year: its pieces (at most 12: the cuts of the equinox band, the
  // polar day and night, the quarters) each cut at W's maxima and minima and at the samples
  // where W' is 0 and turns, a few per piece on any orbit; a flat run is one stretch.
  static constexpr std::size_t capacity = 128;

  const OrbitYear& year_;
  const DaylightProfile& profile_;
  const LevelSamples& samples_;
  double solarConstantOverPi_;
  double perihelion_;
  double cosPerihelion_;
  double sinPerihelion_;
  double eccentricity_;
  double oneMinusESquared_;
  std::array<Stretch, capacity> stretches_;  // the first count_ are set
  std::size_t count_ = 0;
  bool overflowed_ = false;  // a stretch found beyond the capacity
  // W and its slope dW/dlambda at the samples within the pieces (the others are not set), from
  // the shared sines and cosines; the stretches refer to them in place.
  std::array<double, LevelSamples::count> sampleValues_;
  std::array<double, LevelSamples::count> sampleSlopes_;

  struct Point {
    double lambda;
    double value;  // W
    double slope;  // dW/dlambda
    double q;      // the distance factor
  };
  Point exactPoint(DaylightCase kind, double lambda) const;
  Point exactPoint(DaylightCase kind, double lambda, double sinLambda, double cosLambda) const;
  // The end of the last piece: the next one starts there.
  struct Boundary {
    double lambda = -1.0;
    double sinLambda = 0.0;
    double cosLambda = 0.0;
    DaylightCase kind = DaylightCase::general;
    Point point{};
    bool known = false;
  };
  Boundary boundary_;
  // A first guess of the maximum or minimum of W between two points whose slopes differ in sign.
  static double turningGuess(const Point& a, const Point& b);

  // Crossings of a level to the last digits, or between the points by the cubic through them.
  enum class Accuracy { exact, points };
  struct Crossing {
    double at;       // lambda
    double slope;    // dW/dlambda there
    double anomaly;  // the mean anomaly there
    double rate;     // dM/dlambda there
  };
  // `last`: the stretch's crossing of the last exact scan that crossed it, at `lastLevel`, or
  // null; `bracket`: the point before its crossing in the last scan that crossed it, where the
  // search starts, updated.
  Crossing crossing(const Stretch& stretch, double level, Accuracy accuracy, const Crossing* last,
                    double lastLevel, std::size_t& bracket) const;
  // The neighbouring points j and j + 1 of the stretch between which W crosses the level (point
  // j is the start (0), the stretch's sample j - 1, or the end (after the samples)), the search
  // starting from point `hint`.
  std::array<std::size_t, 2> bracketOf(const Stretch& stretch, double level,
                                       std::size_t hint) const;
  // Point j of the stretch: lambda, W, dW/dlambda and dM/dlambda there.
  struct StretchPoint {
    double lambda;
    double value;
    double slope;
    double rate;
  };
  StretchPoint pointOf(const Stretch& stretch, std::size_t j) const;
  // The mean anomaly at point j of the stretch.
  double anomalyOf(const Stretch& stretch, std::size_t j) const;
  // The crossing of the level by W of case `kind` between a and b, where W - level is fa and fb,
  // to the last digits from a first guess x, W'' about `curvature`.
  struct Bracket {
    double a;
    double fa;
    double b;
    double fb;
  };
  Crossing exactCrossing(DaylightCase kind, double level, Bracket bracket, double x,
                         double curvature) const;
  // The crossing of each stretch in the last exact scan that crossed it, and that scan's level
  // (NaN: none yet): a scan at the same level takes it again (the caloric half-years those of
  // the threshold's last step), and one at a level close by starts from it. (An
  // InsolationLevels serves one thread.)
  mutable std::array<Crossing, capacity> scanned_;
  mutable std::array<double, capacity> scannedAt_;
  mutable std::array<std::size_t, capacity> brackets_;

  // The parts at or above `level` and below it, the integrals over those of `integrals`, and
  // the rate at which the time at or above the level changes with it, days per W/m^2.
  enum class Side { none, above, below, both };
  struct LevelScan {
    LevelPart above;
    LevelPart below;
    double rate = 0.0;
  };
  LevelScan scan(double level, Accuracy accuracy, Side integrals) const;
  // How long W > 0 over the year, days: the year but its polar night.
  double daylightDays() const;
  // The values of W above 0 at the ends of the stretches of daylight, and the largest of them.
  struct EndLevels {
    std::array<double, 2 * capacity> values;
    std::size_t count = 0;
    double top = 0.0;
  };
  EndLevels endLevels() const;
  // How much longer than half the year W >= level lasts, days.
  double excessOverHalf(double level, Accuracy accuracy) const;
  // The caloric threshold from the points' crossings, by Newton's steps on the time between
  // levels 0 and `top`, whose excesses over half the year are given.
  double thresholdFromPoints(double daylightExcess, double top, double topExcess) const;
  // The caloric threshold by bisection of the levels and the rule of false position.
  double thresholdBetweenLevels(EndLevels levels, double daylightExcess, double topExcess) const;
  // The general case's f and the factor of sin(obliquity) cos(lambda) in f' at the samples of
  // one first-quarter sample's declination, [0] where sin(lambda) >= 0 and [1] where it is
  // negative, from the one hour angle of sunset they share.
  struct SampleValues {
    std::array<double, 2> f;
    std::array<double, 2> slope;
  };
  using QuarterValues = std::array<SampleValues, LevelSamples::perQuarter + 1>;
  // The point at lambda, the end of a piece or the start of the next: a piece starts where the
  // one before ends, with the same sine and cosine, and the same point where the case is the
  // same (the solstices).
  Point boundaryPoint(DaylightCase kind, double lambda, const LevelSamples& samples);
  // The places i where the slope of W at point i + 1 of a piece (its samples 1 to n, its end
  // n + 1) does not keep the sign of the one at point i (its start is point 0), or is zero: none
  // in the common case, and at most one per sample and the end.
  struct SlopeChanges {
    std::array<std::size_t, LevelSamples::count + 1> at;
    std::size_t count = 0;
  };
  // W and its slope at the samples `low` to `high` - 1 strictly within a piece of case `kind`
  // (none in a piece narrower than their spacing), stored, and where their slopes change sign
  // between the piece's slopes at its start and end.
  SlopeChanges addSamples(DaylightCase kind, std::size_t low, std::size_t high,
                          const LevelSamples& samples, const QuarterValues& quarterValues,
                          double startSlope, double endSlope);
  // The stretches of one piece as they are cut from it (see insolation_levels.cpp).
  class PieceStretches;
  // The stretches of `piece`, whose samples are `low` to `high` - 1.
  void addStretches(const DaylightPiece& piece, std::size_t low, std::size_t high,
                    const LevelSamples& samples, const QuarterValues& quarterValues);
};

}  // namespace insol
