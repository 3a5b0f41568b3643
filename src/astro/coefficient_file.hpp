// The coefficient file of the astronomical solution: loading it from lines, text or a path.
// The whole interface is public (insol/coefficients.hpp).
#pragma once

#include "insol/coefficients.hpp"
