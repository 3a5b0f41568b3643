#include "solar/insolation_levels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "solar/roots.hpp"

namespace insol {
namespace {

// The caloric half-year, days.
constexpr double halfYear = 0.5 * yearLengthDays;

// The cubic through values a and b at t = 0 and 1 with derivatives ma and mb there (the cubic
// Hermite interpolant), and its derivative, at t.
std::array<double, 2> hermite(double a, double ma, double b, double mb, double t) {
  const double u = 1.0 - t;
  return {a * (u * u * (1.0 + 2.0 * t)) + ma * (t * u * u) + b * (t * t * (3.0 - 2.0 * t)) -
              mb * (t * t * u),
          6.0 * t * u * (b - a) + ma * (u * (1.0 - 3.0 * t)) + mb * (t * (3.0 * t - 2.0))};
}

// The stretches of one part of the year (at or above a level, or below it), as a scan adds
// them: the mean anomaly they sweep, and the integral of W's profile over them when asked, those
// that follow each other within one piece integrated as one.
struct LevelRun {
  bool integrate;
  bool whole = true;  // every stretch so far
  double anomaly = 0.0;
  double start = 0.0;  // the open run: from, to, and its case
  double end = 0.0;
  DaylightCase kind = DaylightCase::general;
  bool open = false;
  double integral = 0.0;

