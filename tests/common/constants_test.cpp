#include "common/constants.hpp"

#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

namespace insol {
namespace {

// Every result depends on these exact bits: the 15-digit pi literal, not the true pi.
TEST(Constants, HaveTheirExactBits) {
  EXPECT_EQ(0x400921FB54442D11u, std::bit_cast<std::uint64_t>(pi));
  EXPECT_EQ(0x3F91DF46A2529D34u, std::bit_cast<std::uint64_t>(degreesToRadians));
  EXPECT_EQ(0x3ED455A5B2FF8F97u, std::bit_cast<std::uint64_t>(arcsecondsToRadians));
  EXPECT_EQ(0.017453292519943278, degreesToRadians);
  EXPECT_EQ(4.848136811095355e-06, arcsecondsToRadians);
  EXPECT_EQ(435.1296144132423, defaultSolarConstant / pi);
}

}  // namespace
}  // namespace insol
