#include "solar/daylight.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/constants.hpp"
#include "solar/quadrature.hpp"

namespace insol {

const double DaylightProfile::turn = 2.0 * pi;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The estimated error left to each integral of f over a piece: 1e-10 of the result, or 1e-12 per
// radian for small ones. The Kronrod results are far better than these estimates of their
// error: a few units of 1e-14 against high-precision integrals of the same pieces.
constexpr quadrature::Tolerance pieceTolerance{1e-10, 1e-12};

// A panel resolves f when its last two Chebyshev coefficients are below this fraction of the sum
// of all (the rounding of the coefficients themselves is a few units of 1e-15 of it), and panels
// narrower than this fraction of their piece are not split again: the piece then takes the
// adaptive rule.
constexpr double panelTolerance = 2e-14;
constexpr double narrowestPanel = 1.0 / 65536.0;

// An integral over part of a piece is the difference of two values of the panels' integrals,
// each good to about panelTolerance of its panel's total; where it is less than this fraction of
// the two panels' totals, the difference would lose more than a few digits, and the adaptive rule
// integrates the part itself (small parts, and parts where f is small: next to a polar night).
constexpr double cancellationLimit = 1.0 / 64.0;

// The quarters of the turn: f on the falling quarters [pi/2, pi] and [3 pi/2, 2 pi] is f on the
// rising ones mirrored about their common end.
const double quarterEnds[5] = {0.0, 0.5 * pi, pi, 1.5 * pi, 2.0 * pi};

}  // namespace

DaylightProfile::DaylightProfile(double sinObliquity, double PHI)
    : sinObliquity_(sinObliquity), PHI_(PHI) {
  const double phiR = PHI * degreesToRadians;
  sinPhi_ = std::sin(phiR);
  cosPhi_ = std::cos(phiR);
  // The tests of the daily formula: the equator and the poles within the tolerance.
  const double absPhi = std::fabs(PHI);
  equatorRule_ = absPhi <= angleTolerance;
  poleRule_ = std::fabs(absPhi + (-quarterTurn)) <= angleTolerance;
  equinoxValue_ = poleRule_ ? 0.0 : cosPhi_;
  if (!(absPhi <= quarterTurn) || !std::isfinite(sinObliquity)) {
    turn_ = notANumber;
    return;  // no pieces: every integral is NaN
  }

  cutIntoPieces();
  // The turn integral by the adaptive rule, before there are panels: the annual means keep the
  // values of the rules they have always had.
  turn_ = ordinary(sinObliquity, PHI) ? generalTurnIntegral(sinObliquity, PHI, cosPhi_)
                                      : piecesIntegral(0.0, turn);

  addPanelsOfRisingQuarters();
}

void DaylightProfile::cutIntoPieces() {
  // Where the case changes, over [0, 2 pi): the declination enters and leaves the equinox band
  // (|sin(delta)| = sin(tolerance), around 0 and pi), and the polar day or night begins and ends
  // (|sin(delta)| = cos(phi)); and the solstices, where f is smooth but the pieces then follow
  // the declination's monotonic stretches.
  const double s = std::fabs(sinObliquity_);
  std::array<double, 13> cuts{};
  std::size_t cutCount = 0;
  auto cutAt = [&](double angle) {
    for (const double at : {angle, pi - angle, pi + angle, turn - angle})
      cuts[cutCount++] = at;
  };
  cuts[cutCount++] = 0.0;
  cuts[cutCount++] = 0.5 * pi;
  cuts[cutCount++] = 1.5 * pi;
  cuts[cutCount++] = pi;
  cuts[cutCount++] = turn;
  const double bandEdge = equinoxBandEdge(sinObliquity_);
  if (!std::isnan(bandEdge)) cutAt(bandEdge);
  if (!equatorRule_ && cosPhi_ < s) cutAt(std::asin(std::fmax(cosPhi_, 0.0) / s));
  std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(cutCount));
  for (std::size_t i = 0; i + 1 < cutCount; ++i) {
    if (!(cuts[i + 1] > cuts[i])) continue;
    const double middle = 0.5 * (cuts[i] + cuts[i + 1]);
    pieces_[count_++] = {cuts[i], cuts[i + 1], caseAt(middle)};
  }
}

