/*
 * Admits a latitude only within its range, both poles included.
 */
#include <cmath>
#include <string>

#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/error.hpp"
#include "insol/insolation.hpp"

namespace insol {

Latitude::Latitude(double degrees) : degrees_(degrees) {
  // Written as a negated test so that NaN, which fails the comparison, throws too.
  if (!(std::fabs(degrees) <= quarterTurn)) {
    throw RequestError(RequestField::latitudes,
                       "expected latitudes within -90 to 90 degrees, got " + shortestText(degrees));
  }
}

}  // namespace insol
