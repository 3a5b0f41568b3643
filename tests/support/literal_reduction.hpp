// The two loops that define the reduction of the longitude of perihelion, written out: the
// reference where they finish quickly.
#pragma once

namespace insol::testing {

inline double literalLoops(double x) {
  while (x < 0)
    x = x + 360.0;
  while (x >= 360.0)
    x = -360.0 + x;
  return x;
}

}  // namespace insol::testing