void DaylightProfile::addPanelsOfRisingQuarters() {
  // The smooth piece of each rising quarter. A piece of a rising quarter starts at the equinox
  // band (or at the equinox itself), never on a polar boundary; one that did would keep the
  // adaptive rule.
  auto polar = [&](std::size_t j) {
    return pieces_[j].kind == DaylightCase::day || pieces_[j].kind == DaylightCase::night;
  };
  std::array<std::size_t, 2> smoothPiece{count_, count_};
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t i = 0; i < count_; ++i) {
      const DaylightPiece& piece = pieces_[i];
      const bool smooth =
          piece.kind == DaylightCase::general || piece.kind == DaylightCase::equator;
      if (!smooth || piece.start < quarterEnds[2 * r] || piece.end > quarterEnds[2 * r + 1]) {
        continue;
      }
      if (i > 0 && polar(i - 1)) continue;
      smoothPiece[r] = i;
    }
  }
  auto polarEnd = [&](std::size_t i) { return i + 1 < count_ && polar(i + 1); };
  const std::size_t a = smoothPiece[0];
  const std::size_t b = smoothPiece[1];
  // The two mirror each other where they span the same declinations, one the opposite of the
  // other's: their panels are then sampled at the same places, each sunset serving both.
  if (a < count_ && b < count_ && pieces_[a].kind == pieces_[b].kind &&
      polarEnd(a) == polarEnd(b) &&
      std::fabs((pieces_[b].end - pieces_[b].start) - (pieces_[a].end - pieces_[a].start)) <=
          1e-12 * (pieces_[a].end - pieces_[a].start)) {
    addPanels({&pieces_[a], &pieces_[b]}, polarEnd(a));
    return;
  }
  if (a < count_) addPanels({&pieces_[a], nullptr}, polarEnd(a));
  if (b < count_) addPanels({nullptr, &pieces_[b]}, polarEnd(b));
}

DaylightProfile::PanelSamples DaylightProfile::panelSamples(DaylightCase kind, std::size_t n,
                                                            double low, double high,
                                                            const SmoothPiece& lead,
                                                            bool polarEnd) const {
  const std::array<double, chebyshev::degree + 1>& points = chebyshev::points();
  PanelSamples samples{};
  const double middle = 0.5 * (low + high);
  const double half = 0.5 * (high - low);
  // The nodes' sines, then (in the general case) their sunsets side by side, then f.
  constexpr std::size_t nodes = chebyshev::degree + 1;
  std::array<double, nodes> sinLambdas;
  std::array<double, nodes> sinDeltas;
  std::array<double, nodes> dus;  // du / ds
  for (std::size_t j = 0; j < nodes; ++j) {
    const double s = middle + half * points[j];
    const double u = polarEnd ? s * (2.0 - s) : s;
    dus[j] = polarEnd ? 2.0 * (1.0 - s) : 1.0;
    sinLambdas[j] = std::sin(lead.start + lead.length * u);
    sinDeltas[j] = sinObliquity_ * sinLambdas[j];
  }
  std::array<Sunset, nodes> sunsets;
  const bool general = kind == DaylightCase::general;
  if (general) this->sunsets(sinDeltas.data(), nodes, sunsets.data());
  for (std::size_t j = 0; j < nodes; ++j) {
    const double sinDelta = sinDeltas[j];
    const double f0 =
        general ? generalValue(sinDelta, sunsets[j]).value : valueAtSine(kind, sinLambdas[j]);
    if (n == 1) {
      samples[0][j] = f0 * (lead.length * dus[j]);
      continue;
    }
    // The mirrored piece's declination is the opposite of the first's.
    const double f1 =
        general ? generalValue(-sinDelta, {sunsets[j].bSinH, -sunsets[j].angle}).value : f0;
    samples[0][j] = f0 * (smooth_[0].length * dus[j]);
    samples[1][j] = f1 * (smooth_[1].length * dus[j]);
  }
  return samples;
}