  void flush(const DaylightProfile& profile) {
    if (open && integrate) integral += profile.integralWithin(kind, start, end);
    open = false;
  }
  void add(const DaylightProfile& profile, DaylightCase of, double from, double to,
           double fromAnomaly, double toAnomaly) {
    anomaly += toAnomaly - fromAnomaly;
    if (open && kind == of && end == from) {
      end = to;
      return;
    }
    flush(profile);
    open = true;
    kind = of;
    start = from;
    end = to;
  }
};

// Whether a Newton step of d on W, whose slope is `slope` and whose second derivative is about
// `curvature`, leaves a rest below the tolerance: the error after the step is about
// d^2 W'' / 2 W', with a margin of a hundred.
bool settled(double d, double slope, double curvature) {
  return d <= longitudeTolerance ||
         100.0 * curvature * d * d <= longitudeTolerance * std::fabs(slope);
}

// The crossing of zero by the cubic through fa and fb at t = 0 and 1 with derivatives ma and mb
// there, by Newton's steps from the chord's (the chord's where a step leaves (0, 1)), and the
// cubic's slope there per unit of lambda, h the spacing: within a relative 1e-10 of the spacing
// where W is smooth.
struct CubicRoot {
  double t;
  double slope;
};
CubicRoot cubicRoot(double fa, double ma, double fb, double mb, double h) {
  const double chord = fa / (fa - fb);
  double t = chord;
  double cubicSlope = (fb - fa) / h;
  for (int step = 0; step < 3; ++step) {
    const auto [p, dp] = hermite(fa, ma, fb, mb, t);
    if (!(dp != 0.0)) break;
    const double next = t - p / dp;
    if (!(next > 0.0 && next < 1.0)) {
      t = chord;
      cubicSlope = (fb - fa) / h;
      break;
    }
    t = next;
    cubicSlope = dp / h;
  }
  return {t, cubicSlope};
}

}  // namespace

LevelSamples::LevelSamples(const OrbitYear& year) : year_(year) {
  const double step = DaylightProfile::turn / static_cast<double>(count - 1);
  std::array<double, perQuarter + 1> sines{};
  std::array<double, perQuarter + 1> cosines{};
  for (std::size_t m = 0; m <= perQuarter; ++m) {
    sines[m] = std::sin(step * static_cast<double>(m));
    cosines[m] = std::cos(step * static_cast<double>(m));
  }
  const double e = year.orbit().eccentricity();
  const double perihelion = year.orbit().perihelionPlus180() * degreesToRadians;
  const double cosPerihelion = std::cos(perihelion);
  const double sinPerihelion = std::sin(perihelion);
  const double oneMinusESquared = 1.0 - e * e;
  const double solarConstantOverPi = year.solarConstant() / pi;
  // The samples guide the search for the maxima and minima and for the crossings, which are then
  // found from the exact formula; their products by the inverses differ from the quotients in
  // the last digit at most.
  const double inverse = 1.0 / oneMinusESquared;
  inverseRootOneMinusESquared_ = 1.0 / std::sqrt(oneMinusESquared);
  inverseStep_ = 1.0 / step;
  std::array<double, perQuarter + 1> inverseCosDeltaSquared{};
  for (std::size_t m = 0; m <= perQuarter; ++m) {
    const double sinDelta = year.orbit().sinObliquity() * sines[m];
    inverseCosDeltaSquared[m] = 1.0 / (1.0 - sinDelta * sinDelta);
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t m = firstQuarter(k);
    Sample& x = samples_[k];
    x.lambda = step * static_cast<double>(k);
    x.sinLambda = k <= 2 * perQuarter ? sines[m] : -sines[m];
    x.cosLambda = k <= perQuarter || k >= 3 * perQuarter ? cosines[m] : -cosines[m];
    // The true anomaly's cosine and sine from the longitude's.
    const double cosAnomaly = x.cosLambda * cosPerihelion + x.sinLambda * sinPerihelion;
    const double sinAnomaly = x.sinLambda * cosPerihelion - x.cosLambda * sinPerihelion;
    x.q = (1.0 + e * cosAnomaly) * inverse;
    x.dq = -e * sinAnomaly * inverse;
    x.sinDelta = year.orbit().sinObliquity() * x.sinLambda;
    x.dSinDelta = year.orbit().sinObliquity() * x.cosLambda;
    x.inverseCosDeltaSquared = inverseCosDeltaSquared[m];
    x.anomalyRate = anomalyRate(x.q);
    x.valueFactor = solarConstantOverPi * (x.q * x.q);
    x.slopeFactor = solarConstantOverPi * x.q;
    x.twoDq = 2.0 * x.dq;
    x.quarter = m;
  }
  anomalies_.fill(std::numeric_limits<double>::quiet_NaN());
  // The longitudes where the pieces of every latitude begin and end, as DaylightProfile finds
  // them.
  const double turn = DaylightProfile::turn;
  auto cut = [&](double lambda) {
    cutLambdas_[cuts_] = lambda;
    cutAnomalies_[cuts_] = year.meanAnomaly(lambda);
    cutSinesAndCosines_[cuts_] = {std::sin(lambda), std::cos(lambda)};
    ++cuts_;
  };
  for (const double lambda : {0.0, 0.5 * pi, pi, 1.5 * pi, turn})
    cut(lambda);
  const double edge = DaylightProfile::equinoxBandEdge(year.orbit().sinObliquity());
  if (!std::isnan(edge)) {
    for (const double lambda : {edge, pi - edge, pi + edge, turn - edge})
      cut(lambda);
  }
}

double LevelSamples::meanAnomaly(double lambda) const {
  for (std::size_t i = 0; i < cuts_; ++i) {
    if (cutLambdas_[i] == lambda) return cutAnomalies_[i];
  }
  return year_.meanAnomaly(lambda);
}

std::array<double, 2> LevelSamples::sineAndCosine(double lambda) const {
  for (std::size_t i = 0; i < cuts_; ++i) {
    if (cutLambdas_[i] == lambda) return cutSinesAndCosines_[i];
  }
  return {std::sin(lambda), std::cos(lambda)};
}

double LevelSamples::sampleAnomaly(std::size_t k) const {
  if (std::isnan(anomalies_[k])) anomalies_[k] = year_.meanAnomaly(samples_[k].lambda);
  return anomalies_[k];
}

std::size_t LevelSamples::first(double lambda, bool equalToo) const {
  // The estimate from the spacing, then the neighbours, for the rounding of either.
  auto beyond = [&](std::size_t k) {
    return equalToo ? samples_[k].lambda >= lambda : samples_[k].lambda > lambda;
  };
  const double estimate = std::floor(lambda * inverseStep_);
  std::size_t k = estimate > 0.0 ? static_cast<std::size_t>(std::fmin(estimate, count - 1.0)) : 0;
  while (k > 0 && beyond(k - 1))
    --k;
  while (k < count && !beyond(k))
    ++k;
  return k;
}

InsolationLevels::InsolationLevels(const OrbitYear& year, const DaylightProfile& profile,
                                   const LevelSamples& samples)
    : year_(year),
      profile_(profile),
      samples_(samples),
      solarConstantOverPi_(year.solarConstant() / pi),
      perihelion_(year.orbit().perihelionPlus180() * degreesToRadians),
      cosPerihelion_(std::cos(perihelion_)),
      sinPerihelion_(std::sin(perihelion_)),
      eccentricity_(year.orbit().eccentricity()),
      oneMinusESquared_(1.0 - year.orbit().eccentricity() * year.orbit().eccentricity()) {
  // The values at the samples of each first-quarter declination that a general piece holds,
  // their sunsets found side by side.
  const std::span<const DaylightPiece> pieces = profile.pieces();
  std::array<std::array<std::size_t, 2>, DaylightProfile::pieceCapacity> within{};
  std::array<bool, LevelSamples::perQuarter + 1> needed{};
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const DaylightPiece& piece = pieces[p];
    const std::size_t low = samples.after(piece.start);
    const std::size_t high = std::max(low, samples.from(piece.end));
    within[p] = {low, high};
    // A piece lies within a quarter of the turn, whose samples' first-quarter samples run
    // one way or the other.
    if (piece.kind != DaylightCase::general || high == low) continue;
    const std::size_t a = samples[low].quarter;
    const std::size_t b = samples[high - 1].quarter;
    std::fill(needed.begin() + static_cast<std::ptrdiff_t>(std::min(a, b)),
              needed.begin() + static_cast<std::ptrdiff_t>(std::max(a, b)) + 1, true);
  }
  std::array<std::size_t, LevelSamples::perQuarter + 1> quarters;
  std::array<double, LevelSamples::perQuarter + 1> sinDeltas;
  std::size_t n = 0;
  for (std::size_t m = 0; m <= LevelSamples::perQuarter; ++m) {
    if (!needed[m]) continue;
    quarters[n] = m;
    sinDeltas[n++] = samples[m].sinDelta;
  }
  std::array<DaylightProfile::Sunset, LevelSamples::perQuarter + 1> sunsets;
  profile.sunsets(sinDeltas.data(), n, sunsets.data());
  // The general case's f and f' (DaylightProfile::valueAndSlope) with the shared sunset and the
  // year's inverse of cos^2(delta): at a sample of the other sign the declination's sine is the
  // opposite, and so are A = sin(delta) sin(phi), the sunset's atan and the term
  // sin(delta) B sin(H) / cos^2(delta) of f'.
  QuarterValues quarterValues;
  const double sinPhi = profile.sinPhi();
  for (std::size_t i = 0; i < n; ++i) {
    const LevelSamples::Sample& x = samples[quarters[i]];
    const DaylightProfile::Sunset& sunset = sunsets[i];
    const double A = x.sinDelta * sinPhi;
    const std::array<double, 2> H{0.5 * pi + sunset.angle, 0.5 * pi + -sunset.angle};
    const double term = x.sinDelta * sunset.bSinH * x.inverseCosDeltaSquared;
    quarterValues[quarters[i]] = {{H[0] * A + sunset.bSinH, H[1] * -A + sunset.bSinH},
                                  {H[0] * sinPhi - term, H[1] * sinPhi - -term}};
  }
  for (std::size_t p = 0; p < pieces.size(); ++p)
    addStretches(pieces[p], within[p][0], within[p][1], samples, quarterValues);
  // A year cut into more stretches than the capacity (none is known: see capacity) would be
  // integrated in part; it gives NaN instead, as a year without a profile does.
  if (overflowed_) count_ = 0;
  std::fill_n(scannedAt_.data(), count_, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < count_; ++i)
    brackets_[i] = stretches_[i].samples / 2;
}

