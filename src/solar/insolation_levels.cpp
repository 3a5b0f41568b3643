#include "solar/insolation_levels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "solar/roots.hpp"

namespace insol {
namespace {

// The true longitudes where W crosses a level, or its derivative vanishes, are found to this
// many radians: a few units in the last place of angles up to a turn, 1e-13 days.
constexpr double longitudeTolerance = 1e-14;

// A maximum or minimum of W is found to this many radians: W there is then within W'' 1e-18 of
// its extreme value, below any rounding, and the stretches either side are monotonic to the
// last digits of W.
constexpr double turningTolerance = 1e-9;

// The caloric threshold is found to this fraction of itself.
constexpr double caloricTolerance = 1e-14;

}  // namespace

LevelSamples::LevelSamples(const OrbitYear& year) {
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
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t m = firstQuarter(k);
    Sample& x = samples_[k];
    x.lambda = step * static_cast<double>(k);
    x.sinLambda = k <= 2 * perQuarter ? sines[m] : -sines[m];
    x.cosLambda = k <= perQuarter || k >= 3 * perQuarter ? cosines[m] : -cosines[m];
    // The true anomaly's cosine and sine from the longitude's.
    const double cosAnomaly = x.cosLambda * cosPerihelion + x.sinLambda * sinPerihelion;
    const double sinAnomaly = x.sinLambda * cosPerihelion - x.cosLambda * sinPerihelion;
    x.q = (1.0 + e * cosAnomaly) / oneMinusESquared;
    x.dq = -e * sinAnomaly / oneMinusESquared;
  }
}

std::size_t LevelSamples::after(double lambda) const {
  // The estimate from the spacing, then the neighbours, for the rounding of either.
  const double estimate = std::floor(lambda / samples_[1].lambda);
  std::size_t k = estimate > 0.0 ? static_cast<std::size_t>(std::fmin(estimate, count - 1.0)) : 0;
  while (k > 0 && samples_[k - 1].lambda > lambda)
    --k;
  while (k < count && !(samples_[k].lambda > lambda))
    ++k;
  return k;
}

InsolationLevels::InsolationLevels(const OrbitYear& year, const DaylightProfile& profile,
                                   const LevelSamples& samples)
    : year_(year),
      profile_(profile),
      solarConstantOverPi_(year.solarConstant() / pi),
      perihelion_(year.orbit().perihelionPlus180() * degreesToRadians),
      cosPerihelion_(std::cos(perihelion_)),
      sinPerihelion_(std::sin(perihelion_)),
      eccentricity_(year.orbit().eccentricity()),
      oneMinusESquared_(1.0 - year.orbit().eccentricity() * year.orbit().eccentricity()) {
  // The sunsets of the samples of the first quarter, found when a general piece first needs one.
  std::array<DaylightProfile::Sunset, LevelSamples::perQuarter + 1> sunsets{};
  std::array<bool, LevelSamples::perQuarter + 1> known{};
  for (const DaylightPiece& piece : profile.pieces())
    addStretches(piece, samples, sunsets, known);
}

double InsolationLevels::insolation(DaylightCase kind, double lambda) const {
  // S = (S0 / pi) q^2 with q = 1 / rho = (1 + e cos(lambda - P)) / (1 - e^2), the anomaly's
  // cosine from the longitude's.
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double cosAnomaly = cosLambda * cosPerihelion_ + sinLambda * sinPerihelion_;
  const double q = (1.0 + eccentricity_ * cosAnomaly) / oneMinusESquared_;
  return solarConstantOverPi_ * (q * q) * profile_.valueAtSine(kind, sinLambda);
}

InsolationLevels::Point InsolationLevels::exactPoint(DaylightCase kind, double lambda) const {
  // W = (S0 / pi) q^2 f and dW/dlambda = (S0 / pi) q (q f' + 2 q' f); the anomaly's sine and
  // cosine from the longitude's.
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double cosAnomaly = cosLambda * cosPerihelion_ + sinLambda * sinPerihelion_;
  const double sinAnomaly = sinLambda * cosPerihelion_ - cosLambda * sinPerihelion_;
  const double q = (1.0 + eccentricity_ * cosAnomaly) / oneMinusESquared_;
  const double dq = -eccentricity_ * sinAnomaly / oneMinusESquared_;
  const DaylightProfile::ValueAndSlope f = profile_.valueAndSlope(kind, sinLambda, cosLambda);
  return {lambda, solarConstantOverPi_ * (q * q) * f.value,
          solarConstantOverPi_ * q * (q * f.slope + 2.0 * dq * f.value)};
}