void DaylightProfile::addPanels(std::array<const DaylightPiece*, 2> pieces, bool polarEnd) {
  // The pieces sampled, those of the first rising quarter and of the second (either may be
  // absent, or both present and mirrored).
  std::array<std::size_t, 2> quarter{};
  std::size_t n = 0;
  for (std::size_t r = 0; r < 2; ++r) {
    if (pieces[r] == nullptr) continue;
    quarter[n++] = r;
    smooth_[r] = {pieces[r]->start, pieces[r]->end - pieces[r]->start, polarEnd, 0, 0};
  }
  const DaylightCase kind = pieces[quarter[0]]->kind;
  const SmoothPiece& lead = smooth_[quarter[0]];
  // Bisect [0, 1] until each part is resolved for every piece, left parts first so that the
  // panels follow s; the second piece's panels wait in their own list.
  std::array<std::pair<double, double>, panelCapacity> pending{};
  std::array<chebyshev::IntegralSeries, panelCapacity / 2> twin;
  std::size_t twins = 0;
  const std::size_t first = panelCount_;
  std::size_t waiting = 0;
  pending[waiting++] = {0.0, 1.0};
  while (waiting > 0) {
    const auto [low, high] = pending[--waiting];
    const double middle = 0.5 * (low + high);
    const double half = 0.5 * (high - low);
    const PanelSamples samples = panelSamples(kind, n, low, high, lead, polarEnd);
    const std::size_t accepted = (panelCount_ - first) + twins;
    bool resolved = accepted + n <= panelCapacity;
    if (resolved) {
      resolved =
          chebyshev::integralSeries(samples[0], low, high, panelTolerance, panels_[panelCount_]);
    }
    if (resolved && n == 2) {
      resolved = chebyshev::integralSeries(samples[1], low, high, panelTolerance, twin[twins]);
    }
    if (resolved) {
      ++panelCount_;
      if (n == 2) ++twins;
      continue;
    }
    if (accepted + n * (waiting + 2) > panelCapacity || half < 0.5 * narrowestPanel) {
      panelCount_ = first;  // unresolved: the pieces take the adaptive rule
      return;
    }
    pending[waiting++] = {middle, high};
    pending[waiting++] = {low, middle};
  }
  smooth_[quarter[0]].first = first;
  smooth_[quarter[0]].count = panelCount_ - first;
  if (n == 2) {
    smooth_[1].first = panelCount_;
    smooth_[1].count = twins;
    for (std::size_t i = 0; i < twins; ++i)
      panels_[panelCount_++] = twin[i];
  }
}

double DaylightProfile::equinoxBandEdge(double sinObliquity) {
  const double s = std::fabs(sinObliquity);
  const double bandSine = std::sin(angleTolerance * degreesToRadians);
  return bandSine < s ? std::asin(bandSine / s) : notANumber;
}

bool DaylightProfile::ordinary(double sinObliquity, double PHI) {
  // Over a whole turn the equinox band changes f by less than 1e-16 of the integral at an
  // ordinary latitude (f differs there from the general formula by a term odd in the declination,
  // which cancels across the band), so the general formula's turn integral holds; at the
  // equator, the poles or a vanishing obliquity the pieces are integrated case by case.
  const double absPhi = std::fabs(PHI);
  const double s = std::fabs(sinObliquity);
  if (!(absPhi > angleTolerance && std::fabs(absPhi + (-quarterTurn)) > angleTolerance &&
        absPhi <= quarterTurn && s > std::sin(angleTolerance * degreesToRadians))) {
    return false;
  }
  // The rule's integrand sqrt(A (2 - A)) vanishes where sin^2(u) = (2 - p) / 2b, off the real
  // axis by acosh(sqrt of that) at the middle of [0, pi], where the rule's nodes are sparsest. At
  // steep obliquities it comes close (0.36 at 10 degrees and an obliquity of 60, where the rule
  // missed by 2e-7, and by 8e-4 at 89 degrees). Below a ratio of 1.7 the pieces are integrated
  // instead; above it the rule keeps within 4e-12 (measured), and the series' obliquities, at
  // most 24.5 degrees, never fall below it (1.71 at the equator).
  const double x = absPhi * degreesToRadians + std::asin(s);
  return (1.0 + std::sin(x)) / (2.0 * (std::cos(PHI * degreesToRadians) * s)) >= 1.7;
}