InsolationLevels::Point InsolationLevels::exactPoint(DaylightCase kind, double lambda) const {
  return exactPoint(kind, lambda, std::sin(lambda), std::cos(lambda));
}

InsolationLevels::Point InsolationLevels::exactPoint(DaylightCase kind, double lambda,
                                                     double sinLambda, double cosLambda) const {
  // W = (S0 / pi) q^2 f and dW/dlambda = (S0 / pi) q (q f' + 2 q' f); the anomaly's sine and
  // cosine from the longitude's.
  const double cosAnomaly = cosLambda * cosPerihelion_ + sinLambda * sinPerihelion_;
  const double sinAnomaly = sinLambda * cosPerihelion_ - cosLambda * sinPerihelion_;
  const double q = (1.0 + eccentricity_ * cosAnomaly) / oneMinusESquared_;
  const double dq = -eccentricity_ * sinAnomaly / oneMinusESquared_;
  const DaylightProfile::ValueAndSlope f = profile_.valueAndSlope(kind, sinLambda, cosLambda);
  return {lambda, solarConstantOverPi_ * (q * q) * f.value,
          solarConstantOverPi_ * q * (q * f.slope + 2.0 * dq * f.value), q};
}

InsolationLevels::Point InsolationLevels::boundaryPoint(DaylightCase kind, double lambda,
                                                        const LevelSamples& samples) {
  if (lambda != boundary_.lambda) {
    const auto [sinLambda, cosLambda] = samples.sineAndCosine(lambda);
    boundary_ = {lambda, sinLambda, cosLambda, kind, {}, false};
  }
  if (!boundary_.known || boundary_.kind != kind) {
    boundary_.point = exactPoint(kind, lambda, boundary_.sinLambda, boundary_.cosLambda);
    boundary_.kind = kind;
    boundary_.known = true;
  }
  return boundary_.point;
}