void InsolationLevels::addStretches(
    const DaylightPiece& piece, const LevelSamples& samples,
    std::array<DaylightProfile::Sunset, LevelSamples::perQuarter + 1>& sunsets,
    std::array<bool, LevelSamples::perQuarter + 1>& known) {
  // The pieces follow each other: the mean anomaly at a piece's start is the one at the end of
  // the piece before.
  double anomalyAt = std::numeric_limits<double>::quiet_NaN();
  double anomaly = 0.0;
  auto meanAnomaly = [&](double lambda) {
    if (lambda != anomalyAt) {
      anomalyAt = lambda;
      anomaly = year_.meanAnomaly(lambda);
    }
    return anomaly;
  };
  if (count_ > 0) {
    anomalyAt = stretches_[count_ - 1].end;
    anomaly = stretches_[count_ - 1].endAnomaly;
  }
  // Every point is stored, up to pointCapacity, which no turn reaches: at most every sample, the
  // ends and three more points of each piece, and a turning point per stretch.
  auto store = [&](const Point& point) {
    if (points_ == pointCapacity) return;
    lambdas_[points_] = point.lambda;
    values_[points_] = point.value;
    ++points_;
  };
  Point from = exactPoint(piece.kind, piece.start);
  std::size_t first = points_;
  store(from);
  auto close = [&](const Point& to) {
    store(to);
    if (count_ < capacity && to.lambda > from.lambda) {
      stretches_[count_++] = {from.lambda,
                              to.lambda,
                              piece.kind,
                              from.value,
                              to.value,
                              meanAnomaly(from.lambda),
                              meanAnomaly(to.lambda),
                              first,
                              points_ - 1};
    }
    from = to;
    first = points_ - 1;
  };
  const Point end = exactPoint(piece.kind, piece.end);
  if (piece.kind == DaylightCase::night) {
    close(end);
    return;
  }

  // The samples strictly within the piece (none in a piece narrower than their spacing).
  std::size_t low = samples.after(piece.start);
  std::size_t high = low;
  while (high < LevelSamples::count && samples[high].lambda < piece.end)
    ++high;
  const std::size_t inner = high - low;
  auto innerPoint = [&](std::size_t i) -> Point {
    const std::size_t k = low + i;
    const LevelSamples::Sample& x = samples[k];
    DaylightProfile::ValueAndSlope f{};
    if (piece.kind == DaylightCase::general) {
      const std::size_t m = LevelSamples::firstQuarter(k);
      if (!known[m]) {
        sunsets[m] = profile_.sunset(profile_.sinObliquity() * samples[m].sinLambda);
        known[m] = true;
      }
      DaylightProfile::Sunset sunset = sunsets[m];
      if (x.sinLambda < 0.0) sunset.angle = -sunset.angle;
      f = profile_.generalValueAndSlope(x.sinLambda, x.cosLambda, sunset);
    } else {
      f = profile_.valueAndSlope(piece.kind, x.sinLambda, x.cosLambda);
    }
    return {x.lambda, solarConstantOverPi_ * (x.q * x.q) * f.value,
            solarConstantOverPi_ * x.q * (x.q * f.slope + 2.0 * x.dq * f.value)};
  };

  auto slope = [&](double lambda) { return exactPoint(piece.kind, lambda).slope; };
  Point previous = from;
  for (std::size_t i = 0; i <= inner; ++i) {
    const Point current = i == inner ? end : innerPoint(i);
    if (current.slope == 0.0 && i < inner) {
      close(exactPoint(piece.kind, current.lambda));
    } else if ((previous.slope < 0.0 && current.slope > 0.0) ||
               (previous.slope > 0.0 && current.slope < 0.0)) {
      const double turning = bracketedRoot(slope, previous.lambda, current.lambda, previous.slope,
                                           current.slope, turningTolerance);
      close(exactPoint(piece.kind, turning));
      if (i < inner && current.lambda > turning) store(current);
    } else if (i < inner) {
      store(current);
    }
    previous = current;
  }
  close(end);
}

