#include "solar/quadrature.hpp"

#include "common/constants.hpp"

namespace insol::quadrature {
namespace {

DoubleExponentialRule makeRule() {
  // The run's pi serves as the half period: it lies 3e-15 below the true one, far below what
  // the rule resolves.
  DoubleExponentialRule rule;
  const double h = DoubleExponentialRule::step;
  for (std::size_t k = 0; k <= DoubleExponentialRule::terms; ++k) {
    const double t = static_cast<double>(k) * h;
    const double x = 0.5 * pi * std::sinh(t);
    // The node at -t, u = (pi/2)(1 - tanh x), written so that it keeps its digits near 0.
    const double u = pi / (1.0 + std::exp(2.0 * x));
    const double coshX = std::cosh(x);
    const double slope = 0.25 * pi * pi * std::cosh(t) / (coshX * coshX);
    const double sine = std::sin(u);
    rule.sineSquared[k] = sine * sine;
    rule.weights[k] = (k == 0 ? 1.0 : 2.0) * h * slope;
  }
  return rule;
}

}  // namespace

const DoubleExponentialRule& symmetricDoubleExponential() {
  static const DoubleExponentialRule rule = makeRule();
  return rule;
}

}  // namespace insol::quadrature