InsolationLevels::SlopeChanges InsolationLevels::addSamples(DaylightCase kind, std::size_t low,
                                                            std::size_t high,
                                                            const LevelSamples& samples,
                                                            const QuarterValues& quarterValues,
                                                            double startSlope, double endSlope) {
  // The sunsets of the samples' declinations are found first so that the samples then go side
  // by side; the changes of sign noted as they go.
  SlopeChanges changes;
  double previous = startSlope;
  auto note = [&](std::size_t i, double slope) {
    // A zero slope after a zero slope changes nothing: where W is constant (an orbit without
    // eccentricity, in the equinox band or at a vanishing obliquity) the piece is one flat
    // stretch, not a stretch per sample.
    if (!(previous * slope > 0.0) && !(previous == 0.0 && slope == 0.0))
      changes.at[changes.count++] = i;
    previous = slope;
  };
  auto put = [&](std::size_t k, const LevelSamples::Sample& x, double f, double fSlope) {
    sampleValues_[k] = x.valueFactor * f;
    const double slope = x.slopeFactor * (x.q * fSlope + x.twoDq * f);
    note(k - low, slope);
    sampleSlopes_[k] = slope;
  };
  if (kind == DaylightCase::general) {
    for (std::size_t k = low; k < high; ++k) {
      const LevelSamples::Sample& x = samples[k];
      const SampleValues& values = quarterValues[x.quarter];
      const std::size_t side = x.sinLambda < 0.0 ? 1 : 0;
      put(k, x, values.f[side], x.dSinDelta * values.slope[side]);
    }
  } else {
    for (std::size_t k = low; k < high; ++k) {
      const LevelSamples::Sample& x = samples[k];
      const DaylightProfile::ValueAndSlope f =
          profile_.valueAndSlope(kind, x.sinLambda, x.cosLambda);
      put(k, x, f.value, f.slope);
    }
  }
  note(high - low, endSlope);
  return changes;
}

// The stretches of one piece as they are cut from it, at its maxima and minima and where its
// slope is zero at a sample: the point the open stretch runs from and its first sample, the
// piece's end, and the last mean anomaly found. The pieces follow each other: the mean anomaly
// at a piece's start is the one at the end of the piece before.
class InsolationLevels::PieceStretches {
 public:
  PieceStretches(InsolationLevels& levels, const DaylightPiece& piece, std::size_t low,
                 std::size_t high, const LevelSamples& samples)
      : levels_(levels),
        piece_(piece),
        low_(low),
        high_(high),
        inner_(high - low),
        samples_(samples),
        from_(levels.boundaryPoint(piece.kind, piece.start, samples)),
        end_(levels.boundaryPoint(piece.kind, piece.end, samples)),
        startSlope_(from_.slope),
        firstSample_(low) {
    if (levels.count_ > 0) {
      anomalyAt_ = levels.stretches_[levels.count_ - 1].end;
      anomaly_ = levels.stretches_[levels.count_ - 1].endAnomaly;
    }
  }

  // W and its slope at the piece's samples, stored, and where their slopes change sign.
  SlopeChanges addSamples(const QuarterValues& quarterValues) {
    return levels_.addSamples(piece_.kind, low_, high_, samples_, quarterValues, from_.slope,
                              end_.slope);
  }

  // The stretch from the open one's start to the piece's end, with the samples before `stop`.
  void closeAtEnd(std::size_t stop) { close(end_, stop); }

  // Cuts the piece where the slope changes between the points i and i + 1 of each change: its
  // start (0), its samples (1 to inner) and its end (inner + 1).
  void cutAt(const SlopeChanges& changes) {
    for (std::size_t c = 0; c < changes.count; ++c)
      cut(changes.at[c]);
  }

 private:
  InsolationLevels& levels_;
  const DaylightPiece& piece_;
  std::size_t low_;
  std::size_t high_;
  std::size_t inner_;  // the samples within the piece
  const LevelSamples& samples_;
  Point from_;  // the start of the open stretch; found before end_, as boundaryPoint expects
  Point end_;
  double startSlope_;        // the slope at the piece's start
  std::size_t firstSample_;  // the first sample of the stretch from `from_`
  double anomalyAt_ = std::numeric_limits<double>::quiet_NaN();  // the last mean anomaly's lambda
  double anomaly_ = 0.0;

  // The year's mean anomaly at lambda, the last one kept.
  double meanAnomaly(double lambda) {
    if (lambda != anomalyAt_) {
      anomalyAt_ = lambda;
      anomaly_ = samples_.meanAnomaly(lambda);
    }
    return anomaly_;
  }

