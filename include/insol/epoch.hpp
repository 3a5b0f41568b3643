// An epoch: a moment of the Earth's history, in years or thousands of years from the present.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

namespace insol {

/// An epoch, counted from the present (0; negative in the past), made from years or thousands of
/// years (kyr) by name, so that the two cannot be mixed up: Epoch::fromKyr(-10) and
/// Epoch::fromYears(-10000) are the same epoch. There is no conversion from a bare number.
///
/// Each unit gives back the value it was made with, bit for bit; the other unit is converted
/// once: 1000 x kyr, or years / 1000, rounded to double (exact for whole thousands of years, and
/// how the interactive program insol forms its epochs in years).
class Epoch {
 public:
  /// The epoch `thousandsOfYears` kyr from the present.
  static constexpr Epoch fromKyr(double thousandsOfYears) noexcept {
    return Epoch(thousandsOfYears, false);
  }
  /// The epoch `years` years from the present.
  static constexpr Epoch fromYears(double years) noexcept { return Epoch(years, true); }

  /// Thousands of years from the present.
  constexpr double kyr() const noexcept { return inYears_ ? value_ / 1000.0 : value_; }
  /// Years from the present.
  constexpr double years() const noexcept { return inYears_ ? value_ : 1000.0 * value_; }

 private:
  constexpr Epoch(double value, bool inYears) noexcept : value_(value), inYears_(inYears) {}

  double value_;
  bool inYears_;
};

}  // namespace insol

#endif  // C++17