InsolationLevels::Crossing InsolationLevels::crossing(const Stretch& stretch, double level,
                                                      Accuracy accuracy) const {
  // W is monotonic over the stretch: the two neighbouring points on either side of the level, by
  // bisection, and the crossing between them.
  std::size_t low = stretch.first;
  std::size_t high = stretch.last;
  const bool lowAbove = values_[low] >= level;
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    ((values_[middle] >= level) == lowAbove ? low : high) = middle;
  }
  double a = lambdas_[low];
  double b = lambdas_[high];
  double fa = values_[low] - level;
  double fb = values_[high] - level;
  if (fa == 0.0 || fb == 0.0 || accuracy == Accuracy::points) {
    const double at = fa == 0.0 ? a : fb == 0.0 ? b : a + (b - a) * (fa / (fa - fb));
    return {at, (fb - fa) / (b - a)};
  }
  // Newton's steps from the chord's crossing, each kept within the bracket of the points, whose
  // slope is W's own derivative there; the rule of false position should they leave it.
  double x = a + (b - a) * (fa / (fa - fb));
  for (int step = 0; step < 8 && x > a && x < b; ++step) {
    const Point point = exactPoint(stretch.kind, x);
    const double fx = point.value - level;
    if (fx == 0.0) return {x, point.slope};
    ((fx < 0.0) == (fa < 0.0) ? a : b) = x;
    ((fx < 0.0) == (fa < 0.0) ? fa : fb) = fx;
    const double next = x - fx / point.slope;
    if (std::fabs(next - x) <= longitudeTolerance) return {next, point.slope};
    x = next;
  }
  auto excess = [&](double lambda) { return insolation(stretch.kind, lambda) - level; };
  const double at = bracketedRoot(excess, a, b, fa, fb, longitudeTolerance);
  return {at, exactPoint(stretch.kind, at).slope};
}

LevelPart InsolationLevels::part(double level, bool above, bool withIntegral) const {
  return scan(level, above, withIntegral, Accuracy::exact).part;
}

InsolationLevels::LevelScan InsolationLevels::scan(double level, bool above, bool withIntegral,
                                                   Accuracy accuracy) const {
  LevelScan result;
  if (std::isnan(level) || count_ == 0) {
    result.part.days = result.part.integral = result.rate =
        std::numeric_limits<double>::quiet_NaN();
    return result;
  }
  auto inside = [&](double value) { return above ? value >= level : value < level; };
  // Runs of the part that follow each other within one piece are integrated as one.
  bool whole = count_ > 0;
  double anomaly = 0.0;
  double rate = 0.0;
  double runStart = 0.0;
  double runEnd = 0.0;
  DaylightCase runKind = DaylightCase::general;
  bool open = false;
  auto flush = [&] {
    if (open && withIntegral) {
      result.part.integral += profile_.integralWithin(runKind, runStart, runEnd);
    }
    open = false;
  };
  for (std::size_t i = 0; i < count_; ++i) {
    const Stretch& stretch = stretches_[i];
    const bool startIn = inside(stretch.startValue);
    const bool endIn = inside(stretch.endValue);
    whole = whole && startIn && endIn;
    if (!startIn && !endIn) continue;
    double from = stretch.start;
    double to = stretch.end;
    double fromAnomaly = stretch.startAnomaly;
    double toAnomaly = stretch.endAnomaly;
    if (startIn != endIn) {
      const Crossing at = crossing(stretch, level, accuracy);
      (endIn ? from : to) = at.at;
      (endIn ? fromAnomaly : toAnomaly) = year_.meanAnomaly(at.at);
      // A crossing moves by dlevel / W' as the level rises, and the time above the level loses
      // the mean anomaly swept meanwhile.
      rate += year_.meanAnomalyRate(at.at) / std::fabs(at.slope);
    }
    anomaly += toAnomaly - fromAnomaly;
    if (open && runKind == stretch.kind && runEnd == from) {
      runEnd = to;
    } else {
      flush();
      open = true;
      runKind = stretch.kind;
      runStart = from;
      runEnd = to;
    }
  }
  flush();
  // The whole year, when every stretch is in it, lasts the year exactly, not the sum of its
  // stretches' rounded durations.
  result.part.days = whole ? yearLengthDays : OrbitYear::daysPerRadian() * anomaly;
  result.rate = -OrbitYear::daysPerRadian() * rate;
  return result;
}