  // The stretch from `from_` to `to` with the samples before `stop` (none where stop is not
  // after firstSample_), and the next one from `to`.
  void close(const Point& to, std::size_t stop) {
    if (to.lambda > from_.lambda && levels_.count_ == capacity) levels_.overflowed_ = true;
    if (levels_.count_ < capacity && to.lambda > from_.lambda) {
      levels_.stretches_[levels_.count_++] = {from_.lambda,
                                              to.lambda,
                                              piece_.kind,
                                              from_.value,
                                              to.value,
                                              meanAnomaly(from_.lambda),
                                              meanAnomaly(to.lambda),
                                              from_.slope,
                                              to.slope,
                                              samples_.anomalyRate(from_.q),
                                              samples_.anomalyRate(to.q),
                                              firstSample_,
                                              stop > firstSample_ ? stop - firstSample_ : 0};
    }
    from_ = to;
  }

  // The slope at point i of the piece.
  double slopeAt(std::size_t i) const {
    return i == 0 ? startSlope_ : i > inner_ ? end_.slope : levels_.sampleSlopes_[low_ + i - 1];
  }

  // The piece's sample i (from 0) as a point.
  Point innerPoint(std::size_t i) const {
    return {samples_[low_ + i].lambda, levels_.sampleValues_[low_ + i],
            levels_.sampleSlopes_[low_ + i], samples_[low_ + i].q};
  }

  // A cut between points i and i + 1: at the sample where the slope is zero, or at the maximum
  // or minimum where it changes sign.
  void cut(std::size_t i) {
    const double before = slopeAt(i);
    const double current = slopeAt(i + 1);
    if (current == 0.0 && i < inner_) {
      cutAtSample(i);
    } else if ((before < 0.0 && current > 0.0) || (before > 0.0 && current < 0.0)) {
      cutAtTurning(i);
    }
  }

  // The stretch closed at the piece's sample i, where the slope is zero; the next one starts
  // after it.
  void cutAtSample(std::size_t i) {
    close(levels_.exactPoint(piece_.kind, samples_[low_ + i].lambda), low_ + i);
    firstSample_ = low_ + i + 1;
  }

  // The stretch closed at the maximum or minimum between points i and i + 1, found to the
  // turning tolerance from the cubic's guess.
  void cutAtTurning(std::size_t i) {
    const Point left = i == 0 ? from_ : innerPoint(i - 1);
    const Point right = i == inner_ ? end_ : innerPoint(i);
    auto slope = [&](double lambda) { return levels_.exactPoint(piece_.kind, lambda).slope; };
    const double turning = secantRoot(slope, left.lambda, right.lambda, left.slope, right.slope,
                                      turningGuess(left, right), turningTolerance);
    close(levels_.exactPoint(piece_.kind, turning), low_ + i);
    firstSample_ = std::min(right.lambda > turning ? low_ + i : low_ + i + 1, high_);
  }
};

void InsolationLevels::addStretches(const DaylightPiece& piece, std::size_t low, std::size_t high,
                                    const LevelSamples& samples,
                                    const QuarterValues& quarterValues) {
  PieceStretches stretches(*this, piece, low, high, samples);
  if (piece.kind == DaylightCase::night) {
    stretches.closeAtEnd(low);
    return;
  }
  stretches.cutAt(stretches.addSamples(quarterValues));
  stretches.closeAtEnd(high);
}

double InsolationLevels::turningGuess(const Point& a, const Point& b) {
  // Where the derivative of the cubic through the two points with their slopes vanishes: with
  // t in [0, 1] across them, D = W(b) - W(a) and m = h W', its roots are those of
  // (3 ma + 3 mb - 6 D) t^2 + (6 D - 4 ma - 2 mb) t + ma; the chord of the slopes where no root
  // lies between the points.
  const double h = b.lambda - a.lambda;
  const double D = b.value - a.value;
  const double ma = h * a.slope;
  const double mb = h * b.slope;
  const double qa = 3.0 * ma + 3.0 * mb - 6.0 * D;
  const double qb = 6.0 * D - 4.0 * ma - 2.0 * mb;
  double t = a.slope / (a.slope - b.slope);
  const double discriminant = qb * qb - 4.0 * qa * ma;
  if (qa != 0.0 && discriminant >= 0.0) {
    // The root of the smaller magnitude without cancellation, and its partner.
    const double r = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
    for (const double root : {r != 0.0 ? ma / r : 0.0, r / qa}) {
      if (root > 0.0 && root < 1.0) t = root;
    }
  }
  return a.lambda + h * t;
}