double DaylightProfile::turnIntegral(double sinObliquity, double PHI) {
  if (ordinary(sinObliquity, PHI)) {
    return generalTurnIntegral(sinObliquity, PHI, std::cos(PHI * degreesToRadians));
  }
  return DaylightProfile(sinObliquity, PHI).turnIntegral();
}

DaylightCase DaylightProfile::caseAt(double lambda) const {
  const double sinDelta = sinObliquity_ * std::sin(lambda);
  const double absSinDelta = std::fabs(sinDelta);
  if (absSinDelta <= std::sin(angleTolerance * degreesToRadians)) return DaylightCase::equinox;
  if (equatorRule_) return DaylightCase::equator;
  if (absSinDelta > cosPhi_) return PHI_ * sinDelta > 0.0 ? DaylightCase::day : DaylightCase::night;
  return DaylightCase::general;
}

double DaylightProfile::valueAtSine(DaylightCase kind, double sinLambda) const {
  switch (kind) {
    case DaylightCase::equinox:
      return equinoxValue_;
    case DaylightCase::night:
      return 0.0;
    case DaylightCase::day:
      return (sinObliquity_ * sinLambda * sinPhi_) * pi;
    case DaylightCase::equator: {
      const double sinDelta = sinObliquity_ * sinLambda;
      return std::sqrt(1.0 - sinDelta * sinDelta);
    }
    case DaylightCase::general:
      break;
  }
  return generalValue(sinObliquity_ * sinLambda).value;
}

DaylightProfile::Sunset DaylightProfile::sunset(double sinDelta) const {
  // H A + B sin(H) with A = sin(delta) sin(phi), B = cos(delta) cos(phi): B sin(H) is
  // sqrt(B^2 - A^2) = sqrt(cos^2(phi) - sin^2(delta)), factored so that it keeps its digits
  // next to the polar day and night, and H = atan2(B sin H, -A), taken as pi/2 + atan(A / B sin H)
  // (the same to within 1e-15 absolutely, at half the cost); B sin H vanishes only on a polar
  // boundary, where A does not, and the quotient is infinite there.
  Sunset result;
  sunsets(&sinDelta, 1, &result);
  return result;
}

void DaylightProfile::sunsets(const double* sinDeltas, std::size_t n, Sunset* out) const {
  for (std::size_t i = 0; i < n; ++i) {
    const double absSinDelta = std::fabs(sinDeltas[i]);
    // Negative by rounding only, never -0 ((c - s) is +0 where c = s, and c + s is -0 only
    // where both are): cleared to +0 (NaN too, as fmax would).
    const double rest = (cosPhi_ - absSinDelta) * (cosPhi_ + absSinDelta);
    out[i].bSinH = std::sqrt(rest > 0.0 ? rest : 0.0);
    const double A = sinDeltas[i] * sinPhi_;
    out[i].angle = A / out[i].bSinH;  // the quotient, its arc tangent below
  }
  for (std::size_t i = 0; i < n; ++i)
    out[i].angle = std::atan(out[i].angle);
}

DaylightProfile::General DaylightProfile::generalValue(double sinDelta, Sunset sunset) const {
  const double A = sinDelta * sinPhi_;
  const double H = 0.5 * pi + sunset.angle;
  return {H * A + sunset.bSinH, H, sunset.bSinH};
}

