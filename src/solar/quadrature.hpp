// Numerical integration for the insolation integrals: adaptive Gauss-Kronrod over an interval,
// and a fixed double-exponential rule for integrands whose difficulty lies at the ends.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace insol::quadrature {

/// The 15-point Kronrod rule and its embedded 7-point Gauss rule on [-1, 1] (the abscissae of
/// the Kronrod extension and their weights, as tabulated by Piessens et al., QUADPACK, 1983).
/// kronrodNodes[7] is 0; the Gauss nodes are the odd entries and 0.
inline constexpr std::array<double, 8> kronrodNodes{
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
inline constexpr std::array<double, 8> kronrodWeights{
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
inline constexpr std::array<double, 4> gaussWeights{
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

/// What an adaptive integration may leave as its estimated error: the larger of `relative` times
/// the result and `absolute` times the length of the interval.
struct Tolerance {
  double relative = 1e-10;
  double absolute = 1e-12;
};

/// The most subintervals an adaptive integration makes. The insolation integrands need a few;
/// an integrand that cannot meet the tolerance (a NaN, say) stops here with its best estimate.
inline constexpr std::size_t maximumSubintervals = 128;

/// The Kronrod estimate of the integral of `f` over [a, b], and the difference from the embedded
/// Gauss estimate, the error estimate.
template <typename Function>
void kronrod15(const Function& f, double a, double b, double& result, double& error) {
  const double centre = 0.5 * (a + b);
  const double half = 0.5 * (b - a);
  const double fc = f(centre);
  double kronrod = fc * kronrodWeights[7];
  double gauss = fc * gaussWeights[3];
  for (std::size_t j = 0; j < 7; ++j) {
    const double offset = half * kronrodNodes[j];
    const double pair = f(centre - offset) + f(centre + offset);
    kronrod += kronrodWeights[j] * pair;
    if (j % 2 == 1) gauss += gaussWeights[j / 2] * pair;
  }
  result = kronrod * half;
  error = std::fabs((kronrod - gauss) * half);
}

/// The integral of `f` over [a, b] (a <= b): the interval with the largest error estimate is
/// halved until the estimates add up to at most `tolerance`, or maximumSubintervals is reached.
/// A result that is not finite is returned at once.
template <typename Function>
double adaptiveKronrod(const Function& f, double a, double b, Tolerance tolerance) {
  struct Part {
    double a, b, result, error;
  };
  std::array<Part, maximumSubintervals> parts;
  std::size_t count = 1;
  parts[0].a = a;
  parts[0].b = b;
  kronrod15(f, a, b, parts[0].result, parts[0].error);
  const double allowedPerLength = tolerance.absolute;
  for (;;) {
    double total = 0.0;
    double error = 0.0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
      total += parts[i].result;
      error += parts[i].error;
      if (parts[i].error > parts[worst].error) worst = i;
    }
    if (!std::isfinite(total)) return total;
    const double allowed =
        std::fmax(tolerance.relative * std::fabs(total), allowedPerLength * (b - a));
    if (error <= allowed || count == maximumSubintervals) return total;
    const Part whole = parts[worst];
    const double middle = 0.5 * (whole.a + whole.b);
    if (!(middle > whole.a && middle < whole.b)) return total;  // no room left to halve
    parts[worst] = {whole.a, middle, 0.0, 0.0};
    parts[count] = {middle, whole.b, 0.0, 0.0};
    kronrod15(f, whole.a, middle, parts[worst].result, parts[worst].error);
    kronrod15(f, middle, whole.b, parts[count].result, parts[count].error);
    ++count;
  }
}

/// A tanh-sinh (double-exponential) rule for integrals over [0, pi] of integrands symmetric about
/// pi / 2: the substitution u = (pi / 2) (1 + tanh((pi / 2) sinh t)) and the trapezoidal rule in
/// t with step `step`, from t = -terms * step to 0 and mirrored. Its nodes crowd towards both
/// ends, so an integrand with a branch point next to an end (or at it) is integrated as well as
/// a smooth one. `sineSquared[k]` is sin^2 of the k-th node from the end, k = 0 for the middle
/// u = pi / 2 (sin^2 = 1), and `weights[k]` its weight, with the mirror image and the factor of
/// the integral over [0, pi] included: the integral is the sum of weights[k] g(u_k).
struct DoubleExponentialRule {
  static constexpr std::size_t terms = 40;
  static constexpr double step = 0.08;
  std::array<double, terms + 1> sineSquared{};
  std::array<double, terms + 1> weights{};
};

/// The rule above, computed once.
const DoubleExponentialRule& symmetricDoubleExponential();

}  // namespace insol::quadrature
