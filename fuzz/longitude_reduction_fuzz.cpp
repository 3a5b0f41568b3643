// Fuzz target: the reduction of the longitude of perihelion against the two literal loops where
// they finish quickly (|x| up to 10^7), and its range or its documented result elsewhere.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "astro/longitude_reduction.hpp"
#include "support/literal_reduction.hpp"

namespace {

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double x = 0.0;
  std::memcpy(&x, data, sizeof x);
  const double reduced = insol::reducePerihelionLongitude(x);
  if (std::fabs(x) <= 1e7 || std::isnan(x)) {
    if (!sameBits(insol::testing::literalLoops(x), reduced)) std::abort();
  } else if (std::fabs(x) <= 0x1p62) {
    if (!(reduced >= 0.0 && reduced < 360.0)) std::abort();
  } else if (!sameBits(x, reduced)) {
    std::abort();
  }
  return 0;
}
