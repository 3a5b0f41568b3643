#include "solar/insolation_levels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "solar/roots.hpp"

namespace insol {
namespace {

// The widest gap between the samples of the derivative of W: a degree. Over the year W has a few
// maxima and minima (two of each near the equator, one of each towards the poles), far more than
// a degree apart except where a pair is about to appear or vanish, and such a pair bounds a
// stretch of W flatter than the tolerances below.
constexpr double sampleGap = 1.0 * degreesToRadians;

// The true longitudes where W crosses a level, or its derivative vanishes, are found to this
// many radians: a few units in the last place of angles up to a turn, 1e-13 days.
constexpr double longitudeTolerance = 1e-14;

}  // namespace

InsolationLevels::InsolationLevels(const OrbitYear& year, const DaylightProfile& profile)
    : year_(year),
      profile_(profile),
      solarConstantOverPi_(year.solarConstant() / pi),
      perihelion_(year.orbit().perihelionPlus180() * degreesToRadians),
      cosPerihelion_(std::cos(perihelion_)),
      sinPerihelion_(std::sin(perihelion_)),
      eccentricity_(year.orbit().eccentricity()),
      oneMinusESquared_(1.0 - year.orbit().eccentricity() * year.orbit().eccentricity()) {
  for (const DaylightPiece& piece : profile.pieces())
    addStretches(piece);
}

double InsolationLevels::insolation(DaylightCase kind, double lambda) const {
  // S = (S0 / pi) / rho^2 with rho = (1 - e^2) / (1 + e cos(lambda - P)).
  const double q = (1.0 + eccentricity_ * std::cos(lambda - perihelion_)) / oneMinusESquared_;
  return solarConstantOverPi_ * (q * q) * profile_.value(kind, lambda);
}

double InsolationLevels::derivativeSign(DaylightCase kind, double lambda) const {
  // dW/dlambda = (S0 / pi) q (q f' + 2 q' f), and q > 0; the anomaly's sine and cosine from
  // the longitude's.
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double cosAnomaly = cosLambda * cosPerihelion_ + sinLambda * sinPerihelion_;
  const double sinAnomaly = sinLambda * cosPerihelion_ - cosLambda * sinPerihelion_;
  const double q = (1.0 + eccentricity_ * cosAnomaly) / oneMinusESquared_;
  const double dq = -eccentricity_ * sinAnomaly / oneMinusESquared_;
  const DaylightProfile::ValueAndSlope f = profile_.valueAndSlope(kind, sinLambda, cosLambda);
  return q * f.slope + 2.0 * dq * f.value;
}

void InsolationLevels::addStretches(const DaylightPiece& piece) {
  auto add = [&](double start, double end) {
    if (count_ == capacity || !(end > start)) return;
    stretches_[count_++] = {start,
                            end,
                            piece.kind,
                            insolation(piece.kind, start),
                            insolation(piece.kind, end),
                            year_.meanAnomaly(start),
                            year_.meanAnomaly(end)};
  };
  if (piece.kind == DaylightCase::night) {
    add(piece.start, piece.end);
    return;
  }
  const double length = piece.end - piece.start;
  const auto samples = static_cast<std::size_t>(std::fmax(4.0, std::ceil(length / sampleGap)));
  auto at = [&](std::size_t i) {
    return i == samples
               ? piece.end
               : piece.start + length * static_cast<double>(i) / static_cast<double>(samples);
  };
  auto sign = [&](double lambda) { return derivativeSign(piece.kind, lambda); };
  double start = piece.start;
  double previous = sign(piece.start);
  for (std::size_t i = 1; i <= samples; ++i) {
    const double x = at(i);
    const double current = sign(x);
    if (current == 0.0 && i < samples) {
      add(start, x);
      start = x;
    } else if ((previous < 0.0 && current > 0.0) || (previous > 0.0 && current < 0.0)) {
      const double turning =
          bracketedRoot(sign, at(i - 1), x, previous, current, longitudeTolerance);
      add(start, turning);
      start = turning;
    }
    previous = current;
  }
  add(start, piece.end);
}

LevelPart InsolationLevels::part(double level, bool above, bool withIntegral) const {
  LevelPart result;
  if (std::isnan(level) || count_ == 0) {
    result.days = result.integral = std::numeric_limits<double>::quiet_NaN();
    return result;
  }
  auto inside = [&](double value) { return above ? value >= level : value < level; };
  // Runs of the part that follow each other within one piece are integrated as one.
  bool whole = count_ > 0;
  double anomaly = 0.0;
  double runStart = 0.0;
  double runEnd = 0.0;
  DaylightCase runKind = DaylightCase::general;
  bool open = false;
  auto flush = [&] {
    if (open && withIntegral) result.integral += profile_.integralWithin(runKind, runStart, runEnd);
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
      auto excess = [&](double lambda) { return insolation(stretch.kind, lambda) - level; };
      const double crossing =
          bracketedRoot(excess, stretch.start, stretch.end, stretch.startValue - level,
                        stretch.endValue - level, longitudeTolerance);
      (endIn ? from : to) = crossing;
      (endIn ? fromAnomaly : toAnomaly) = year_.meanAnomaly(crossing);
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
  result.days = whole ? yearLengthDays : OrbitYear::daysPerRadian() * anomaly;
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
  auto excess = [&](double level) { return part(level, true, false).days - half; };
  // Positions 0 to count: position 0 is the level just above 0 (which lasts as long as the
  // daylight), position k the level levels[k - 1]. Find the first position whose level lasts
  // less than half the year; the maximum of W, at the last, lasts no time.
  auto levelAt = [&](std::size_t position) { return position == 0 ? 0.0 : levels[position - 1]; };
  std::size_t low = 0;
  double lowExcess = daylight - half;
  std::size_t high = count;
  double highExcess = excess(levels[count - 1]);
  if (!(highExcess < 0.0)) return levels[count - 1];
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    const double value = excess(levelAt(middle));
    if (value >= 0.0) {
      low = middle;
      lowExcess = value;
    } else {
      high = middle;
      highExcess = value;
    }
  }
  if (lowExcess == 0.0) return levelAt(low);
  return bracketedRoot(excess, levelAt(low), levelAt(high), lowExcess, highExcess,
                       1e-14 * levelAt(high));
}

}  // namespace insol