DaylightProfile::ValueAndSlope DaylightProfile::valueAndSlope(DaylightCase kind, double sinLambda,
                                                              double cosLambda) const {
  const double sinDelta = sinObliquity_ * sinLambda;
  const double dSinDelta = sinObliquity_ * cosLambda;  // d sin(delta) / d lambda
  switch (kind) {
    case DaylightCase::equinox:
      return {equinoxValue_, 0.0};
    case DaylightCase::night:
      return {0.0, 0.0};
    case DaylightCase::day:
      return {(sinDelta * sinPhi_) * pi, dSinDelta * sinPhi_ * pi};
    case DaylightCase::equator: {
      const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
      return {cosDelta, -sinDelta * dSinDelta / cosDelta};
    }
    case DaylightCase::general:
      break;
  }
  // d f / d delta = H sin(phi) cos(delta) - sin(delta) cos(phi) sin(H) (the terms in dH cancel
  // at sunset), times d delta / d lambda = d sin(delta) / d lambda / cos(delta).
  const General f = generalValue(sinDelta);
  return {f.value, dSinDelta * (f.H * sinPhi_ - sinDelta * f.bSinH / (1.0 - sinDelta * sinDelta))};
}

double DaylightProfile::integralWithin(DaylightCase kind, double a, double b) const {
  switch (kind) {
    case DaylightCase::equinox:
      return equinoxValue_ * (b - a);
    case DaylightCase::night:
      return 0.0;
    case DaylightCase::day:
      // pi sin(phi) sin(obliquity) (cos a - cos b), the difference kept exact for short pieces.
      return pi * sinPhi_ * sinObliquity_ *
             (2.0 * std::sin(0.5 * (a + b)) * std::sin(0.5 * (b - a)));
    case DaylightCase::equator:
    case DaylightCase::general:
      break;
  }
  return smoothIntegral(kind, a, b);
}

double DaylightProfile::smoothIntegral(DaylightCase kind, double a, double b) const {
  // Within [0, 2 pi), quarter by quarter, each part of a falling quarter mirrored into the rising
  // one before it.
  const double shift = a >= turn ? turn : 0.0;
  double sum = 0.0;
  for (std::size_t q = 0; q < 4; ++q) {
    const double low = std::fmax(a - shift, quarterEnds[q]);
    const double high = std::fmin(b - shift, quarterEnds[q + 1]);
    if (!(high > low)) continue;
    const double axis = 2.0 * quarterEnds[q];
    const bool falling = q % 2 == 1;
    double part = 0.0;
    if (!panelIntegral(smooth_[q / 2], falling ? axis - high : low, falling ? axis - low : high,
                       part)) {
      part = kronrodWithin(kind, std::fmax(a, quarterEnds[q] + shift),
                           std::fmin(b, quarterEnds[q + 1] + shift));
    }
    sum += part;
  }
  return sum;
}

bool DaylightProfile::panelIntegral(const SmoothPiece& smooth, double a, double b,
                                    double& integral) const {
  const double slack = 1e-12 * (1.0 + smooth.length);
  if (smooth.count == 0 || a < smooth.start - slack || b > smooth.start + smooth.length + slack) {
    return false;
  }
  auto parameter = [&](double lambda) {
    const double u = std::fmin(std::fmax((lambda - smooth.start) / smooth.length, 0.0), 1.0);
    return smooth.polarEnd ? 1.0 - std::sqrt(1.0 - u) : u;
  };
  auto panelOf = [&](double s) {
    std::size_t i = smooth.first;
    while (i + 1 < smooth.first + smooth.count && panels_[i + 1].low <= s)
      ++i;
    return i;
  };
  const double sa = parameter(a);
  const double sb = parameter(b);
  const std::size_t ia = panelOf(sa);
  const std::size_t ib = panelOf(sb);
  double sum = 0.0;
  if (ia == ib) {
    sum = chebyshev::integralTo(panels_[ib], sb) - chebyshev::integralTo(panels_[ia], sa);
  } else {
    sum = panels_[ia].total - chebyshev::integralTo(panels_[ia], sa);
    for (std::size_t i = ia + 1; i < ib; ++i)
      sum += panels_[i].total;
    sum += chebyshev::integralTo(panels_[ib], sb);
  }
  if (!(sum >= cancellationLimit * (panels_[ia].total + (ia == ib ? 0.0 : panels_[ib].total)))) {
    return false;
  }
  integral = sum;
  return true;
}