double InsolationLevels::caloricThreshold() const {
  const double half = 0.5 * yearLengthDays;
  if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();  // no profile: NaN input
  // How long W > 0: the year but its polar night.
  double daylight = 0.0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (stretches_[i].kind != DaylightCase::night) {
      daylight += stretches_[i].endAnomaly - stretches_[i].startAnomaly;
    }
  }
  daylight *= OrbitYear::daysPerRadian();
  if (std::isnan(daylight)) return daylight;
  if (!(daylight > half)) return 0.0;  // every level above 0 lasts less than half the year

  // The time at or above a level falls as the level rises; between two consecutive values of W
  // at the ends of the stretches, the same stretches cross it, and it falls smoothly.
  std::array<double, 2 * capacity> levels{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (stretches_[i].kind == DaylightCase::night) continue;
    for (const double value : {stretches_[i].startValue, stretches_[i].endValue}) {
      if (value > 0.0) levels[count++] = value;
    }
  }
  std::sort(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count));
  count = static_cast<std::size_t>(
      std::unique(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count)) -
      levels.begin());
  if (count == 0) return 0.0;
  auto excess = [&](double level, Accuracy accuracy) {
    return scan(level, true, false, accuracy).part.days - half;
  };
  // Positions 0 to count: position 0 is the level just above 0 (which lasts as long as the
  // daylight), position k the level levels[k - 1]. The maximum of W, at the last, lasts no time
  // (or all the year, where W is constant).
  auto levelAt = [&](std::size_t position) { return position == 0 ? 0.0 : levels[position - 1]; };
  const double top = levels[count - 1];
  const double topExcess = excess(top, Accuracy::exact);
  if (!(topExcess < 0.0)) return top;
  // The first position whose level lasts less than half the year, from the points' values.
  auto firstShort = [&](Accuracy accuracy, double& lowExcess, double& highExcess) {
    std::size_t low = 0;
    std::size_t high = count;
    lowExcess = daylight - half;
    highExcess = topExcess;
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      const double value = excess(levelAt(middle), accuracy);
      (value >= 0.0 ? low : high) = middle;
      (value >= 0.0 ? lowExcess : highExcess) = value;
    }
    return high;
  };
  double lowExcess = 0.0;
  double highExcess = 0.0;
  std::size_t high = firstShort(Accuracy::points, lowExcess, highExcess);

  // Newton's steps on the exact time from the chord's level, which the points place within a
  // fraction of the spacing of their values of the root; where they do not settle within a few
  // steps (a level next to a maximum or minimum of W, where the time is not smooth), the exact
  // bisection of the positions and the rule of false position within the last.
  const double lowLevel = levelAt(high - 1);
  const double highLevel = levelAt(high);
  double tau = lowLevel + (highLevel - lowLevel) * (lowExcess / (lowExcess - highExcess));
  for (int step = 0; step < 6 && tau > 0.0 && tau < top; ++step) {
    const LevelScan at = scan(tau, true, false, Accuracy::exact);
    const double value = at.part.days - half;
    if (value == 0.0) return tau;
    if (!(at.rate < 0.0)) break;
    const double next = tau - value / at.rate;
    if (std::fabs(next - tau) <= caloricTolerance * tau) return next;
    tau = next;
  }
  high = firstShort(Accuracy::exact, lowExcess, highExcess);
  const std::size_t low = high - 1;
  if (lowExcess == 0.0) return levelAt(low);
  return bracketedRoot([&](double level) { return excess(level, Accuracy::exact); }, levelAt(low),
                       levelAt(high), lowExcess, highExcess, caloricTolerance * levelAt(high));
}

}  // namespace insol