std::array<std::size_t, 2> InsolationLevels::bracketOf(const Stretch& stretch, double level,
                                                       std::size_t hint) const {
  const std::size_t n = stretch.samples;
  const std::size_t first = stretch.firstSample;  // point j, 0 < j <= n, is sample first + j - 1
  // The points on the start's side of the level come first: the last of them by bisection,
  // narrowed first by the hint.
  const bool lowAbove = stretch.startValue >= level;
  auto startSide = [&](std::size_t j) {
    return j == 0 || (j <= n && (sampleValues_[first + j - 1] >= level) == lowAbove);
  };
  std::size_t low = 0;
  std::size_t high = n + 1;
  if (hint <= n && startSide(hint)) {
    low = hint;
    if (!startSide(hint + 1)) high = hint + 1;
  } else if (hint <= n) {
    high = hint;
  }
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (startSide(middle) ? low : high) = middle;
  }
  return {low, high};
}

InsolationLevels::StretchPoint InsolationLevels::pointOf(const Stretch& stretch,
                                                         std::size_t j) const {
  if (j == 0) return {stretch.start, stretch.startValue, stretch.startSlope, stretch.startRate};
  if (j > stretch.samples)
    return {stretch.end, stretch.endValue, stretch.endSlope, stretch.endRate};
  const std::size_t k = stretch.firstSample + j - 1;
  return {samples_[k].lambda, sampleValues_[k], sampleSlopes_[k], samples_[k].anomalyRate};
}

double InsolationLevels::anomalyOf(const Stretch& stretch, std::size_t j) const {
  if (j == 0) return stretch.startAnomaly;
  if (j > stretch.samples) return stretch.endAnomaly;
  return samples_.sampleAnomaly(stretch.firstSample + j - 1);
}

InsolationLevels::Crossing InsolationLevels::crossing(const Stretch& stretch, double level,
                                                      Accuracy accuracy, const Crossing* last,
                                                      double lastLevel,
                                                      std::size_t& bracket) const {
  // W is monotonic over the stretch: the two neighbouring points on either side of the level,
  // and the crossing between them, the search narrowed first by the last scan's (the levels of
  // a search close in on one value, so its crossings mostly stay between the same two points).
  const auto [low, high] = bracketOf(stretch, level, bracket);
  bracket = low;
  const StretchPoint left = pointOf(stretch, low);
  const StretchPoint right = pointOf(stretch, high);
  const double a = left.lambda;
  const double b = right.lambda;
  const double fa = left.value - level;
  const double fb = right.value - level;
  if (fa == 0.0) return {a, left.slope, anomalyOf(stretch, low), left.rate};
  if (fb == 0.0) return {b, right.slope, anomalyOf(stretch, high), right.rate};
  // W'' across the two points, from their slopes.
  const double curvature = std::fabs(right.slope - left.slope) / (b - a);
  if (accuracy == Accuracy::exact && last != nullptr) {
    // W at the last crossing is the last level, and its slope is known: a step from there for
    // the new level, taken if settled, with the mean anomaly's step likewise (its second
    // derivative, below e, makes its rest smaller still).
    const double step = (level - lastLevel) / last->slope;
    const double next = last->at + step;
    if (next > a && next < b && settled(std::fabs(step), last->slope, curvature)) {
      return {next, last->slope, last->anomaly + last->rate * step, last->rate};
    }
  }
  // The crossing of the cubic through the two points with their slopes.
  const double h = b - a;
  const CubicRoot cubic = cubicRoot(fa, h * left.slope, fb, h * right.slope, h);
  const double x = a + h * cubic.t;
  if (accuracy == Accuracy::points) {
    // The mean anomaly likewise, from its values and rates at the two points.
    const double Ma = anomalyOf(stretch, low);
    const double Mb = anomalyOf(stretch, high);
    const double ra = h * left.rate;
    const double rb = h * right.rate;
    const auto [M, dM] = hermite(Ma, ra, Mb, rb, cubic.t);
    return {x, cubic.slope, M, dM / h};
  }
  return exactCrossing(stretch.kind, level, {a, fa, b, fb}, x, curvature);
}