double DaylightProfile::kronrodWithin(DaylightCase kind, double a, double b) const {
  // lambda = a + (b - a) sin^2(theta / 2) for theta from 0 to pi: f behaves as a power 3/2 of
  // the distance to a polar boundary at the ends of a piece, and in theta that becomes smooth.
  const double length = b - a;
  auto mapped = [&](double theta) {
    const double s = std::sin(0.5 * theta);
    const double c = std::cos(0.5 * theta);
    return value(kind, a + length * (s * s)) * (length * (s * c));
  };
  return quadrature::adaptiveKronrod(
      mapped, 0.0, pi, {pieceTolerance.relative, pieceTolerance.absolute * std::fabs(length) / pi});
}

double DaylightProfile::piecesIntegral(double a, double b) const {
  double sum = 0.0;
  for (const double base : {0.0, turn}) {
    for (std::size_t i = 0; i < count_; ++i) {
      const double low = std::fmax(a, pieces_[i].start + base);
      const double high = std::fmin(b, pieces_[i].end + base);
      if (high > low) sum += integralWithin(pieces_[i].kind, low, high);
    }
  }
  return sum;
}

double DaylightProfile::integral(double a, double b) const {
  if (!std::isfinite(a) || !std::isfinite(b) || count_ == 0) return notANumber;
  if (b < a) return -integral(b, a);
  const double turns = std::floor((b - a) / turn);
  double start = a - turn * std::floor(a / turn);
  if (start >= turn) start -= turn;
  if (start < 0.0) start = 0.0;
  const double rest = std::fmax((b - a) - turns * turn, 0.0);
  const double whole = turns > 0.0 ? turns * turn_ : 0.0;
  return whole + piecesIntegral(start, start + rest);
}

double DaylightProfile::generalTurnIntegral(double sinObliquity, double PHI, double cosPhi) {
  // Over a whole turn, the integral of f equals the integral over the Earth's rotation of the
  // distance from the observer's zenith to the pole of the ecliptic, measured as a sine:
  // integrating the instantaneous insolation first over the Sun's longitude (a cosine, positive
  // on half the ecliptic) leaves
  //   F = integral over h in [0, 2 pi) of sqrt(1 - (sin phi cos eps - cos phi sin eps sin h)^2)
  //     = 2 integral over u in [0, pi] of sqrt(A (2 - A)),  A = p + 2 b sin^2 u,
  // with b = cos(phi) sin(eps) and p = 1 - sin(|phi| + eps), which vanishes on the polar circles,
  // where the integrand has a branch point at the ends: the double-exponential rule crowds its
  // nodes there.
  const quadrature::DoubleExponentialRule& rule = quadrature::symmetricDoubleExponential();
  const double s = std::fabs(sinObliquity);
  const double x = std::fabs(PHI) * degreesToRadians + std::asin(s);
  const double cosX = std::cos(x);
  const double p = cosX * cosX / (1.0 + std::sin(x));
  const double twoB = 2.0 * (cosPhi * s);
  double sum = 0.0;
  for (std::size_t k = 0; k <= quadrature::DoubleExponentialRule::terms; ++k) {
    const double A = p + twoB * rule.sineSquared[k];
    sum += rule.weights[k] * std::sqrt(A * (2.0 - A));
  }
  return 2.0 * sum;
}

}  // namespace insol
