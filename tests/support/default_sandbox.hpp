// A fresh sandbox whose working directory holds the default coefficient file.
#pragma once

#include "support/default_coefficients.hpp"
#include "support/sandbox.hpp"

namespace insol::testing {

struct DefaultSandbox : Sandbox {
  DefaultSandbox() { writeFile("INSOL.IN", defaultCoefficientText()); }
};

}  // namespace insol::testing