InsolationLevels::Crossing InsolationLevels::exactCrossing(DaylightCase kind, double level,
                                                           Bracket bracket, double x,
                                                           double curvature) const {
  auto& [a, fa, b, fb] = bracket;
  auto exact = [&](double at, double slope) -> Crossing {
    return {at, slope, year_.meanAnomaly(at), year_.meanAnomalyRate(at)};
  };
  // Newton's steps on W itself from x, each kept within the bracket, the last taken when
  // settled; the rule of false position should they leave the bracket.
  for (int step = 0; step < 8 && x > a && x < b; ++step) {
    const Point point = exactPoint(kind, x);
    const double fx = point.value - level;
    if (fx == 0.0) return exact(x, point.slope);
    ((fx < 0.0) == (fa < 0.0) ? a : b) = x;
    ((fx < 0.0) == (fa < 0.0) ? fa : fb) = fx;
    const double next = x - fx / point.slope;
    if (settled(std::fabs(next - x), point.slope, curvature)) return exact(next, point.slope);
    x = next;
  }
  auto excess = [&](double lambda) { return exactPoint(kind, lambda).value - level; };
  const double at = bracketedRoot(excess, a, b, fa, fb, longitudeTolerance);
  return exact(at, exactPoint(kind, at).slope);
}

LevelPart InsolationLevels::part(double level, bool above, bool withIntegral) const {
  const LevelScan found =
      scan(level, Accuracy::exact, withIntegral ? (above ? Side::above : Side::below) : Side::none);
  return above ? found.above : found.below;
}

std::array<LevelPart, 2> InsolationLevels::parts(double level) const {
  const LevelScan found = scan(level, Accuracy::exact, Side::both);
  return {found.above, found.below};
}

InsolationLevels::LevelScan InsolationLevels::scan(double level, Accuracy accuracy,
                                                   Side integrals) const {
  LevelScan result;
  if (std::isnan(level) || count_ == 0) {
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    result.above = result.below = {notANumber, notANumber};
    result.rate = notANumber;
    return result;
  }
  LevelRun above{integrals == Side::above || integrals == Side::both};
  LevelRun below{integrals == Side::below || integrals == Side::both};
  double rate = 0.0;
  for (std::size_t i = 0; i < count_; ++i) {
    const Stretch& stretch = stretches_[i];
    const bool startIn = stretch.startValue >= level;
    const bool endIn = stretch.endValue >= level;
    above.whole = above.whole && startIn && endIn;
    below.whole = below.whole && !startIn && !endIn;
    if (startIn == endIn) {
      (startIn ? above : below)
          .add(profile_, stretch.kind, stretch.start, stretch.end, stretch.startAnomaly,
               stretch.endAnomaly);
      continue;
    }
    // An exact scan at the level of the one before finds its crossings again.
    const bool exact = accuracy == Accuracy::exact;
    const bool known = exact && level == scannedAt_[i];
    const Crossing* last = exact && !std::isnan(scannedAt_[i]) ? &scanned_[i] : nullptr;
    const Crossing at =
        known ? scanned_[i] : crossing(stretch, level, accuracy, last, scannedAt_[i], brackets_[i]);
    if (exact) {
      scanned_[i] = at;
      scannedAt_[i] = level;
    }
    const double anomaly = at.anomaly;
    (startIn ? above : below)
        .add(profile_, stretch.kind, stretch.start, at.at, stretch.startAnomaly, anomaly);
    (endIn ? above : below)
        .add(profile_, stretch.kind, at.at, stretch.end, anomaly, stretch.endAnomaly);
    // A crossing moves by dlevel / W' as the level rises, and the time above the level loses the
    // mean anomaly swept meanwhile.
    rate += at.rate / std::fabs(at.slope);
  }
  above.flush(profile_);
  below.flush(profile_);
  // The whole year, when every stretch is in a part, lasts the year exactly, not the sum of its
  // stretches' rounded durations.
  auto part = [&](const LevelRun& run) {
    return LevelPart{run.whole ? yearLengthDays : OrbitYear::daysPerRadian() * run.anomaly,
                     run.integral};
  };
  result.above = part(above);
  result.below = part(below);
  result.rate = -OrbitYear::daysPerRadian() * rate;
  return result;
}

double InsolationLevels::daylightDays() const {
  double daylight = 0.0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (stretches_[i].kind != DaylightCase::night) {
      daylight += stretches_[i].endAnomaly - stretches_[i].startAnomaly;
    }
  }
  daylight *= OrbitYear::daysPerRadian();
  return daylight;
}

InsolationLevels::EndLevels InsolationLevels::endLevels() const {
  EndLevels levels;
  for (std::size_t i = 0; i < count_; ++i) {
    if (stretches_[i].kind == DaylightCase::night) continue;
    for (const double value : {stretches_[i].startValue, stretches_[i].endValue}) {
      if (!(value > 0.0)) continue;
      levels.values[levels.count++] = value;
      levels.top = std::max(levels.top, value);
    }
  }
  return levels;
}

