// Helpers for exact comparisons of doubles in tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace insol::testing {

/// A double written with 17 significant digits and its bit pattern, for failure messages.
inline std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g [%016llx]", value,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return text;
}

/// Success when both doubles have the same bits (so -0.0 differs from 0.0, and NaN equals a NaN
/// of the same bits); every NaN counts as equal to every NaN.
inline ::testing::AssertionResult sameDouble(double expected, double actual) {
  const bool bothNaN = expected != expected && actual != actual;
  if (bothNaN || std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected " << describe(expected) << ", got " << describe(actual);
}

}  // namespace insol::testing
