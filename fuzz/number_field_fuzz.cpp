// Fuzz target: the fixed-point field writer against the slow reference, for arbitrary doubles,
// widths (1 to 80) and decimals (1 to 40). A difference in any character is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/number_field.hpp"
#include "support/reference_fixed_field.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double) + 2) return 0;
  double value = 0.0;
  std::memcpy(&value, data, sizeof value);
  const int width = 1 + data[sizeof value] % 80;
  const int decimals = 1 + data[sizeof value + 1] % 40;
  const std::string written = insol::fixedField(value, width, decimals);
  const std::string expected = insol::testing::referenceFixedField(value, width, decimals);
  if (written != expected) {
    std::fprintf(stderr, "%.17g F%d.%d: wrote \"%s\", expected \"%s\"\n", value, width, decimals,
                 written.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