double InsolationLevels::excessOverHalf(double level, Accuracy accuracy) const {
  return scan(level, accuracy, Side::none).above.days - halfYear;
}

double InsolationLevels::caloricThreshold() const {
  if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();  // no profile: NaN input
  // How long W > 0: the year but its polar night.
  const double daylight = daylightDays();
  if (std::isnan(daylight)) return daylight;
  if (!(daylight > halfYear)) return 0.0;  // every level above 0 lasts less than half the year

  // The time at or above a level falls as the level rises; between two consecutive values of W
  // at the ends of the stretches, the same stretches cross it, and it falls smoothly. The
  // highest of them, the maximum of W, lasts no time (or all the year, where W is constant).
  EndLevels levels = endLevels();
  if (levels.count == 0) return 0.0;
  const double top = levels.top;
  const double topExcess = excessOverHalf(top, Accuracy::exact);
  if (!(topExcess < 0.0)) return top;
  // Newton's steps on the time, first on that from the points' crossings, then on the exact
  // time from there. Where these do not settle within a few steps (a level next to a maximum or
  // minimum of W, where the time is not smooth), the exact bisection of the levels.
  double tau = thresholdFromPoints(daylight - halfYear, top, topExcess);
  for (int step = 0; step < 6 && tau > 0.0 && tau < top; ++step) {
    const LevelScan at = scan(tau, Accuracy::exact, Side::none);
    const double value = at.above.days - halfYear;
    if (value == 0.0) return tau;
    if (!(at.rate < 0.0)) break;
    // Settled, the level itself, whose crossings the half-years then take again.
    const double next = tau - value / at.rate;
    if (std::fabs(next - tau) <= caloricTolerance * tau) return tau;
    tau = next;
  }
  return thresholdBetweenLevels(levels, daylight - halfYear, topExcess);
}

double InsolationLevels::thresholdFromPoints(double daylightExcess, double top,
                                             double topExcess) const {
  // From the year's mean of W (which divides the year of a sinusoid in halves), each step kept
  // between the levels known to last more and less than half the year, until they settle.
  double low = 0.0;
  double high = top;
  double lowValue = daylightExcess;
  double highValue = topExcess;
  double tau = year_.energyFactor() * profile_.turnIntegral() / yearLengthDays;
  if (!(tau > low && tau < high)) tau = 0.5 * (low + high);
  for (int step = 0; step < 60; ++step) {
    const LevelScan at = scan(tau, Accuracy::points, Side::none);
    const double value = at.above.days - halfYear;
    (value >= 0.0 ? low : high) = tau;
    (value >= 0.0 ? lowValue : highValue) = value;
    // Where the step would leave the bracket (next to a maximum or minimum of W, where the time
    // turns steeply), the chord of the bracket, or its middle every third step.
    // A step of 1e-6 leaves one of about 1e-12 (the steps shrink as their squares), below the
    // points' own accuracy.
    double next = at.rate < 0.0 ? tau - value / at.rate : low;
    if (std::fabs(next - tau) <= 1e-6 * tau) {
      tau = next;
      break;
    }
    if (!(next > low && next < high)) {
      next = step % 3 == 2 ? 0.5 * (low + high)
                           : low + (high - low) * (lowValue / (lowValue - highValue));
    }
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    tau = next;
    if (high - low <= 1e-9 * high) break;
  }
  return tau;
}

double InsolationLevels::thresholdBetweenLevels(EndLevels levels, double daylightExcess,
                                                double topExcess) const {
  // The first position whose level lasts less than half the year: position 0 is the level just
  // above 0 (which lasts as long as the daylight), position k the k-th of the levels in order;
  // then the rule of false position between it and the one before.
  auto& values = levels.values;
  std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(levels.count));
  const auto count = static_cast<std::size_t>(
      std::unique(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(levels.count)) -
      values.begin());
  auto levelAt = [&](std::size_t position) { return position == 0 ? 0.0 : values[position - 1]; };
  std::size_t below = 0;
  std::size_t above = count;
  double lowExcess = daylightExcess;
  double highExcess = topExcess;
  while (above - below > 1) {
    const std::size_t middle = below + (above - below) / 2;
    const double value = excessOverHalf(levelAt(middle), Accuracy::exact);
    (value >= 0.0 ? below : above) = middle;
    (value >= 0.0 ? lowExcess : highExcess) = value;
  }
  if (lowExcess == 0.0) return levelAt(below);
  return bracketedRoot([&](double level) { return excessOverHalf(level, Accuracy::exact); },
                       levelAt(below), levelAt(above), lowExcess, highExcess,
                       caloricTolerance * levelAt(above));
}

}  // namespace insol
